# Writes a bundle's Contents/Info.plist from cmake/Info.plist.in:
#   cmake -DOUTPUT=<file> -DVERSION=<version> -DIDENTIFIER=<bundle id>
#         [-DFEED_URL=<https address>] [-DPUBLIC_KEY=<base64>] -P WriteInfoPlist.cmake
# Sparkle's keys are written only when the release settings give them.
foreach(required OUTPUT VERSION IDENTIFIER)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "WriteInfoPlist: ${required} is not set")
  endif()
endforeach()

function(xml_escaped name text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${name} "${text}" PARENT_SCOPE)
endfunction()

xml_escaped(PLIST_VERSION "${VERSION}")
xml_escaped(PLIST_IDENTIFIER "${IDENTIFIER}")
string(TIMESTAMP year "%Y" UTC)
set(PLIST_COPYRIGHT "Copyright © ${year} Vantry. All rights reserved.")
set(PLIST_SPARKLE_KEYS "")
if(FEED_URL)
  xml_escaped(feed "${FEED_URL}")
  string(APPEND PLIST_SPARKLE_KEYS "\t<key>SUFeedURL</key>\n\t<string>${feed}</string>\n")
endif()
if(PUBLIC_KEY)
  xml_escaped(key "${PUBLIC_KEY}")
  string(APPEND PLIST_SPARKLE_KEYS "\t<key>SUPublicEDKey</key>\n\t<string>${key}</string>\n")
endif()
if(FEED_URL AND PUBLIC_KEY)
  string(APPEND PLIST_SPARKLE_KEYS "\t<key>SUEnableAutomaticChecks</key>\n\t<true/>\n")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/Info.plist.in ${OUTPUT} @ONLY)
