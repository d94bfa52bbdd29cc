#!/bin/sh
# Keys pressed while the window was busy do not accept the licence, on a virtual X server: the
# themed sample's window is stopped on its first page (SIGSTOP: a window that is busy, as on a
# loaded machine), Enter is pressed three times meanwhile, and the window goes on (SIGCONT). The
# first Enter takes the window to the licence page; the two that waited with it were pressed before
# that page was drawn, and must not press its "I accept": the window stays on the licence page.
# The run is then cancelled by a close confirmed: nothing is installed.
#
# Arguments: those of gui-session.sh (the sample folder is the themed sample's).
set -eu

if [ -z "${GUI_TEST_ON_XVFB:-}" ]; then
  GUI_TEST_ON_XVFB=1 exec "$(dirname "$0")/../../ui/gui/tests/run-on-xvfb.sh" 1024x768x24 "$0" "$@"
fi

. "$(dirname "$0")/gui-session.sh"

seed_machine
start_installer
wait_for find_window || fail "no window: $(cat "$out/installer.txt")"
wait_for page_entered "$first_page" || fail "no first page: $(debug_log | tail -n 5)"
wait_for settled || fail "the first page never settled"

kill -STOP "$pid"
xdotool key Return
xdotool key Return
xdotool key Return
kill -CONT "$pid"

wait_for page_entered License || fail "the first Enter did not lead to the licence page: $(debug_log | tail -n 5)"
wait_for settled || fail "the licence page never settled"
mv "$out/b.png" "$out/licence-after-typeahead.png"
[ "$(current_page)" = License ] ||
  fail "keys pressed before the licence page was drawn went on to $(current_page)"

# One more Enter, pressed now that the page is there, is taken: the licence is accepted by a key
# pressed after it was shown.
xdotool key Return
wait_for page_entered Notes || fail "Enter on the drawn licence page did not accept it"

"$close_window" "$window" || fail "close_window failed"
wait_for find_box 'Cancel confirmation' || fail "no question after the close on $(current_page)"
answer_box 'Cancel confirmation' || fail "the question did not go"
wait_for_end || fail "the program did not end after the confirmed close"
[ "$status" -ne 0 ] || fail "a cancelled installation exited with 0"
[ ! -e "$product" ] || fail "the product's folder is there"
echo "gui-typeahead: the keys that waited for the licence page were dropped; the page is in $out/licence-after-typeahead.png"
