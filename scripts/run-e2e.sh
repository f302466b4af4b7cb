#!/usr/bin/env bash
# Runs the end-to-end suite on the real program: a private X server (Xvfb)
# with a small window manager, inside a private D-Bus session, so that the
# single-instance hand-over and the keyring work as on a desktop and nothing
# touches the user's own session. The keyring is a throw-away one, unlocked,
# with its own home: one serves the whole run, so a test that stores a key
# removes it again.
#
#   scripts/run-e2e.sh                       every file in e2e/
#   scripts/run-e2e.sh e2e/search.test.mjs   only the files given
set -euo pipefail
cd "$(dirname "$0")/.."
[[ -x build/vorlane ]] || { echo "build/vorlane is missing: run make build" >&2; exit 1; }
# The file-drop and update tests drive tools of their own, which only the
# full build makes.
for tool in drag_source update_sign; do
  [[ -x build/$tool ]] || { echo "build/$tool is missing: run make build-all" >&2; exit 1; }
done

exec dbus-run-session -- bash -c '
  set -euo pipefail
  exec 3>&1
  display_file=$(mktemp)
  Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp 5>"$display_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  trap "kill $xvfb_pid 2>/dev/null || true; rm -f $display_file" EXIT
  for _ in $(seq 100); do [[ -s $display_file ]] && break; sleep 0.05; done
  export DISPLAY=":$(head -n1 "$display_file")"
  # Services the bus starts on demand (the desktop portal) need the display.
  dbus-update-activation-environment DISPLAY >/dev/null 2>&1 || true
  # WebKit processes still write their shader cache while a test removes its
  # home; no cache keeps that removal clean.
  export MESA_SHADER_CACHE_DISABLE=true
  openbox >/dev/null 2>&1 &
  keyring_home=$(mktemp -d)
  trap "kill $xvfb_pid 2>/dev/null || true; rm -f $display_file; rm -rf $keyring_home" EXIT
  printf "vorlane-test\n" | env HOME="$keyring_home" XDG_DATA_HOME="$keyring_home/data" \
    XDG_RUNTIME_DIR="$keyring_home" gnome-keyring-daemon --unlock --components=secrets \
    >/dev/null 2>&1 || true
  if (($#)); then node --test --test-concurrency=1 "$@"; else node --test --test-concurrency=1 e2e/; fi
' bash "$@"
