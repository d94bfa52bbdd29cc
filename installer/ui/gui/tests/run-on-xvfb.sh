#!/bin/sh
# Runs a command on a virtual X server of its own and ends the server after it:
#   run-on-xvfb.sh <width>x<height>x<depth> <command> [arguments...]
# The server picks a free display number itself (-displayfd) and is ready once it has written it,
# so that graphical tests started together never race for a number. Only this user's clients get
# in: the server takes the cookie of an authority file made here, which the command is given. The
# server does not reset when its last client goes: a program started right after another ended
# (or was killed) would otherwise meet the reset and find no display.
# The command's exit code is this script's (1 when the server does not start).
set -u

screen=$1
shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/xvfb.XXXXXX") || exit 1
server=
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# A cookie for any display (family "wild", no display number): the number is the server's choice.
: >"$dir/authority"
echo "ffff 0000  0000  0012 4d49542d4d414749432d434f4f4b49452d31 0010 $(mcookie)" |
  xauth -q -f "$dir/authority" nmerge - || exit 1
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset -auth "$dir/authority" \
  3>"$dir/display" 2>"$dir/server.log" &
server=$!
tries=0
until grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null; do
  tries=$((tries + 1))
  if [ "$tries" -gt 600 ] || ! kill -0 "$server" 2>/dev/null; then
    echo "run-on-xvfb.sh: the virtual X server did not start: $(cat "$dir/server.log")" >&2
    exit 1
  fi
  sleep 0.1
done

status=0
DISPLAY=":$(cat "$dir/display")" XAUTHORITY="$dir/authority" "$@" || status=$?
exit "$status"
