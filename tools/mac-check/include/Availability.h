// The deployment-target macros of Availability.h (Qt's qsystemdetection.h reads them). The
// target comes from clang's -target (arm64-apple-macos26.0); the SDK is the macOS 26 one.
#pragma once

#define __MAC_10_15 101500
#define __MAC_11_0 110000
#define __MAC_26_0 260000

#define __MAC_OS_X_VERSION_MIN_REQUIRED __ENVIRONMENT_MAC_OS_X_VERSION_MIN_REQUIRED__
#define __MAC_OS_X_VERSION_MAX_ALLOWED __MAC_26_0
