// Sparkle 2: the standard updater controller, its updater, the updater's delegate and the
// appcast item it reports.
// https://sparkle-project.org/documentation/api-reference/
#pragma once

#include <Foundation/Foundation.h>

#define SU_EXPORT __attribute__((visibility("default")))

NS_ASSUME_NONNULL_BEGIN

// https://sparkle-project.org/documentation/api-reference/Enums/SPUUpdateCheck.html
typedef NS_ENUM(NSInteger, SPUUpdateCheck){
    SPUUpdateCheckUpdates = 0,
    SPUUpdateCheckUpdatesInBackground = 1,
    SPUUpdateCheckUpdateInformation = 2,
};

// https://sparkle-project.org/documentation/api-reference/Enums/SUError.html
typedef NS_ENUM(OSStatus, SUError){
    // Configuration phase errors
    SUNoPublicDSAFoundError = 0001,
    SUInsufficientSigningError = 0002,
    SUInsecureFeedURLError = 0003,
    SUInvalidFeedURLError = 0004,
    SUInvalidUpdaterError = 0005,
    SUInvalidHostBundleIdentifierError = 0006,
    SUInvalidHostVersionError = 0007,

    // Appcast phase errors.
    SUAppcastParseError = 1000,
    SUNoUpdateError = 1001,
    SUAppcastError = 1002,
    SURunningFromDiskImageError = 1003,
    SUResumeAppcastError = 1004,
    SURunningTranslocated = 1005,
    SUWebKitTerminationError = 1006,
    SUReleaseNotesError = 1007,

    // Download phase errors.
    SUTemporaryDirectoryError = 2000,
    SUDownloadError = 2001,

    // Extraction phase errors.
    SUUnarchivingError = 3000,
    SUSignatureError = 3001,
    SUValidationError = 3002,

    // Installation phase errors.
    SUFileCopyFailure = 4000,
    SUAuthenticationFailure = 4001,
    SUMissingUpdateError = 4002,
    SUMissingInstallerToolError = 4003,
    SURelaunchError = 4004,
    SUInstallationError = 4005,
    SUDowngradeError = 4006,
    SUInstallationCanceledError = 4007,
    SUInstallationAuthorizeLaterError = 4008,
    SUNotValidUpdateError = 4009,
    SUAgentInvalidationError = 4010,
    SUInstallationWriteNoPermissionError = 4012,

    // API misuse errors.
    SUIncorrectAPIUsageError = 5000,
};

// https://sparkle-project.org/documentation/api-reference/Classes/SUAppcastItem.html
SU_EXPORT @interface SUAppcastItem : NSObject
// https://sparkle-project.org/documentation/api-reference/Classes/SUAppcastItem.html#/c:objc(cs)SUAppcastItem(py)displayVersionString
@property(copy, readonly) NSString* displayVersionString;
@end

// https://sparkle-project.org/documentation/api-reference/Classes/SPUUpdater.html
SU_EXPORT @interface SPUUpdater : NSObject
// https://sparkle-project.org/documentation/api-reference/Classes/SPUUpdater.html#/c:objc(cs)SPUUpdater(py)canCheckForUpdates
@property(nonatomic, readonly) BOOL canCheckForUpdates;
// https://sparkle-project.org/documentation/api-reference/Classes/SPUUpdater.html#/c:objc(cs)SPUUpdater(py)sessionInProgress
@property(nonatomic, readonly) BOOL sessionInProgress;
// https://sparkle-project.org/documentation/api-reference/Classes/SPUUpdater.html#/c:objc(cs)SPUUpdater(py)automaticallyChecksForUpdates
@property(nonatomic) BOOL automaticallyChecksForUpdates;
@end

// https://sparkle-project.org/documentation/api-reference/Protocols/SPUUpdaterDelegate.html
@protocol SPUUpdaterDelegate <NSObject>
@optional
- (BOOL)updater:(SPUUpdater*)updater
    mayPerformUpdateCheck:(SPUUpdateCheck)updateCheck
                    error:(NSError* _Nullable* _Nullable)error;
- (void)updater:(SPUUpdater*)updater didFindValidUpdate:(SUAppcastItem*)item;
- (void)updaterDidNotFindUpdate:(SPUUpdater*)updater;
- (BOOL)updater:(SPUUpdater*)updater
    shouldPostponeRelaunchForUpdate:(SUAppcastItem*)item
                 untilInvokingBlock:(void (^)(void))installHandler;
- (void)updater:(SPUUpdater*)updater didAbortWithError:(NSError*)error;
- (void)updater:(SPUUpdater*)updater
    didFinishUpdateCycleForUpdateCheck:(SPUUpdateCheck)updateCheck
                                 error:(nullable NSError*)error;
@end

// https://sparkle-project.org/documentation/api-reference/Protocols/SPUStandardUserDriverDelegate.html
@protocol SPUStandardUserDriverDelegate <NSObject>
@end

// https://sparkle-project.org/documentation/api-reference/Classes/SPUStandardUpdaterController.html
SU_EXPORT @interface SPUStandardUpdaterController : NSObject
- (instancetype)initWithStartingUpdater:(BOOL)startUpdater
                        updaterDelegate:(nullable id<SPUUpdaterDelegate>)updaterDelegate
                     userDriverDelegate:(nullable id<SPUStandardUserDriverDelegate>)userDriverDelegate;
- (void)startUpdater;
- (IBAction)checkForUpdates:(nullable id)sender;
@property(nonatomic, readonly) SPUUpdater* updater;
@end

NS_ASSUME_NONNULL_END
