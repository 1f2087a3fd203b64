// The feed updater against a local HTTPS server, with archives signed by a key made for the
// test: what it installs, what it refuses, and what it leaves behind either way.
#include "Updates/FeedUpdater.h"

#include "HttpsServer.h"
#include "PrivateSettings.h"
#include "UpdateFixture.h"
#include "Updates/Appcast.h"

#include <QSettings>
#include <QtTest>
#include <csignal>
#include <map>
#include <random>
#include <unistd.h>

using namespace hollisk;
using namespace testing_support;

namespace {

// Records the decisions asked of it, and answers as the test sets.
struct RecordingDelegate : UpdaterDelegate {
    // Calls in the order they came. Tests compare the whole list, so an extra, missing or
    // misplaced call fails them.
    std::vector<std::string> events;
    // Empty lets the check go ahead; a value stops it before anything is requested.
    std::optional<UpdateError> refusal;
    bool postpone = false;
    // Kept whichever answer is given, so a set function also shows that the update got as far as
    // installing.
    std::function<void()> install;
    std::optional<UpdateError> abortError;
    // Polled by the waiting loops; init() clears it together with the rest of the delegate.
    bool finished = false;

    std::optional<UpdateError> mayPerformUpdateCheck(UpdateCheck) override {
        events.push_back("may check");
        return refusal;
    }
    bool shouldPostponeRelaunch(std::function<void()> installer) override {
        events.push_back("postpone?");
        install = std::move(installer);
        return postpone;
    }
    void didFindValidUpdate(const UpdateItem& item) override {
        events.push_back("found " + item.displayVersion.toStdString());
    }
    void didNotFindUpdate() override { events.push_back("none"); }
    void didAbort(const UpdateError& error) override {
        events.push_back("abort");
        abortError = error;
    }
    void didFinishUpdateCycle(UpdateCheck, const std::optional<UpdateError>&) override {
        events.push_back("finish");
        finished = true;
    }
    void willInstallOnQuit(const UpdateItem& item) override {
        events.push_back("on quit " + item.displayVersion.toStdString());
    }
    std::vector<std::string> current; // the window's game and data folder now
    // With an empty list the new copy starts with the arguments from FeedSettings; a filled one
    // takes their place.
    std::vector<std::string> relaunchArguments() const override { return current; }
};

using Events = std::vector<std::string>;

} // namespace

// Declared ahead because the steps of Fault take the test class, while the class itself uses Fault
// in its slots.
class FeedUpdaterTest;

// What a refused update does differently from a good one, each part a step of its own: the
// archive it publishes, the version its feed entry claims, a change to that entry, and a change
// to the feed once published.
struct Fault {
    // Left empty, refused() publishes the ordinary archive of version 1.1.
    std::function<fs::path(FeedUpdaterTest&)> archive;
    std::string feedVersion = "1.1";
    // Runs after the entry was sized and signed from the archive and before the feed is written,
    // so its change gets published.
    std::function<void(FeedUpdaterTest&, FeedEntry&, const fs::path&)> entry;
    // Runs after the feed is written and may replace the file altogether.
    std::function<void(FeedUpdaterTest&, const FeedEntry&)> feed;
};
// Lets a test table hold a Fault in a column. The macro has to stand outside any namespace, and so
// does the type here.
Q_DECLARE_METATYPE(Fault)

class FeedUpdaterTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir;
    std::unique_ptr<HttpsServer> server;
    std::unique_ptr<SigningKey> key;
    RecordingDelegate delegate;
    // Questions and plain messages alike, in the order shown; readyQuestion() tells them apart.
    std::vector<Prompt> presented;
    std::vector<std::string> arguments; // the program's, for the copy started after the update
    std::map<std::string, std::string> original; // the installed bundle before the test
    // Quitting is just counted, so the test goes on and can see what was left at that moment.
    int terminated = 0;

    fs::path bundle() const { return *dir / "Applications/Vantry.app"; }
    fs::path startLog() const { return *dir / "started"; }
    fs::path staging() const { return *dir / "Applications/.Vantry.app.update"; }
    // The versions whose program has started, a line each.
    std::string started() const { return fs::exists(startLog()) ? readText(startLog()) : ""; }

    // A null address stands for the test server's feed. An empty string that is not null is passed
    // on as it is, which is how a test asks for no feed. Settings such as `arguments` are read
    // here and must be set before the call.
    std::unique_ptr<FeedUpdater> updater(QString feed = {}) {
        if (feed.isNull()) feed = QString::fromStdString(server->url("appcast.xml"));
        auto made = std::make_unique<FeedUpdater>(
            delegate, [this](Prompt prompt) { presented.push_back(std::move(prompt)); },
            FeedSettings{feed, QString::fromStdString(key->publicKey()), QStringLiteral("1.0.0"),
                         bundle(), arguments},
            [this] { ++terminated; });
        // Starting also sets off the clearing of an earlier update's leftovers, so a test plants
        // those before it calls updater().
        made->start();
        return made;
    }
    // Publishes version 1.1 as an archive; `prepare` may change the bundle before packing.
    fs::path publish(const std::string& name = "Vantry-1.1.tar.xz",
                     const std::function<void(const fs::path&)>& prepare = {}) {
        // Each archive name has a build folder of its own, so two archives in one test do not mix.
        // One of the refused updates finds the folder again by this name.
        const auto folder = *dir / ("build-" + name);
        // The bundle says 1.1 whatever the archive is called; another version in the feed is a
        // claim of the entry alone.
        writeBundle(folder / "Vantry.app", "1.1", startLog());
        if (prepare) prepare(folder / "Vantry.app");
        const auto archive = server->files() / name;
        packBundle(folder, archive);
        return archive;
    }
    void publishFeed(const std::vector<FeedEntry>& entries) {
        // The name must match the address that updater() uses by default, and a second call
        // replaces the feed.
        writeText(server->files() / "appcast.xml", appcast(entries));
    }
    FeedEntry entryFor(const fs::path& archive, const std::string& version = "1.1") const {
        // Size and signature are taken from the file as it is now, so repacking must be done
        // before this call. The version fills both version fields of the entry.
        return {version, version, server->url(archive.filename().string()),
                std::to_string(fs::file_size(archive)), key->sign(archive)};
    }
    // The question asked once an update is ready, if it was.
    const Prompt* readyQuestion() const {
        // The question is known by its second button, as messages leave `cancel` empty. The
        // pointer leads into `presented` and may dangle once another prompt is added.
        for (const auto& prompt : presented)
            if (!prompt.cancel.isEmpty()) return &prompt;
        return nullptr;
    }
    // Waits for the question that version 1.1 is ready and answers it.
    void answerReady(bool now) {
        QTRY_VERIFY_WITH_TIMEOUT(readyQuestion(), 60000);
        QCOMPARE(readyQuestion()->message, QStringLiteral("Vantry 1.1 is ready to install."));
        QCOMPARE(readyQuestion()->confirm, QStringLiteral("Install and Relaunch"));
        QCOMPARE(readyQuestion()->cancel, QStringLiteral("Later"));
        const auto reply = readyQuestion()->reply; // a copy: answering may present more
        reply(now);
    }
    // A whole cycle; an update that gets ready is installed at once.
    void runCheck(FeedUpdater& feed) {
        // For cycles that need time: the session must still be running right after the call. A
        // check refused by the delegate is over by then, so its test calls checkForUpdates()
        // itself. A failed check in here leaves this helper, not the test that called it.
        QVERIFY(feed.canCheckForUpdates());
        feed.checkForUpdates();
        QVERIFY(feed.sessionInProgress());
        QVERIFY(!feed.canCheckForUpdates());
        // Either end will do: a refused update finishes without a question, while a good one waits
        // for an answer and would not finish by itself.
        QTRY_VERIFY_WITH_TIMEOUT(delegate.finished || readyQuestion(), 60000);
        if (readyQuestion()) answerReady(true);
        QTRY_VERIFY_WITH_TIMEOUT(delegate.finished, 60000);
        QVERIFY(!feed.sessionInProgress());
    }
    // Every file, folder and link of a tree with its mode and content (or link text).
    static std::map<std::string, std::string> snapshot(const fs::path& folder) {
        std::map<std::string, std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            // Describes a link itself and not what it points to, so a link replaced by a copy of
            // its target shows up as a change.
            const auto status = entry.symlink_status();
            auto& described = entries[fs::relative(entry.path(), folder).string()];
            // The mode is written as a decimal number: 0755 reads "493 ", followed by the content,
            // the link's target or the word for a folder.
            described = std::to_string(static_cast<int>(status.permissions())) + " ";
            if (fs::is_symlink(status))
                described += "-> " + fs::read_symlink(entry.path()).string();
            else if (fs::is_regular_file(status))
                described += readText(entry.path());
            else
                described += "folder";
        }
        return entries;
    }
    // Nothing changed: the installed bundle is the old one byte for byte, nothing new ran,
    // nothing is left.
    void expectUntouched() {
        // The version check alone would miss a changed mode or an added file, which the comparison
        // with the snapshot finds.
        QCOMPARE(wholeBundleVersion(bundle()), std::string("1.0.0"));
        QVERIFY(snapshot(bundle()) == original);
        QVERIFY(!fs::exists(startLog()));
        QCOMPARE(terminated, 0);
        QVERIFY(!fs::exists(staging()));
    }

  private slots:
    void init() {
        dir = std::make_unique<TempDir>();
        server.reset(); // before the next one: it takes its certificate's setting with it
        server = std::make_unique<HttpsServer>();
        key = std::make_unique<SigningKey>();
        // Drops the recorded events, the prepared answers and an installer kept from the test
        // before.
        delegate = {};
        presented.clear();
        terminated = 0;
        // Comes before QSettings is first used, so that settings are read and cleared in the
        // test's own folder.
        usePrivateSettings(*dir / "config");
        QSettings().clear();
        arguments.clear();
        writeBundle(bundle(), "1.0.0", startLog());
        // Taken after the bundle is written and before an updater exists, so it shows the state
        // that a refused update must leave.
        original = snapshot(bundle());
    }

    void withoutAFeedItCannotCheck() {
        auto feed = updater(QString(""));
        QVERIFY(!feed->hasFeed());
        // The contrast: the same settings with the server's address do count as a feed.
        QVERIFY(updater()->hasFeed());
        QVERIFY(!feed->canCheckForUpdates());
        feed->checkForUpdates();
        // A wrongly started request would need the event loop; this gives it time to appear before
        // the checks for nothing.
        QTest::qWait(50);
        QVERIFY(delegate.events.empty());
        QVERIFY(server->requests().empty());
    }

    void installsTheNewestNewerVersion() {
        const auto archive = publish();
        const auto older = publish("Vantry-1.0.5.tar.xz");
        // The newest version stands between the running one and an older update, so taking the
        // first or the last entry would fail. The first entry has no archive behind it, either.
        publishFeed({{"1.0.0", "1.0", server->url("none.tar.xz"), "10", "AAAA"},
                     entryFor(archive),
                     entryFor(older, "1.0.5")});
        auto feed = updater();
        std::vector<bool> canCheck;
        // Notes the value at each notification: true before the session, false while it runs and
        // true once it is over.
        const auto observation =
            feed->observeCanCheck([&] { canCheck.push_back(feed->canCheckForUpdates()); });
        runCheck(*feed);

        QCOMPARE(delegate.events, (Events{"may check", "found 1.1", "postpone?", "finish"}));
        QCOMPARE(canCheck, (std::vector<bool>{true, false, true}));
        QCOMPARE(wholeBundleVersion(bundle()), std::string("1.1"));
        // The new program runs as a process of its own and writes its line in its own time, so
        // this waits while the bundle was checked at once.
        QTRY_COMPARE(started(), std::string("1.1\n"));
        QCOMPARE(terminated, 1);
        QCOMPARE(presented.size(), 1u); // the question, nothing else
        // The old copy quits at once; the new one removes it when it starts.
        const auto left = listFolder(staging());
        const auto unpacked = std::ranges::find_if(
            left, [](const auto& name) { return name.starts_with("unpacked-"); });
        QVERIFY(unpacked != left.end());
        // The swap put the old bundle where the new one had been unpacked, so a whole 1.0.0 is
        // found there.
        QCOMPARE(wholeBundleVersion(staging() / *unpacked / "Vantry.app"), std::string("1.0.0"));
        // The next updater stands for the new copy's start: it removes the staging folder, and the
        // lock file stays beside the bundle.
        feed.reset();
        const auto next = updater();
        QTRY_COMPARE(listFolder(*dir / "Applications"),
                     (std::vector<std::string>{".Vantry.app.update.lock", "Vantry.app"}));
    }

    void aPostponedUpdateInstallsWhenContinued() {
        publishFeed({entryFor(publish())});
        // The answer to the postpone question, asked after the user agrees: the installer is
        // handed over and nothing is changed yet.
        delegate.postpone = true;
        auto feed = updater();
        feed->checkForUpdates();
        answerReady(true);
        QVERIFY(delegate.install);
        // The session stays open while the installer waits, and the old bundle is still in place.
        QVERIFY(feed->sessionInProgress());
        QCOMPARE(wholeBundleVersion(bundle()), std::string("1.0.0"));
        QVERIFY(!fs::exists(startLog()));

        // The swap and the end of the cycle happen within this call, so they are checked without
        // waiting; just the new program's line needs time.
        delegate.install();
        QCOMPARE(delegate.events, (Events{"may check", "found 1.1", "postpone?", "finish"}));
        QCOMPARE(wholeBundleVersion(bundle()), std::string("1.1"));
        QTRY_COMPARE(started(), std::string("1.1\n"));
        QCOMPARE(terminated, 1);
    }

    void aPostponedUpdateIsPutInPlaceOnQuit() {
        publishFeed({entryFor(publish())});
        delegate.postpone = true;
        auto feed = updater();
        feed->checkForUpdates();
        answerReady(true);
        QVERIFY(delegate.install);
        // Destroying the updater stands for quitting: the waiting update is put in place, but the
        // new copy is not started.
        feed.reset();
        QCOMPARE(wholeBundleVersion(bundle()), std::string("1.1"));
        QCOMPARE(listFolder(*dir / "Applications"),
                 (std::vector<std::string>{".Vantry.app.update.lock", "Vantry.app"}));
        // Gives a wrongly started program time to write its line, so that the empty log means
        // something.
        QTest::qWait(100);
        QCOMPARE(started(), std::string());
        delegate.install(); // too late: nothing happens
        QCOMPARE(terminated, 0);
    }

    void nothingNewer_data() {
        QTest::addColumn<QString>("newest");
        QTest::newRow("the same version") << "1.0.0";
        QTest::newRow("a downgrade") << "0.9.9";
        QTest::newRow("a pre-release of the same version") << "1.0.0b1";
    }
    void nothingNewer() {
        QFETCH(QString, newest);
        // The archive holds 1.1 in every row and just the entry's claim differs, so the decision
        // rests on the version in the feed.
        publishFeed({entryFor(publish(), newest.toStdString())});
        auto feed = updater();
        runCheck(*feed);
        QCOMPARE(delegate.events, (Events{"may check", "none", "finish"}));
        QCOMPARE(presented.size(), 1u);
        QCOMPARE(presented[0].message, QStringLiteral("You're up to date"));
        // The archive was not asked for: the feed alone settles that there is nothing newer.
        QCOMPARE(server->requests(), std::vector<std::string>{"/appcast.xml"});
        expectUntouched();
    }

    void versionOrder_data() {
        QTest::addColumn<QString>("older");
        QTest::addColumn<QString>("newer");
        // Compared as text, "1.10" would come first, because 1 sorts before 9; as numbers, 10 is
        // more than 9.
        QTest::newRow("numbers, not text") << "1.9"
                                           << "1.10";
        QTest::newRow("a further part") << "1.0"
                                        << "1.0.1";
        QTest::newRow("a further zero") << "1.0.0"
                                        << "1.0.0.0";
        QTest::newRow("a pre-release") << "1.0b1"
                                       << "1.0";
        // The number after the letter is compared as a number too, so b10 follows b2.
        QTest::newRow("pre-releases") << "1.0b2"
                                      << "1.0b10";
        QTest::newRow("a release after a beta") << "1.0b1"
                                                << "1.0.1";
        QTest::newRow("leading zeros") << "1.02"
                                       << "1.3";
        // Twenty nines exceed the largest unsigned 64-bit number, about 1.8 * 10^19, so parts
        // cannot be compared by way of such integers.
        QTest::newRow("huge numbers") << "99999999999999999999"
                                      << "100000000000000000000";
    }
    void versionOrder() {
        QFETCH(QString, older);
        QFETCH(QString, newer);
        // Both directions and equality are checked, since an order that holds one way round might
        // still contradict itself.
        QCOMPARE(compareVersions(older, newer), -1);
        QCOMPARE(compareVersions(newer, older), 1);
        QCOMPARE(compareVersions(newer, newer), 0);
    }

    void aRefusedCheckAsksNothing() {
        delegate.refusal = UpdateError{QStringLiteral("Vantry.Updates"), 1,
                                       QStringLiteral("Close your game first.")};
        auto feed = updater();
        // The whole cycle ends inside this call, so the events can be read at once.
        feed->checkForUpdates();
        QCOMPARE(delegate.events, (Events{"may check", "finish"}));
        QCOMPARE(presented.size(), 1u);
        QCOMPARE(presented[0].informative, QStringLiteral("Close your game first."));
        // The delegate is asked before the feed is fetched, so a refusal leaves no trace on the
        // server.
        QVERIFY(server->requests().empty());
        QVERIFY(feed->canCheckForUpdates());
    }

    void refused_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("reason");
        // Where a row leaves a part out, the update is a good one there: version 1.1 packed and
        // published, its entry signed and sized as the archive is.
        auto entry = [](std::function<void(FeedUpdaterTest&, FeedEntry&, const fs::path&)> f) {
            // The helpers fill one part of a Fault and leave the others empty, so a row differs
            // from a good update in a single step.
            return Fault{{}, "1.1", std::move(f), {}};
        };
        auto archive = [](std::function<fs::path(FeedUpdaterTest&)> f,
                          std::string version = "1.1") {
            return Fault{std::move(f), std::move(version), {}, {}};
        };
        // Version 1.1 with the bundle changed by `prepare` before packing.
        auto bundle = [&](std::function<void(FeedUpdaterTest&, const fs::path&)> prepare,
                          std::string version = "1.1") {
            // `prepare` is captured by value because the row runs after this function has
            // returned. The inner lambda may hold references, since publish() calls it before it
            // returns.
            return archive(
                [prepare](FeedUpdaterTest& t) {
                    return t.publish("Vantry-1.1.tar.xz",
                                     [&](const fs::path& b) { prepare(t, b); });
                },
                std::move(version));
        };
        auto feed = [](std::function<void(FeedUpdaterTest&, const FeedEntry&)> f) {
            return Fault{{}, "1.1", {}, std::move(f)};
        };
        // A tar archive written by Python's tarfile, which writes what tar never would.
        auto python = [](std::string script) {
            return [script](FeedUpdaterTest& t) {
                const auto made = t.server->files() / "Vantry-1.1.tar";
                const auto run = runProgram("/usr/bin/python3", {"-c", script, made.string()});
                // Throws because a function that returns a path cannot use the test macros, which
                // leave with a bare return.
                if (run.status != 0) throw std::runtime_error(run.out + run.err);
                return made;
            };
        };
        // Changes the version stated in Info.plist and leaves the rest of the bundle at 1.1.
        auto infoPlistSaying = [](std::string version) {
            return [version](FeedUpdaterTest&, const fs::path& b) {
                writeText(b / "Contents/Info.plist", infoPlist(version));
            };
        };

        QTest::newRow("a signature by another key")
            << entry([](auto&, FeedEntry& e, const fs::path& a) {
                   // A well-formed signature over the right archive, made by a key created for
                   // this row, so just the key is wrong.
                   e.signature = SigningKey().sign(a);
               })
            << "signature doesn't match";
        QTest::newRow("a signature that is not base64")
            << entry([](auto&, FeedEntry& e, auto&) { e.signature = "@@not*base64!"; })
            << "signature doesn't match";
        QTest::newRow("no signature")
            << entry([](auto&, FeedEntry& e, auto&) { e.signature.clear(); }) << "not signed";
        QTest::newRow("a length longer than the file")
            << entry([](auto&, FeedEntry& e, const fs::path& a) {
                   // The file arrives whole but 100 bytes short of what the entry announces.
                   e.length = std::to_string(fs::file_size(a) + 100);
               })
            << "size doesn't match";
        QTest::newRow("a length shorter than the file")
            << entry([](auto&, FeedEntry& e, const fs::path& a) {
                   // Here the file exceeds the announced size, and the expected reason is a
                   // different one from that of a short file.
                   e.length = std::to_string(fs::file_size(a) - 100);
               })
            << "larger than announced";
        QTest::newRow("no length")
            << entry([](auto&, FeedEntry& e, auto&) { e.length = "lots"; }) << "no usable size";
        // Dropping the five characters of "https" leaves "://" and the rest, so the address
        // differs in its scheme alone.
        QTest::newRow("a plain-HTTP enclosure")
            << entry([](auto&, FeedEntry& e, auto&) { e.url = "http" + e.url.substr(5); })
            << "not a secure one";
        QTest::newRow("a redirect to plain HTTP")
            << entry([](FeedUpdaterTest& t, FeedEntry& e, const fs::path& a) {
                   // The address in the feed is a secure one and passes that check; the download
                   // fails when the server sends it on, hence the error from curl.
                   e.url = t.server->url("redirect-http/" + a.filename().string());
               })
            << "curl error";
        QTest::newRow("a file address")
            << entry([](auto&, FeedEntry& e, const fs::path& a) { e.url = "file://" + a.string(); })
            << "not a secure one";
        QTest::newRow("an address with a space")
            << entry([](FeedUpdaterTest& t, FeedEntry& e, auto&) {
                   e.url = t.server->url("Vantry 1.1.tar.xz");
               })
            << "not a secure one";
        QTest::newRow("an address that is an option")
            << entry([](FeedUpdaterTest& t, FeedEntry& e, auto&) {
                   // Taken as an option by curl, this would write a file named "escape" in the
                   // test's folder. refused() checks that no such file appears.
                   e.url = "-o" + (*t.dir / "escape").string();
               })
            << "not a secure one";
        QTest::newRow("an interrupted download")
            << entry([](FeedUpdaterTest& t, FeedEntry& e, const fs::path& a) {
                   e.url = t.server->url("truncated/" + a.filename().string());
               })
            << "curl error";
        QTest::newRow("a feed that is not XML") << feed([](FeedUpdaterTest& t, auto&) {
            writeText(t.server->files() / "appcast.xml", "{\"version\": \"9.9\"}");
        }) << "could not be read";
        QTest::newRow("a huge feed") << feed([](FeedUpdaterTest& t, const FeedEntry& e) {
            // Two million spaces (2 << 20 bytes, or 2 MiB) after a good feed leave the XML
            // readable, so it is refused for its size alone.
            writeText(t.server->files() / "appcast.xml", appcast({e}) + std::string(2 << 20, ' '));
        }) << "larger than announced";
        // The second member leads out of Vantry.app to a file named "escape" beside it. The first
        // is an ordinary one, so the archive is not refused for being empty.
        QTest::newRow("a member that climbs out")
            << archive(
                   python("import io,sys,tarfile\n"
                          "t=tarfile.open(sys.argv[1],'w')\n"
                          "for n in ['Vantry.app/Contents/MacOS/Hollisk','Vantry.app/../escape']:\n"
                          "  i=tarfile.TarInfo(n); i.size=2; i.mode=0o755; "
                          "t.addfile(i, io.BytesIO(b'hi'))\n"
                          "t.close()\n"))
            << "outside Vantry";
        QTest::newRow("a link out of the bundle") << bundle([](auto&, const fs::path& b) {
            fs::create_directory_symlink("/etc", b / "Contents/etc");
        }) << "outside Vantry";
        QTest::newRow("a bundle without its program")
            << bundle([](auto&, const fs::path& b) { fs::remove(b / "Contents/MacOS/Hollisk"); })
            << "not a complete copy";
        QTest::newRow("a second application beside it") << archive([](FeedUpdaterTest& t) {
            const auto made = t.publish("Vantry-1.1.tar.xz", [&t](const fs::path& b) {
                // `b` is the bundle in the build folder, so its parent is where the second
                // application belongs.
                writeBundle(b.parent_path() / "Other.app", "1.1", t.startLog());
            });
            // The folder that publish() has just packed from. It is packed again under the same
            // name with both applications listed, and the entry is then sized and signed from this
            // second archive.
            const auto folder = *t.dir / "build-Vantry-1.1.tar.xz";
            const auto packed =
                runProgram("/usr/bin/tar", {"-cJf", made.string(), "-C", folder.string(),
                                            "Vantry.app", "Other.app"});
            if (packed.status != 0) throw std::runtime_error(packed.out + packed.err);
            return made;
        }) << "outside Vantry";
        // The feed's 2.0 passes as newer, so the download goes ahead; the version inside the
        // bundle then decides.
        QTest::newRow("a feed that claims 2.0 over a bundle that says 0.9")
            << bundle(infoPlistSaying("0.9"), "2.0")
            << "holds Vantry 0.9, which is not newer than this copy (1.0.0)";
        QTest::newRow("a bundle of the running version")
            << bundle(infoPlistSaying("1.0.0")) << "holds Vantry 1.0.0, which is not newer";
        QTest::newRow("a bundle that states no version")
            << bundle([](auto&, const fs::path& b) { fs::remove(b / "Contents/Info.plist"); })
            << "doesn't say which version";
        // The archive's bundle is a link to a whole, newer bundle elsewhere.
        QTest::newRow("a bundle folder that is a link") << archive([python](FeedUpdaterTest& t) {
            // From the unpacked folder inside staging, "../.." is the Applications folder, so the
            // link would lead to this whole 1.1 bundle. It is refused for being a link, not for
            // what it leads to.
            writeBundle(*t.dir / "Applications/elsewhere", "1.1", t.startLog());
            return python("import sys,tarfile\n"
                          "t=tarfile.open(sys.argv[1],'w')\n"
                          "i=tarfile.TarInfo('Vantry.app'); "
                          "i.type=tarfile.SYMTYPE; i.linkname='../../elsewhere'\n"
                          "t.addfile(i); t.close()\n")(t);
        }) << "outside Vantry";
        // Each link reads as staying inside; resolved, "c" is the staging folder.
        QTest::newRow("a chain of links that resolves outside")
            << bundle([](auto&, const fs::path& b) {
                   // "b" is the bundle itself, so "b/.." is the folder around it, and "a/.." is
                   // one folder further up. Judging the text of each link alone would find no way
                   // out of the bundle.
                   fs::create_symlink(".", b / "b");
                   fs::create_symlink("b/..", b / "a");
                   fs::create_symlink("a/..", b / "c");
               })
            << "outside Vantry";
    }
    void refused() {
        QFETCH(Fault, fault);
        // The order matters: the archive is made first, the entry is measured from it and then
        // changed, the feed is written from that entry, and the feed's own change comes last.
        const auto archive = fault.archive ? fault.archive(*this) : publish();
        auto entry = entryFor(archive, fault.feedVersion);
        if (fault.entry) fault.entry(*this, entry, archive);
        publishFeed({entry});
        if (fault.feed) fault.feed(*this, entry);

        auto feed = updater();
        runCheck(*feed);
        QVERIFY(delegate.abortError);
        QFETCH(QString, reason);
        QVERIFY2(delegate.abortError->description.contains(reason),
                 qPrintable(delegate.abortError->description));
        // The installer was not even offered, so the refusal came before the stage that replaces
        // the bundle.
        QVERIFY(!delegate.install);
        QCOMPARE(delegate.events.back(), std::string("finish"));
        QCOMPARE(presented.size(), 1u);
        QCOMPARE(presented[0].message, QStringLiteral("Couldn't update Vantry"));
        expectUntouched();
        // The places where the climbing member or the output option could have written.
        QVERIFY(!fs::exists(*dir / "escape"));
        QVERIFY(!fs::exists(*dir / "Applications/escape"));
        QVERIFY(feed->canCheckForUpdates());
    }

    void laterInstallsWhenVantryQuits() {
        publishFeed({entryFor(publish())});
        auto feed = updater();
        feed->checkForUpdates();
        answerReady(false);
        QTest::qWait(100);
        // There is no "finish" yet: the session stays open until quitting, which keeps a second
        // check from starting.
        QCOMPARE(delegate.events, (Events{"may check", "found 1.1", "on quit 1.1"}));
        QCOMPARE(wholeBundleVersion(bundle()), std::string("1.0.0"));
        QVERIFY(feed->sessionInProgress());
        // Quitting installs the update, and the staging folder is gone afterwards without another
        // start.
        feed.reset();
        QCOMPARE(wholeBundleVersion(bundle()), std::string("1.1"));
        QCOMPARE(listFolder(*dir / "Applications"),
                 (std::vector<std::string>{".Vantry.app.update.lock", "Vantry.app"}));
        QTest::qWait(100);
        QCOMPARE(started(), std::string()); // installed, not started
        QCOMPARE(terminated, 0);
    }

    void theNewCopyStartsWithTheSameArguments() {
        // Set before updater(), which hands the list over with its settings. The started program
        // writes its arguments after its version, so the log shows what it was given.
        arguments = {"--game", "aoe4", "--data-root", (*dir / "a data root").string()};
        publishFeed({entryFor(publish())});
        auto feed = updater();
        runCheck(*feed);
        QTRY_COMPARE(started(),
                     "1.1 --game aoe4 --data-root " + (*dir / "a data root").string() + "\n");
        QCOMPARE(terminated, 1);
    }

    void theNewCopyOpensWhatTheWindowShowsNow() {
        // Started on one data folder, switched to another by a later start.
        arguments = {"--game", "aoe4", "--data-root", (*dir / "first").string()};
        // Both lists are filled and differ in the folder, so the log tells which one was used: the
        // delegate's current one.
        delegate.current = {"--game", "aoe4", "--data-root", (*dir / "second").string()};
        publishFeed({entryFor(publish())});
        auto feed = updater();
        runCheck(*feed);
        QTRY_COMPARE(started(), "1.1 --game aoe4 --data-root " + (*dir / "second").string() + "\n");
    }

    void onQuitOnlyOverAnOlderCopy_data() {
        QTest::addColumn<QString>("byHand");    // the version installed by hand meanwhile
        QTest::addColumn<QString>("installed"); // what is there after quitting
        QTest::newRow("newer by hand") << "1.2"
                                       << "1.2";
        QTest::newRow("the same by hand") << "1.1"
                                          << "1.1";
        QTest::newRow("older by hand") << "1.0.5"
                                       << "1.1";
    }
    void onQuitOnlyOverAnOlderCopy() {
        QFETCH(QString, byHand);
        QFETCH(QString, installed);
        publishFeed({entryFor(publish())});
        auto feed = updater();
        feed->checkForUpdates();
        answerReady(false); // Later
        // Replaces the bundle while the update is ready and waiting, as an installation by hand
        // would.
        fs::remove_all(bundle());
        writeBundle(bundle(), byHand.toStdString(), startLog());
        // The version in place is compared at this moment, not when the update was found: 1.2 and
        // 1.1 stay, while 1.0.5 gives way to the waiting 1.1.
        feed.reset();
        QCOMPARE(QString::fromStdString(wholeBundleVersion(bundle())), installed);
        QCOMPARE(listFolder(*dir / "Applications"),
                 (std::vector<std::string>{".Vantry.app.update.lock", "Vantry.app"}));
    }

    void aNewCopyThatCannotStartIsReportedBeforeQuitting() {
        // Installed, but its program cannot be started (here: a missing interpreter).
        publishFeed({entryFor(publish("Vantry-1.1.tar.xz", [](const fs::path& b) {
            // The bundle is complete and its version is newer, so it passes the checks and is
            // installed; just starting it fails.
            writeText(b / "Contents/MacOS/Hollisk", "#!/nonexistent/interpreter\n");
        }))});
        auto feed = updater();
        runCheck(*feed);
        QCOMPARE(readText(bundle() / "Contents/Resources/version"), std::string("1.1"));
        QCOMPARE(presented.back().message, QStringLiteral("Vantry was updated"));
        QVERIFY2(presented.back().informative.contains("could not be opened"),
                 qPrintable(presented.back().informative));
        QCOMPARE(terminated, 0); // not before the user has read it
        // Answering the message is what quits the old copy, so the count goes from 0 to 1 here.
        presented.back().reply(true);
        QCOMPARE(terminated, 1);
        // No new copy has started that could clear the staging folder, so the updater has to
        // remove it itself.
        QCOMPARE(listFolder(*dir / "Applications"),
                 (std::vector<std::string>{".Vantry.app.update.lock", "Vantry.app"}));
    }

    void aStagingFolderThatIsNotOursIsRefused_data() {
        QTest::addColumn<QString>("planted");
        QTest::newRow("writable by other users") << "open";
        QTest::newRow("another user's") << "other owner";
        QTest::newRow("a link to a folder") << "link";
    }
    void aStagingFolderThatIsNotOursIsRefused() {
        QFETCH(QString, planted);
        publishFeed({entryFor(publish())});
        const auto elsewhere = *dir / "elsewhere";
        if (planted == "link") {
            fs::create_directory(elsewhere);
            // The target has a proper owner and mode, so the link is the one thing wrong with this
            // row.
            fs::permissions(elsewhere, fs::perms::owner_all);
            fs::create_directory_symlink(elsewhere, staging());
        } else {
            fs::create_directory(staging());
            fs::permissions(staging(), planted == "open" ? fs::perms::all : fs::perms::owner_all);
            // Giving a folder to another user needs root rights, so this row passes just when the
            // tests run as root.
            if (planted == "other owner")
                QCOMPARE(::chown(staging().c_str(), ::geteuid() + 1, ::getegid()), 0);
        }
        // A marker inside the folder: its content and the listing afterwards show that nothing was
        // removed, replaced or added.
        writeText(staging() / "planted", "theirs");
        auto feed = updater();
        runCheck(*feed);
        QVERIFY(delegate.abortError);
        QVERIFY2(delegate.abortError->description.contains(
                     "belongs to someone else or is open to other users"),
                 qPrintable(delegate.abortError->description));
        QCOMPARE(readText(staging() / "planted"), std::string("theirs"));
        QCOMPARE(listFolder(staging()), std::vector<std::string>{"planted"});
        QCOMPARE(wholeBundleVersion(bundle()), std::string("1.0.0"));
        QVERIFY(snapshot(bundle()) == original);
        QVERIFY(!fs::exists(startLog()));
    }

    void aCopyWithoutTheStagingLockLeavesTheStagingFolderAlone() {
        // Another copy of Vantry is updating: its lock is held, its update is in the folder.
        publishFeed({entryFor(publish())});
        // The lock file lies beside the staging folder, not in it, and is held by another process
        // until the test ends.
        auto first = holdLock(*dir / "Applications/.Vantry.app.update.lock", "ex");
        writeText(staging() / "unpacked-first/Vantry.app/Contents/Resources/version", "1.1");
        auto feed = updater();
        feed->checkForUpdates();
        QTRY_VERIFY(delegate.finished);
        QVERIFY(delegate.abortError);
        QCOMPARE(delegate.abortError->description,
                 QStringLiteral("Another copy of Vantry is updating itself."));
        QCOMPARE(readText(staging() / "unpacked-first/Vantry.app/Contents/Resources/version"),
                 std::string("1.1"));
        // The lock is tried before the feed is fetched, so a second copy stops without any
        // request.
        QVERIFY(server->requests().empty());
        // Quitting must not clear the folder either, as it belongs to the holder of the lock.
        feed.reset();
        QVERIFY(fs::exists(staging() / "unpacked-first"));
        QCOMPARE(wholeBundleVersion(bundle()), std::string("1.0.0"));
    }

    void leftoversOfAKilledUpdateAreClearedAtStart() {
        writeText(staging() / "unpacked-1/Vantry.app/Contents/Resources/version", "half");
        auto feed = updater();
        // No check is made: starting the updater is enough to clear the folder, and the loop
        // allows for that taking a moment.
        QTRY_VERIFY(!fs::exists(staging()));
        QCOMPARE(wholeBundleVersion(bundle()), std::string("1.0.0"));
    }

    // Killed at random instants while it unpacks, swaps, relaunches and removes the old copy,
    // the bundle's path always holds one whole application, and the next run completes.
    // VANTRY_UPDATE_KILL_TRIALS trials: 8 by default, 24 in CI.
    void killedAtAnyStepLeavesAWholeBundle() {
        // Many files stretch the unpacking and the removal, which gives a kill more steps to fall
        // into. The count is passed to the checks of wholeness too.
        constexpr int files = 300;
        const auto folder = *dir / "build";
        writeBundle(folder / "Vantry.app", "1.1", startLog(), files);
        const auto archive = *dir / "Vantry-1.1.tar.xz";
        packBundle(folder, archive);
        const auto program = fs::path(VANTRY_BUNDLE_UPDATE);

        // An undisturbed update of the same size, run first to learn how long one takes on this
        // machine.
        const auto calibration = *dir / "calibration/Vantry.app";
        writeBundle(calibration, "1.0.0", startLog(), files);
        const auto start = std::chrono::steady_clock::now();
        QCOMPARE(runProgram(program, {archive.string(), calibration.string()}).status, 0);
        const auto full = std::chrono::steady_clock::now() - start;

        const unsigned seed = std::random_device{}();
        // Printed so that a failing run's instants can be drawn again; what the program has
        // reached by then still varies.
        std::printf("seed %u, one update %.0f ms\n", seed,
                    std::chrono::duration<double, std::milli>(full).count());
        std::mt19937 random(seed);
        // A share of the measured time. If one update takes 500 ms, kills fall between 0 and 600
        // ms, so some may come after the work is done.
        std::uniform_real_distribution<double> instant(0.0, 1.2);
        std::map<std::string, int> outcomes;
        const int trials = trialCount("VANTRY_UPDATE_KILL_TRIALS", 8);
        for (int trial = 0; trial < trials; ++trial) {
            // A folder for each trial, so the listing at its end shows the leftovers of this trial
            // alone.
            const auto target = *dir / ("trial-" + std::to_string(trial)) / "Vantry.app";
            writeBundle(target, "1.0.0", startLog(), files);
            {
                Background update(program, {archive.string(), target.string()});
                std::this_thread::sleep_for(
                    std::chrono::duration_cast<std::chrono::microseconds>(full * instant(random)));
                ::kill(update.pid(), SIGKILL);
                // Waits until the process is really gone, so nothing changes the bundle while it
                // is inspected.
                update.wait();
            }
            // Before the swap the old bundle must be whole, after it the new one; both are right,
            // but a mixture is not.
            const auto version = wholeBundleVersion(target, files);
            QVERIFY2(version == "1.0.0" || version == "1.1",
                     qPrintable(QStringLiteral("seed %1, trial %2: the bundle is not whole")
                                    .arg(seed)
                                    .arg(trial)));
            // Wholeness on paper is not enough: the program in the bundle has to run as well.
            QCOMPARE(runProgram(target / "Contents/MacOS/Hollisk", {}).status, 0);
            ++outcomes[version];

            // Runs over whatever the killed update left, and must succeed even if 1.1 is already
            // in place.
            const auto next = runProgram(program, {archive.string(), target.string()});
            QVERIFY2(next.status == 0, next.out.c_str());
            QCOMPARE(wholeBundleVersion(target, files), std::string("1.1"));
            // Nothing but the bundle remains, not even a lock file, unlike after the updates made
            // through FeedUpdater.
            QCOMPARE(listFolder(target.parent_path()), std::vector<std::string>{"Vantry.app"});
            fs::remove_all(target.parent_path());
        }
        // A version that did not occur is added with a count of 0, so both numbers can be printed.
        std::printf("killed before the swap %d times, after it %d times\n", outcomes["1.0.0"],
                    outcomes["1.1"]);
    }
};

// Runs the slots with an event loop but without a display. The moc file is included below because
// the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(FeedUpdaterTest)
#include "FeedUpdaterTest.moc"
