/*
 * Reads the import tables of Windows programs and looks each imported function up in the DLLs
 * found in a list of folders, without running anything. Each program goes to a resolver for its
 * machine type, which finds a DLL by name, parses it once, looks for the export and follows
 * forwarders from DLL to DLL. Results collect in sets, so a problem met many times is listed once
 * and in sorted order. Two formatters then turn the findings into a sentence for the player or a
 * block of lines for a report.
 */
#include "Core/ImportCheck.h"

#include "Core/ApiSetSchema.h"
#include "Core/PeImage.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string_view>

namespace hollisk {

namespace {

namespace fs = std::filesystem;

// Wine follows forwarders far less deep than this; a longer chain is a loop.
constexpr int maxForwarderDepth = 16;

std::string lower(std::string_view text) {
    std::string result(text);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char above 127 may be.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// "KERNEL32.dll" and "kernel32" alike as "kernel32.dll".
std::string fileName(std::string_view dll) {
    auto name = lower(dll);
    // Any dot counts as an extension, so "winspool.drv" keeps its own.
    if (name.find('.') == std::string::npos) name += ".dll";
    return name;
}

// Strips ".dll" only, so "winspool.drv" stays whole.
std::string shortName(const std::string& file) {
    return file.ends_with(".dll") ? file.substr(0, file.size() - 4) : file;
}

// What one machine's programs resolve against: the DLLs found, each read once.
class Resolver {
  public:
    Resolver(std::vector<fs::path> folders, const fs::path& schema) : folders_(std::move(folders)) {
        std::error_code error;
        if (!schema.empty() && fs::is_regular_file(schema, error)) {
            try {
                schema_ = ApiSetSchema::read(schema);
            } catch (const std::exception& failure) {
                // A schema that cannot be parsed is noted and the resolver goes on with an empty
                // one; an empty path or absent file passes without a note.
                unreadable_.insert(schema.filename().string() + ": " + failure.what());
            }
        }
    }

    enum class Outcome { found, missing, absent };

    // Whether `dll` exports `import`, following forwarders; an absent DLL on the way is named
    // in `absentName`.
    Outcome resolve(std::string_view dll, const PeImport& import, std::string& absentName,
                    int depth = 0) {
        const Image* image = find(dll, absentName);
        if (!image) return Outcome::absent;
        const PeExport* entry = nullptr;
        // The ordinal decides first: an import by ordinal that came from a forwarder has an empty
        // function name.
        if (import.ordinal) {
            const auto found = image->image.exportsByOrdinal.find(*import.ordinal);
            if (found != image->image.exportsByOrdinal.end()) entry = &found->second;
        } else {
            const auto found = image->image.exportsByName.find(import.function);
            if (found != image->image.exportsByName.end()) entry = &found->second;
        }
        // Depth starts at 0, so sixteen forwarders are followed and a seventeenth counts as
        // missing. This is what ends a loop of DLLs forwarding to each other.
        if (!entry || (entry->forwarder && depth >= maxForwarderDepth)) return Outcome::missing;
        if (!entry->forwarder) return Outcome::found;
        // "NTDLL.RtlFoo" or "kernelbase.#12"; a DLL name may itself hold dots.
        const auto& forwarder = *entry->forwarder;
        const auto dot = forwarder.rfind('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == forwarder.size())
            return Outcome::missing;
        PeImport next{forwarder.substr(dot + 1), std::nullopt};
        if (next.function[0] == '#') {
            const auto digits = next.function.substr(1);
            // At most five digits reach std::stoul, so it cannot throw for overflow. "#65535"
            // passes, while "#65536" is too large for an ordinal and counts as missing.
            if (digits.empty() || digits.size() > 5 ||
                !std::all_of(digits.begin(), digits.end(),
                             [](unsigned char c) { return std::isdigit(c); }) ||
                std::stoul(digits) > 0xffff)
                return Outcome::missing;
            next = {"", static_cast<std::uint16_t>(std::stoul(digits))};
        }
        // The same absentName travels down the chain, so it ends up naming the DLL that was not
        // found, not the one the program imports from.
        return resolve(forwarder.substr(0, dot), next, absentName, depth + 1);
    }

    std::set<std::string> takeUnreadable() { return std::move(unreadable_); }

  private:
    struct Image {
        std::string name;
        PeImage image;
    };

    // The DLL the loader would pick for a name, read on first use; none when absent.
    const Image* find(std::string_view dll, std::string& absentName) {
        auto name = fileName(dll);
        // A set name whose host is empty counts as absent under the set's own name. One the schema
        // does not know falls through and is looked for as an ordinary file.
        if (ApiSetSchema::isSetName(name)) {
            if (const auto host = schema_.host(name)) {
                if (host->empty()) {
                    absentName = name;
                    return nullptr;
                }
                name = *host;
            }
        }
        const auto known = images_.find(name);
        if (known != images_.end()) {
            // A null entry remembers a DLL that could not be had, so the folders are not searched
            // again, but absentName must still be filled for this caller.
            if (!known->second) absentName = name;
            return known->second.get();
        }
        std::unique_ptr<Image> image;
        for (const auto& folder : folders_) {
            const auto file = folder / name;
            std::error_code error;
            if (!fs::is_regular_file(file, error)) continue;
            try {
                image = std::make_unique<Image>(Image{name, PeImage::read(file)});
            } catch (const std::exception& failure) {
                unreadable_.insert(file.filename().string() + ": " + failure.what());
            }
            // The first folder holding the file decides, even when reading it failed: a copy in a
            // later folder is not the one the loader would pick.
            break;
        }
        if (!image) absentName = name;
        // Each image sits behind its own pointer, so what resolve holds of one DLL stays valid
        // while the recursion adds others.
        return (images_[name] = std::move(image)).get();
    }

    std::vector<fs::path> folders_;
    ApiSetSchema schema_;
    std::map<std::string, std::unique_ptr<Image>> images_;
    std::set<std::string> unreadable_;
};

} // namespace

ImportFindings checkImports(const std::vector<fs::path>& programs, const DllFolders& folders) {
    ImportFindings findings;
    // Slot 0 is for 64-bit programs, slot 1 for 32-bit ones. Each is made at first use, so a
    // schema no program needs is never read.
    std::unique_ptr<Resolver> resolvers[2];
    auto resolver = [&](PeImage::Machine machine) -> Resolver& {
        const bool wide = machine == PeImage::Machine::x86_64;
        auto& slot = resolvers[wide ? 0 : 1];
        if (!slot)
            slot = wide ? std::make_unique<Resolver>(folders.x86_64, folders.x86_64Schema)
                        : std::make_unique<Resolver>(folders.i386, folders.i386Schema);
        return *slot;
    };
    for (const auto& program : programs) {
        PeImage image;
        try {
            image = PeImage::read(program);
        } catch (const std::exception& failure) {
            findings.unreadable.insert(program.filename().string() + ": " + failure.what());
            continue;
        }
        // Must come before the resolver is chosen, which treats everything but x86_64 as 32-bit.
        if (image.machine == PeImage::Machine::other) {
            findings.unreadable.insert(program.filename().string() +
                                       ": it is made for another processor");
            continue;
        }
        auto& dlls = resolver(image.machine);
        for (const auto& library : image.imports) {
            for (const auto& function : library.functions) {
                std::string absent;
                switch (dlls.resolve(library.name, function, absent)) {
                case Resolver::Outcome::found:
                    break;
                case Resolver::Outcome::missing:
                    // As the program spells it: what the player can look up.
                    (library.delayed ? findings.missingDelayed : findings.missing)
                        .insert(shortName(fileName(library.name)) + "." +
                                (function.ordinal ? "#" + std::to_string(*function.ordinal)
                                                  : function.function));
                    break;
                case Resolver::Outcome::absent:
                    // One absent DLL gives one entry, however many functions are imported from it.
                    findings.absentLibraries.insert(absent);
                    break;
                }
            }
        }
    }
    // Done after all programs, since taking the notes empties the resolver's set. A slot never
    // used is null.
    for (auto& slot : resolvers)
        if (slot) findings.unreadable.merge(slot->takeUnreadable());
    return findings;
}

std::optional<std::string> importWarning(const ImportFindings& findings, const std::string& title) {
    // Only functions missing at start lead to a warning; delay-loaded ones, absent DLLs and
    // unreadable files appear in describeImports alone.
    if (findings.missing.empty()) return std::nullopt;
    std::string names;
    for (const auto& name : findings.missing)
        names += (names.empty() ? "" : ", ") + name;
    return "This build of " + title + " uses Windows functions this engine lacks: " + names +
           ". The game may stop when it needs them; Vantry will need an update.";
}

std::string describeImports(const ImportFindings& findings) {
    // Items "a" and "b" give "  missing: a, b" and an empty set gives "  missing: none". The first
    // item is recognised by its address, which works because the loop takes references into the
    // set, not copies.
    auto line = [](const char* kind, const std::set<std::string>& items) {
        std::string text = std::string("  ") + kind + ":";
        for (const auto& item : items)
            text += (&item == &*items.begin() ? " " : ", ") + item;
        return text + (items.empty() ? " none\n" : "\n");
    };
    return line("missing", findings.missing) +
           line("missing, delay-loaded", findings.missingDelayed) +
           line("DLLs not found", findings.absentLibraries) + line("not read", findings.unreadable);
}

} // namespace hollisk
