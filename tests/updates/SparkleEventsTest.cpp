// Sparkle's delegate calls as the application hears them: a check that found nothing ends as
// "no update" whichever way Sparkle says it, and real failures still arrive as failures.
#include "Updates/SparkleEvents.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace hollisk;

namespace {

// Writes down every call the application's delegate receives.
class Recorder : public UpdaterDelegate {
  public:
    // Filled in order of arrival, so comparing the whole vector checks the order of the calls and
    // also that nothing extra came through.
    std::vector<std::string> calls;

    // The two questions get fixed answers and leave no entry in calls, so the expected lists hold
    // notifications alone.
    std::optional<UpdateError> mayPerformUpdateCheck(UpdateCheck) override { return std::nullopt; }
    bool shouldPostponeRelaunch(std::function<void()>) override { return false; }
    void didFindValidUpdate(const UpdateItem& item) override {
        calls.push_back("found " + item.displayVersion.toStdString());
    }
    void didNotFindUpdate() override { calls.push_back("no update"); }
    void didAbort(const UpdateError& error) override {
        // The domain is written out as well as the code, because one test sends code 1001 from a
        // second domain and must see which of the two came through.
        calls.push_back("abort " + error.domain.toStdString() + " " + std::to_string(error.code));
    }
    void didFinishUpdateCycle(UpdateCheck, const std::optional<UpdateError>& error) override {
        // An absent error gives plain "finish", so the lists tell a cycle whose error was taken
        // away from one that kept it, as in "finish with 1002".
        calls.push_back(error ? "finish with " + std::to_string(error->code) : "finish");
    }
};

const UpdateError noUpdate{QStringLiteral("SUSparkleErrorDomain"), 1001,
                           QStringLiteral("You're up to date!")};
// Shares its domain with noUpdate and differs in the code, so the domain alone cannot decide what
// counts as finding nothing.
const UpdateError appcastFailed{
    QStringLiteral("SUSparkleErrorDomain"), 1002,
    QStringLiteral("An error occurred in retrieving update information.")};

} // namespace

TEST(SparkleEvents, NoUpdateAsSparkleReportsIt) {
    Recorder recorder;
    SparkleEvents events(recorder);
    events.didNotFindUpdate();
    events.didAbort(noUpdate);
    // Third report of one outcome: three calls go in, two come out. The abort is swallowed because
    // "no update" was already said, and the end loses its error.
    events.didFinishUpdateCycle(UpdateCheck::userInitiated, noUpdate);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"no update", "finish"}));
}

TEST(SparkleEvents, NoUpdateSaidOnlyThroughTheAbortOrTheCycleEnd) {
    Recorder abortOnly;
    SparkleEvents byAbort(abortOnly);
    byAbort.didAbort(noUpdate);
    byAbort.didFinishUpdateCycle(UpdateCheck::background, noUpdate);
    EXPECT_EQ(abortOnly.calls, (std::vector<std::string>{"no update", "finish"}));

    Recorder endOnly;
    SparkleEvents byEnd(endOnly);
    // With no earlier call, the end of the cycle has to produce both entries itself, "no update"
    // before "finish".
    byEnd.didFinishUpdateCycle(UpdateCheck::background, noUpdate);
    EXPECT_EQ(endOnly.calls, (std::vector<std::string>{"no update", "finish"}));
}

TEST(SparkleEvents, RealFailuresStayFailures) {
    Recorder recorder;
    SparkleEvents events(recorder);
    events.didAbort(appcastFailed);
    events.didFinishUpdateCycle(UpdateCheck::userInitiated, appcastFailed);
    // The same code from another domain is not Sparkle's "no update".
    const UpdateError elsewhere{QStringLiteral("NSURLErrorDomain"), 1001,
                                QStringLiteral("timed out")};
    events.didAbort(elsewhere);
    events.didFinishUpdateCycle(UpdateCheck::userInitiated, elsewhere);
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"abort SUSparkleErrorDomain 1002", "finish with 1002",
                                        "abort NSURLErrorDomain 1001", "finish with 1001"}));
}

TEST(SparkleEvents, EachCycleSaysNoUpdateAfresh) {
    Recorder recorder;
    SparkleEvents events(recorder);
    events.didNotFindUpdate();
    events.didAbort(noUpdate);
    events.didFinishUpdateCycle(UpdateCheck::background, noUpdate);
    // No didNotFindUpdate comes in this second cycle, so the abort must say it. That works if the
    // end of the first cycle cleared the memory of having said it.
    events.didAbort(noUpdate);
    events.didFinishUpdateCycle(UpdateCheck::background, noUpdate);
    // A cycle that ends without an error gains no "no update" of its own.
    events.didFinishUpdateCycle(UpdateCheck::background, std::nullopt);
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"no update", "finish", "no update", "finish", "finish"}));
}

// Cancelling the authorisation to install is no failed check: the attempt lets go of what it
// held (as an abort does) and the update found is on offer again.
TEST(SparkleEvents, CancelledInstallationLeavesTheUpdateOnOffer) {
    const UpdateError canceled{QStringLiteral("SUSparkleErrorDomain"), 4007,
                               QStringLiteral("The update installation was canceled.")};
    Recorder recorder;
    SparkleEvents events(recorder);
    events.didFindValidUpdate({QStringLiteral("1.2")});
    events.didAbort(canceled);
    // "found 1.2" is expected a second time between the abort and the finish, so the item from
    // didFindValidUpdate has to be kept until then. The finish keeps its code 4007.
    events.didFinishUpdateCycle(UpdateCheck::userInitiated, canceled);
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"found 1.2", "abort SUSparkleErrorDomain 4007", "found 1.2",
                                        "finish with 4007"}));
}
