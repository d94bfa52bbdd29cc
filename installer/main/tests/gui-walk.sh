#!/bin/sh
# The installer's graphical walk on a virtual X server: the themed sample product is packed into an
# installer, which runs in a machine root of its own with its window; every page is passed with the
# Enter key (as a user would), a screenshot of each page is written to the output folder, and the
# program must end by itself after the finish page, with exit code 0.
#
#   gui-walk.sh <installer> <installer_pack> <sample folder> <output folder> <LSan suppressions>
#
# The pages are known from the debug log ("Setting dialog ..."); a page is photographed once its
# window has stopped changing.
set -eu

if [ -z "${GUI_WALK_ON_XVFB:-}" ]; then
  GUI_WALK_ON_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

installer=$1
pack=$2
sample=$3
out=$4
suppressions=$5

fail() {
  echo "gui-walk: $*" >&2
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  exit 1
}

rm -rf "$out"
mkdir -p "$out/root"
export PLAT_ROOT="$out/root"
export LSAN_OPTIONS="suppressions=$suppressions"
"$pack" --installer="$installer" --out="$out/setup" "$sample/install.xml" >"$out/pack.txt" 2>&1 ||
  fail "packing failed: $(cat "$out/pack.txt")"

"$out/setup" -debug=2 >"$out/installer.txt" 2>&1 &
pid=$!

# Waits (up to about 30 seconds) until the command succeeds.
wait_for() {
  tries=0
  until "$@"; do
    tries=$((tries + 1))
    [ "$tries" -lt 300 ] || return 1
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
}

debug_log() {
  cat "$PLAT_ROOT"/drive_c/Users/*/AppData/Local/Temp/installer_debug_*.log 2>/dev/null | tr -d '\r'
}

find_window() {
  window=$(xdotool search --onlyvisible --name '^Tarn for SketchUp$' 2>/dev/null | head -n 1)
  [ -n "$window" ]
}

page_entered() {
  debug_log | grep -q "Setting dialog \"$1\""
}

# The window's area of the screen, as a picture.
snapshot() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"
}

# True once two pictures taken a moment apart are the same.
settled() {
  snapshot "$out/a.png"
  sleep 0.3
  snapshot "$out/b.png"
  cmp -s "$out/a.png" "$out/b.png"
}

wait_for find_window || fail "no window: $(cat "$out/installer.txt")"

# Presses Enter until the page comes (a page whose work still runs keeps its buttons disabled).
advance_to() {
  presses=0
  until page_entered "$1"; do
    presses=$((presses + 1))
    [ "$presses" -le 15 ] || return 1
    xdotool key Return
    tries=0
    until page_entered "$1" || [ "$tries" -ge 20 ]; do
      tries=$((tries + 1))
      sleep 0.1
    done
  done
}

n=0
for page in Welcome License Notes CopyProgress Finish; do
  n=$((n + 1))
  if [ "$n" -eq 1 ]; then
    wait_for page_entered "$page" || fail "no first page: $(debug_log | tail -n 5)"
  else
    advance_to "$page" || fail "page $page never came: $(debug_log | tail -n 5)"
  fi
  wait_for settled || fail "page $page never settled"
  mv "$out/b.png" "$out/page-$n-$page.png"
done
rm -f "$out/a.png"

# The finish page's button ends the program (Enter again while the page is not yet taking keys).
tries=0
while kill -0 "$pid" 2>/dev/null; do
  tries=$((tries + 1))
  [ "$tries" -lt 300 ] || fail "the installer did not end after the finish page"
  [ $((tries % 20)) -eq 1 ] && xdotool key Return
  sleep 0.1
done
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit code $status: $(tail -n 20 "$out/installer.txt")"
debug_log | grep -q 'Installation finished (res=0)' || fail "no successful end in the debug log"
echo "gui-walk: $n pages, screenshots in $out"
