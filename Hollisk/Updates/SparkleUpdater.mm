// The standard updater on macOS: Sparkle 2's standard updater controller, reduced to what
// the coordinator uses of it. Built only on Apple platforms.
#include "Core/ReleaseSettings.h"
#include "Updates/SparkleEvents.h"
#include "Updates/Updater.h"

#import <Foundation/Foundation.h>
#import <Sparkle/Sparkle.h>
#include <memory>

static_assert(SUNoUpdateError == hollisk::SparkleEvents::noUpdateError);
static_assert(SUInstallationCanceledError == hollisk::SparkleEvents::installationCanceledError);

namespace {

hollisk::UpdateCheck kindOf(SPUUpdateCheck check) {
    return check == SPUUpdateCheckUpdates ? hollisk::UpdateCheck::userInitiated
                                          : hollisk::UpdateCheck::background;
}

hollisk::UpdateError errorOf(NSError* error) {
    return {QString::fromNSString(error.domain), int(error.code),
            QString::fromNSString(error.localizedDescription)};
}

} // namespace

@interface VantryUpdaterDelegate : NSObject <SPUUpdaterDelegate>
@property(nonatomic, assign) hollisk::UpdaterDelegate* target;
// The end of a check as the target must hear it (a check that found nothing is no failure).
@property(nonatomic, assign) hollisk::SparkleEvents* events;
@end

@implementation VantryUpdaterDelegate
- (BOOL)updater:(SPUUpdater*)updater
    mayPerformUpdateCheck:(SPUUpdateCheck)check
                    error:(NSError* __autoreleasing*)error {
    const auto refusal = self.target->mayPerformUpdateCheck(kindOf(check));
    if (!refusal) return YES;
    if (error)
        *error = [NSError
            errorWithDomain:refusal->domain.toNSString()
                       code:refusal->code
                   userInfo:@{NSLocalizedDescriptionKey : refusal->description.toNSString()}];
    return NO;
}
- (BOOL)updater:(SPUUpdater*)updater
    shouldPostponeRelaunchForUpdate:(SUAppcastItem*)item
                 untilInvokingBlock:(void (^)(void))installHandler {
    void (^install)(void) = [installHandler copy];
    return self.target->shouldPostponeRelaunch([install] { install(); });
}
- (void)updater:(SPUUpdater*)updater didFindValidUpdate:(SUAppcastItem*)item {
    self.events->didFindValidUpdate({QString::fromNSString(item.displayVersionString)});
}
- (void)updaterDidNotFindUpdate:(SPUUpdater*)updater {
    self.events->didNotFindUpdate();
}
- (void)updater:(SPUUpdater*)updater didAbortWithError:(NSError*)error {
    self.events->didAbort(errorOf(error));
}
- (void)updater:(SPUUpdater*)updater
    didFinishUpdateCycleForUpdateCheck:(SPUUpdateCheck)check
                                 error:(NSError*)error {
    self.events->didFinishUpdateCycle(kindOf(check),
                                      error ? std::optional(errorOf(error)) : std::nullopt);
}
@end

// Calls a function for the initial value of a key path and after every change.
@interface VantryKeyObserver : NSObject
- (instancetype)initWithObject:(NSObject*)object
                       keyPath:(NSString*)keyPath
                      observer:(hollisk::Updater::Observer)observer;
@end

@implementation VantryKeyObserver {
    NSObject* _object;
    NSString* _keyPath;
    hollisk::Updater::Observer _observer;
}
- (instancetype)initWithObject:(NSObject*)object
                       keyPath:(NSString*)keyPath
                      observer:(hollisk::Updater::Observer)observer {
    if ((self = [super init])) {
        _object = object;
        _keyPath = [keyPath copy];
        _observer = std::move(observer);
        [object addObserver:self
                 forKeyPath:keyPath
                    options:NSKeyValueObservingOptionInitial | NSKeyValueObservingOptionNew
                    context:nil];
    }
    return self;
}
- (void)observeValueForKeyPath:(NSString*)keyPath
                      ofObject:(id)object
                        change:(NSDictionary*)change
                       context:(void*)context {
    _observer();
}
- (void)dealloc {
    [_object removeObserver:self forKeyPath:_keyPath];
}
@end

namespace hollisk {

namespace {

// The preference Sparkle keeps in the user defaults; the feed updater uses the same key.
NSString* const automaticKey = @"SUEnableAutomaticChecks";

// Sparkle reads its feed and key from Info.plist, which the build writes from these same
// release settings, only when both are set.
bool updatesConfigured() {
    return !release::updateFeedURL.empty() && !release::updatePublicKey.empty();
}

class SparkleUpdater final : public Updater {
  public:
    explicit SparkleUpdater(UpdaterDelegate& delegate) : events_(delegate) {
        // A build without a feed or key (developer and CI builds) cannot update itself, as on
        // other OSes: Sparkle is never made, so it neither checks nor shows its own alert, and
        // this updater says it cannot check.
        if (!updatesConfigured()) return;
        delegate_ = [VantryUpdaterDelegate new];
        delegate_.target = &delegate;
        delegate_.events = &events_;
        controller_ = [[SPUStandardUpdaterController alloc] initWithStartingUpdater:NO
                                                                    updaterDelegate:delegate_
                                                                 userDriverDelegate:nil];
    }
    void start() override {
        if (controller_) [controller_ startUpdater];
    }
    void checkForUpdates() override {
        if (controller_) [controller_ checkForUpdates:nil];
    }
    bool canCheckForUpdates() const override {
        return controller_ && controller_.updater.canCheckForUpdates;
    }
    bool automaticallyChecksForUpdates() const override {
        if (controller_) return controller_.updater.automaticallyChecksForUpdates;
        // Without Sparkle the preference is kept all the same, on unless turned off.
        NSNumber* stored = [NSUserDefaults.standardUserDefaults objectForKey:automaticKey];
        return stored ? stored.boolValue : true;
    }
    void setAutomaticallyChecksForUpdates(bool automatic) override {
        if (controller_)
            controller_.updater.automaticallyChecksForUpdates = automatic;
        else
            [NSUserDefaults.standardUserDefaults setBool:automatic forKey:automaticKey];
    }
    bool sessionInProgress() const override {
        return controller_ && controller_.updater.sessionInProgress;
    }
    bool hasFeed() const override { return updatesConfigured(); }
    Observation observeCanCheck(Observer observer) override {
        if (!controller_) {
            observer(); // it never changes
            return std::make_shared<Observer>(std::move(observer));
        }
        return keep(controller_.updater, @"canCheckForUpdates", std::move(observer));
    }
    Observation observeAutomatic(Observer observer) override {
        if (!controller_)
            return keep(NSUserDefaults.standardUserDefaults, automaticKey, std::move(observer));
        return keep(controller_.updater, @"automaticallyChecksForUpdates", std::move(observer));
    }

  private:
    static Observation keep(NSObject* object, NSString* keyPath, Observer observer) {
        VantryKeyObserver* token = [[VantryKeyObserver alloc] initWithObject:object
                                                                     keyPath:keyPath
                                                                    observer:std::move(observer)];
        return std::shared_ptr<void>((__bridge_retained void*)token,
                                     [](void* kept) { (void)(__bridge_transfer id)kept; });
    }

    SparkleEvents events_;
    VantryUpdaterDelegate* delegate_ = nil;
    SPUStandardUpdaterController* controller_ = nil;
};

} // namespace

std::unique_ptr<Updater> makeStandardUpdater(UpdaterDelegate& delegate, Presenter) {
    return std::make_unique<SparkleUpdater>(delegate);
}

} // namespace hollisk
