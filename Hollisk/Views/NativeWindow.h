#pragma once

#include <QImage>
#include <QString>

class QWindow;

// What the window takes from the Mac's own toolkit: the main window's title bar and appearance,
// modal alerts, the About panel, activation, the system's symbols and its serif font. Elsewhere
// the window draws all of this itself: `available` is false and the rest is never called
// (NativeWindowLinux.cpp does nothing).
namespace hollisk::native {

#if defined(__APPLE__)
inline constexpr bool available = true;
#else
inline constexpr bool available = false;
#endif

// Whether Qt's windows are AppKit's own under `platform` (QGuiApplication::platformName()), so
// that styleMainWindow and runAlert may be called: only Qt's "cocoa" plug-in makes them so. Under
// "offscreen" (CI, or a Mac without a screen session) a window's id is a number, not an NSView.
inline bool appKitWindows(const QString& platform) {
    return available && platform == QLatin1String("cocoa");
}

// The main window: a transparent title bar over content that extends beneath it, the title
// hidden, movable by its background, and dark whatever the Mac's own setting.
void styleMainWindow(QWindow& window);

// An application-modal alert with the application's icon. Its first button, at the trailing
// edge, is the default one (Return): `confirm` when `confirmIsDefault` or there is no `cancel`,
// otherwise `cancel`; a button titled "Cancel" answers Escape, as AppKit has it. `destructive`
// marks `confirm` as ending something the user may lose. True when `confirm` was pressed.
bool runAlert(const QString& message, const QString& informative, const QString& confirm,
              const QString& cancel, bool confirmIsDefault, bool destructive);

// The application's standard About panel: its name, icon, version and copyright, from its
// bundle.
void showAboutPanel();

// Brings the application to the front at its start, while another one is active too; since
// macOS 14 the system may wait for the user to leave that one first.
void activateApplication();

// The system symbol `name` drawn at `pointSize` points with `scale` pixels a point, its shape
// in the alpha channel (colour undefined). Null when the system has no symbol of that name.
QImage symbolMask(const QString& name, double pointSize, double scale);

// The font file of the system font's serif design, or empty.
QString serifFontFile();

} // namespace hollisk::native
