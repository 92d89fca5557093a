#!/usr/bin/env bash
# Installs every build and test dependency that is missing. Idempotent; run as root
# (or with sudo available). On Debian 12 yyjson comes from Debian 13 through a
# low-priority pinned source, so nothing else on the machine is upgraded.
set -euo pipefail

PKGS=(cmake g++ make pkg-config libgtest-dev libbenchmark-dev libdeflate-dev
      libcli11-dev libutf8proc-dev libre2-dev libmicrohttpd-dev libssl-dev clang libclang-rt-dev
      valgrind python3 python3-pytest python3-venv python3-setuptools python3-wheel python3-selenium
      chromium chromium-driver fonts-noto-core fonts-noto-cjk fontconfig curl clang-format)

SUDO=""
export DEBIAN_FRONTEND=noninteractive DEBCONF_NOWARNINGS=yes
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js and npm from Debian only where the machine has none of its own (a
# nodejs from elsewhere carries its own npm, which Debian's npm would clash with).
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)
need_yyjson=0
dpkg-query -W -f='${Status}' libyyjson-dev 2>/dev/null | grep -q "install ok installed" || need_yyjson=1

# The browser test's quality gates, from the npm registry: axe-core (accessibility
# rules run inside the page) and Lighthouse 12 (scores of a page load), global so
# that `npm root -g` and PATH find them.
NPM_PKGS=(axe-core@4 lighthouse@12)
npm_missing() {
  command -v npm >/dev/null 2>&1 || return 0
  local root; root=$(npm root -g 2>/dev/null) || return 0
  [ -f "$root/axe-core/axe.min.js" ] && [ -f "$root/lighthouse/package.json" ] && command -v lighthouse >/dev/null 2>&1 && return 1
  return 0
}
npm_install() {
  if npm_missing; then
    echo "setup: installing ${NPM_PKGS[*]} (npm)"
    $SUDO npm install -g --no-fund --no-audit --loglevel=error "${NPM_PKGS[@]}" >/dev/null
  fi
}

if [ ${#missing[@]} -eq 0 ] && [ $need_yyjson -eq 0 ]; then
  npm_install
  echo "setup: all dependencies present"
  exit 0
fi

. /etc/os-release
major="${VERSION_ID%%.*}"

updated=0
apt_update() { [ $updated -eq 1 ] || { $SUDO apt-get update -qq; updated=1; }; }

if [ $need_yyjson -eq 1 ] && [ "${ID:-}" = debian ] && [ "${major:-0}" -lt 13 ]; then
  # Mirror and keyring are read from the machine's own Debian entry.
  uri="" keyring=""
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    uri=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources)
    keyring=$(awk '/^Signed-By:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources)
  fi
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    line=$(grep -E '^deb[[:space:]]' /etc/apt/sources.list | grep -v security | head -n1 || true)
    keyring=$(printf '%s\n' "$line" | sed -n 's/.*signed-by=\([^] ]*\).*/\1/p')
    uri=$(printf '%s\n' "$line" | sed -E 's/^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?//' | awk '{print $1}')
  fi
  [ -n "$uri" ] || { echo "setup: cannot find the machine's Debian apt source" >&2; exit 1; }
  [ -n "$keyring" ] || keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  src=/etc/apt/sources.list.d/orvo-trixie.sources
  want=$(printf 'Types: deb\nURIs: %s\nSuites: trixie\nComponents: main\nSigned-By: %s\n' "$uri" "$keyring")
  if [ ! -f "$src" ] || [ "$(cat "$src")" != "$want" ]; then
    printf '%s\n' "$want" | $SUDO tee "$src" >/dev/null
  fi
  pref=/etc/apt/preferences.d/orvo-trixie
  wantp=$(printf 'Package: *\nPin: release n=trixie\nPin-Priority: 100\n')
  if [ ! -f "$pref" ] || [ "$(cat "$pref")" != "$wantp" ]; then
    printf '%s\n' "$wantp" | $SUDO tee "$pref" >/dev/null
  fi
fi

apt_update

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if [ $need_yyjson -eq 1 ]; then
  echo "setup: installing libyyjson-dev"
  if [ "${ID:-}" = debian ] && [ "${major:-0}" -lt 13 ]; then
    $SUDO apt-get install -y -qq --no-install-recommends -t trixie libyyjson-dev >/dev/null
  else
    $SUDO apt-get install -y -qq --no-install-recommends libyyjson-dev >/dev/null
  fi
fi
npm_install
echo "setup: done"
