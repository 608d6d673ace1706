#!/usr/bin/env bash
# Runs a command with an X server of its own. Xvfb picks a free display
# itself (-displayfd), so tests started at the same moment never race for a
# number, as `xvfb-run -a` can: it looks for a free number, then starts the
# server on it, and two runs may find the same one.
# Usage: with_xvfb.sh SCREEN COMMAND [ARGUMENT...]   (SCREEN as 1280x1024x24)
set -euo pipefail
screen="${1:?screen}"
shift
display_file="$(mktemp)"
# -noreset: the server does not reset, and refuse connections for a moment,
# each time a test closes its last window.
Xvfb -displayfd 3 -screen 0 "$screen" -noreset -nolisten tcp 3>"$display_file" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$display_file"' EXIT
for _ in $(seq 1000); do
  [ -s "$display_file" ] && break
  kill -0 "$server" 2>/dev/null || { echo "with_xvfb: Xvfb did not start" >&2; exit 1; }
  sleep 0.01
done
display="$(head -n 1 "$display_file")"
[ -n "$display" ] || { echo "with_xvfb: Xvfb gave no display" >&2; exit 1; }
status=0
DISPLAY=":$display" "$@" || status=$?
exit "$status"
