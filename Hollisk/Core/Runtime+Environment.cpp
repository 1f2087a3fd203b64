/*
 * Builds the environment that Wine processes are started with. It copies the current process's
 * variables except those with a filtered prefix, then sets its own values over the copy, so a
 * value set here wins over an inherited one of the same name. The engine folder is a parameter so
 * that ensureCurrentEngine can try a new engine before selecting it, while environment() passes
 * the one that engine() returns.
 */
#include "Core/DataRoot.h"
#include "Core/Files.h"
#include "Core/Runtime.h"

#include <array>
#include <string_view>

extern char** environ;

namespace hollisk {

namespace {

// Settings of other Wine builds, loaders, Rosetta, Metal, D3DMetal, GStreamer and our own
// helpers that the user's environment may carry; none of them may reach our Wine processes.
constexpr std::array<std::string_view, 10> filteredPrefixes = {
    "CX_",   "WINE", "DYLD_",   "ROSETTA_",       "MTL_",
    "D3DM_", "GST_", "HARBEN_", "AOE_SOFTFAULT_", "X87_"};

} // namespace

Environment Runtime::environment(bool hud, bool optimized) const {
    return environmentFor(engine(), hud, optimized);
}

Environment Runtime::environmentFor(const path& selected, bool hud, bool optimized) const {
    requireUsableDataRoot(root_);
    Environment result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text = *entry;
        // The split is at the first equals sign, so "A=b=c" gives the name A and the value "b=c".
        const auto equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        const auto name = text.substr(0, equals);
        bool filtered = false;
        for (auto prefix : filteredPrefixes)
            filtered = filtered || name.starts_with(prefix);
        if (!filtered) result.emplace(name, text.substr(equals + 1));
    }

    const std::string gstreamer = (frameworks() / "GStreamer.framework/Versions/1.0/lib").string();
    claimPrivateFolder(host_.wineTemporary);
    result["TMPDIR"] = host_.wineTemporary.string();
    result["WINEPREFIX"] = prefix().string();
    result["WINESERVER"] = (selected / "bin/wineserver").string();
    result["WINELOADER"] = (selected / "bin/wine").string();
    result["WINEDEBUG"] = "-all";
    result["WINEDLLPATH"] = (renderer() / "wine").string() + ":" + (selected / "lib/wine").string();
    result["ROSETTA_ADVERTISE_AVX"] = "1";
    result["WINEMSYNC"] = "1";
    result["WINEESYNC"] = "0";
    result["MTL_HUD_ENABLED"] = hud ? "1" : "0";
    result["D3DM_ENABLE_METALFX"] = "0";
    result["MVK_CONFIG_LOG_LEVEL"] = "1";
    result["DYLD_FALLBACK_LIBRARY_PATH"] = frameworks().string() + ":" + gstreamer + ":/usr/lib";
    result["GST_PLUGIN_PATH"] = gstreamer + "/gstreamer-1.0";
    result["GST_REGISTRY"] = (root_ / names::gstreamerRegistry).string();
    // "n,b" prefers a native DLL to Wine's builtin, which lets the graphics libraries that
    // buildEnvironment copies into system32 load; an empty value disables the DLL.
    result["WINEDLLOVERRIDES"] =
        "winemenubuilder.exe=;mscoree,mshtml=;gameoverlayrenderer,"
        "gameoverlayrenderer64=;dxgi,d3d11,d3d12,atidxx64=n,b;nvapi64,nvngx=";
    result["HARBEN_STEAM_SINGLEPROCESS"] = "1";

    // HARBEN_ is a filtered prefix, so unless both conditions hold the result has none of these
    // three, even if the user's environment sets them.
    if (optimized && profile_.optimization == "aoe4-cache-v1") {
        result["HARBEN_SOFTFAULT_GAME"] = "1";
        result["HARBEN_CODE_CACHE_GAME"] = "1";
        result["HARBEN_SIDECAR_PATH"] = (host_.helpers() / "Brevane").string();
    }
    return result;
}

} // namespace hollisk
