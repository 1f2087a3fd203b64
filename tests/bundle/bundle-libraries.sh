#!/usr/bin/env bash
# scripts/check-bundle-libraries passes a deployed bundle whose every library name leads to a
# file in it, and refuses each way a bundle can load what it lacks or what lies outside it: a
# framework or QML plug-in left out (through @rpath, @loader_path or @executable_path), an
# @rpath no search folder finds, a name that climbs out of the bundle, a build machine's
# library or search folder. Mach-O headers make `file` see real Mach-O files; a stand-in otool
# reads what each file loads from a table, as Apple's prints it.
# Usage: bundle-libraries.sh <source folder>
set -uo pipefail
source=$(cd "${1:?usage: bundle-libraries.sh <source folder>}" && pwd) || exit 1
work=$(cd "$(mktemp -d)" && pwd -P) # /var is a link on a Mac: the names find and otool print
trap 'rm -rf "$work"' EXIT
failures=0
app=$work/Vantry.app

mkdir -p "$work/bin"
# otool -D|-L|-l <file>, from $work/table: "<file in the bundle> id|load|rpath <name>".
cat > "$work/bin/otool" <<SH
#!/bin/sh
option=\$1 file=\$2
relative=\${file#"$app"/}
echo "\$file:"
awk -v file="\$relative" -v option="\$option" '\$1 == file {
    if (option == "-D" && \$2 == "id") print \$3
    if (option == "-L" && (\$2 == "id" || \$2 == "load"))
        printf "\t%s (compatibility version 1.0.0, current version 1.0.0)\n", \$3
    if (option == "-l" && \$2 == "rpath") {
        print "          cmd LC_RPATH"
        print "      cmdsize 48"
        printf "         path %s (offset 12)\n", \$3
    }
}' "$work/table"
SH
chmod +x "$work/bin/otool"

# macho <file in the bundle> executable|library|bundle: a Mach-O header of that kind.
macho() {
  local kind
  case $2 in executable) kind='\x02' ;; library) kind='\x06' ;; bundle) kind='\x08' ;; esac
  mkdir -p "$(dirname "$app/$1")"
  printf '\xcf\xfa\xed\xfe\x0c\x00\x00\x01\x00\x00\x00\x00%b\x00\x00\x00' "$kind" > "$app/$1"
  head -c 64 /dev/zero >> "$app/$1"
}

qtcore=Contents/Frameworks/QtCore.framework/Versions/A/QtCore
qtgui=Contents/Frameworks/QtGui.framework/Versions/A/QtGui
cocoa=Contents/PlugIns/platforms/libqcocoa.dylib
quick=Contents/Resources/qml/QtQuick/libqtquick2plugin.dylib
# A bundle as macdeployqt leaves it: the program and a helper, two frameworks (one reached
# through a link, as a framework's Versions/Current is), a platform plug-in and a QML plug-in.
whole() {
  rm -rf "$app"
  macho Contents/MacOS/Hollisk executable
  macho Contents/Helpers/Brevane executable
  macho "$qtcore" library
  macho "$qtgui" library
  ln -s A "$app/Contents/Frameworks/QtGui.framework/Versions/Current"
  macho "$cocoa" bundle
  macho "$quick" library
  cat > "$work/table" <<TABLE
Contents/MacOS/Hollisk rpath @executable_path/../Frameworks
Contents/MacOS/Hollisk load @rpath/QtCore.framework/Versions/A/QtCore
Contents/MacOS/Hollisk load @rpath/QtGui.framework/Versions/Current/QtGui
Contents/MacOS/Hollisk load /System/Library/Frameworks/AppKit.framework/Versions/C/AppKit
Contents/MacOS/Hollisk load /usr/lib/libc++.1.dylib
Contents/Helpers/Brevane load /usr/lib/libSystem.B.dylib
$qtcore id @rpath/QtCore.framework/Versions/A/QtCore
$qtcore load /usr/lib/libSystem.B.dylib
$qtgui id @rpath/QtGui.framework/Versions/A/QtGui
$qtgui load @rpath/QtCore.framework/Versions/A/QtCore
$cocoa load @rpath/QtGui.framework/Versions/A/QtGui
$cocoa load @executable_path/../Frameworks/QtCore.framework/Versions/A/QtCore
$quick rpath @loader_path/../../../Frameworks
$quick load @rpath/QtGui.framework/Versions/A/QtGui
$quick load @loader_path/../../../Frameworks/QtCore.framework/Versions/A/QtCore
TABLE
}
# table <line>: one more line in the table.
table() { echo "$1" >> "$work/table"; }

# expect <case> <status> <text in the output>
expect() {
  local name=$1 status=$2 text=$3 output actual
  output=$(PATH="$work/bin:$PATH" "$source/scripts/check-bundle-libraries" "$app" 2>&1)
  actual=$?
  if [ "$actual" -ne "$status" ] || ! grep -qF -- "$text" <<<"$output"; then
    echo "FAIL $name: status $actual (wanted $status), output:"
    printf '    %s\n' "$output"
    failures=$((failures + 1))
    return
  fi
  echo "ok   $name"
}

whole
expect "a whole deployed bundle" 0 "6 Mach-O files, 0 references"
whole; rm -r "$app/Contents/Frameworks/QtGui.framework"
expect "a framework left out" 1 "$app/$cocoa: loads @rpath/QtGui.framework/Versions/A/QtGui, which leads to no file"
whole; rm "$app/$qtcore"
expect "a library named by @executable_path left out" 1 \
  "$app/$cocoa: loads @executable_path/../Frameworks/QtCore.framework/Versions/A/QtCore, which leads to no file"
whole; table "$quick load @loader_path/libquickshapes.dylib"
expect "a QML module's library left out" 1 "loads @loader_path/libquickshapes.dylib, which leads to no file"
whole; table "Contents/Helpers/Brevane load @rpath/QtCore.framework/Versions/A/QtCore"
expect "a helper whose own search folders do not find it" 1 \
  "Brevane: loads @rpath/QtCore.framework/Versions/A/QtCore, which leads to no file"
whole; touch "$work/outside.dylib"; table "$quick load @loader_path/../../../../../outside.dylib"
expect "a name that climbs out of the bundle" 1 "outside.dylib, which leads to no file in the bundle"
whole; table "$cocoa load @rpath/QtCore.framework"
expect "a folder where the library should be" 1 "loads @rpath/QtCore.framework, which leads to no file"
whole; table "Contents/MacOS/Hollisk load /opt/homebrew/opt/qtbase/lib/QtCore.framework/Versions/A/QtCore"
expect "the build machine's library" 1 "outside the bundle and the system"
whole; table "Contents/MacOS/Hollisk rpath /opt/homebrew/lib"
expect "the build machine's search folder" 1 "searches /opt/homebrew/lib for libraries, outside the bundle"
rm -rf "$app"; mkdir -p "$app/Contents/MacOS"; : > "$work/table"
expect "a bundle without a Mach-O file" 1 "0 Mach-O files"

exit $((failures > 0))
