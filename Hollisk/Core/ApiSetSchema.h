#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace hollisk {

// Where Wine sends a DLL name of the API sets ("api-ms-win-core-file-l1-2-4.dll",
// "ext-ms-win-…"): no file of that name ships with the engine; ntdll reads the table in the
// ".apiset" section of the engine's apisetschema.dll (version 6 of the format, as Windows 10
// has it) and loads the DLL it names. The table maps a set's name without its last version
// number ("api-ms-win-core-file-l1-2") to its host DLL ("kernelbase.dll"), or to nothing.
class ApiSetSchema {
  public:
    ApiSetSchema() = default;
    // The table in `bytes` (the section's content); throws PeError when it is not one.
    static ApiSetSchema parse(std::string_view bytes);
    // The table of an apisetschema.dll; none when the file has no such section.
    static ApiSetSchema read(const std::filesystem::path& dll);

    static bool isSetName(std::string_view dll);
    // The host of a set's DLL name, lower case; "" for a set that maps to nothing; none when the
    // table does not hold the set (Wine then looks for a file of that name).
    std::optional<std::string> host(std::string_view dll) const;

  private:
    std::map<std::string, std::string> hosts_;
};

} // namespace hollisk
