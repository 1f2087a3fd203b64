# The warnings our own code compiles with, beyond -Wall -Wextra: shadowed names, conversions that
# may change a value or its sign, C casts, and what ISO C++ does not allow. Only on the sources in
# the repository: Qt's generated code (moc, qmlcachegen, resources, plug-in stubs) is not ours to
# fix. VANTRY_WARNINGS_AS_ERRORS (CI: .ci/run) makes any of them, and -Wall's, an error there.
option(VANTRY_WARNINGS_AS_ERRORS "Fail the build on a warning in our own sources" OFF)
set(vantry_warnings -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast -Wpedantic)
if(VANTRY_WARNINGS_AS_ERRORS)
  list(APPEND vantry_warnings -Werror)
endif()

# Gives every C++ and Objective-C++ source of the repository that a target of `folder` or below
# compiles the warnings above. Call it once, after every target exists.
function(vantry_strict_warnings folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE path)
      cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${path} generated)
      cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${path} ours)
      if(ours AND NOT generated AND path MATCHES "\\.(cpp|mm)$")
        set_property(SOURCE ${path} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS
                     ${vantry_warnings})
      endif()
    endforeach()
  endforeach()
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    vantry_strict_warnings(${subfolder})
  endforeach()
endfunction()
