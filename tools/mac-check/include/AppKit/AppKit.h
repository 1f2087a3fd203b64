// AppKit: the main window's title bar and appearance, alerts, system symbols, fonts and the
// graphics context the symbols are drawn in.
// https://developer.apple.com/documentation/appkit
#pragma once

#include <CoreGraphics/CoreGraphics.h>
#include <Foundation/Foundation.h>

#define APPKIT_EXTERN FOUNDATION_EXPORT

NS_ASSUME_NONNULL_BEGIN

@class NSWindow, NSImage;

// https://developer.apple.com/documentation/appkit/nsresponder
@interface NSResponder : NSObject
@end

// https://developer.apple.com/documentation/appkit/nsappearance
typedef NSString* NSAppearanceName NS_TYPED_EXTENSIBLE_ENUM;
// https://developer.apple.com/documentation/appkit/nsappearance/name-swift.struct/darkaqua
APPKIT_EXTERN NSAppearanceName const NSAppearanceNameDarkAqua;

@interface NSAppearance : NSObject
// https://developer.apple.com/documentation/appkit/nsappearance/init(named:)
+ (nullable NSAppearance*)appearanceNamed:(NSAppearanceName)name;
@end

// https://developer.apple.com/documentation/appkit/nsappearancecustomization
@protocol NSAppearanceCustomization <NSObject>
// https://developer.apple.com/documentation/appkit/nsappearancecustomization/appearance
@property(nullable, strong) NSAppearance* appearance;
@end

// https://developer.apple.com/documentation/appkit/nsview
@interface NSView : NSResponder <NSAppearanceCustomization>
// https://developer.apple.com/documentation/appkit/nsview/window
@property(nullable, readonly, unsafe_unretained) NSWindow* window;
@end

// https://developer.apple.com/documentation/appkit/nscontrol
@interface NSControl : NSView
@end

// https://developer.apple.com/documentation/appkit/nsbutton
@interface NSButton : NSControl
// https://developer.apple.com/documentation/appkit/nsbutton/hasdestructiveaction
@property BOOL hasDestructiveAction;
@end

// https://developer.apple.com/documentation/appkit/nswindow/stylemask-swift.struct
typedef NS_OPTIONS(NSUInteger, NSWindowStyleMask){
    NSWindowStyleMaskBorderless = 0,
    NSWindowStyleMaskTitled = 1 << 0,
    NSWindowStyleMaskClosable = 1 << 1,
    NSWindowStyleMaskMiniaturizable = 1 << 2,
    NSWindowStyleMaskResizable = 1 << 3,
    NSWindowStyleMaskUnifiedTitleAndToolbar = 1 << 12,
    NSWindowStyleMaskFullScreen = 1 << 14,
    NSWindowStyleMaskFullSizeContentView = 1 << 15,
};

// https://developer.apple.com/documentation/appkit/nswindow/titlevisibility-swift.enum
typedef NS_ENUM(NSInteger, NSWindowTitleVisibility){
    NSWindowTitleVisible = 0,
    NSWindowTitleHidden = 1,
};

// https://developer.apple.com/documentation/appkit/nswindow
@interface NSWindow : NSResponder <NSAppearanceCustomization>
// https://developer.apple.com/documentation/appkit/nswindow/stylemask-swift.property
@property NSWindowStyleMask styleMask;
// https://developer.apple.com/documentation/appkit/nswindow/titlebarappearstransparent
@property BOOL titlebarAppearsTransparent;
// https://developer.apple.com/documentation/appkit/nswindow/titlevisibility-swift.property
@property NSWindowTitleVisibility titleVisibility;
// https://developer.apple.com/documentation/appkit/nswindow/ismovablebywindowbackground
@property(getter=isMovableByWindowBackground) BOOL movableByWindowBackground;
@end

// https://developer.apple.com/documentation/appkit/nsapplication
@interface NSApplication : NSResponder <NSAppearanceCustomization>
// https://developer.apple.com/documentation/appkit/nsapplication/shared
@property(class, readonly, strong) __kindof NSApplication* sharedApplication;
// https://developer.apple.com/documentation/appkit/nsapplication/applicationiconimage
@property(null_resettable, strong) NSImage* applicationIconImage;
// https://developer.apple.com/documentation/appkit/nsapplication/orderfrontstandardaboutpanel(_:)
- (void)orderFrontStandardAboutPanel:(nullable id)sender;
// https://developer.apple.com/documentation/appkit/nsapplication/activate()
- (void)activate __attribute__((availability(macos, introduced = 14.0)));
@end
// https://developer.apple.com/documentation/appkit/nsapp
APPKIT_EXTERN __kindof NSApplication* _Null_unspecified NSApp;

// https://developer.apple.com/documentation/appkit/nsapplication/modalresponse
typedef NSInteger NSModalResponse NS_TYPED_EXTENSIBLE_ENUM;

// https://developer.apple.com/documentation/appkit/nsalert/style
typedef NS_ENUM(NSUInteger, NSAlertStyle){
    NSAlertStyleWarning = 0,
    NSAlertStyleInformational = 1,
    NSAlertStyleCritical = 2,
};

// https://developer.apple.com/documentation/appkit/nsapplication/modalresponse/alertfirstbuttonreturn
static const NSModalResponse NSAlertFirstButtonReturn = 1000;
static const NSModalResponse NSAlertSecondButtonReturn = 1001;
static const NSModalResponse NSAlertThirdButtonReturn = 1002;

// https://developer.apple.com/documentation/appkit/nsalert
@interface NSAlert : NSObject
// https://developer.apple.com/documentation/appkit/nsalert/messagetext
@property(copy) NSString* messageText;
// https://developer.apple.com/documentation/appkit/nsalert/informativetext
@property(copy) NSString* informativeText;
// https://developer.apple.com/documentation/appkit/nsalert/icon
@property(null_resettable, strong) NSImage* icon;
// https://developer.apple.com/documentation/appkit/nsalert/alertstyle
@property NSAlertStyle alertStyle;
// https://developer.apple.com/documentation/appkit/nsalert/addbutton(withtitle:)
- (NSButton*)addButtonWithTitle:(NSString*)title;
// https://developer.apple.com/documentation/appkit/nsalert/runmodal()
- (NSModalResponse)runModal;
@end

// https://developer.apple.com/documentation/appkit/nsfont/weight
typedef CGFloat NSFontWeight NS_TYPED_EXTENSIBLE_ENUM;
// https://developer.apple.com/documentation/appkit/nsfont/weight/regular
APPKIT_EXTERN const NSFontWeight NSFontWeightRegular;

// https://developer.apple.com/documentation/appkit/nsfontdescriptor/systemdesign
typedef NSString* NSFontDescriptorSystemDesign NS_TYPED_EXTENSIBLE_ENUM;
// https://developer.apple.com/documentation/appkit/nsfontdescriptor/systemdesign/serif
APPKIT_EXTERN NSFontDescriptorSystemDesign const NSFontDescriptorSystemDesignSerif;

// https://developer.apple.com/documentation/appkit/nsfontdescriptor
@interface NSFontDescriptor : NSObject <NSCopying>
// https://developer.apple.com/documentation/appkit/nsfontdescriptor/withdesign(_:)
- (nullable NSFontDescriptor*)fontDescriptorWithDesign:(NSFontDescriptorSystemDesign)design;
@end

// https://developer.apple.com/documentation/appkit/nsfont
@interface NSFont : NSObject <NSCopying>
// https://developer.apple.com/documentation/appkit/nsfont/systemfont(ofsize:)
+ (NSFont*)systemFontOfSize:(CGFloat)fontSize;
// https://developer.apple.com/documentation/appkit/nsfont/init(descriptor:size:)
+ (nullable NSFont*)fontWithDescriptor:(NSFontDescriptor*)fontDescriptor size:(CGFloat)fontSize;
// https://developer.apple.com/documentation/appkit/nsfont/fontdescriptor
@property(readonly, strong) NSFontDescriptor* fontDescriptor;
@end

// https://developer.apple.com/documentation/appkit/nsimage/symbolconfiguration-swift.class
@interface NSImageSymbolConfiguration : NSObject <NSCopying>
// https://developer.apple.com/documentation/appkit/nsimage/symbolconfiguration-swift.class/init(pointsize:weight:)
+ (instancetype)configurationWithPointSize:(CGFloat)pointSize weight:(NSFontWeight)weight;
@end

// https://developer.apple.com/documentation/appkit/nsimage
@interface NSImage : NSObject <NSCopying>
// https://developer.apple.com/documentation/appkit/nsimage/init(systemsymbolname:accessibilitydescription:)
+ (nullable instancetype)imageWithSystemSymbolName:(NSString*)name
                          accessibilityDescription:(nullable NSString*)description;
// https://developer.apple.com/documentation/appkit/nsimage/withsymbolconfiguration(_:)
- (nullable NSImage*)imageWithSymbolConfiguration:(NSImageSymbolConfiguration*)configuration;
// https://developer.apple.com/documentation/appkit/nsimage/size
@property NSSize size;
// https://developer.apple.com/documentation/appkit/nsimage/draw(in:)
- (void)drawInRect:(NSRect)rect;
@end

// https://developer.apple.com/documentation/appkit/nsgraphicscontext
@interface NSGraphicsContext : NSObject
// https://developer.apple.com/documentation/appkit/nsgraphicscontext/current
@property(class, nullable, strong) NSGraphicsContext* currentContext;
// https://developer.apple.com/documentation/appkit/nsgraphicscontext/init(cgcontext:flipped:)
+ (NSGraphicsContext*)graphicsContextWithCGContext:(CGContextRef)graphicsPort
                                           flipped:(BOOL)initialFlippedState;
// https://developer.apple.com/documentation/appkit/nsgraphicscontext/savegraphicsstate()-b4pw
+ (void)saveGraphicsState;
// https://developer.apple.com/documentation/appkit/nsgraphicscontext/restoregraphicsstate()-9ox0t
+ (void)restoreGraphicsState;
@end

NS_ASSUME_NONNULL_END
