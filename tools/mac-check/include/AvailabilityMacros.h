// The older spellings of the deployment-target macros (AvailabilityMacros.h).
#pragma once

#include <Availability.h>

#define MAC_OS_X_VERSION_10_15 101500
#define MAC_OS_X_VERSION_MIN_REQUIRED __MAC_OS_X_VERSION_MIN_REQUIRED
#define MAC_OS_X_VERSION_MAX_ALLOWED __MAC_OS_X_VERSION_MAX_ALLOWED
