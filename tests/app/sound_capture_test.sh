#!/bin/bash
# A level played by the autopilot in an offscreen window, its sound written by SDL's disk audio
# driver: heard with the stored states on, silent with "states.sound" and "states.music" off.
# The sounds the game played are listed from its debug log.
set -u
flossrun=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# Plays one level with the data directory $1; prints the capture's RMS.
play() {
    DISPLAY=${DISPLAY-} SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk \
        SDL_DISKAUDIOFILE="$dir/$1.raw" LP_NUM_THREADS=2 \
        "$flossrun" --autoplay --levels 1 --frames 4000 --log-level debug --data-dir "$dir/$1" \
        > "$dir/$1.log" 2>&1 || { echo "the $1 run failed:"; cat "$dir/$1.log"; return 1; }
    grep -o 'Sounds: .*' "$dir/$1.log" | sort | uniq -c | sed "s/^/  $1: /" >&2
    python3 - "$dir/$1.raw" <<'PY'
import math, struct, sys
data = open(sys.argv[1], "rb").read()
n = len(data) // 4
samples = struct.unpack("<%df" % n, data[:n * 4])
print("%.6f %d" % (math.sqrt(sum(s * s for s in samples) / max(1, n)), n))
PY
}

mkdir -p "$dir/on" "$dir/off"
cat > "$dir/off/prefs.json" <<'JSON'
{"version": 1, "values": {"states.sound": {"int": 1}, "states.music": {"int": 1}}}
JSON
read -r on onFrames < <(play on) || exit 1
read -r off offFrames < <(play off) || exit 1
echo "RMS with sound and music on: $on over $onFrames samples; off: $off over $offFrames samples"
status=0
[ "${onFrames:-0}" -gt 48000 ] || { echo "the capture with sound on is too short"; status=1; }
[ "${offFrames:-0}" -gt 48000 ] || { echo "the capture with sound off is too short"; status=1; }
python3 -c "import sys; sys.exit(0 if float('$on') > 0.01 else 1)" ||
    { echo "sound on, yet the level was silent"; status=1; }
python3 -c "import sys; sys.exit(0 if float('$off') < 0.0001 else 1)" ||
    { echo "sound and music off, yet the level was heard"; status=1; }
grep -q 'Sounds: .* played' "$dir/off.log" && { echo "something played with the states off"; status=1; }
exit $status
