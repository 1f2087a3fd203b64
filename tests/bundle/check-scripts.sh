#!/usr/bin/env bash
# Every shell script of the project parses (bash -n) and passes shellcheck.
# Usage: check-scripts.sh <source folder>
set -uo pipefail
cd "${1:?usage: check-scripts.sh <source folder>}" || exit 1
status=0
while IFS= read -r script; do
  bash -n "$script" || status=1
  shellcheck --shell=bash "$script" || status=1
done < <(git ls-files 2>/dev/null | grep -E '(\.sh$|^scripts/|^\.ci/run$|^tools/mac-check/mac-check$)' ||
         find scripts .ci tests packaging tools -type f \( -name '*.sh' -o -path 'scripts/*' -o -name run \
           -o -path tools/mac-check/mac-check \))
exit $status
