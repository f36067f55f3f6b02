#!/usr/bin/env bash
# Runs a command on a desktop of its own: a private Xvfb display, openbox for the window
# manager protocols, trayer as the system tray and a private D-Bus session bus. Everything is
# torn down when the command ends; its exit status is passed on.
#   with-desktop.sh [--no-tray] COMMAND [ARGS...]
set -euo pipefail

if [[ "${TESSARY_DESKTOP_INNER:-}" != 1 ]]; then
  export TESSARY_DESKTOP_INNER=1
  exec dbus-run-session -- "$0" "$@"
fi

tray=1
if [[ "${1:-}" == --no-tray ]]; then tray=0; shift; fi

runtime=$(mktemp -d "${TMPDIR:-/tmp}/tessary-desktop.XXXXXX")
chmod 0700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to the descriptor it is given. Without
# -noreset the server resets whenever its last client leaves, and a client connecting during
# that reset (openbox, slow to start on a busy machine, after the first xprop poll) is refused.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x800x24 -nolisten tcp -noreset >"$runtime/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 20 -u "$display_fd" number
exec {display_fd}<&-
export DISPLAY=":$number"
unset WAYLAND_DISPLAY

openbox >"$runtime/openbox.log" 2>&1 &
pids+=($!)
wm=0
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && { wm=1; break; }
  sleep 0.1
done
if ((!wm)); then
  echo "with-desktop.sh: openbox did not start on $DISPLAY" >&2
  cat "$runtime/openbox.log" >&2
  exit 1
fi

if ((tray)); then
  trayer --edge top --align right --widthtype request --height 24 >"$runtime/trayer.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
fi

status=0
"$@" || status=$?
if ((status != 0)); then
  # What the desktop itself said explains a failure more often than the test can.
  for log in "$runtime"/*.log; do
    [[ -s "$log" ]] && { echo "--- $(basename "$log"):"; tail -n 40 "$log"; } >&2
  done
fi
exit "$status"
