#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

namespace hollisk {

// Unpacks a verified update archive into a fresh folder inside `staging` and returns the
// staged bundle. A fresh folder, because a tar left running by a killed update may still be
// writing into an earlier one. The archive must hold one application bundle named
// `bundleName` and nothing outside it: members that climb out, links that point out, device
// files, or a bundle without its program are refused with a Failure.
std::filesystem::path unpackUpdate(const std::filesystem::path& archive,
                                   const std::filesystem::path& staging,
                                   const std::string& bundleName,
                                   const std::atomic<bool>& cancelled);

// Exchanges the installed bundle and the staged one in a single step: at every instant the
// bundle's path holds one complete application, the old or the new. The old one is left at
// the staged path.
void swapInBundle(const std::filesystem::path& bundle, const std::filesystem::path& staged);

// Set in the environment of the program started after an update: this copy's window still
// holds the one-window claim for a moment while it quits, so the new one waits for it (a
// while, not forever) instead of handing over to a window that is going away.
inline constexpr const char* relaunchMarker = "VANTRY_RELAUNCHED_AFTER_UPDATE";

// Starts the bundle's program on its own, detached from us, with `arguments` and
// `relaunchMarker` set, and returns once it runs.
void relaunch(const std::filesystem::path& bundle, const std::vector<std::string>& arguments);

// Installs a staged bundle: swaps it in, starts it with `arguments`, and only then removes the
// old one.
void replaceAndRelaunch(const std::filesystem::path& bundle, const std::filesystem::path& staged,
                        const std::vector<std::string>& arguments);

} // namespace hollisk
