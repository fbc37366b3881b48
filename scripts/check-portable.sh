#!/usr/bin/env bash
# Fails when C++ sources use what the browser build's older C++ library lacks: std::ranges
# algorithms and views, std::format, <source_location>, constinit, and <coroutine> outside
# engine/core/coroutine.h (which picks the header the library has). The native compilers accept
# them, so only this check keeps them out. Arguments: the files or folders to look through
# (default: every source folder of the repository).
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $# -eq 0 ]]; then
  set -- app engine entities appframe framework services api game bench tests
fi
pattern='std::ranges::|std::views::|#[[:space:]]*include[[:space:]]*<(ranges|format|source_location|coroutine)>|std::(format|format_to|vformat|source_location|coroutine_handle|suspend_always|suspend_never)\b|\bconstinit\b'
found=$(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --exclude-dir=fixtures "$pattern" "$@" |
  grep -v '^engine/core/coroutine\.h:' || true)
if [[ -n "$found" ]]; then
  echo "$found"
  echo "check-portable: the lines above use what the browser build's C++ library does not have" \
    "(use loops or <algorithm>, fmt, plain constants, engine/core/coroutine.h)" >&2
  exit 1
fi
echo "check-portable: no std::ranges, std::format, <source_location>, constinit or bare <coroutine> in $*"
