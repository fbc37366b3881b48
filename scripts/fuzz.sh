#!/usr/bin/env bash
# Runs every fuzz target of a FLOSS_FUZZ build for a bounded time.
#   scripts/fuzz.sh BUILD_DIR SECONDS [TARGET...]
# The working corpus of each target lives in BUILD_DIR/corpus/<target>, seeded from assets/,
# tests/fixtures/ and fuzz/seeds/<target>. An input that crashes, leaks, times out or runs out of
# memory is written to fuzz/regressions/<target>/, where `make test` replays it from then on.
set -uo pipefail

build=${1:?build directory}
seconds=${2:-60}
shift 2 || true
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  targets=(json_fields remote_parameters yaml_assets preferences native_messages)
fi
root=$(cd "$(dirname "$0")/.." && pwd)

seed() {
  local target=$1 corpus=$2 pattern
  case $target in
    json_fields | remote_parameters | preferences) pattern='*.json' ;;
    yaml_assets) pattern='*.y*ml' ;;
    *) pattern='' ;;
  esac
  if [[ -n $pattern ]]; then
    find "$root/assets" "$root/tests/fixtures" -type f -name "$pattern" -print0 |
      while IFS= read -r -d '' f; do
        cp -n "$f" "$corpus/seed-$(sha1sum "$f" | cut -c1-16)"
      done
  fi
  if [[ -d $root/fuzz/seeds/$target ]]; then
    find "$root/fuzz/seeds/$target" -type f ! -name README.md -exec cp -n {} "$corpus/" \;
  fi
}

failed=()
for target in "${targets[@]}"; do
  exe=$build/fuzz/fuzz_$target
  corpus=$build/corpus/$target
  findings=$root/fuzz/regressions/$target
  mkdir -p "$corpus" "$findings"
  seed "$target" "$corpus"
  echo "== fuzz_$target for ${seconds}s (corpus $corpus)"
  log=$build/fuzz-$target.log
  # Targets that write files (the preferences store fsyncs every save) run far faster on tmpfs.
  [[ -d /dev/shm && -w /dev/shm ]] && export TMPDIR=/dev/shm
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" >"$log" 2>&1
  status=$?
  # The last status line: executions, coverage (edges), features, corpus size.
  grep -E '^#[0-9]+' "$log" | tail -1
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$log"
  if [[ $status -ne 0 ]]; then
    failed+=("$target")
    grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -5
  fi
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz: findings in ${failed[*]} (kept under fuzz/regressions/; logs in $build)" >&2
  exit 1
fi
echo "fuzz: no findings"
