// The window is styled through AppKit, and alerts shown by it, only where Qt's windows are
// AppKit's: under the offscreen plug-in (CI, a Mac without a screen session) a window's id is a
// number, and taking it for an NSView crashes the start.
#include "Views/NativeWindow.h"

#include <gtest/gtest.h>

using namespace hollisk;

TEST(NativeWindow, OnlyTheCocoaPlugInsWindowsAreAppKits) {
    for (const char* platform : {"offscreen", "minimal", "xcb", "wayland", "", "Cocoa"})
        EXPECT_FALSE(native::appKitWindows(QString::fromLatin1(platform))) << platform;
    // On a Mac the cocoa plug-in's windows are; elsewhere nothing is AppKit's.
    EXPECT_EQ(native::appKitWindows(QStringLiteral("cocoa")), native::available);
}
