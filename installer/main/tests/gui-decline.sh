#!/bin/sh
# A declined licence in the installer's window, on a virtual X server: the console sample (its
# licence accepted by a check box, its installation steps the sub-dialogs of a dialog that only
# an accepted licence enters) is walked with the Enter key, the check box left as it is. The walk
# passes over the installation to the page that says nothing was installed, the program ends with
# exit code 0, and the machine is as it was: no file, no registration.
#
# Arguments: those of gui-session.sh (the sample folder is the console sample's).
set -eu

if [ -z "${GUI_TEST_ON_XVFB:-}" ]; then
  GUI_TEST_ON_XVFB=1 exec "$(dirname "$0")/../../ui/gui/tests/run-on-xvfb.sh" 1024x768x24 "$0" "$@"
fi

. "$(dirname "$0")/gui-session.sh"

start_installer
wait_for find_window || fail "no window: $(cat "$out/installer.txt")"
wait_for page_entered Welcome || fail "no first page: $(debug_log | tail -n 5)"
machine_state >"$out/before.txt"

advance_to License || fail "the licence page never came: $(debug_log | tail -n 5)"
advance_to NotAccepted || fail "the declined licence did not end on its page: $(debug_log | tail -n 5)"
for page in Notes Options Install Uninstall CopyProgress RevertInstallation RegisterApplication \
  PostInstall; do
  page_entered "$page" && fail "the declined licence entered $page"
done

# The page's button ends the program.
press_return_until_end || fail "the installer did not end after the last page"
wait_for_end
[ "$status" -eq 0 ] || fail "exit code $status: $(tail -n 20 "$out/installer.txt")"
machine_state >"$out/after.txt"
diff "$out/before.txt" "$out/after.txt" >"$out/difference.txt" ||
  fail "the declined licence changed the machine: $(cat "$out/difference.txt")"
[ ! -e "$product" ] || fail "the product's folder is there"
echo "gui-decline: the licence declined, nothing was installed"
