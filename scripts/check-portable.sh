#!/usr/bin/env bash
# Fails when C++ sources use what the browser build's older C++ library lacks: std::ranges
# algorithms and views, std::format, <source_location>, constinit. The native compilers accept
# them, so only this check keeps them out. Arguments: the files or folders to look through
# (default: every source folder of the repository).
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $# -eq 0 ]]; then
  set -- app engine frame framework services game bench tests
fi
pattern='std::ranges::|std::views::|#[[:space:]]*include[[:space:]]*<(ranges|format|source_location)>|std::(format|format_to|vformat|source_location)\b|\bconstinit\b'
found=$(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --exclude-dir=fixtures "$pattern" "$@" || true)
if [[ -n "$found" ]]; then
  echo "$found"
  echo "check-portable: the lines above use what the browser build's C++ library does not have" \
    "(use loops or <algorithm>, fmt, plain constants)" >&2
  exit 1
fi
echo "check-portable: no std::ranges, std::format, <source_location> or constinit in $*"
