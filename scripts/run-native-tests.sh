#!/usr/bin/env bash
# Runs the CTest suite inside a private D-Bus session with an unlocked
# throw-away keyring, so that the credential-store tests have a Secret
# Service and never touch the user's own keyring.
set -euo pipefail
build_dir=${1:-build}
shift || true
export VORLANE_TEST_HOME
VORLANE_TEST_HOME=$(mktemp -d)
trap 'rm -rf "$VORLANE_TEST_HOME"' EXIT
exec env HOME="$VORLANE_TEST_HOME" XDG_DATA_HOME="$VORLANE_TEST_HOME/data" \
  XDG_CONFIG_HOME="$VORLANE_TEST_HOME/config" XDG_RUNTIME_DIR="$VORLANE_TEST_HOME" \
  dbus-run-session -- bash -c '
    printf "vorlane-test\n" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
    ctest --test-dir "$0" --output-on-failure -j"$(nproc)" "$@"' "$build_dir" "$@"
