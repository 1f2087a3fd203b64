#!/usr/bin/env bash
# The engine's digests hold after signing: an engine with a Mach-O library whose size is not a
# multiple of 16 (a signature then starts after zero padding, which a stripped copy keeps) is
# signed by scripts/sign-engine, as a release signs it, and the engine switch-over then installs
# it, every file matching the manifest that signing wrote. On a Mac the library is a real one,
# built here and signed by the real codesign; elsewhere a stand-in codesign signs as Apple's
# does: zero padding to 16 bytes, then the signature.
# Usage: engine-signing.sh <source folder> <engine_switch program>
set -euo pipefail
source=$(cd "${1:?usage: engine-signing.sh <source folder> <engine_switch>}" && pwd)
switch=${2:?usage: engine-signing.sh <source folder> <engine_switch>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

resources="$work/Resources"
engine="$resources/Engine"
mkdir -p "$engine/bin" "$engine/lib/wine" "$work/bin"
for program in wine wineserver; do
  printf '#!/bin/sh\necho wine-9.0\n' > "$engine/bin/$program"
  chmod +x "$engine/bin/$program"
done
echo '{}' > "$resources/dependency-links.json"
library="$engine/lib/wine/odd.dylib"

size() { wc -c < "$1" | tr -d ' '; }

if [ "$(uname -s)" = Darwin ]; then
  # The linker ends a library at 8-byte alignment: a name of the right length gives one that
  # ends half-way into 16 bytes.
  for length in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16; do
    name=$(printf 'n%.0s' $(seq "$length"))
    echo "int $name(void) { return $length; }" > "$work/odd.c"
    cc -arch arm64 -dynamiclib -Wl,-no_adhoc_codesign -o "$library" "$work/odd.c"
    [ $(($(size "$library") % 16)) -eq 0 ] || break
  done
else
  cat > "$work/bin/codesign" <<'SH'
#!/bin/sh
# codesign --force --sign <identity> [--entitlements <file>] ... <file>: zero padding to a
# multiple of 16 bytes, then the signature, as Apple's codesign lays a signature out.
for file; do :; done
size=$(wc -c < "$file")
padding=$(( (16 - size % 16) % 16 ))
head -c "$padding" /dev/zero >> "$file"
printf 'SIGNATURE' >> "$file"
SH
  chmod +x "$work/bin/codesign"
  printf '\xcf\xfa\xed\xfe\x0c\x00\x00\x01\x00\x00\x00\x00\x06\x00\x00\x00' > "$library"
  head -c 4083 /dev/zero >> "$library"
fi
unsigned=$(size "$library")
if [ $((unsigned % 16)) -eq 0 ]; then
  echo "FAIL the library is $unsigned bytes, a multiple of 16"
  exit 1
fi

# As a release makes it: the manifest of the engine as built, then signed.
"$source/scripts/engine-manifest" "$engine" wine-9-0 > "$resources/engine-manifest.json"
PATH="$work/bin:$PATH" "$source/scripts/sign-engine" "$resources" -
signed=$(size "$library")
if [ "$signed" -le "$unsigned" ]; then
  echo "FAIL signing left the library at $signed bytes (was $unsigned)"
  exit 1
fi

if ! output=$("$switch" "$resources" "$work/data root" 2>&1); then
  echo "FAIL the signed engine was refused ($unsigned bytes unsigned, $signed signed):"
  printf '    %s\n' "$output"
  exit 1
fi
echo "ok   a signed Mach-O library of $unsigned bytes ($signed signed) installs"
