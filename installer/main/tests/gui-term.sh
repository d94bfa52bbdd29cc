#!/bin/sh
# The session ends (log-off, shut-down: a SIGTERM) while the graphical installer copies, on a
# virtual X server: a sample product is installed with its copy step held after its first file
# (the test hold of the graphical front end, TARN_GUI_TEST_HOLD). Nobody is left to answer, so no
# box comes: the run ends as a confirmed close does. The window goes, the copy step ends, the
# installation is reverted (the machine is as it was before the installer started, outside the
# temporary folder), the terminal is told so, and the program fails.
#
# Arguments: those of gui-session.sh.
set -eu

if [ -z "${GUI_TEST_ON_XVFB:-}" ]; then
  GUI_TEST_ON_XVFB=1 exec "$(dirname "$0")/../../ui/gui/tests/run-on-xvfb.sh" 1024x768x24 "$0" "$@"
fi

. "$(dirname "$0")/gui-session.sh"
tick_licence=1

cancelled() {
  debug_log | grep -q 'The installation was cancelled by the user'
}

any_box() {
  find_box 'Cancel confirmation' || find_box 'Cancel information'
}

window_gone() {
  ! find_window
}

prepare_sample_machine "$machine_registry"
seed_machine
machine_state >"$out/before.txt"
hold_copy_step
start_installer
wait_for find_window || fail "no window: $(cat "$out/installer.txt")"
wait_for page_entered "$first_page" || fail "no first page: $(debug_log | tail -n 5)"

advance_to CopyProgress || fail "the copy step never came: $(debug_log | tail -n 5)"
wait_for held || fail "the copy step was not held: $(debug_log | tail -n 5)"
[ -n "$(find "$product" -type f 2>/dev/null)" ] || fail "the held copy step has written nothing"

# While the step writes, the session ends: the run is cancelled at once, without a box, and the
# window goes (it is destroyed once the step is over).
kill -TERM "$pid"
wait_for cancelled || fail "the termination was not taken up: $(debug_log | tail -n 5)"
any_box && fail "a box came after the termination"
wait_for window_gone || fail "the window stayed after the termination"
any_box && fail "a box came after the termination"

rm -f "$hold.held"
wait_for_end || fail "the installer did not end after the termination"
[ "$status" -ne 0 ] || fail "a terminated installation exited with 0"
debug_log | grep -q 'Installation finished (res=-1)' ||
  fail "the debug log does not end in the failed outcome: $(debug_log | tail -n 3)"
# The terminal learns what became of the run.
grep -qxF 'The installation was cancelled and its changes were reverted.' "$out/installer.txt" ||
  fail "the terminal was not told the outcome: $(tail -n 5 "$out/installer.txt")"
page_entered RegisterApplication && fail "the terminated installation went on to its registration"
machine_state >"$out/after.txt"
diff "$out/before.txt" "$out/after.txt" >"$out/difference.txt" ||
  fail "the machine was not reverted: $(cat "$out/difference.txt")"
[ ! -e "$product" ] || fail "the product's folder is still there"
[ "$("$registry_probe" get "$key" DisplayName)" = '<missing>' ] || fail "$name is registered"
echo "gui-term: $name: the termination during the copy cancelled without a question and reverted"
