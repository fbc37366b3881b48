#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need.
# Idempotent: does nothing when everything is present.
#   scripts/setup.sh          what make build, test, run and bench need
#   scripts/setup.sh clang    also clang 14 and its sanitizer and libFuzzer runtimes
#                             (make test-clang, make fuzz)
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
  libepoxy-dev libegl-dev libgles-dev libgl-dev libgl1-mesa-dri libegl-mesa0
  libbullet-dev libyaml-cpp-dev nlohmann-json3-dev libglm-dev
  libcurl4-openssl-dev libssl-dev libstb-dev libspdlog-dev libtinyobjloader-dev
  fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev libboost-dev libsigc++-2.0-dev
  libtweeny-dev libclaw-tween-dev
  libcpp-httplib-dev
  xvfb xauth
  default-jdk-headless
)
if [[ "${1:-}" == "clang" ]]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

cmd="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y ${missing[*]}"
if [[ $(id -u) -ne 0 ]]; then
  echo "setup: these Debian packages are missing: ${missing[*]}" >&2
  echo "setup: install them as root, then run make again:" >&2
  echo "  sudo sh -c '$cmd'" >&2
  exit 1
fi

echo "setup: installing ${missing[*]}"
apt-get update -qq
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
