#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need.
# Idempotent: does nothing when everything is present.
#   scripts/setup.sh          what make build, test, run and bench need
#   scripts/setup.sh clang    also clang 14 and its sanitizer and libFuzzer runtimes
#                             (make test-clang, make fuzz)
#   scripts/setup.sh web      also npm and the page test's piece from the npm registry
#                             (make web-build, web, test-web); nothing else needs npm
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
  libepoxy-dev libegl-dev libgles-dev libgl-dev libgl1-mesa-dri libegl-mesa0
  libbullet-dev libyaml-cpp-dev nlohmann-json3-dev libglm-dev
  libcurl4-openssl-dev libssl-dev libstb-dev libspdlog-dev libtinyobjloader-dev zlib1g-dev
  libimgui-dev
  fonts-dejavu-core locales fonttools vorbis-tools brotli
  libgtest-dev libgmock-dev libbenchmark-dev libboost-dev libsigc++-2.0-dev
  libtweeny-dev libclaw-tween-dev
  libcpp-httplib-dev
  xvfb xauth
  default-jdk-headless
  emscripten ninja-build chromium nodejs
)
web=0
for arg; do
  case $arg in
    clang) packages+=(clang-14 libclang-rt-14-dev) ;;
    web)
      web=1
      # npm comes with some builds of node; Debian's own node needs Debian's npm beside it.
      command -v npm >/dev/null || packages+=(npm)
      ;;
    *)
      echo "setup: unknown argument '$arg' (clang, web)" >&2
      exit 2
      ;;
  esac
done

# The page test drives the archive's Chromium with puppeteer-core from npm (no browser download),
# kept in a cache outside the clone.
puppeteer_version=24.9.0
node_dir=${XDG_CACHE_HOME:-$HOME/.cache}/flossrun-web/node
install_puppeteer() {
  [[ $web == 1 ]] || return 0
  local installed
  installed=$(node -p "require('$node_dir/node_modules/puppeteer-core/package.json').version" 2>/dev/null || true)
  [[ "$installed" == "$puppeteer_version" ]] && return 0
  echo "setup: installing puppeteer-core@$puppeteer_version from npm into $node_dir"
  mkdir -p "$node_dir"
  PUPPETEER_SKIP_DOWNLOAD=1 npm install --prefix "$node_dir" --no-audit --no-fund --silent \
    "puppeteer-core@$puppeteer_version" >/dev/null || {
    echo "setup: puppeteer-core could not be installed from npm; the browser targets need it" >&2
    return 1
  }
}

# The number tests also run under a comma-decimal locale; they skip, saying so, without it.
make_test_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$' && return 0
  [[ $(id -u) -eq 0 ]] && command -v localedef >/dev/null || return 0
  localedef -i de_DE -f UTF-8 de_DE.UTF-8 || true
}

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  install_puppeteer
  make_test_locale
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
install_puppeteer
make_test_locale
