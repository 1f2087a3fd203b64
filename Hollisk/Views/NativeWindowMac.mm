// The window's pieces AppKit draws on a Mac. Built with ARC, only on Apple platforms.
#include "Views/NativeWindow.h"

#import <AppKit/AppKit.h>
#import <CoreText/CoreText.h>
#include <QWindow>
#include <cmath>

namespace hollisk::native {

void styleMainWindow(QWindow& window) {
    // Qt's view of a top-level window is the content view of its NSWindow.
    NSView* view = (__bridge NSView*)reinterpret_cast<void*>(window.winId());
    NSWindow* nsWindow = view.window;
    if (!nsWindow) return;
    nsWindow.styleMask |= NSWindowStyleMaskFullSizeContentView;
    nsWindow.titlebarAppearsTransparent = YES;
    nsWindow.titleVisibility = NSWindowTitleHidden;
    nsWindow.movableByWindowBackground = YES;
    // The views are dark on every setting; the window's own buttons follow.
    nsWindow.appearance = [NSAppearance appearanceNamed:NSAppearanceNameDarkAqua];
}

bool runAlert(const QString& message, const QString& informative, const QString& confirm,
              const QString& cancel, bool confirmIsDefault, bool destructive) {
    @autoreleasepool {
        NSAlert* alert = [[NSAlert alloc] init];
        alert.messageText = message.toNSString();
        alert.informativeText = informative.toNSString();
        // The first button added is the default one, at the trailing edge; AppKit gives it
        // Return, and Escape to a button titled "Cancel".
        const bool confirmFirst = confirmIsDefault || cancel.isEmpty();
        NSButton* confirmButton = nil;
        if (confirmFirst) confirmButton = [alert addButtonWithTitle:confirm.toNSString()];
        if (!cancel.isEmpty()) [alert addButtonWithTitle:cancel.toNSString()];
        if (!confirmFirst) confirmButton = [alert addButtonWithTitle:confirm.toNSString()];
        confirmButton.hasDestructiveAction = destructive;
        const NSModalResponse response = [alert runModal];
        return (response == NSAlertFirstButtonReturn) == confirmFirst;
    }
}

void showAboutPanel() {
    [NSApp orderFrontStandardAboutPanel:nil];
}

void activateApplication() {
    [NSApp activate];
}

QImage symbolMask(const QString& name, double pointSize, double scale) {
    @autoreleasepool {
        NSImage* symbol = [NSImage imageWithSystemSymbolName:name.toNSString()
                                    accessibilityDescription:nil];
        NSImageSymbolConfiguration* configuration =
            [NSImageSymbolConfiguration configurationWithPointSize:pointSize
                                                            weight:NSFontWeightRegular];
        symbol = [symbol imageWithSymbolConfiguration:configuration];
        if (!symbol) return {};
        const NSSize size = symbol.size;
        const int width = int(std::ceil(size.width * scale));
        const int height = int(std::ceil(size.height * scale));
        if (width <= 0 || height <= 0) return {};

        // AppKit draws straight into the image's pixels: Qt's premultiplied ARGB is Core
        // Graphics' premultiplied-first alpha in the host's byte order.
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        CGColorSpaceRef space = CGColorSpaceCreateWithName(kCGColorSpaceSRGB);
        CGContextRef context = CGBitmapContextCreate(
            image.bits(), size_t(width), size_t(height), 8, size_t(image.bytesPerLine()), space,
            CGBitmapInfo(kCGImageAlphaPremultipliedFirst) | kCGBitmapByteOrder32Host);
        CGColorSpaceRelease(space);
        if (!context) return {};
        CGContextScaleCTM(context, scale, scale);
        [NSGraphicsContext saveGraphicsState];
        NSGraphicsContext.currentContext = [NSGraphicsContext graphicsContextWithCGContext:context
                                                                                   flipped:NO];
        [symbol drawInRect:NSMakeRect(0, 0, size.width, size.height)];
        [NSGraphicsContext restoreGraphicsState];
        CGContextRelease(context);
        return image;
    }
}

QString serifFontFile() {
    @autoreleasepool {
        NSFontDescriptor* serif = [[NSFont systemFontOfSize:0].fontDescriptor
            fontDescriptorWithDesign:NSFontDescriptorSystemDesignSerif];
        if (!serif) return {};
        NSFont* font = [NSFont fontWithDescriptor:serif size:0];
        if (!font) return {};
        NSURL* url =
            CFBridgingRelease(CTFontCopyAttribute((__bridge CTFontRef)font, kCTFontURLAttribute));
        return url.isFileURL ? QString::fromNSString(url.path) : QString();
    }
}

} // namespace hollisk::native
