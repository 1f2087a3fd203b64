// Core Text: the one attribute read of a font (where its file lies).
// https://developer.apple.com/documentation/coretext
#pragma once

#include <CoreFoundation/CoreFoundation.h>

typedef const struct CF_BRIDGED_TYPE(NSFont) __CTFont* CTFontRef;

#pragma clang assume_nonnull begin

// https://developer.apple.com/documentation/coretext/kctfonturlattribute
CF_EXPORT const CFStringRef kCTFontURLAttribute;
// https://developer.apple.com/documentation/coretext/ctfontcopyattribute(_:_:)
CF_EXPORT CFTypeRef _Nullable CTFontCopyAttribute(CTFontRef font, CFStringRef attribute);

#pragma clang assume_nonnull end
