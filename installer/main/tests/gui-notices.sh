#!/bin/sh
# What the installer tells before its window, shown in the window's message boxes on a virtual X
# server: with an installation of the themed sample held in its copy step, a second installer of
# the product is refused in a box and ends without a page and with a failure; once the first one is
# killed there, the next installer says in a box that the stopped installation has been rolled
# back, and then shows its first page. The machine holds no file of the product afterwards.
#
# Arguments: those of gui-session.sh.
set -eu

if [ -z "${GUI_TEST_ON_XVFB:-}" ]; then
  GUI_TEST_ON_XVFB=1 exec "$(dirname "$0")/../../ui/gui/tests/run-on-xvfb.sh" 1024x768x24 "$0" "$@"
fi

. "$(dirname "$0")/gui-session.sh"

hold_copy_step
start_installer
first=$pid
wait_for find_window || fail "no window: $(cat "$out/installer.txt")"
advance_to CopyProgress || fail "the copy step never came: $(debug_log | tail -n 5)"
wait_for held || fail "the copy step was not held"
first_window=$window

# A second installer while the first one runs: refused in a box, no page of its own.
"$out/setup" >"$out/second.txt" 2>&1 &
pid=$!
wait_for find_box Installation || fail "no box for the second installer: $(cat "$out/second.txt")"
answer_box Installation || fail "the box did not go"
wait_for_end
[ "$status" -ne 0 ] || fail "the refused installer succeeded: $(cat "$out/second.txt")"
grep -q 'Another run of the installer for Tarn for SketchUp is in progress' "$out/second.txt" ||
  fail "no refusal: $(cat "$out/second.txt")"
[ "$(xdotool search --onlyvisible --name '^Tarn for SketchUp$' | wc -l)" -eq 1 ] ||
  fail "the refused installer showed a window"

# The first installer stopped in its copy step; the next one rolls it back and says so in a box,
# then shows its first page.
kill -KILL "$first"
wait "$first" 2>/dev/null || true
rm -f "$out"/root/drive_c/Users/*/AppData/Local/Temp/installer_debug_*.log
pid=
"$out/setup" -debug=2 >"$out/third.txt" 2>&1 &
pid=$!
wait_for find_box Installation || fail "no box for the roll-back: $(cat "$out/third.txt")"
grep -q 'The installation of Tarn for SketchUp that was stopped has been rolled back.' \
  "$out/third.txt" || fail "no roll-back line: $(cat "$out/third.txt")"
page_entered Welcome && fail "the first page came before the box was answered"
answer_box Installation || fail "the box did not go"
wait_for find_window || fail "no window after the box: $(cat "$out/third.txt")"
[ "$window" != "$first_window" ] || fail "the killed installer's window is still there"
wait_for page_entered Welcome || fail "no first page after the box: $(debug_log | tail -n 5)"
[ ! -e "$product" ] || fail "the stopped installation was not rolled back: $(find "$product")"
kill -TERM "$pid"
wait_for_end
echo "gui-notices: the refusal and the roll-back were shown in boxes"
