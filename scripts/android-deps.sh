#!/usr/bin/env bash
# Builds the Android package's native libraries, up to a signed debug APK:
#   1. SDL2, freetype, SDL2_ttf, Bullet, yaml-cpp, fmt, spdlog, tinyobjloader, OpenSSL and curl,
#      cross-built with the NDK from the package archive's own source packages, for each ABI, into
#      a prefix kept outside the clone (named after a hash of its inputs, reused until one changes);
#   2. the game as libmain.so for each ABI, against that prefix (this project's CMake, the NDK's
#      toolchain file);
#   3. with --apk, the Gradle build of android/ over those libraries (assembleDebug: signed with
#      the SDK's debug key).
# Prints the folder of the native libraries (<abi>/libmain.so, libSDL2.so, libc++_shared.so) as
# its last line of output.
#
# Needs what Debian's archive does not have: the Android NDK (r25 or later; ANDROID_NDK_HOME, or
# ANDROID_NDK_ROOT, or the newest under $ANDROID_HOME/ndk), and for --apk the Android SDK with a
# platform (ANDROID_HOME), Gradle and SDL's Java sources in android/app/src/main/java/org/libsdl/app
# (docs/android.md). It checks for them first and says what is missing.
# The system's apt setup is left untouched (scripts/source-packages.sh).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
apk=0
for arg in "$@"; do
  case $arg in
    --apk) apk=1 ;;
    -h | --help)
      sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    *)
      echo "android-deps: unknown option '$arg' (there is: --apk)" >&2
      exit 2
      ;;
  esac
done

# What is needed and missing, all said at once, before anything is fetched or built.
missing=()
ndk=${ANDROID_NDK_HOME:-${ANDROID_NDK_ROOT:-}}
if [[ -z "$ndk" && -n "${ANDROID_HOME:-}" && -d "$ANDROID_HOME/ndk" ]]; then
  ndk=$(find "$ANDROID_HOME/ndk" -mindepth 1 -maxdepth 1 -type d | sort -V | tail -1)
fi
toolchain=$ndk/build/cmake/android.toolchain.cmake
if [[ -z "$ndk" ]]; then
  missing+=("the Android NDK (r25 or later; not in Debian's archive): set ANDROID_NDK_HOME to it, or install it under \$ANDROID_HOME/ndk")
elif [[ ! -f "$toolchain" ]]; then
  missing+=("the NDK's CMake toolchain file: $ndk has no build/cmake/android.toolchain.cmake (is ANDROID_NDK_HOME an NDK r25 or later?)")
fi
for tool in cmake ninja apt-get apt-cache flock sha256sum; do
  command -v "$tool" >/dev/null || missing+=("$tool (in Debian's archive)")
done
if ((apk)); then
  [[ -n "${ANDROID_HOME:-}" && -d "$ANDROID_HOME/platforms" ]] ||
    missing+=("the Android SDK with a platform (API 34): set ANDROID_HOME to it")
  command -v gradle >/dev/null || missing+=("gradle 8 (for the Android Gradle plug-in)")
  [[ -f "$repo/android/app/src/main/java/org/libsdl/app/SDLActivity.java" ]] ||
    missing+=("SDL's Java sources in android/app/src/main/java/org/libsdl/app (docs/android.md says where from)")
fi
if ((${#missing[@]})); then
  echo "android-deps: cannot build the Android libraries; missing:" >&2
  printf '  - %s\n' "${missing[@]}" >&2
  exit 1
fi

abis=(${ABIS:-arm64-v8a armeabi-v7a})
api=${ANDROID_API:-24}
jobs=${JOBS:-8}
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/flossrun-android
sources=(libsdl2 freetype libsdl2-ttf bullet yaml-cpp fmtlib spdlog tinyobjloader openssl curl)

# shellcheck source=scripts/source-packages.sh
. "$here/source-packages.sh"
source_packages_open "$cache_root" android-deps
source_packages_versions "${sources[@]}"

ndk_version=$(sed -n 's/^Pkg.Revision *= *//p' "$ndk/source.properties" 2>/dev/null || true)
hash=$( (cat "$here/android-deps.sh" "$here/source-packages.sh"; echo "$ndk_version $api ${abis[*]}"; printf '%s\n' "${versions[@]}") |
  sha256sum | cut -c1-16)
prefix=$cache_root/$hash
work=$cache_root/work-$hash
src_dir() { find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -1; }

build() { # build <abi> <name> <source dir> [cmake args...]
  local abi=$1 name=$2 src=$3
  shift 3
  local out=$prefix/$abi log=$work/$abi-$name.log
  echo "android-deps: $abi $name" >&2
  { cmake -S "$src" -B "$work/build-$abi-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_TOOLCHAIN_FILE=$toolchain" "-DANDROID_ABI=$abi" "-DANDROID_PLATFORM=android-$api" \
    -DANDROID_STL=c++_shared -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
    "-DCMAKE_INSTALL_PREFIX=$out" "-DCMAKE_PREFIX_PATH=$out" "-DCMAKE_FIND_ROOT_PATH=$out" \
    "$@" >"$log" 2>&1 &&
    cmake --build "$work/build-$abi-$name" -j "$jobs" >>"$log" 2>&1 &&
    cmake --install "$work/build-$abi-$name" >>"$log" 2>&1; } ||
    { tail -40 "$log" >&2; echo "android-deps: $abi $name failed to build (logs in $work)" >&2; exit 1; }
}

# OpenSSL has its own configure script, with a target per ABI that reads the NDK from the
# environment and takes its compilers from the NDK's PATH.
build_openssl() { # build_openssl <abi>
  local abi=$1 out=$prefix/$1 log=$work/$1-openssl.log target
  case $abi in
    arm64-v8a) target=android-arm64 ;;
    armeabi-v7a) target=android-arm ;;
    x86_64) target=android-x86_64 ;;
    x86) target=android-x86 ;;
    *) echo "android-deps: no OpenSSL target for the ABI $abi" >&2; exit 1 ;;
  esac
  echo "android-deps: $abi openssl" >&2
  rm -rf "$work/build-$abi-openssl"
  cp -r "$(src_dir openssl)" "$work/build-$abi-openssl"
  (cd "$work/build-$abi-openssl" &&
    export ANDROID_NDK_ROOT=$ndk PATH=$ndk/toolchains/llvm/prebuilt/linux-x86_64/bin:$PATH &&
    ./Configure "$target" "-D__ANDROID_API__=$api" no-shared no-tests no-ui-console \
      "--prefix=$out" --libdir=lib >"$log" 2>&1 &&
    make -j "$jobs" build_libs >>"$log" 2>&1 && make install_dev >>"$log" 2>&1) ||
    { tail -40 "$log" >&2; echo "android-deps: $abi openssl failed to build (logs in $work)" >&2; exit 1; }
}

if [[ ! -f "$prefix/.complete" ]]; then
  start=$(date +%s)
  rm -rf "$work" "$prefix"
  mkdir -p "$work/src" "$prefix"
  echo "android-deps: building ${versions[*]} for ${abis[*]} into $prefix" >&2
  source_packages_fetch "$work/src"
  for abi in "${abis[@]}"; do
    # SDL is its own shared library, loaded by SDL's activity before the game's; the others are
    # linked into libmain.so.
    build "$abi" sdl2 "$(src_dir libsdl2)" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF
    build "$abi" freetype "$(src_dir freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
      -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
    build "$abi" bullet "$(src_dir bullet)" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
      -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_EXTRAS=OFF -DBUILD_PYBULLET=OFF \
      -DUSE_DOUBLE_PRECISION=OFF -DINSTALL_LIBS=ON -DINSTALL_CMAKE_FILES=ON
    build "$abi" yaml-cpp "$(src_dir yaml-cpp)" -DYAML_CPP_BUILD_TESTS=OFF -DYAML_CPP_BUILD_TOOLS=OFF \
      -DYAML_CPP_BUILD_CONTRIB=OFF -DYAML_BUILD_SHARED_LIBS=OFF
    build "$abi" fmt "$(src_dir fmtlib)" -DFMT_TEST=OFF -DFMT_DOC=OFF
    build "$abi" spdlog "$(src_dir spdlog)" -DSPDLOG_FMT_EXTERNAL=ON -DSPDLOG_BUILD_EXAMPLE=OFF \
      -DSPDLOG_BUILD_TESTS=OFF
    build "$abi" tinyobjloader "$(src_dir tinyobjloader)"
    build "$abi" sdl2_ttf "$(src_dir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
      -DSDL2TTF_SAMPLES=OFF
    build_openssl "$abi"
    build "$abi" curl "$(src_dir curl)" -DCURL_USE_OPENSSL=ON -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
      -DCURL_DISABLE_LDAP=ON -DUSE_LIBIDN2=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF \
      -DUSE_NGHTTP2=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF
  done
  printf '%s\n' "${versions[@]}" "NDK $ndk_version" >"$prefix/.complete"
  rm -rf "$work"
  echo "android-deps: built in $(($(date +%s) - start)) s" >&2
fi

# The game for each ABI, beside SDL's library and the C++ runtime both load.
libs=$prefix/jniLibs
for abi in "${abis[@]}"; do
  game=$prefix/game-$abi
  echo "android-deps: $abi libmain.so" >&2
  { cmake -S "$repo" -B "$game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_TOOLCHAIN_FILE=$toolchain" "-DANDROID_ABI=$abi" "-DANDROID_PLATFORM=android-$api" \
    -DANDROID_STL=c++_shared "-DFLOSS_ANDROID_DEPS=$prefix" -DFLOSS_TESTS=OFF >"$game.log" 2>&1 &&
    cmake --build "$game" -j "$jobs" --target flossrun_lib >>"$game.log" 2>&1; } ||
    { tail -40 "$game.log" >&2; echo "android-deps: $abi libmain.so failed to build (log $game.log)" >&2; exit 1; }
  mkdir -p "$libs/$abi"
  cp "$game/app/libmain.so" "$prefix/$abi/lib/libSDL2.so" "$libs/$abi/"
  triple=$(case $abi in arm64-v8a) echo aarch64-linux-android ;; armeabi-v7a) echo arm-linux-androideabi ;;
    x86_64) echo x86_64-linux-android ;; x86) echo i686-linux-android ;; esac)
  cp "$ndk/toolchains/llvm/prebuilt/linux-x86_64/sysroot/usr/lib/$triple/libc++_shared.so" "$libs/$abi/"
done

# The package's assets: the tree's, with the index the game lists them by (an APK's assets
# can be read but not listed).
staged=$prefix/assets
rm -rf "$staged" && cp -r "$repo/assets" "$staged" && rm -f "$staged/Settings/build.yaml"
cmake "-DASSETS=$staged" "-DOUT=$staged/assets.index" -P "$repo/scripts/asset_index.cmake"

if ((apk)); then
  echo "android-deps: the debug APK" >&2
  (cd "$repo/android" && gradle --no-daemon assembleDebug "-PflossJniLibs=$libs" \
    "-PflossAssets=$staged") >&2
  echo "android-deps: $repo/android/app/build/outputs/apk/debug/app-debug.apk" >&2
fi
echo "$libs"
