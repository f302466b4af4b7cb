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
#
# Nothing may hang the run: each test file has a time limit (the test
# runner ends it and reports it failed) and the whole run another. Both, and
# every wait inside the tests, are multiplied by VORLANE_E2E_WAIT_SCALE
# (default 1), which a loaded machine raises (2 or 3 at a load of a few
# times its processors).
set -euo pipefail
cd "$(dirname "$0")/.."

scale=${VORLANE_E2E_WAIT_SCALE:-1}
# Seconds on an idle machine, times the scale.
scaled_seconds() { awk -v s="$1" -v f="$scale" 'BEGIN { if (f + 0 <= 0) exit 1; printf "%d", s * f }'; }
file_limit=$(scaled_seconds 1200) || { echo "VORLANE_E2E_WAIT_SCALE must be a positive number, not $scale" >&2; exit 2; }
run_limit=$(scaled_seconds 3600)
export file_limit run_limit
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
  (($#)) || set -- e2e/
  # The watchdog ends the run and all it started (timeout signals its whole
  # process group). It runs in the background so that ^C or a TERM reaches
  # it here: in a process group of its own it would not get ^C from a terminal.
  timeout --kill-after=30 "$run_limit" \
    node --test --test-concurrency=1 --test-timeout="${file_limit}000" "$@" &
  run_pid=$!
  trap "kill -TERM $run_pid 2>/dev/null || true" INT TERM
  status=0
  wait "$run_pid" || status=$?
  while kill -0 "$run_pid" 2>/dev/null; do
    status=0
    wait "$run_pid" || status=$?
  done
  if ((status == 124 || status == 137)); then
    echo "The end-to-end run passed its limit of $run_limit s and was ended;" \
      "a file not reported above did not run (VORLANE_E2E_WAIT_SCALE raises the limits)." >&2
  fi
  exit "$status"
' bash "$@"
