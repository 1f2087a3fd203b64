# Release settings: the addresses of the two downloads and the three expected digests.
# The defaults are placeholders that match no real file (digests of zeros, the package's
# address under downloads.invalid), so an unconfigured build refuses every download and every
# optimized launch instead of trusting anything; scripts/release-mac refuses to ship them. A release sets
# the real values on the configure line, for example:
#   cmake --preset default -DVANTRY_TEMPLATE_SHA256=<64 hex digits> ...
set(VANTRY_PLACEHOLDER_SHA256 "0000000000000000000000000000000000000000000000000000000000000000")

set(VANTRY_VALID_GAME_SHA256 "${VANTRY_PLACEHOLDER_SHA256}" CACHE STRING
    "SHA-256 of the game executable build the optimizations were validated against")
set(VANTRY_TEMPLATE_SHA256 "${VANTRY_PLACEHOLDER_SHA256}" CACHE STRING
    "SHA-256 of the graphics and dependency package Template-1.0.15.tar.xz")
set(VANTRY_STEAM_SHA256 "${VANTRY_PLACEHOLDER_SHA256}" CACHE STRING
    "SHA-256 of the Windows Steam installer SteamSetup.exe")
set(VANTRY_TEMPLATE_URL "https://downloads.invalid/Template-1.0.15.tar.xz" CACHE STRING
    "HTTPS address of the graphics and dependency package")
# Steam's own address of its official Windows installer; its digest changes with every Steam
# release, so a release still configures VANTRY_STEAM_SHA256 for the installer it validated.
set(VANTRY_STEAM_URL "https://cdn.akamai.steamstatic.com/client/installer/SteamSetup.exe"
    CACHE STRING "HTTPS address of the Windows Steam installer")

foreach(name VANTRY_VALID_GAME_SHA256 VANTRY_TEMPLATE_SHA256 VANTRY_STEAM_SHA256)
  if(NOT ${name} MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR "${name} must be 64 lowercase hexadecimal digits")
  endif()
  string(LENGTH "${${name}}" length)
  if(NOT length EQUAL 64)
    message(FATAL_ERROR "${name} must be 64 lowercase hexadecimal digits")
  endif()
endforeach()
foreach(name VANTRY_TEMPLATE_URL VANTRY_STEAM_URL)
  if(NOT ${name} MATCHES "^https://")
    message(FATAL_ERROR "${name} must be an https:// address")
  endif()
endforeach()

# Application updates: the appcast's address and the base64 Ed25519 public key its archives
# are signed with. Empty in a build that does not update itself: the settings page then
# shows that it cannot check.
set(VANTRY_UPDATE_FEED_URL "" CACHE STRING "HTTPS address of the application's update feed")
set(VANTRY_UPDATE_PUBLIC_KEY "" CACHE STRING
    "Base64 of the Ed25519 public key that signs application updates")
if(VANTRY_UPDATE_FEED_URL AND NOT VANTRY_UPDATE_FEED_URL MATCHES "^https://[^ ]+$")
  message(FATAL_ERROR "VANTRY_UPDATE_FEED_URL must be an https:// address")
endif()
if(VANTRY_UPDATE_PUBLIC_KEY AND NOT VANTRY_UPDATE_PUBLIC_KEY MATCHES "^[A-Za-z0-9+/]+=*$")
  message(FATAL_ERROR "VANTRY_UPDATE_PUBLIC_KEY must be base64")
endif()
