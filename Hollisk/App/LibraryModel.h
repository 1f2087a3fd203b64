#pragma once

#include "App/ActionTexts.h"
#include "App/CommandRun.h"
#include "App/DownloadNotices.h"
#include "App/GameFollower.h"
#include "App/GameSessionList.h"
#include "App/GameSettingsChoice.h"
#include "App/GameTitles.h"
#include "App/GameUpdateNotice.h"
#include "App/Notices.h"
#include "App/SteamFollower.h"
#include "Core/CommandLine.h"
#include "Core/GameProfile.h"
#include "Core/LibraryScan.h"
#include "Core/LibrarySnapshot.h"
#include "Core/Runtime.h"
#include "Platform/Host.h"
#include "Updates/Prompt.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace hollisk {

class UpdateCoordinator;

// The one observable object behind the window: the selected game and its stage, derived from
// the disk every 5 seconds, and the window's actions. Its parts hold what changes together: the
// running command and its output (command), the error and notice, the download's cards
// (downloadNotices) and the Steam session a command started (steam). Each refresh is one look
// (LibraryScan), made off the main thread; the model only takes its results. Long work never
// runs here: every long action is a child command of the program's own executable.
class LibraryModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The window's model is made by its delegate.")
    Q_MOC_INCLUDE("App/UpdateCoordinator.h")
    Q_PROPERTY(hollisk::GameTitles profile READ titles NOTIFY profileChanged)
    Q_PROPERTY(QUrl artwork READ artwork NOTIFY profileChanged)
    Q_PROPERTY(Stage stage READ stage NOTIFY snapshotChanged)
    Q_PROPERTY(QVariant download READ download NOTIFY snapshotChanged)
    Q_PROPERTY(int step READ step NOTIFY snapshotChanged)
    Q_PROPERTY(bool playable READ playable NOTIFY snapshotChanged)
    Q_PROPERTY(QString primaryIcon READ primaryIcon NOTIFY snapshotChanged)
    Q_PROPERTY(QString dataRoot READ dataRoot NOTIFY snapshotChanged)
    Q_PROPERTY(bool serverInstalled READ serverInstalled NOTIFY snapshotChanged)
    Q_PROPERTY(QString status READ status NOTIFY derivedTextsChanged)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY derivedTextsChanged)
    Q_PROPERTY(Page page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool launching READ launching NOTIFY launchingChanged)
    Q_PROPERTY(QString error READ error WRITE setError NOTIFY errorChanged)
    Q_PROPERTY(QString notice READ notice WRITE setNotice NOTIFY noticeChanged)
    Q_PROPERTY(bool showLicense READ showLicense WRITE setShowLicense NOTIFY showLicenseChanged)
    Q_PROPERTY(bool showDiagnostics READ showDiagnostics WRITE setShowDiagnostics NOTIFY
                   showDiagnosticsChanged)
    Q_PROPERTY(bool hud READ hud WRITE setHud NOTIFY hudChanged)
    Q_PROPERTY(bool legacyAvailable READ legacyAvailable NOTIFY legacyAvailableChanged)
    Q_PROPERTY(hollisk::UpdateCoordinator* updates READ updatesObject NOTIFY updatesChanged)
    Q_PROPERTY(hollisk::CommandRun* command READ commandObject CONSTANT)
    Q_PROPERTY(hollisk::DownloadNotices* downloadNotices READ downloadNoticesObject CONSTANT)
    Q_PROPERTY(hollisk::GameUpdateNotice* gameUpdate READ gameUpdateObject CONSTANT)
    Q_PROPERTY(hollisk::SteamFollower* steam READ steamObject CONSTANT)
    Q_PROPERTY(hollisk::GameFollower* game READ gameObject CONSTANT)
    Q_PROPERTY(hollisk::GameSettingsChoice* gameSettings READ gameSettingsObject CONSTANT)
    Q_PROPERTY(hollisk::GameSessionList* gameSessions READ gameSessionsObject CONSTANT)

  public:
    // The game's stage as the views tell them apart (GameStage's, by name for QML).
    enum class Stage { Setup, SignIn, Install, Downloading, Ready, Running };
    Q_ENUM(Stage)
    // The page the content column shows, chosen in the sidebar.
    enum class Page { Library, Help, Settings };
    Q_ENUM(Page)

    // Shows a question as the window's alert; its reply comes later.
    using Ask = std::function<void(Prompt question)>;
    using OpenFolder = std::function<void(const QString& folder)>;

    struct Seams {
        Host host;          // folders of this machine, and the bundle's resources
        QString executable; // the program started for child commands: our own
        Ask ask;
        OpenFolder openFolder;
    };

    // `preview` is the value of "--preview-state": a frozen design-preview state.
    LibraryModel(const Entry& entry, std::optional<QString> preview, Seams seams,
                 QObject* parent = nullptr);

    // The game and its stage.
    const GameProfile& profile() const { return profile_; }
    GameTitles titles() const;
    // The game's hero image among the application's resources.
    QUrl artwork() const;
    const LibrarySnapshot& snapshot() const { return snapshot_; }
    Stage stage() const;
    QVariant download() const;
    int step() const;
    bool playable() const;
    QString status() const;
    QString primaryTitle() const;
    QString primaryIcon() const;
    QString dataRoot() const { return QString::fromStdString(runtime().root().string()); }
    // Whether the environment's Wine server program exists (there is a session to close).
    bool serverInstalled() const { return Runtime::exists(runtime().server()); }
    bool legacyAvailable() const { return legacyAvailable_; }

    // The window's state.
    Page page() const { return page_; }
    void setPage(Page page);
    bool busy() const { return command_.busy(); }
    bool launching() const { return launching_; }
    QString error() const { return notices_.error(); }
    void setError(const QString& error) { notices_.setError(error); }
    QString notice() const { return notices_.notice(); }
    void setNotice(const QString& notice) { notices_.setNotice(notice); }
    bool showLicense() const { return showLicense_; }
    void setShowLicense(bool show);
    bool showDiagnostics() const { return showDiagnostics_; }
    void setShowDiagnostics(bool show);
    bool hud() const { return hud_; }
    void setHud(bool hud);

    // The parts.
    const CommandRun& command() const { return command_; }
    CommandRun* commandObject() { return &command_; }
    const DownloadNotices& downloadNotices() const { return downloadNotices_; }
    DownloadNotices* downloadNoticesObject() { return &downloadNotices_; }
    // The installed game's update and build.
    const GameUpdateNotice& gameUpdate() const { return gameUpdate_; }
    GameUpdateNotice* gameUpdateObject() { return &gameUpdate_; }
    // The Steam session a command started: its own update, the watch's faults, the remedy.
    const SteamFollower& steam() const { return steam_; }
    SteamFollower* steamObject() { return &steam_; }
    const GameFollower& game() const { return game_; }
    GameFollower* gameObject() { return &game_; }
    GameSettingsChoice* gameSettingsObject() { return &gameSettings_; }
    // The game's last play sessions.
    const GameSessionList& gameSessions() const { return gameSessions_; }
    GameSessionList* gameSessionsObject() { return &gameSessions_; }
    // How long the download may stand still before the window says so (tests shorten it).
    void setStallInterval(std::chrono::milliseconds interval) {
        downloadNotices_.setStallInterval(interval);
    }

    // Derived values.
    Runtime runtime() const { return runtimeFor(profile_); }
    // The environment of any game of the catalog, with its root chosen as for the selected one.
    Runtime runtimeFor(const GameProfile& profile) const;
    const std::vector<GameProfile>& catalog() const { return catalog_; }
    const Host& host() const { return host_; }
    bool isPreview() const { return preview_.has_value(); }

    // Written by the update coordinator: while an application update installs, nothing starts.
    bool updateInstalling = false;
    // The application's update coordinator, when there is one.
    UpdateCoordinator* updatesObject() const;
    void setUpdates(UpdateCoordinator* updates);

    // The message the window shows for a failed child command's whole output.
    static QString friendlyError(const QString& output);

    // Makes another game the selected one (ignored while a command runs).
    void select(const GameProfile& profile);
    // Shows a game and data folder (none: the stored or default one) as a start with these
    // on its command line would; open sheets close. Ignored while a command runs.
    void openWith(const GameProfile& profile, std::optional<std::filesystem::path> root);
    // Whether openWith(profile, root) would change nothing.
    bool shows(const GameProfile& profile, const std::optional<std::filesystem::path>& root) const {
        return profile_.id == profile.id && overrideRoot_ == root;
    }

    // The licence document of the resources as simple HTML, or an empty text when it cannot be
    // read or is not an RTF document (then nobody can agree to it).
    Q_INVOKABLE QString licenseDocument() const;

    // Selects the catalog's game with this id (the sidebar's game rows).
    Q_INVOKABLE void selectGame(const QString& id);

    // Runs an action's command, unless one runs already, an update installs, this is a design
    // preview, or the action is the command line's alone.
    void run(Action action);

    // The window's actions.
    Q_INVOKABLE void primary(); // the main button: what the stage calls for
    Q_INVOKABLE void openSteam() { run(Action::steam); }
    Q_INVOKABLE void checkMac() { run(Action::check); }
    Q_INVOKABLE void saveReport() { run(Action::report); }
    Q_INVOKABLE void play() { run(Action::play); } // "Play again" after a game that closed
    Q_INVOKABLE void agree();
    Q_INVOKABLE void confirmSignIn();
    Q_INVOKABLE void reuseLegacy();
    Q_INVOKABLE void logs();
    // Starts the game without the optimizations, asking first when that closes the open Steam.
    Q_INVOKABLE void playWithoutOptimizations();
    // Asks first, then closes the game's Steam session.
    Q_INVOKABLE void stop();
    // Asks first, then runs "reset": Windows and Steam set up again, the game, saves and sign-in
    // kept.
    Q_INVOKABLE void resetEnvironment();
    // Creates the data root if needed and opens it in the file browser.
    Q_INVOKABLE void showDataFolder();

  public slots:
    void refresh();

  signals:
    void profileChanged();
    void snapshotChanged();
    void derivedTextsChanged();
    void pageChanged();
    void busyChanged();
    void launchingChanged();
    void errorChanged();
    void noticeChanged();
    void showLicenseChanged();
    void showDiagnosticsChanged();
    void hudChanged();
    void legacyAvailableChanged();
    void updatesChanged();

  private:
    std::filesystem::path legacyFolder() const;
    // Runs the action only once the question was answered with its confirming button.
    void askThenRun(Prompt question, Action action);
    // What the refresh's look follows, as it stands now.
    Followed followed() const;
    // Takes a look made off the main thread.
    void take(const LibraryScan& scan);
    void complete(Action action, int status, const QString& output);
    void openReportFolder(const QString& output);
    void setSnapshot(const LibrarySnapshot& snapshot);
    void setLaunching(bool launching);
    void setLegacyAvailable(bool available);
    void openCreating(const std::filesystem::path& folder);

    GameProfile profile_;
    std::vector<GameProfile> catalog_;
    std::optional<std::filesystem::path> overrideRoot_;
    Host host_;
    Seams seams_;
    std::optional<QString> preview_;

    LibrarySnapshot snapshot_;
    Page page_ = Page::Library;
    bool showLicense_ = false;
    bool showDiagnostics_ = false;
    bool hud_ = false;
    bool legacyAvailable_ = false;
    bool launching_ = false;
    CommandRun command_;
    Notices notices_;
    DownloadNotices downloadNotices_;
    GameUpdateNotice gameUpdate_;
    SteamFollower steam_;
    GameFollower game_;
    GameSettingsChoice gameSettings_;
    GameSessionList gameSessions_;

    QTimer timer_;
    bool refreshInFlight_ = false;
    QPointer<UpdateCoordinator> updates_;
};

} // namespace hollisk
