#!/bin/bash
# The committed sounds are what tools/make_sounds.py makes today: it is run twice into fresh
# folders, the two runs must agree byte for byte, and each file must equal the committed one.
# A clip in assets/Audio that the script no longer makes is reported too.
set -u
root=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 "$root/tools/make_sounds.py" "$out/a" >/dev/null || { echo "make_sounds.py failed"; exit 1; }
python3 "$root/tools/make_sounds.py" "$out/b" >/dev/null || { echo "make_sounds.py failed"; exit 1; }
status=0
for made in "$out"/a/*.wav; do
    name=$(basename "$made")
    cmp -s "$made" "$out/b/$name" || { echo "$name: two runs differ"; status=1; }
    cmp -s "$made" "$root/assets/Audio/$name" ||
        { echo "$name: differs from assets/Audio (run tools/make_sounds.py)"; status=1; }
done
for kept in "$root"/assets/Audio/*.wav; do
    name=$(basename "$kept")
    [ -e "$out/a/$name" ] || { echo "$name: in assets/Audio but not made by the script"; status=1; }
done
exit $status
