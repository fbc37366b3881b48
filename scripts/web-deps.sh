#!/usr/bin/env bash
# Builds the browser build's libraries (SDL2, freetype, SDL2_ttf, Bullet, yaml-cpp, fmt, spdlog,
# tinyobjloader) with Emscripten from the package archive's own source packages, into a prefix kept
# outside the clone. The prefix is named after a hash of its inputs (this script, the emscripten
# version, the source package versions), so it is reused until one of them changes.
# Prints the prefix path as its last line of output.
# The system's apt setup is left untouched (scripts/source-packages.sh).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/flossrun-web
jobs=${JOBS:-8}
sources=(libsdl2 freetype libsdl2-ttf bullet yaml-cpp fmtlib spdlog tinyobjloader)

# shellcheck source=scripts/source-packages.sh
. "$here/source-packages.sh"
source_packages_open "$cache_root" web-deps
source_packages_versions "${sources[@]}"

emver=$(emcc --version 2>/dev/null | head -1)
hash=$( (cat "$here/web-deps.sh" "$here/source-packages.sh"; echo "$emver"; printf '%s\n' "${versions[@]}") | sha256sum | cut -c1-16)
prefix=$cache_root/$hash
if [[ -f "$prefix/.complete" ]]; then
  echo "$prefix"
  exit 0
fi

start=$(date +%s)
work=$cache_root/work-$hash
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
echo "web-deps: building ${versions[*]} into $prefix" >&2

source_packages_fetch "$work"
cd "$work"

export NODE_PATH=/usr/share/nodejs
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
  "-DCMAKE_CXX_FLAGS=-fexceptions" "-DCMAKE_C_FLAGS="
  "-DCMAKE_INSTALL_PREFIX=$prefix" "-DCMAKE_PREFIX_PATH=$prefix" "-DCMAKE_FIND_ROOT_PATH=$prefix")

src_dir() { find "$work" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -1; }

build() { # build <name> <source dir> [cmake args...]
  local name=$1 src=$2
  shift 2
  echo "web-deps: $name" >&2
  { emcmake cmake -S "$src" -B "$work/build-$name" "${common[@]}" "$@" >"$work/$name.log" 2>&1 &&
    cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1; } ||
    { tail -40 "$work/$name.log" >&2; echo "web-deps: $name failed to build (logs in $work)" >&2; exit 1; }
}

# One library after another, each with the whole job count (side by side, each took all of it).
# SDL2_ttf comes after SDL2 and freetype, spdlog after fmt.
build sdl2 "$(src_dir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
build freetype "$(src_dir freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build bullet "$(src_dir bullet)" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DBUILD_EXTRAS=OFF -DBUILD_PYBULLET=OFF -DUSE_DOUBLE_PRECISION=OFF \
  -DINSTALL_LIBS=ON -DINSTALL_CMAKE_FILES=ON
build yaml-cpp "$(src_dir yaml-cpp)" -DYAML_CPP_BUILD_TESTS=OFF -DYAML_CPP_BUILD_TOOLS=OFF \
  -DYAML_CPP_BUILD_CONTRIB=OFF -DYAML_BUILD_SHARED_LIBS=OFF
build fmt "$(src_dir fmtlib)" -DFMT_TEST=OFF -DFMT_DOC=OFF
build spdlog "$(src_dir spdlog)" -DSPDLOG_FMT_EXTERNAL=ON -DSPDLOG_BUILD_EXAMPLE=OFF -DSPDLOG_BUILD_TESTS=OFF
build tinyobjloader "$(src_dir tinyobjloader)"
build sdl2_ttf "$(src_dir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF

printf '%s\n' "${versions[@]}" "$emver" >"$prefix/.complete"
rm -rf "$work"
echo "web-deps: built in $(($(date +%s) - start)) s" >&2
echo "$prefix"
