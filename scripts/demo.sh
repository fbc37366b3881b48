#!/bin/sh
# The headless demo of `make run`: the autopilot plays the first five levels in a data folder of
# its own, made here and removed afterwards, so the player's progress stays as it was.
# Usage: scripts/demo.sh PATH/TO/flossrun
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/flossrun-demo.XXXXXX") || exit 1
trap 'rm -rf "$dir"' EXIT
trap 'exit 130' INT TERM
"$1" --headless --autoplay --levels 5 --data-dir "$dir"
