#!/usr/bin/env bash
# Installs what building, running and testing Vorlane needs: Debian packages
# that are missing (through apt-get, as root or with sudo) and the page's npm
# dependencies from the lockfile. Safe to run again: it only installs what is
# missing or out of date.
#
#   scripts/install-deps.sh             Debian packages, then npm packages
#   scripts/install-deps.sh --npm-only  npm packages alone (what make check
#                                       needs; it never installs system packages)
#
# When another package manager holds apt's or dpkg's locks (an unattended
# upgrade, a second apt-get), it waits for them up to VORLANE_APT_LOCK_WAIT
# seconds (default 600) instead of failing at once.
set -euo pipefail
cd "$(dirname "$0")/.."

npm_only=false
case "${1:-}" in
  --npm-only) npm_only=true ;;
  "") ;;
  *)
    echo "usage: $0 [--npm-only]" >&2
    exit 2
    ;;
esac

packages=(
  build-essential cmake pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev
  nlohmann-json3-dev libbrotli-dev libuchardet-dev libicu-dev libre2-dev
  libsecret-1-dev libcurl4-openssl-dev libsodium-dev libssl-dev libqpdf-dev
  libgtest-dev libgmock-dev libbenchmark-dev libxtst-dev libxdamage-dev libxfixes-dev
  fonts-noto-cjk fonts-dejavu-core
  clang-format
  xvfb xauth openbox x11-utils webkit2gtk-driver dbus dbus-x11 gnome-keyring
  desktop-file-utils poppler-utils xdotool xclip openssl imagemagick strace
)

lock_wait=${VORLANE_APT_LOCK_WAIT:-600}

# The packages of the list that are not installed and usable. A package whose
# files are all in place but whose triggers another package manager has not
# run yet ("triggers-pending", "triggers-awaited") is usable: dpkg itself
# counts it as installed for dependencies. One that is only unpacked, or whose
# set-up failed or was cut off ("half-configured", "half-installed"), is not:
# apt-get install finishes it.
missing_packages() {
  local -A usable=()
  local name want error state
  while read -r name want error state; do
    [[ $error == ok ]] || continue
    case "$state" in
      installed | triggers-pending | triggers-awaited) usable[$name]=1 ;;
    esac
  done < <(dpkg-query -W -f='${Package} ${Status}\n' "$@" 2>/dev/null || true)
  local package
  for package in "$@"; do
    [[ -n ${usable[$package]:-} ]] || echo "$package"
  done
}

# Runs apt-get with its arguments; while it fails because another package
# manager holds one of apt's or dpkg's locks, says so and tries again, for
# up to $lock_wait seconds. dpkg's own lock is waited for by apt-get itself
# (DPkg::Lock::Timeout); the package lists' and the download cache's locks
# are not, hence the loop. A failure for any other reason ends the script.
apt_get_waiting_for_locks() {
  local deadline=$((SECONDS + lock_wait)) log status said=false
  log=$(mktemp)
  while :; do
    status=0
    $sudo apt-get -o "DPkg::Lock::Timeout=$lock_wait" "$@" 2>&1 | tee "$log" || status=${PIPESTATUS[0]}
    if ((status == 0)); then
      rm -f "$log"
      return 0
    fi
    if ! grep -q 'Could not get lock\|Unable to lock' "$log" || ((SECONDS >= deadline)); then
      rm -f "$log"
      echo "apt-get $1 failed (exit $status)" >&2
      return "$status"
    fi
    if ! $said; then
      echo "Another package manager is running; waiting for it to finish (up to ${lock_wait} s)..." >&2
      said=true
    fi
    sleep 2
  done
}

if ! $npm_only; then
  command -v node >/dev/null 2>&1 || packages+=(nodejs)
  command -v npm >/dev/null 2>&1 || packages+=(npm)
  mapfile -t missing < <(missing_packages "${packages[@]}")
  if ((${#missing[@]})); then
    echo "Installing Debian packages: ${missing[*]}"
    sudo=""
    [[ $(id -u) -eq 0 ]] || sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    apt_get_waiting_for_locks update -qq
    apt_get_waiting_for_locks install -y -qq --no-install-recommends "${missing[@]}"
  fi
fi

# npm: reinstall when the lockfile is newer than the installed tree. Install
# scripts stay off: no dependency needs one, and some would try to download
# browser drivers.
# A node_modules that is a link (a second work tree sharing one install) is
# left to the tree that owns it: npm ci would empty the shared folder.
if [[ -L node_modules ]]; then
  :
elif [[ ! -f node_modules/.package-lock.json || package-lock.json -nt node_modules/.package-lock.json ]]; then
  if ! command -v npm >/dev/null 2>&1; then
    echo "npm is missing: run 'make deps' (it installs the Debian packages too)" >&2
    exit 1
  fi
  npm ci --ignore-scripts --no-audit --no-fund
fi
