#!/bin/sh
# Closing the installer's window during the copy step, on a virtual X server: a sample product is
# installed with its copy step held after its first file (the test hold of the graphical front
# end, TARN_GUI_TEST_HOLD), its pages passed as a user passes them (a licence that asks for a tick
# ticked). Closed while the step writes, the window says that the installation cannot be stopped
# now, will run to its end and how to remove it after, and stays; the step then ends and its page waits for Next. Closed then, the window asks for
# confirmation; answered yes, the run ends as cancelled: the installation is reverted, the machine
# is back as it was before the installer started (outside the temporary folder), the terminal is
# told so, and the program fails.
#
# Arguments: those of gui-session.sh.
set -eu

if [ -z "${GUI_TEST_ON_XVFB:-}" ]; then
  GUI_TEST_ON_XVFB=1 exec "$(dirname "$0")/../../ui/gui/tests/run-on-xvfb.sh" 1024x768x24 "$0" "$@"
fi

. "$(dirname "$0")/gui-session.sh"
tick_licence=1

# The action log the copy step writes at its end (the script's InstallLogFile, on the host).
log=$(sed -n 's:.*<InstallLogFile>\[INSTALLDIR\]\(.*\)</InstallLogFile>.*:\1:p' "$script" | tr '\\' /)
[ -n "$log" ] || fail "the script keeps no action log in the product's folder"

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

# While the step writes, the close is refused.
close_and_wait_for_box 'Cancel information' || fail "no refusal while the copy step writes"
answer_box 'Cancel information' || fail "the refusal did not go"
find_window || fail "the window went while the copy step writes"
# The refusal says the installation will complete, and how to remove it after.
last_shown 'box Cancel information' "$out/refusal.txt"
grep -qF "The installation of $name is running and cannot be stopped now: it will run to its end. To remove $name afterwards, uninstall it from the list of installed programs." \
  "$out/refusal.txt" || fail "the refusal does not say what comes: $(cat "$out/refusal.txt")"

# The step goes on to its end; its page then asks before it closes (a close that still meets the
# step at work is refused again, and tried once more).
rm -f "$hold.held"
wait_for test -s "$product$log" || fail "the copy step did not end"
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
grep -qxF 'The installation was cancelled and its changes were reverted.' "$out/installer.txt" ||
  fail "the terminal was not told the outcome: $(tail -n 5 "$out/installer.txt")"
machine_state >"$out/after.txt"
diff "$out/before.txt" "$out/after.txt" >"$out/difference.txt" ||
  fail "the machine was not reverted: $(cat "$out/difference.txt")"
[ ! -e "$product" ] || fail "the product's folder is still there"
[ "$("$registry_probe" get "$key" DisplayName)" = '<missing>' ] || fail "$name is registered"
[ -z "$(run_files)" ] || fail "the cancelled installation left $(run_files)"
echo "gui-close: $name: the close was refused during the copy and reverted the installation after it"
