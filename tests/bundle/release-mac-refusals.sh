#!/usr/bin/env bash
# scripts/release-mac refuses, before it deploys, signs or submits anything, a build configured
# with the placeholder release settings (a digest of zeros, an address under downloads.invalid)
# and a bundle that a build alone leaves incomplete: no Wine engine, no manifest or one that
# does not describe the engine, no licence, or the build's summary where the vendor's licence
# text must be. A whole bundle of a configured build gets past the checks to the signing.
# Runs the real script from a copy of the source tree's layout, with the build (cmake) and the
# signing (scripts/sign-bundle) replaced by stand-ins that say they ran.
# Usage: release-mac-refusals.sh <source folder>
set -uo pipefail
source=$(cd "${1:?usage: release-mac-refusals.sh <source folder>}" && pwd) || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

mkdir -p "$work/tree/scripts" "$work/bin"
cp "$source/scripts/release-mac" "$work/tree/scripts/"
printf '#!/bin/sh\necho "sign-bundle ran"\nexit 3\n' > "$work/tree/scripts/sign-bundle"
printf '#!/bin/sh\necho "cmake $*" >> "%s/cmake.log"\n' "$work" > "$work/bin/cmake"
chmod +x "$work/tree/scripts/sign-bundle" "$work/bin/cmake"
resources="$work/tree/build-macos/Vantry.app/Contents/Resources"

# A bundle with everything a release needs; each case then takes one thing away.
whole() {
  rm -rf "$work/tree/build-macos" "$work/cmake.log"
  mkdir -p "$resources/Engine/bin" "$resources/Engine/lib/wine" "$resources/Licenses"
  printf '#!/bin/sh\n' > "$resources/Engine/lib/wine/wine"
  printf '#!/bin/sh\n' > "$resources/Engine/lib/wine/wineserver"
  chmod +x "$resources/Engine/lib/wine/wine" "$resources/Engine/lib/wine/wineserver"
  ln -s ../lib/wine/wine "$resources/Engine/bin/wine"
  ln -s ../lib/wine/wineserver "$resources/Engine/bin/wineserver"
  manifest
  printf '{\\rtf1\\ansi The vendor'"'"'s licence.\\par}\n' > "$resources/Licenses/Apple-GPTK-License.rtf"
  settings
}
# manifest [<extra file name>]
manifest() {
  local a b files
  a=$(printf 'a%.0s' {1..64})
  b=$(printf 'b%.0s' {1..64})
  files="\"bin/wine\": \"$a\", \"bin/wineserver\": \"$b\", \"lib/wine/wine\": \"$a\""
  files+=", \"lib/wine/wineserver\": \"$b\""
  [ -z "${1:-}" ] || files+=", \"$1\": \"$a\""
  printf '{"version": "wine-9-0", "files": {%s}}\n' "$files" > "$resources/engine-manifest.json"
}
# The build's release settings, as CMake caches them; settings <name> <value> replaces one.
settings() {
  local cache="$work/tree/build-macos/CMakeCache.txt" digest name
  if [ $# -eq 0 ]; then
    digest=$(printf 'c%.0s' {1..64})
    {
      echo "CMAKE_BUILD_TYPE:STRING=RelWithDebInfo"
      for name in VANTRY_VALID_GAME_SHA256 VANTRY_TEMPLATE_SHA256 VANTRY_STEAM_SHA256; do
        echo "$name:STRING=$digest"
      done
      echo "VANTRY_TEMPLATE_URL:STRING=https://example.com/Template-1.0.15.tar.xz"
      echo "VANTRY_STEAM_URL:STRING=https://example.com/client/installer/SteamSetup.exe"
    } > "$cache"
    return
  fi
  sed -i.old "s|^$1:STRING=.*|$1:STRING=$2|" "$cache"
}

run() {
  (cd "$work" && PATH="$work/bin:$PATH" VANTRY_SIGNING_IDENTITY="Developer ID Application: Test" \
    VANTRY_NOTARY_PROFILE=test tree/scripts/release-mac build-macos 2>&1)
}

# expect <case> <status> <text in the output>
expect() {
  local name=$1 status=$2 text=$3 output actual
  output=$(run)
  actual=$?
  if [ "$actual" -ne "$status" ] || ! grep -qF -- "$text" <<<"$output"; then
    echo "FAIL $name: status $actual (wanted $status), output:"
    printf '    %s\n' "$output"
    failures=$((failures + 1))
    return
  fi
  if [ "$status" -eq 1 ] && { grep -q 'sign-bundle ran' <<<"$output" || [ -e "$work/cmake.log" ]; }; then
    echo "FAIL $name: refused only after building or signing"
    failures=$((failures + 1))
    return
  fi
  echo "ok   $name"
}

whole
expect "a whole bundle gets to the signing" 3 "sign-bundle ran"
grep -qx "cmake --build build-macos --target deploy" "$work/cmake.log" ||
  { echo "FAIL the deploy did not run before the signing"; failures=$((failures + 1)); }

whole; rm -rf "$resources/Engine"
expect "no engine" 1 "holds no Wine engine"
whole; rm "$resources/Engine/bin/wineserver"
expect "an engine without its server" 1 "holds no Wine engine"
whole; rm "$resources/engine-manifest.json"
expect "no manifest" 1 "engine-manifest.json is missing"
whole; echo '{"version": "wine-9-0", "files"' > "$resources/engine-manifest.json"
expect "a manifest that is not JSON" 1 "does not describe"
whole; printf '#!/bin/sh\n' > "$resources/Engine/lib/wine/extra"
expect "a file the manifest does not name" 1 "not in the manifest: lib/wine/extra"
whole; manifest lib/wine/wine-preloader
expect "a file the manifest names missing" 1 "missing from the engine: lib/wine/wine-preloader"
zeros=$(printf '0%.0s' {1..64})
for name in VANTRY_VALID_GAME_SHA256 VANTRY_TEMPLATE_SHA256 VANTRY_STEAM_SHA256; do
  whole; settings "$name" "$zeros"
  expect "$name of zeros" 1 "$name is the placeholder (zeros)"
done
whole; settings VANTRY_TEMPLATE_URL https://downloads.invalid/Template-1.0.15.tar.xz
expect "the package's placeholder address" 1 "VANTRY_TEMPLATE_URL is the placeholder address"
whole; settings VANTRY_STEAM_URL https://downloads.invalid/SteamSetup.exe
expect "Steam's placeholder address" 1 "VANTRY_STEAM_URL is the placeholder address"
whole; rm "$work/tree/build-macos/CMakeCache.txt"
expect "an unconfigured build" 1 "CMakeCache.txt is missing"
whole; rm "$resources/Licenses/Apple-GPTK-License.rtf"
expect "no licence" 1 "Apple-GPTK-License.rtf is missing"
whole; echo "The vendor's licence, as plain text." > "$resources/Licenses/Apple-GPTK-License.rtf"
expect "a licence that is not RTF" 1 "is not RTF"
whole; cp "$source/resources/Licenses/Apple-GPTK-License.rtf" "$resources/Licenses/"
expect "the build's summary in place of the licence" 1 "still the build's summary"

exit $((failures > 0))
