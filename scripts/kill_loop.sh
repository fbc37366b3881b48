#!/usr/bin/env bash
# Kills the game at random points while it plays and saves, and checks the store after each kill.
#   scripts/kill_loop.sh FLOSSRUN [KILLS] [DATA_DIR]
# Each round starts `FLOSSRUN --headless --autoplay --levels 20 --data-dir D`, sends SIGKILL after
# a random delay, then checks D: prefs.json parses as the store, values.level never goes back,
# and no temporary file of a save is there but those of processes the loop killed (a run removes
# them when it opens the store, which a run killed early never reaches). A last complete run must
# then leave no temporary file at all. Exits 1 at the first fault.
set -uo pipefail

flossrun=${1:?path of flossrun}
kills=${2:-10}
data=${3:-}
if [[ -z $data ]]; then
  data=$(mktemp -d "${TMPDIR:-/tmp}/floss-kill-loop.XXXXXX")
  trap 'rm -rf "$data"' EXIT
fi
mkdir -p "$data"

fail() {
  echo "kill_loop: round $round: $*" >&2
  ls -la "$data" >&2
  exit 1
}

# The stored level, or 0 before the first save; empty when the store does not parse.
stored_level() {
  python3 - "$data/prefs.json" <<'PY'
import json, sys
try:
    with open(sys.argv[1]) as f:
        store = json.load(f)
except FileNotFoundError:
    print(0); sys.exit(0)
except Exception as e:
    print("unparsable: %s" % e, file=sys.stderr); sys.exit(0)
values = store.get("values") if isinstance(store, dict) else None
if not isinstance(values, dict):
    print("no values record", file=sys.stderr); sys.exit(0)
entry = values.get("values.level", {"int": 0})
print(entry.get("int", 0) if isinstance(entry, dict) else "")
PY
}

# Temporary files of saves, other than those of the processes in `allowed` (" pid pid ... ").
stray_temporaries() {
  local allowed=$1 f pid
  for f in "$data"/prefs.json.tmp*; do
    [[ -e $f ]] || continue
    pid=$(basename "$f" | sed -n 's/^prefs[.]json[.]tmp-\([0-9]*\)-.*/\1/p')
    [[ -n $pid && $allowed == *" $pid "* ]] && continue
    echo "$f"
  done
}

# How long a whole run takes here, so that kills spread over all of it: the boot, play and saves.
round=timing
start=$(date +%s%N)
"$flossrun" --headless --autoplay --levels 20 --data-dir "$data" --log-level warning \
  > "$data/out.txt" 2>&1 || fail "a complete run failed: $(cat "$data/out.txt")"
span=$((($(date +%s%N) - start) / 1000000 + 1))
last=$(stored_level)
[[ -n $last ]] || fail "prefs.json does not parse"

killed=0
victims=" "
for ((round = 1; round <= kills; ++round)); do
  "$flossrun" --headless --autoplay --levels 20 --data-dir "$data" --log-level warning \
    > "$data/out.txt" 2>&1 &
  pid=$!
  delay=$(((RANDOM * 32768 + RANDOM) % span))
  sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
  if kill -KILL "$pid" 2> /dev/null; then
    killed=$((killed + 1))
  fi
  victims+="$pid "
  wait "$pid" 2> /dev/null
  level=$(stored_level)
  [[ -n $level ]] || fail "prefs.json does not parse"
  ((level >= last)) || fail "values.level went back from $last to $level"
  stray=$(stray_temporaries "$victims")
  [[ -z $stray ]] || fail "stray temporary files: $stray"
  ls "$data"/prefs.json.* 2> /dev/null | grep -v -e '\.lock$' -e '\.tmp-' && fail "a file set aside"
  last=$level
done

round=final
"$flossrun" --headless --autoplay --levels 1 --data-dir "$data" --log-level warning \
  > "$data/out.txt" 2>&1 || fail "the run after the kills failed: $(cat "$data/out.txt")"
level=$(stored_level)
[[ -n $level ]] && ((level >= last)) || fail "values.level $level after $last"
stray=$(stray_temporaries " ")
[[ -z $stray ]] || fail "stray temporary files after a complete run: $stray"
echo "kill_loop: $kills rounds over runs of ${span} ms, $killed killed while running," \
  "level $last then $level, store sound"
