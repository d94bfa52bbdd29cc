#!/bin/sh
# A sample product installed in the installer's window and uninstalled there through the command
# its registration holds, on a virtual X server, as a user does it: every page is passed with the
# Enter key (the console sample's licence accepted by a click on its check box first), a picture of
# each page is left in the output folder, and the window closed on its finish page ends the program
# without a question with exit code 0, the product registered. The registered command, run as the control panel runs
# it, then removes it in the window: it ends on its finish page with exit code 0, and the machine
# is as it was before the installation.
#
# Arguments: those of gui-session.sh, then run_command_line and machine_registry.
set -eu

if [ -z "${GUI_TEST_ON_XVFB:-}" ]; then
  GUI_TEST_ON_XVFB=1 exec "$(dirname "$0")/../../ui/gui/tests/run-on-xvfb.sh" 1024x768x24 "$0" "$@"
fi

. "$(dirname "$0")/gui-session.sh"

prepare_sample_machine "$machine_registry"

# The installation: each page photographed once it has settled, then Enter, until the program
# ends. The machine is taken as it is when the first page is shown.
start_installer
wait_for find_window || fail "no window: $(cat "$out/installer.txt")"
wait_for page_entered "$first_page" || fail "no first page: $(debug_log | tail -n 5)"
machine_state >"$out/before.txt"
n=0
ticked=
while kill -0 "$pid" 2>/dev/null; do
  n=$((n + 1))
  [ "$n" -le 40 ] || fail "the installation did not end: $(debug_log | tail -n 5)"
  wait_for settled || break
  page=$(current_page)
  mv "$out/b.png" "$out/install-$n-$page.png"
  # The finish page is closed below.
  [ "$page" = Finish ] && break
  # A page whose work moves on by itself gets no key: one meant for it could reach the next page
  # (the finish page, closed below).
  tries=0
  while [ "$(current_page)" = "$page" ] && [ "$tries" -lt 30 ]; do
    tries=$((tries + 1))
    sleep 0.1
  done
  [ "$(current_page)" = "$page" ] || continue
  if [ "$page" = License ] && [ -z "$ticked" ] && [ -n "$licence_box" ]; then
    # The licence is accepted by a tick in its check box (the page photographed again with it).
    ticked=1
    accept_licence || break
    mv "$out/b.png" "$out/install-$n-$page-accepted.png"
  else
    xdotool key Return
  fi
  # The next page, or the end.
  tries=0
  while kill -0 "$pid" 2>/dev/null && [ "$(current_page)" = "$page" ] && [ "$tries" -lt 50 ]; do
    tries=$((tries + 1))
    sleep 0.1
  done
done
rm -f "$out/a.png" "$out/b.png"
# The window closed on the finish page, as a user closes it: the installation has committed, so no
# question claims to cancel it; the program ends as it is.
[ "$(current_page)" = Finish ] || fail "the installation is not on its finish page: $(current_page)"
kill -0 "$pid" 2>/dev/null || fail "the installation ended before its finish page was closed"
"$close_window" "$window" || fail "close_window failed"
tries=0
while kill -0 "$pid" 2>/dev/null; do
  tries=$((tries + 1))
  [ "$tries" -lt 300 ] || fail "the installation did not end when its finish page was closed"
  find_box 'Cancel confirmation' && fail "closing the finish page asked to cancel the installation"
  find_box 'Cancel information' && fail "closing the finish page told of a cancel"
  sleep 0.1
done
wait_for_end
! grep -q '^== box Cancel' "$lists" || fail "closing the finish page asked: $(cat "$lists")"
[ "$status" -eq 0 ] || fail "the installation's exit code is $status: $(tail -n 20 "$out/installer.txt")"
page_entered Finish || fail "the installation's finish page never came: $(debug_log | tail -n 5)"
page_entered BadFinish && fail "the installation ended on its failure page"
[ "$("$registry_probe" get "$key" DisplayName)" = "$name" ] || fail "$name is not registered"
[ -n "$(find "$PLAT_ROOT/drive_c/Program Files" -mindepth 1 -type f -print -quit)" ] ||
  fail "nothing was installed in Program Files"
set_logs_aside install-logs

# The uninstallation, through the registered command with a debug log (whose pages the test
# follows).
command=$("$registry_probe" get "$key" UninstallString)
"$run_command_line" "$command" -debug=2 >"$out/uninstaller.txt" 2>&1 &
pid=$!
wait_for find_window || fail "no uninstallation window: $(cat "$out/uninstaller.txt")"
wait_for settled || fail "the uninstallation's first page never settled"
mv "$out/b.png" "$out/uninstall-1-$(current_page).png"
press_return_until_end 900 || fail "the uninstallation did not end: $(debug_log | tail -n 5)"
wait_for_end
[ "$status" -eq 0 ] || fail "the uninstallation's exit code is $status: $(tail -n 20 "$out/uninstaller.txt")"
page_entered Finish || fail "the uninstallation's finish page never came: $(debug_log | tail -n 5)"
[ "$("$registry_probe" get "$key" DisplayName)" = '<missing>' ] || fail "still registered"
machine_state >"$out/after.txt"
diff "$out/before.txt" "$out/after.txt" >"$out/difference.txt" ||
  fail "the machine is not as it was: $(cat "$out/difference.txt")"
echo "gui-sample: $name installed in the window ($n pages) and uninstalled through \"$command\""
