#pragma once

// QSettings of a test, in a folder the test names. On macOS QSettings keeps its preferences
// with the system (CFPreferences, in the real user's Library, whatever HOME, XDG_CONFIG_HOME or
// CFFIXED_USER_HOME say), so tests use INI files at a path of their own on every OS; the
// program itself keeps the native format. Call it before the code under test makes a
// QSettings: every QSettings() made afterwards reads and writes <folder>/<organization>/
// <application>.ini.
#include <QSettings>
#include <QString>
#include <filesystem>

namespace testing_support {

inline void usePrivateSettings(const std::filesystem::path& folder) {
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QString::fromStdString(folder.string()));
}

} // namespace testing_support
