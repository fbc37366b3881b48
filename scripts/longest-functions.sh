#!/usr/bin/env bash
# The longest functions of the product's sources (tests, benchmarks and fuzzers left out), by
# their start and end lines as Universal Ctags reads them:
#   scripts/longest-functions.sh [COUNT]
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files '*.cpp' '*.h' | grep -v '^tests/\|^bench/\|^fuzz/' |
  xargs ctags -x --c++-kinds=fp --fields=+ne --_xformat='%{end} %n %N %F' 2>/dev/null |
  awk '$1 ~ /^[0-9]+$/ && $2 ~ /^[0-9]+$/ {print $1 - $2 + 1, $3, $4 ":" $2}' | sort -rn |
  head -"${1:-15}"
