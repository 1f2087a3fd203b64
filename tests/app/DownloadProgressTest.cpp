#include "App/DownloadProgress.h"

#include "TestSupport.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <gtest/gtest.h>

using namespace hollisk;
using namespace testing_support;

namespace {

QStringList warnings;

void keepWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && QString::fromUtf8(context.category) == "vantry.window")
        warnings << message;
}

TEST(DownloadProgress, ReadsTheRunningCommandsFile) {
    TempDir dir;
    const auto downloads = dir.path() / "downloads";
    fs::create_directories(downloads);
    DownloadProgress progress;
    const auto start = DownloadProgress::Clock::now();
    progress.observe(downloads, start);
    EXPECT_FALSE(progress.fraction());
    EXPECT_EQ(progress.text(), QString());

    writeText(downloads / "Steam.tar.xz.progress", "1000000 4000000");
    progress.observe(downloads, start);
    writeText(downloads / "Steam.tar.xz.progress", "2000000 4000000");
    progress.observe(downloads, start + std::chrono::seconds(10));
    EXPECT_EQ(progress.fraction(), 0.5);
    EXPECT_EQ(progress.text(), "2.0 MB of 4.0 MB, less than a minute left");

    // An earlier command's file is not this one's.
    progress.observe(downloads, start, fs::file_time_type::clock::now() + std::chrono::hours(1));
    EXPECT_FALSE(progress.fraction());
}

// A progress file that cannot be read is passed over at every look, four a second while a
// command works: it is logged the first time only.
TEST(DownloadProgress, AnUnreadableFileIsLoggedOnce) {
    TempDir dir;
    const auto downloads = dir.path() / "downloads";
    fs::create_directories(downloads / "Broken.tar.xz.progress"); // a folder: never readable
    warnings.clear();
    const auto previous = qInstallMessageHandler(keepWarnings);
    DownloadProgress progress;
    for (int look = 0; look < 20; ++look)
        progress.observe(downloads, DownloadProgress::Clock::now());
    qInstallMessageHandler(previous);
    EXPECT_FALSE(progress.fraction());
    ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
    EXPECT_TRUE(warnings[0].startsWith("A download's progress could not be read:"));
}

} // namespace
