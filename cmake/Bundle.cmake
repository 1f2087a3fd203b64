# Copies resources/ into Contents/Resources of the bundle. The catalog's validated digest is
# the placeholder in the source tree; the configured release digest is stamped in here so the
# shipped catalog always agrees with the compiled-in profile.
set(VANTRY_RESOURCES ${VANTRY_CONTENTS}/Resources)
file(GLOB_RECURSE resource_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/resources
     ${CMAKE_SOURCE_DIR}/resources/*)

set(bundled)
foreach(file IN LISTS resource_files)
  set(source ${CMAKE_SOURCE_DIR}/resources/${file})
  set(target ${VANTRY_RESOURCES}/${file})
  if(file STREQUAL "games.json")
    add_custom_command(OUTPUT ${target}
      COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DTARGET=${target}
              -DPLACEHOLDER=${VANTRY_PLACEHOLDER_SHA256} -DDIGEST=${VANTRY_VALID_GAME_SHA256}
              -P ${CMAKE_SOURCE_DIR}/cmake/StampCatalog.cmake
      DEPENDS ${source} ${CMAKE_SOURCE_DIR}/cmake/StampCatalog.cmake
      COMMENT "Stamping the catalog")
  else()
    add_custom_command(OUTPUT ${target}
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${target}
      DEPENDS ${source})
  endif()
  list(APPEND bundled ${target})
endforeach()

add_custom_target(bundle_resources ALL DEPENDS ${bundled})

# Contents/Info.plist on every OS: the bundle's identity and version. The updater takes the
# version of an update from here, inside the signed archive, never from the feed.
set(VANTRY_BUNDLE_IDENTIFIER "app.vantry.Vantry" CACHE STRING "The application's bundle identifier")
set(VANTRY_COPYRIGHT "Copyright © 2026 Vantry. All rights reserved.")
set(VANTRY_SPARKLE_KEYS "")
if(VANTRY_UPDATE_FEED_URL)
  string(REPLACE "&" "&amp;" feed_xml "${VANTRY_UPDATE_FEED_URL}")
  string(REPLACE "<" "&lt;" feed_xml "${feed_xml}")
  string(APPEND VANTRY_SPARKLE_KEYS "\t<key>SUFeedURL</key>\n\t<string>${feed_xml}</string>\n")
endif()
if(VANTRY_UPDATE_PUBLIC_KEY)
  string(APPEND VANTRY_SPARKLE_KEYS "\t<key>SUPublicEDKey</key>\n\t<string>${VANTRY_UPDATE_PUBLIC_KEY}</string>\n")
endif()
if(VANTRY_UPDATE_FEED_URL AND VANTRY_UPDATE_PUBLIC_KEY)
  string(APPEND VANTRY_SPARKLE_KEYS "\t<key>SUEnableAutomaticChecks</key>\n\t<true/>\n")
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/Info.plist.in ${VANTRY_CONTENTS}/Info.plist @ONLY)
file(MAKE_DIRECTORY ${VANTRY_CONTENTS}/Helpers)

# The Wine engine payload. On Linux it is built from Debian's Wine and rebuilt only when the
# installed Wine packages change (their dpkg file lists are touched by every install).
if(NOT APPLE)
  set(wine_lists)
  foreach(package wine64 wine64-preloader libwine)
    file(GLOB list /var/lib/dpkg/info/${package}.list /var/lib/dpkg/info/${package}:amd64.list)
    list(APPEND wine_lists ${list})
  endforeach()
  add_custom_command(OUTPUT ${VANTRY_RESOURCES}/engine-manifest.json
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/make-engine ${VANTRY_RESOURCES}
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/make-engine ${wine_lists}
    COMMENT "Building the Wine engine payload from Debian's Wine"
    USES_TERMINAL)
  add_custom_target(bundle_engine ALL DEPENDS ${VANTRY_RESOURCES}/engine-manifest.json)
  add_dependencies(bundle_engine bundle_resources)
endif()
