#pragma once

#include "App/DownloadProgress.h"
#include "App/DownloadWatch.h"
#include "App/GameTitles.h"
#include "App/OutputLines.h"
#include "App/SteamUpdateWatch.h"
#include "App/SteamWatchdog.h"
#include "Core/CommandLine.h"
#include "Core/GameProfile.h"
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

class ChildCommand;
class Updates;

// The one observable object behind the window: the selected game, its stage derived from the
// disk every 5 seconds, the child command running, and the last notice or error. Long work
// never runs here: every long action is a child command of the program's own executable.
class LibraryModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The window's model is made by its delegate.")
    Q_MOC_INCLUDE("App/Updates.h")
    Q_PROPERTY(hollisk::GameTitles profile READ titles NOTIFY profileChanged)
    Q_PROPERTY(QUrl artwork READ artwork NOTIFY profileChanged)
    Q_PROPERTY(Stage stage READ stage NOTIFY snapshotChanged)
    Q_PROPERTY(QVariant download READ download NOTIFY snapshotChanged)
    Q_PROPERTY(Page page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString activity READ activity NOTIFY activityChanged)
    Q_PROPERTY(QString error READ error WRITE setError NOTIFY errorChanged)
    Q_PROPERTY(QString details READ details NOTIFY detailsChanged)
    Q_PROPERTY(hollisk::OutputLines* outputLines READ outputLinesObject CONSTANT)
    Q_PROPERTY(QString notice READ notice WRITE setNotice NOTIFY noticeChanged)
    Q_PROPERTY(bool showLicense READ showLicense WRITE setShowLicense NOTIFY showLicenseChanged)
    Q_PROPERTY(bool showDiagnostics READ showDiagnostics WRITE setShowDiagnostics NOTIFY
                   showDiagnosticsChanged)
    Q_PROPERTY(bool hud READ hud WRITE setHud NOTIFY hudChanged)
    Q_PROPERTY(bool legacyAvailable READ legacyAvailable NOTIFY legacyAvailableChanged)
    Q_PROPERTY(bool launching READ launching NOTIFY launchingChanged)
    Q_PROPERTY(int step READ step NOTIFY snapshotChanged)
    Q_PROPERTY(bool playable READ playable NOTIFY snapshotChanged)
    Q_PROPERTY(QString status READ status NOTIFY derivedTextsChanged)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY derivedTextsChanged)
    Q_PROPERTY(QString primaryIcon READ primaryIcon NOTIFY snapshotChanged)
    Q_PROPERTY(QString dataRoot READ dataRoot NOTIFY snapshotChanged)
    Q_PROPERTY(bool serverInstalled READ serverInstalled NOTIFY snapshotChanged)
    Q_PROPERTY(hollisk::Updates* updates READ updatesObject NOTIFY updatesChanged)
    Q_PROPERTY(QVariant setupProgress READ setupProgress NOTIFY setupProgressChanged)
    Q_PROPERTY(QString setupProgressText READ setupProgressText NOTIFY setupProgressChanged)
    Q_PROPERTY(QString downloadStall READ downloadStall NOTIFY downloadCardsChanged)
    Q_PROPERTY(QString downloadSpace READ downloadSpace NOTIFY downloadCardsChanged)
    Q_PROPERTY(hollisk::SteamUpdateWatch* steamUpdate READ steamUpdateObject CONSTANT)
    Q_PROPERTY(hollisk::SteamWatchdog* steamWatchdog READ steamWatchdogObject CONSTANT)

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

    // Property values.
    const GameProfile& profile() const { return profile_; }
    GameTitles titles() const;
    // The game's hero image among the application's resources.
    QUrl artwork() const;
    const LibrarySnapshot& snapshot() const { return snapshot_; }
    Stage stage() const;
    QVariant download() const;
    Page page() const { return page_; }
    void setPage(Page page);
    bool busy() const { return busy_; }
    QString activity() const { return activity_; }
    QString error() const { return error_; }
    void setError(const QString& error);
    QString details() const { return details_; }
    // The details as rows for the diagnostics sheet, which follows them as output arrives.
    const OutputLines& outputLines() const { return outputLines_; }
    OutputLines* outputLinesObject() { return &outputLines_; }
    // Puts the whole details on the clipboard.
    Q_INVOKABLE void copyDetails() const;
    QString notice() const { return notice_; }
    void setNotice(const QString& notice);
    bool showLicense() const { return showLicense_; }
    void setShowLicense(bool show);
    bool showDiagnostics() const { return showDiagnostics_; }
    void setShowDiagnostics(bool show);
    bool hud() const { return hud_; }
    void setHud(bool hud);
    bool legacyAvailable() const { return legacyAvailable_; }
    bool launching() const { return launching_; }
    // How far a setup download of the working command is: 0...1 once its size is known.
    QVariant setupProgress() const;
    QString setupProgressText() const { return progress_.text(); }
    // Steam's download paused or not moving while Steam runs; a disk too small for what is left.
    QString downloadStall() const { return downloadStall_; }
    QString downloadSpace() const { return downloadSpace_; }
    // Steam's own update, after a command started Steam.
    const SteamUpdateWatch& steamUpdate() const { return steamUpdate_; }
    SteamUpdateWatch* steamUpdateObject() { return &steamUpdate_; }
    SteamWatchdog* steamWatchdogObject() { return &steamWatchdog_; }
    // How long the download may stand still before the window says so (tests shorten it).
    void setStallInterval(std::chrono::milliseconds interval) { watch_ = DownloadWatch(interval); }

    // Derived values.
    Runtime runtime() const { return runtimeFor(profile_); }
    // The environment of any game of the catalog, with its root chosen as for the selected one.
    Runtime runtimeFor(const GameProfile& profile) const;
    const std::vector<GameProfile>& catalog() const { return catalog_; }
    const Host& host() const { return host_; }
    bool isPreview() const { return preview_.has_value(); }
    int step() const;
    bool playable() const;
    QString status() const;
    QString primaryTitle() const;
    QString primaryIcon() const;
    QString dataRoot() const { return QString::fromStdString(runtime().root().string()); }
    // Whether the environment's Wine server program exists (there is a session to close).
    bool serverInstalled() const { return Runtime::exists(runtime().server()); }

    // Written by the update coordinator: while an application update installs, nothing starts.
    bool updateInstalling = false;
    // The application's update coordinator, when there is one.
    Updates* updatesObject() const;
    void setUpdates(Updates* updates);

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

  public slots:
    void refresh();
    void primary();
    void launch(const QString& action);
    void agree();
    void confirmSignIn();
    void reuseLegacy();
    void logs();
    void stop();
    // Asks first, then runs "reset": Windows and Steam set up again, the game, saves and sign-in
    // kept.
    void resetEnvironment();
    // Creates the data root if needed and opens it in the file browser.
    void showDataFolder();

  signals:
    void profileChanged();
    void snapshotChanged();
    void pageChanged();
    void busyChanged();
    void activityChanged();
    void errorChanged();
    void detailsChanged();
    void noticeChanged();
    void showLicenseChanged();
    void showDiagnosticsChanged();
    void hudChanged();
    void legacyAvailableChanged();
    void launchingChanged();
    void derivedTextsChanged();
    void updatesChanged();
    void downloadCardsChanged();
    void setupProgressChanged();

  private:
    struct Inspection {
        LibrarySnapshot snapshot;
        bool legacy = false;
        bool steamRunning = false; // the game's session (Steam) is alive
        std::optional<std::uintmax_t> freeSpace = std::nullopt; // of the library's disk, likewise
    };
    static Inspection inspect(const Runtime& runtime, const std::filesystem::path& legacyFolder);
    std::filesystem::path legacyFolder() const;
    // Asks before an action that ends something the user may lose (Cancel is the default
    // button), and runs the action only when confirmed.
    void confirmThenLaunch(QString message, QString informative, QString confirm, QString action);

    void setSnapshot(const LibrarySnapshot& snapshot);
    void setBusy(bool busy);
    void setActivity(const QString& activity);
    void setDetails(const QString& details);
    void setLaunching(bool launching);
    void setLegacyAvailable(bool available);
    void watchDownload(const Inspection& inspection);
    void readDownloadProgress();
    void openCreating(const std::filesystem::path& folder);
    void complete(const QString& action, int status);

    GameProfile profile_;
    std::vector<GameProfile> catalog_;
    std::optional<std::filesystem::path> overrideRoot_;
    Host host_;
    Seams seams_;
    std::optional<QString> preview_;

    LibrarySnapshot snapshot_;
    Page page_ = Page::Library;
    bool busy_ = false;
    QString activity_;
    QString error_;
    QString details_;
    OutputLines outputLines_;
    QString notice_;
    bool showLicense_ = false;
    bool showDiagnostics_ = false;
    bool hud_ = false;
    bool legacyAvailable_ = false;
    bool launching_ = false;
    DownloadWatch watch_;
    DownloadProgress progress_;
    // When the running command started: older progress files are a killed command's.
    std::filesystem::file_time_type commandStarted_{};
    QTimer progressTimer_;
    // The notice that Steam is opening stays until its session has been seen and has ended.
    enum class SteamNotice { none, opening, seen };
    SteamNotice steamNotice_ = SteamNotice::none;
    void followSteamNotice(bool steamRunning);
    QString downloadStall_;
    QString downloadSpace_;
    SteamUpdateWatch steamUpdate_;
    SteamWatchdog steamWatchdog_;

    ChildCommand* child_ = nullptr;
    QTimer timer_;
    bool refreshInFlight_ = false;
    QPointer<Updates> updates_;
};

} // namespace hollisk
