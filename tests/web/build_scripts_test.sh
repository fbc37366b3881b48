#!/usr/bin/env bash
# The browser build's own scripts (the Makefile's browser targets, scripts/web-deps.sh,
# scripts/setup.sh) run against stand-ins for apt, emscripten, CMake and npm, so that what they
# do with failures, the shared library cache and the job count shows in seconds.
# Usage: build_scripts_test.sh [SOURCE_DIR]
set -uo pipefail

src=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
check() { # check <name> <condition status> [detail]
  if [[ $2 == 0 ]]; then
    echo "ok   $1"
  else
    echo "FAIL $1${3:+: $3}"
    failed=1
  fi
}

# The stand-ins. Each library build takes STUB_BUILD_SECONDS and writes "start NAME JOBS" and
# "end NAME" lines to $STUB_LOG; it fails when its folder went away under it.
bin=$tmp/bin
mkdir -p "$bin"
cat >"$bin/apt-get" <<'EOF'
#!/usr/bin/env bash
for a; do [[ $a == update ]] && exit 0; done
for a; do last=$a; done
[[ " $* " == *" source "* ]] && mkdir -p "${last%%=*}-1.0"
exit 0
EOF
cat >"$bin/apt-cache" <<'EOF'
#!/usr/bin/env bash
for a; do last=$a; done
printf 'Package: %s\nVersion: 1.0\n' "$last"
EOF
cat >"$bin/emcc" <<'EOF'
#!/usr/bin/env bash
echo "emcc stand-in 1.0"
EOF
cat >"$bin/emcmake" <<'EOF'
#!/usr/bin/env bash
[[ -n ${STUB_EMCMAKE_LOG:-} ]] && echo "emcmake $*" >>"$STUB_EMCMAKE_LOG"
exec "$@"
EOF
cat >"$bin/cmake" <<'EOF'
#!/usr/bin/env bash
case $1 in
  --build)
    dir=$2 jobs=?
    [[ ${3:-} == -j ]] && jobs=$4
    name=${dir##*/build-}
    echo "start $name $jobs" >>"${STUB_LOG:-/dev/null}"
    sleep "${STUB_BUILD_SECONDS:-0}"
    [[ -d $dir ]] || { echo "stand-in cmake: $dir went away during the build" >&2; exit 1; }
    echo "end $name" >>"${STUB_LOG:-/dev/null}"
    ;;
  --install) [[ -d $2 ]] || { echo "stand-in cmake: no $2 to install" >&2; exit 1; } ;;
  *)
    while [[ $# -gt 0 ]]; do
      [[ $1 == -B ]] && mkdir -p "$2"
      shift
    done
    ;;
esac
EOF
chmod +x "$bin"/*
export PATH=$bin:$PATH

# Makefile: a failed library build stops make with its own message, before CMake runs.
mk=$tmp/make
mkdir -p "$mk/scripts"
cp "$src/Makefile" "$mk/"
cat >"$mk/scripts/setup.sh" <<'EOF'
#!/usr/bin/env bash
echo "setup $*" >>"$(dirname "$0")/../setup.log"
EOF
cat >"$mk/scripts/web-deps.sh" <<'EOF'
#!/usr/bin/env bash
echo "web-deps: sdl2 failed to build" >&2
echo "/a/prefix/that/is/not/there"
exit 1
EOF
chmod +x "$mk/scripts/"*.sh
out=$(STUB_EMCMAKE_LOG=$mk/emcmake.log make -s -C "$mk" web-build JOBS=2 2>&1)
status=$?
[[ $status != 0 && $out == *"scripts/web-deps.sh failed"* && ! -e $mk/emcmake.log ]]
check "make web-build stops at a failed library build with its own message" $? \
  "status $status, emcmake $([[ -e $mk/emcmake.log ]] && echo ran || echo "did not run"); $out"
grep -qx 'setup web' "$mk/setup.log"
check "make web-build sets up the browser piece" $? "$(cat "$mk/setup.log")"

# web-deps.sh, twice at once on one cache: the second waits, saying so, and reuses the prefix
# the first made instead of emptying its work folders under it.
export XDG_CACHE_HOME=$tmp/cache STUB_LOG=$tmp/builds.log STUB_BUILD_SECONDS=0.3
(JOBS=2 "$src/scripts/web-deps.sh" >"$tmp/first.out" 2>"$tmp/first.err"; echo $? >"$tmp/first.status") &
for _ in $(seq 100); do
  grep -q '^start' "$STUB_LOG" 2>/dev/null && break
  sleep 0.05
done
JOBS=2 "$src/scripts/web-deps.sh" >"$tmp/second.out" 2>"$tmp/second.err"
second=$?
wait
first=$(cat "$tmp/first.status")
prefix=$(tail -1 "$tmp/first.out")
[[ $first == 0 && $second == 0 && -f $prefix/.complete && $(tail -1 "$tmp/second.out") == "$prefix" ]] &&
  grep -q 'waiting for it' "$tmp/second.err" && ! grep -q 'web-deps: building' "$tmp/second.err"
check "a second library build waits for the first and reuses its prefix" $? \
  "first status $first: $(tail -3 "$tmp/first.err" | tr '\n' ' ')| second status $second: $(tail -3 "$tmp/second.err" | tr '\n' ' ')"

# The job count is shared among the library builds: those running at once never ask for more
# jobs together than JOBS.
export XDG_CACHE_HOME=$tmp/cache-jobs STUB_LOG=$tmp/jobs.log STUB_BUILD_SECONDS=0.1
JOBS=3 "$src/scripts/web-deps.sh" >/dev/null 2>"$tmp/jobs.err"
status=$?
most=$(awk '$1 == "start" { n[$2] = $3; sum += $3; if (sum > most) most = sum }
            $1 == "end" { sum -= n[$2] }
            END { print most + 0 }' "$STUB_LOG")
[[ $status == 0 && $most -le 3 && $most -gt 0 ]]
check "the library builds share JOBS instead of each taking it" $? \
  "status $status, $most jobs at once with JOBS=3: $(tr '\n' ' ' <"$STUB_LOG")"

# npm serves the browser targets only: without the npm registry the desktop targets still set up,
# and the browser ones fail saying what is missing. Every Debian package reads as installed.
cat >"$bin/dpkg-query" <<'EOF'
#!/usr/bin/env bash
printf 'install ok installed'
EOF
cat >"$bin/npm" <<'EOF'
#!/usr/bin/env bash
echo "npm $*" >>"$STUB_NPM_LOG"
echo "npm ERR! network: the registry cannot be reached" >&2
exit 1
EOF
chmod +x "$bin/dpkg-query" "$bin/npm"
export XDG_CACHE_HOME=$tmp/cache-setup
# arguments | setup succeeds | npm is asked
while IFS='|' read -r args succeeds asks; do
  export STUB_NPM_LOG=$tmp/npm-${args// /-}.log
  # shellcheck disable=SC2086
  out=$("$src/scripts/setup.sh" $args 2>&1) && ok=yes || ok=no
  asked=no
  [[ -s $STUB_NPM_LOG ]] && asked=yes
  [[ $ok == "$succeeds" && $asked == "$asks" ]] &&
    { [[ $ok == yes ]] || [[ $out == *"puppeteer-core could not be installed from npm"* ]]; }
  check "setup.sh ${args:-with no arguments} without the npm registry" $? \
    "succeeded: $ok, npm asked: $asked; $out"
done <<'EOF'
|yes|no
clang|yes|no
web|no|yes
clang web|no|yes
EOF
# The Makefile asks for the browser piece in its browser targets only.
: >"$mk/setup.log"
make -s -C "$mk" build JOBS=2 >/dev/null 2>&1
grep -qx 'setup ' "$mk/setup.log"
check "make build sets up without the browser piece" $? "$(cat "$mk/setup.log")"

[[ $failed == 0 ]]
