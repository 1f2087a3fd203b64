// Core Graphics: geometry, and the bitmap context the window's symbols are drawn into.
// https://developer.apple.com/documentation/coregraphics
#pragma once

#include <CoreFoundation/CoreFoundation.h>

#define CG_EXTERN CF_EXPORT

// CGFloat is a double on every 64-bit Apple platform.
typedef double CGFloat;

struct CGPoint {
    CGFloat x;
    CGFloat y;
};
typedef struct CGPoint CGPoint;
struct CGSize {
    CGFloat width;
    CGFloat height;
};
typedef struct CGSize CGSize;
struct CGRect {
    CGPoint origin;
    CGSize size;
};
typedef struct CGRect CGRect;

typedef struct CF_BRIDGED_TYPE(id) CGColorSpace* CGColorSpaceRef;
typedef struct CF_BRIDGED_TYPE(id) CGContext* CGContextRef;

// https://developer.apple.com/documentation/coregraphics/cgimagealphainfo
typedef CF_ENUM(uint32_t, CGImageAlphaInfo){
    kCGImageAlphaNone,
    kCGImageAlphaPremultipliedLast,
    kCGImageAlphaPremultipliedFirst,
    kCGImageAlphaLast,
    kCGImageAlphaFirst,
    kCGImageAlphaNoneSkipLast,
    kCGImageAlphaNoneSkipFirst,
    kCGImageAlphaOnly,
};

// https://developer.apple.com/documentation/coregraphics/cgimagebyteorderinfo
typedef CF_ENUM(uint32_t, CGImageByteOrderInfo){
    kCGImageByteOrderMask = 0x7000,
    kCGImageByteOrderDefault = (0 << 12),
    kCGImageByteOrder16Little = (1 << 12),
    kCGImageByteOrder32Little = (2 << 12),
    kCGImageByteOrder16Big = (3 << 12),
    kCGImageByteOrder32Big = (4 << 12),
};

// https://developer.apple.com/documentation/coregraphics/cgbitmapinfo
typedef CF_OPTIONS(uint32_t, CGBitmapInfo){
    kCGBitmapAlphaInfoMask = 0x1F,
    kCGBitmapFloatInfoMask = 0xF00,
    kCGBitmapFloatComponents = (1 << 8),
    kCGBitmapByteOrderMask = kCGImageByteOrderMask,
    kCGBitmapByteOrderDefault = kCGImageByteOrderDefault,
    kCGBitmapByteOrder16Little = kCGImageByteOrder16Little,
    kCGBitmapByteOrder32Little = kCGImageByteOrder32Little,
    kCGBitmapByteOrder16Big = kCGImageByteOrder16Big,
    kCGBitmapByteOrder32Big = kCGImageByteOrder32Big,
};
// Apple silicon is little-endian.
#define kCGBitmapByteOrder16Host kCGBitmapByteOrder16Little
#define kCGBitmapByteOrder32Host kCGBitmapByteOrder32Little

#pragma clang assume_nonnull begin

// https://developer.apple.com/documentation/coregraphics/cgcolorspace/srgb
CG_EXTERN const CFStringRef kCGColorSpaceSRGB;
// https://developer.apple.com/documentation/coregraphics/cgcolorspace/init(name:)
CG_EXTERN CGColorSpaceRef _Nullable CGColorSpaceCreateWithName(CFStringRef _Nullable name);
// https://developer.apple.com/documentation/coregraphics/cgcolorspacerelease
CG_EXTERN void CGColorSpaceRelease(CGColorSpaceRef _Nullable space);

// https://developer.apple.com/documentation/coregraphics/cgcontext/init(data:width:height:bitspercomponent:bytesperrow:space:bitmapinfo:)
CG_EXTERN CGContextRef _Nullable CGBitmapContextCreate(void* _Nullable data, size_t width,
                                                      size_t height, size_t bitsPerComponent,
                                                      size_t bytesPerRow,
                                                      CGColorSpaceRef _Nullable space,
                                                      uint32_t bitmapInfo);
// https://developer.apple.com/documentation/coregraphics/cgcontextrelease
CG_EXTERN void CGContextRelease(CGContextRef _Nullable c);
// https://developer.apple.com/documentation/coregraphics/cgcontext/scaleby(x:y:)
CG_EXTERN void CGContextScaleCTM(CGContextRef _Nullable c, CGFloat sx, CGFloat sy);

#pragma clang assume_nonnull end
