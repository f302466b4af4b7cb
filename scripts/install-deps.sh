#!/usr/bin/env bash
# Installs what building, running and testing Vorlane needs: Debian packages
# that are missing (through apt-get, as root or with sudo) and the page's npm
# dependencies from the lockfile. Safe to run again: it only installs what is
# missing or out of date.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev
  nlohmann-json3-dev libbrotli-dev libuchardet-dev libicu-dev libre2-dev
  libsecret-1-dev libcurl4-openssl-dev libsodium-dev libssl-dev libqpdf-dev
  libgtest-dev libgmock-dev libbenchmark-dev libxtst-dev libxdamage-dev libxfixes-dev
  fonts-noto-cjk fonts-dejavu-core
  clang-format
  xvfb xauth openbox x11-utils webkit2gtk-driver dbus dbus-x11 gnome-keyring
  desktop-file-utils poppler-utils xdotool xclip openssl imagemagick
)
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]})); then
  echo "Installing Debian packages: ${missing[*]}"
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm: reinstall when the lockfile is newer than the installed tree. Install
# scripts stay off: no dependency needs one, and some would try to download
# browser drivers.
# A node_modules that is a link (a second work tree sharing one install) is
# left to the tree that owns it: npm ci would empty the shared folder.
if [[ -L node_modules ]]; then
  :
elif [[ ! -f node_modules/.package-lock.json || package-lock.json -nt node_modules/.package-lock.json ]]; then
  npm ci --ignore-scripts --no-audit --no-fund
fi
