#include "Platform/BackupExclusion.h"

#include <Foundation/Foundation.h>
#include <cerrno>
#include <system_error>

namespace hollisk {

void excludeFromBackups(const std::filesystem::path& folder) {
    // The resource value Time Machine reads, as `tmutil addexclusion` sets it: it travels with
    // the folder when it moves, and needs no tool started.
    bool excluded = false;
    @autoreleasepool {
        NSURL* url = [NSURL fileURLWithPath:[NSString stringWithUTF8String:folder.c_str()]
                                isDirectory:YES];
        excluded = url && [url setResourceValue:[NSNumber numberWithBool:YES]
                                         forKey:NSURLIsExcludedFromBackupKey
                                          error:nil];
    }
    if (!excluded)
        throw std::filesystem::filesystem_error("Could not keep the folder out of backups", folder,
                                                std::error_code(EIO, std::generic_category()));
}

} // namespace hollisk
