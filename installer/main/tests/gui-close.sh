#!/bin/sh
# Closing the installer's window during the copy step, on a virtual X server: the themed sample is
# installed with its copy step held after its first file (the test hold of the graphical front
# end, TARN_GUI_TEST_HOLD). Closed while the step writes, the window says that the installation
# cannot be aborted and stays; the step then ends and its page waits for Next. Closed then, the
# window asks for confirmation; answered yes, the run ends as cancelled: the installation is
# reverted, the machine is back as it was before the copy step (outside the temporary folder), and
# the program fails.
#
# Arguments: those of gui-session.sh.
set -eu

if [ -z "${GUI_TEST_ON_XVFB:-}" ]; then
  GUI_TEST_ON_XVFB=1 exec "$(dirname "$0")/../../ui/gui/tests/run-on-xvfb.sh" 1024x768x24 "$0" "$@"
fi

. "$(dirname "$0")/gui-session.sh"

hold_copy_step

# Either box of a close, found (its caption in $caption).
any_box() {
  for caption in 'Cancel confirmation' 'Cancel information'; do
    find_box "$caption" && return 0
  done
  return 1
}

# Asks the window to close and waits for the box with that caption.
close_and_wait_for_box() {
  "$close_window" "$window" || fail "close_window failed"
  wait_for find_box "$1"
}

start_installer
wait_for find_window || fail "no window: $(cat "$out/installer.txt")"
wait_for page_entered Welcome || fail "no first page: $(debug_log | tail -n 5)"
machine_state >"$out/before.txt"

advance_to CopyProgress || fail "the copy step never came: $(debug_log | tail -n 5)"
wait_for held || fail "the copy step was not held: $(debug_log | tail -n 5)"
[ -n "$(find "$product" -type f 2>/dev/null)" ] || fail "the held copy step has written nothing"

# While the step writes, the close is refused.
close_and_wait_for_box 'Cancel information' || fail "no refusal while the copy step writes"
answer_box 'Cancel information' || fail "the refusal did not go"
find_window || fail "the window went while the copy step writes"

# The step goes on to its end; its page then asks before it closes (a close that still meets the
# step at work is refused again, and tried once more).
rm -f "$hold.held"
wait_for test -s "$product/uninstall/install.log" || fail "the copy step did not end"
asked=
tries=0
until [ -n "$asked" ]; do
  tries=$((tries + 1))
  [ "$tries" -le 20 ] || fail "the close never asked for confirmation"
  "$close_window" "$window" || fail "close_window failed"
  wait_for any_box || fail "no box after the close"
  if [ "$caption" = 'Cancel confirmation' ]; then
    asked=1
  else
    answer_box "$caption" || fail "the refusal did not go"
  fi
done
# Yes is the question's default button.
answer_box 'Cancel confirmation' || fail "the question did not go"

wait_for_end || fail "the installer did not end after the confirmed close"
[ "$status" -ne 0 ] || fail "a cancelled installation exited with 0"
page_entered RegisterApplication && fail "the cancelled installation went on to its registration"
machine_state >"$out/after.txt"
diff "$out/before.txt" "$out/after.txt" >"$out/difference.txt" ||
  fail "the machine was not reverted: $(cat "$out/difference.txt")"
[ ! -e "$product" ] || fail "the product's folder is still there"
echo "gui-close: the close was refused during the copy and reverted the installation after it"
