// The standard updater on macOS: Sparkle 2's standard updater controller, reduced to what
// the coordinator uses of it. Built only on Apple platforms.
#import <Foundation/Foundation.h>
#import <Sparkle/Sparkle.h>

#include "Updater.h"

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
@end

@implementation VantryUpdaterDelegate
- (BOOL)updater:(SPUUpdater*)updater
    mayPerformUpdateCheck:(SPUUpdateCheck)check
                    error:(NSError* __autoreleasing*)error {
    const auto refusal = self.target->mayPerformUpdateCheck(kindOf(check));
    if (!refusal) return YES;
    if (error)
        *error = [NSError errorWithDomain:refusal->domain.toNSString()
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
    self.target->didFindValidUpdate({QString::fromNSString(item.displayVersionString)});
}
- (void)updaterDidNotFindUpdate:(SPUUpdater*)updater {
    self.target->didNotFindUpdate();
}
- (void)updater:(SPUUpdater*)updater didAbortWithError:(NSError*)error {
    self.target->didAbort(errorOf(error));
}
- (void)updater:(SPUUpdater*)updater
    didFinishUpdateCycleForUpdateCheck:(SPUUpdateCheck)check
                                 error:(NSError*)error {
    self.target->didFinishUpdateCycle(kindOf(check),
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

class SparkleUpdater final : public Updater {
public:
    explicit SparkleUpdater(UpdaterDelegate& delegate) {
        delegate_ = [VantryUpdaterDelegate new];
        delegate_.target = &delegate;
        controller_ = [[SPUStandardUpdaterController alloc] initWithStartingUpdater:NO
                                                                    updaterDelegate:delegate_
                                                                 userDriverDelegate:nil];
    }
    void start() override { [controller_ startUpdater]; }
    void checkForUpdates() override { [controller_ checkForUpdates:nil]; }
    bool canCheckForUpdates() const override { return controller_.updater.canCheckForUpdates; }
    bool automaticallyChecksForUpdates() const override {
        return controller_.updater.automaticallyChecksForUpdates;
    }
    void setAutomaticallyChecksForUpdates(bool automatic) override {
        controller_.updater.automaticallyChecksForUpdates = automatic;
    }
    bool sessionInProgress() const override { return controller_.updater.sessionInProgress; }
    Observation observeCanCheck(Observer observer) override {
        return keep(@"canCheckForUpdates", std::move(observer));
    }
    Observation observeAutomatic(Observer observer) override {
        return keep(@"automaticallyChecksForUpdates", std::move(observer));
    }

private:
    Observation keep(NSString* keyPath, Observer observer) {
        VantryKeyObserver* token = [[VantryKeyObserver alloc] initWithObject:controller_.updater
                                                                     keyPath:keyPath
                                                                    observer:std::move(observer)];
        return std::shared_ptr<void>((__bridge_retained void*)token,
                                     [](void* kept) { (void)(__bridge_transfer id)kept; });
    }

    VantryUpdaterDelegate* delegate_;
    SPUStandardUpdaterController* controller_;
};

} // namespace

std::unique_ptr<Updater> makeStandardUpdater(UpdaterDelegate& delegate, Presenter) {
    return std::make_unique<SparkleUpdater>(delegate);
}

} // namespace hollisk
