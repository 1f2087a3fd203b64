// Foundation: the Objective-C base (objc.h, NSObject), and the strings, errors, dictionaries,
// URLs, key-value observing and folders the macOS sources use.
// https://developer.apple.com/documentation/foundation
#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>

// objc/objc.h: BOOL is a C++ bool on Apple silicon.
// https://developer.apple.com/documentation/objectivec/bool
typedef bool BOOL;
#define YES __objc_yes
#define NO __objc_no
#define nil nullptr
#define Nil nullptr

#define FOUNDATION_EXPORT CF_EXPORT
#define FOUNDATION_EXTERN CF_EXPORT
#define NS_INLINE static inline __attribute__((always_inline))
#define NS_ENUM(_type, _name) CF_ENUM(_type, _name)
#define NS_OPTIONS(_type, _name) CF_OPTIONS(_type, _name)
#define NS_ASSUME_NONNULL_BEGIN _Pragma("clang assume_nonnull begin")
#define NS_ASSUME_NONNULL_END _Pragma("clang assume_nonnull end")
#define NS_RETURNS_INNER_POINTER __attribute__((objc_returns_inner_pointer))
#define NS_TYPED_EXTENSIBLE_ENUM __attribute__((swift_wrapper(struct)))
#define IBAction void

// https://developer.apple.com/documentation/objectivec/nsinteger
typedef long NSInteger;
typedef unsigned long NSUInteger;

typedef struct _NSZone NSZone;

// MacTypes.h
typedef int32_t OSStatus;

// NSGeometry.h
typedef CGPoint NSPoint;
typedef CGSize NSSize;
typedef CGRect NSRect;

NS_ASSUME_NONNULL_BEGIN

@class NSString;

// https://developer.apple.com/documentation/objectivec/nsobjectprotocol
@protocol NSObject
- (BOOL)isEqual:(id)object;
@end

// https://developer.apple.com/documentation/objectivec/nsobject-swift.class
@interface NSObject <NSObject>
+ (instancetype)alloc;
+ (instancetype)new;
- (instancetype)init;
- (id)copy;
- (void)dealloc;
@end

// https://developer.apple.com/documentation/foundation/nscopying
@protocol NSCopying
- (id)copyWithZone:(nullable NSZone*)zone;
@end

// https://developer.apple.com/documentation/foundation/nsstring
@interface NSString : NSObject <NSCopying>
// https://developer.apple.com/documentation/foundation/nsstring/filesystemrepresentation
@property(readonly) const char* fileSystemRepresentation NS_RETURNS_INNER_POINTER;
// https://developer.apple.com/documentation/foundation/nsstring/stringwithutf8string:
+ (nullable instancetype)stringWithUTF8String:(const char*)nullTerminatedCString;
@end

// https://developer.apple.com/documentation/foundation/nsdictionary
@interface NSDictionary<__covariant KeyType, __covariant ObjectType> : NSObject <NSCopying>
// What a dictionary literal @{...} calls.
// https://developer.apple.com/documentation/foundation/nsdictionary/dictionarywithobjects:forkeys:count:
+ (instancetype)dictionaryWithObjects:(const ObjectType _Nonnull[_Nullable])objects
                              forKeys:(const KeyType<NSCopying> _Nonnull[_Nullable])keys
                                count:(NSUInteger)cnt;
@end

// https://developer.apple.com/documentation/foundation/nserror
typedef NSString* NSErrorDomain;
typedef NSString* NSErrorUserInfoKey NS_TYPED_EXTENSIBLE_ENUM;
// https://developer.apple.com/documentation/foundation/nslocalizeddescriptionkey
FOUNDATION_EXPORT NSErrorUserInfoKey const NSLocalizedDescriptionKey;

@interface NSError : NSObject <NSCopying>
// https://developer.apple.com/documentation/foundation/nserror/errorwithdomain:code:userinfo:
+ (instancetype)errorWithDomain:(NSErrorDomain)domain
                           code:(NSInteger)code
                       userInfo:(nullable NSDictionary<NSErrorUserInfoKey, id>*)dict;
// https://developer.apple.com/documentation/foundation/nserror/domain
@property(readonly, copy) NSErrorDomain domain;
// https://developer.apple.com/documentation/foundation/nserror/code
@property(readonly) NSInteger code;
// https://developer.apple.com/documentation/foundation/nserror/localizeddescription
@property(readonly, copy) NSString* localizedDescription;
@end

// https://developer.apple.com/documentation/foundation/nsurlresourcekey
typedef NSString* NSURLResourceKey NS_TYPED_EXTENSIBLE_ENUM;
// https://developer.apple.com/documentation/foundation/nsurlisexcludedfrombackupkey
FOUNDATION_EXPORT NSURLResourceKey const NSURLIsExcludedFromBackupKey;

// https://developer.apple.com/documentation/foundation/nsurl
@interface NSURL : NSObject <NSCopying>
// https://developer.apple.com/documentation/foundation/nsurl/fileurlwithpath:isdirectory:
+ (NSURL*)fileURLWithPath:(NSString*)path isDirectory:(BOOL)isDir;
// https://developer.apple.com/documentation/foundation/nsurl/setresourcevalue:forkey:error:
- (BOOL)setResourceValue:(nullable id)value
                  forKey:(NSURLResourceKey)key
                   error:(NSError* _Nullable* _Nullable)error;
// https://developer.apple.com/documentation/foundation/nsurl/isfileurl
@property(readonly, getter=isFileURL) BOOL fileURL;
// https://developer.apple.com/documentation/foundation/nsurl/path
@property(nullable, readonly, copy) NSString* path;
@end

// https://developer.apple.com/documentation/foundation/nsvalue
@interface NSValue : NSObject <NSCopying>
@end

// https://developer.apple.com/documentation/foundation/nsnumber
@interface NSNumber : NSValue
// https://developer.apple.com/documentation/foundation/nsnumber/numberwithbool:
+ (NSNumber*)numberWithBool:(BOOL)value;
// https://developer.apple.com/documentation/foundation/nsnumber/boolvalue
@property(readonly) BOOL boolValue;
@end

// https://developer.apple.com/documentation/foundation/userdefaults
@interface NSUserDefaults : NSObject
// https://developer.apple.com/documentation/foundation/userdefaults/standard
@property(class, readonly, strong) NSUserDefaults* standardUserDefaults;
// https://developer.apple.com/documentation/foundation/userdefaults/object(forkey:)
- (nullable id)objectForKey:(NSString*)defaultName;
// https://developer.apple.com/documentation/foundation/userdefaults/set(_:forkey:)-4ovyw
- (void)setBool:(BOOL)value forKey:(NSString*)defaultName;
@end

// Key-value observing (NSKeyValueObserving.h).
// https://developer.apple.com/documentation/foundation/nskeyvalueobservingoptions
typedef NS_OPTIONS(NSUInteger, NSKeyValueObservingOptions){
    NSKeyValueObservingOptionNew = 0x01,
    NSKeyValueObservingOptionOld = 0x02,
    NSKeyValueObservingOptionInitial = 0x04,
    NSKeyValueObservingOptionPrior = 0x08,
};
typedef NSString* NSKeyValueChangeKey NS_TYPED_EXTENSIBLE_ENUM;

@interface NSObject (NSKeyValueObserving)
// https://developer.apple.com/documentation/objectivec/nsobject-swift.class/observevalue(forkeypath:of:change:context:)
- (void)observeValueForKeyPath:(nullable NSString*)keyPath
                      ofObject:(nullable id)object
                        change:(nullable NSDictionary<NSKeyValueChangeKey, id>*)change
                       context:(nullable void*)context;
@end

@interface NSObject (NSKeyValueObserverRegistration)
// https://developer.apple.com/documentation/objectivec/nsobject-swift.class/addobserver(_:forkeypath:options:context:)
- (void)addObserver:(NSObject*)observer
         forKeyPath:(NSString*)keyPath
            options:(NSKeyValueObservingOptions)options
            context:(nullable void*)context;
// https://developer.apple.com/documentation/objectivec/nsobject-swift.class/removeobserver(_:forkeypath:)
- (void)removeObserver:(NSObject*)observer forKeyPath:(NSString*)keyPath;
@end

// https://developer.apple.com/documentation/foundation/nshomedirectory()
FOUNDATION_EXPORT NSString* NSHomeDirectory(void);

// https://developer.apple.com/documentation/foundation/nsmakerect(_:_:_:_:)
NS_INLINE NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat w, CGFloat h) {
    NSRect r;
    r.origin.x = x;
    r.origin.y = y;
    r.size.width = w;
    r.size.height = h;
    return r;
}

// https://developer.apple.com/documentation/foundation/cfbridgingrelease
// (NSObject.h defines it inline for ARC code, the only code that calls it.)
#if __has_feature(objc_arc)
NS_INLINE id _Nullable CFBridgingRelease(CFTypeRef CF_CONSUMED _Nullable X) {
    return (__bridge_transfer id)X;
}
#endif

NS_ASSUME_NONNULL_END
