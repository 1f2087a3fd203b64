# Copies resources/ into Contents/Resources of the bundle. The catalog's validated digest is
# the placeholder in the source tree; the configured release digest is stamped in here so the
# shipped catalog always agrees with the compiled-in profile.
set(VANTRY_RESOURCES ${VANTRY_CONTENTS}/Resources)
file(GLOB_RECURSE resource_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/resources
     ${CMAKE_SOURCE_DIR}/resources/*)
# The window's fonts are compiled into its resources (Hollisk/CMakeLists.txt); only their
# licences and notes go into the bundle.
list(FILTER resource_files EXCLUDE REGEX "^fonts/.*\\.(otf|ttf)$")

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
add_custom_command(OUTPUT ${VANTRY_CONTENTS}/Info.plist
  COMMAND ${CMAKE_COMMAND} -DOUTPUT=${VANTRY_CONTENTS}/Info.plist -DVERSION=${PROJECT_VERSION}
          -DIDENTIFIER=${VANTRY_BUNDLE_IDENTIFIER} -DFEED_URL=${VANTRY_UPDATE_FEED_URL}
          -DPUBLIC_KEY=${VANTRY_UPDATE_PUBLIC_KEY} -P ${CMAKE_SOURCE_DIR}/cmake/WriteInfoPlist.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/Info.plist.in ${CMAKE_SOURCE_DIR}/cmake/WriteInfoPlist.cmake
  COMMENT "Writing Info.plist")
add_custom_target(bundle_info ALL DEPENDS ${VANTRY_CONTENTS}/Info.plist)
add_dependencies(bundle_resources bundle_info)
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
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/make-engine ${CMAKE_SOURCE_DIR}/scripts/engine-manifest
            ${wine_lists}
    COMMENT "Building the Wine engine payload from Debian's Wine"
    USES_TERMINAL)
  add_custom_target(bundle_engine ALL DEPENDS ${VANTRY_RESOURCES}/engine-manifest.json)
  add_dependencies(bundle_engine bundle_resources)
endif()

# The application icon: AppIcon.icns on macOS, made by iconutil from the drawn sizes
# (resources/icons, drawn by tools/AppIcon.cpp). Linux installs the PNG sizes themselves.
if(APPLE)
  set(iconset ${CMAKE_BINARY_DIR}/AppIcon.iconset)
  file(GLOB icon_sources ${CMAKE_SOURCE_DIR}/resources/icons/vantry-*.png)
  set(icon_commands COMMAND ${CMAKE_COMMAND} -E rm -rf ${iconset}
                    COMMAND ${CMAKE_COMMAND} -E make_directory ${iconset})
  foreach(size 16 32 128 256 512)
    math(EXPR double "${size} * 2")
    list(APPEND icon_commands
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/resources/icons/vantry-${size}.png
              ${iconset}/icon_${size}x${size}.png
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/resources/icons/vantry-${double}.png
              ${iconset}/icon_${size}x${size}@2x.png)
  endforeach()
  add_custom_command(OUTPUT ${VANTRY_RESOURCES}/AppIcon.icns
    ${icon_commands}
    COMMAND /usr/bin/iconutil -c icns ${iconset} -o ${VANTRY_RESOURCES}/AppIcon.icns
    DEPENDS ${icon_sources}
    COMMENT "Making AppIcon.icns")
  add_custom_target(bundle_icon ALL DEPENDS ${VANTRY_RESOURCES}/AppIcon.icns)
endif()

# `cmake --build build-macos --target deploy`: Qt's frameworks, plugins and QML modules copied
# into the bundle (macdeployqt), the build machine's library folders taken out of it
# (scripts/drop-build-rpaths: scripts/check-bundle-libraries then finds nothing outside the
# bundle and the system), then the bundle signed inside out with VANTRY_CODESIGN_IDENTITY ("-":
# ad hoc), so it runs on a Mac without developer tools. scripts/release-mac does the rest.
if(APPLE)
  set(VANTRY_CODESIGN_IDENTITY "-" CACHE STRING "Code signing identity (\"-\" signs ad hoc)")
  find_program(VANTRY_MACDEPLOYQT macdeployqt HINTS ${Qt6_DIR}/../../../bin REQUIRED)
  # macdeployqt copies only the Cocoa platform plug-in. Qt's offscreen one goes beside it first,
  # so that macdeployqt also brings what it loads; the deployed bundle then also starts without
  # a screen session (QT_QPA_PLATFORM=offscreen, as the CI starts its window).
  set(offscreen_plugin)
  set(offscreen_deploy)
  if(TARGET Qt6::QOffscreenIntegrationPlugin)
    set(offscreen_folder ${VANTRY_CONTENTS}/PlugIns/platforms)
    set(offscreen_plugin
        COMMAND ${CMAKE_COMMAND} -E make_directory ${offscreen_folder}
        COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Qt6::QOffscreenIntegrationPlugin>
                ${offscreen_folder}/)
    set(offscreen_deploy
        -executable=${offscreen_folder}/$<TARGET_FILE_NAME:Qt6::QOffscreenIntegrationPlugin>)
  else()
    message(WARNING "This Qt has no offscreen platform plug-in: the deployed bundle needs a screen")
  endif()
  add_custom_target(deploy
    ${offscreen_plugin}
    COMMAND ${VANTRY_MACDEPLOYQT} ${VANTRY_BUNDLE} -qmldir=${CMAKE_SOURCE_DIR}/Hollisk/Views
            -executable=${VANTRY_CONTENTS}/Frameworks/libHolliskWindow.dylib ${offscreen_deploy}
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/drop-build-rpaths ${VANTRY_BUNDLE}
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/sign-bundle ${VANTRY_BUNDLE} ${VANTRY_CODESIGN_IDENTITY}
    DEPENDS Hollisk HolliskWindow Ostrel Brevane bundle_resources bundle_icon
    USES_TERMINAL)
endif()

# `make run`: the program and what it needs to run, without the tests, tools and benchmarks.
add_custom_target(app)
add_dependencies(app Hollisk HolliskWindow Brevane Ostrel bundle_resources bundle_info)
if(TARGET bundle_engine)
  add_dependencies(app bundle_engine)
endif()
if(TARGET bundle_icon)
  add_dependencies(app bundle_icon)
endif()
