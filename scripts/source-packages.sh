# Sourced by the cross-builds (web-deps.sh, android-deps.sh): the package archive's own source
# packages, fetched through a private apt setup kept in the build's cache, so the system's apt
# setup is left untouched.
#
#   source_packages_open CACHE_ROOT NAME   lock the cache (a second build waits), write the
#                                          private source list and refresh its index
#   source_packages_versions PACKAGE...    sets `versions` to PACKAGE=VERSION for each
#   source_packages_fetch DIR              unpacks every one of `versions` into DIR
#
# NAME prefixes the messages. The caller's hash of its inputs includes `versions` and this file.

source_packages_open() {
  sp_name=$2
  sp_apt=$1/apt
  mkdir -p "$sp_apt/lists/partial" "$sp_apt/archives/partial"

  # One build at a time works in the cache (it empties its work folders first): a second one waits
  # for the lock, then finds the prefix the first one made. The lock goes with the calling process.
  exec 9>"$1/lock"
  if ! flock -n 9; then
    echo "$sp_name: another build is using the library cache $1; waiting for it" >&2
    flock 9
  fi

  # One deb-src line per archive and suite the machine's own deb lines use.
  local list=$sp_apt/sources.list f
  {
    for f in /etc/apt/sources.list.d/*.sources; do
      [[ -f "$f" ]] || continue
      awk '
        function flush(  n, i, s) {
          if (uris != "" && suites != "") {
            n = split(suites, s, " ")
            for (i = 1; i <= n; i++) print "deb-src [signed-by=" key "] " uris " " s[i] " " comps
          }
          uris = suites = comps = key = ""
        }
        /^[[:space:]]*$/ { flush(); next }
        /^URIs:/ { sub(/^URIs:[[:space:]]*/, ""); uris = $0 }
        /^Suites:/ { sub(/^Suites:[[:space:]]*/, ""); suites = $0 }
        /^Components:/ { sub(/^Components:[[:space:]]*/, ""); comps = $0 }
        /^Signed-By:/ { sub(/^Signed-By:[[:space:]]*/, ""); key = $0 }
        END { flush() }
      ' "$f"
    done
    if [[ -f /etc/apt/sources.list ]]; then
      grep -E '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list | sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /'
    fi
  } | sort -u >"$list.new"
  mv "$list.new" "$list"

  sp_apt_opts=(-o "Dir::Etc::sourcelist=$list" -o "Dir::Etc::sourceparts=-"
    -o "Dir::State::Lists=$sp_apt/lists" -o "Dir::Cache=$sp_apt" -o "Debug::NoLocking=1")

  # Refresh the source index at most once a day; the versions it names are part of the hash.
  local stamp=$sp_apt/updated
  if [[ ! -f "$stamp" || -n $(find "$stamp" -mmin +1440 2>/dev/null) ]]; then
    apt-get "${sp_apt_opts[@]}" -qq update >&2
    touch "$stamp"
  fi
}

source_packages_versions() {
  versions=()
  local p v
  for p in "$@"; do
    v=$(apt-cache "${sp_apt_opts[@]}" showsrc "$p" 2>/dev/null | awk -v p="$p" '$1 == "Package:" { ok = ($2 == p) } ok && $1 == "Version:" { print $2; exit }')
    [[ -n "$v" ]] || { echo "$sp_name: no source package $p in the archive" >&2; exit 1; }
    versions+=("$p=$v")
  done
}

source_packages_fetch() {
  local pv
  (cd "$1" &&
    for pv in "${versions[@]}"; do
      apt-get "${sp_apt_opts[@]}" -qq source --only-source "${pv%%=*}=${pv#*=}" >/dev/null 2>&1 ||
        apt-get "${sp_apt_opts[@]}" source --only-source "${pv%%=*}=${pv#*=}" >&2
    done)
}
