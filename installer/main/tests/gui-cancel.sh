#!/bin/sh
# A user who changes his mind in the installer's window, on a virtual X server: a sample product's
# window closed on its first page (before any work). Showing that page changed nothing; the close
# asks for confirmation, naming the installation, and answered yes, the program ends with a failure
# and says on its terminal that the installation was cancelled: nothing is installed or
# registered, no file of the run is left, and the machine is as it was before the installer
# started. Then, where the sample's uninstallation begins with a page that asks before it removes
# anything, the product is installed unattended and its registered uninstall command run in the
# window, whose window is closed on that page and the close confirmed (the question names the
# uninstallation): the program fails, says that the uninstallation was cancelled, and the product
# stays installed and registered, the machine as it was. (A sample whose uninstallation starts
# removing at once cannot be cancelled before it: the window refuses to close while it works, as
# gui-close.sh shows for the installation.)
#
# Arguments: those of gui-session.sh.
set -eu

if [ -z "${GUI_TEST_ON_XVFB:-}" ]; then
  GUI_TEST_ON_XVFB=1 exec "$(dirname "$0")/../../ui/gui/tests/run-on-xvfb.sh" 1024x768x24 "$0" "$@"
fi

. "$(dirname "$0")/gui-session.sh"

# True when the page of that list begins a step at once (its sub-dialogs' work runs as it shows).
works_at_once() {
  [ -n "$(page_of "$1" "<$2 " 'Special="HasSubDialogs"')" ]
}

# Closes the window on the page it shows, answers yes to the question, and waits for the end.
close_and_confirm() {
  "$close_window" "$window" || fail "close_window failed"
  wait_for find_box 'Cancel confirmation' || fail "no question after the close on $(current_page)"
  # Yes is the question's default button.
  answer_box 'Cancel confirmation' || fail "the question did not go"
  wait_for_end || fail "the program did not end after the confirmed close"
}

# Checks that the question asked last names the run it cancels (its first line given) and the
# product.
box_says() {
  last_shown 'box Cancel confirmation' "$out/question.txt"
  [ "$(cat "$out/question.txt")" = "$(printf '%s\n%s\nAre you sure?' "$1" "$name")" ] ||
    fail "the question does not say \"$1\": $(cat "$out/question.txt")"
}

works_at_once Dialogs "$first_page" &&
  fail "the first page of $name begins its work at once: nothing to cancel before it"

# --- The installation, cancelled on its first page ---
prepare_sample_machine "$machine_registry"
seed_machine
machine_state >"$out/before.txt"
start_installer
wait_for find_window || fail "no window: $(cat "$out/installer.txt")"
wait_for page_entered "$first_page" || fail "no first page: $(debug_log | tail -n 5)"
wait_for settled || fail "the first page never settled"
machine_state >"$out/first-page.txt"
diff "$out/before.txt" "$out/first-page.txt" >"$out/difference.txt" ||
  fail "showing the first page changed the machine: $(cat "$out/difference.txt")"
close_and_confirm
[ "$status" -ne 0 ] || fail "a cancelled installation exited with 0"
box_says 'This will cancel the installation of'
grep -qxF 'The installation was cancelled.' "$out/installer.txt" ||
  fail "the terminal was not told the outcome: $(tail -n 5 "$out/installer.txt")"
[ "$(current_page)" = "$first_page" ] || fail "the cancelled installation went on to $(current_page)"
machine_state >"$out/after.txt"
diff "$out/before.txt" "$out/after.txt" >"$out/difference.txt" ||
  fail "the cancelled installation changed the machine: $(cat "$out/difference.txt")"
[ "$("$registry_probe" get "$key" DisplayName)" = '<missing>' ] || fail "$name is registered"
[ -z "$(run_files)" ] || fail "the cancelled installation left $(run_files)"

if works_at_once UninstallDialogs "$first_uninstall_page"; then
  echo "gui-cancel: $name: the installation was cancelled on its first page (its uninstallation removes at once)"
  exit 0
fi

# --- The uninstallation, cancelled on its first page ---
set_logs_aside cancelled-logs
"$out/setup" -gui=0 -auto -VARIABLE_ACCEPTED=1 >"$out/unattended.txt" 2>&1 ||
  fail "the unattended installation failed: $(tail -n 5 "$out/unattended.txt")"
set_logs_aside install-logs
machine_state >"$out/installed.txt"
command=$("$registry_probe" get "$key" UninstallString)
"$run_command_line" "$command" -debug=2 >"$out/uninstaller.txt" 2>&1 &
pid=$!
wait_for find_window || fail "no uninstallation window: $(cat "$out/uninstaller.txt")"
wait_for page_entered "$first_uninstall_page" || fail "no first page: $(debug_log | tail -n 5)"
wait_for settled || fail "the uninstallation's first page never settled"
close_and_confirm
[ "$status" -ne 0 ] || fail "a cancelled uninstallation exited with 0"
box_says 'This will cancel the uninstallation of'
grep -qxF 'The uninstallation was cancelled.' "$out/uninstaller.txt" ||
  fail "the terminal was not told the outcome: $(tail -n 5 "$out/uninstaller.txt")"
[ "$(current_page)" = "$first_uninstall_page" ] ||
  fail "the cancelled uninstallation went on to $(current_page)"
[ "$("$registry_probe" get "$key" DisplayName)" = "$name" ] || fail "$name is not registered any more"
machine_state >"$out/after-uninstall.txt"
diff "$out/installed.txt" "$out/after-uninstall.txt" >"$out/difference.txt" ||
  fail "the cancelled uninstallation changed the machine: $(cat "$out/difference.txt")"
[ -z "$(run_files)" ] || fail "the cancelled uninstallation left $(run_files)"
echo "gui-cancel: $name: the installation and the uninstallation were cancelled on their first pages"
