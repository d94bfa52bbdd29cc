#!/bin/sh
# A sample product installed unattended, then uninstalled in the installer's window on a virtual X
# server through the command its uninstall registration holds, exactly as registered (started as
# the control panel starts it, the window's pages passed with the Enter key): the window shows the
# uninstallation's pages to its finish page, the program ends by itself with exit code 0, and the
# machine holds nothing of the product: no file or folder of it, no registration, no journal.
#
# Arguments: those of gui-session.sh, then run_command_line and machine_registry.
set -eu

if [ -z "${GUI_TEST_ON_XVFB:-}" ]; then
  GUI_TEST_ON_XVFB=1 exec "$(dirname "$0")/../../ui/gui/tests/run-on-xvfb.sh" 1024x768x24 "$0" "$@"
fi

. "$(dirname "$0")/gui-session.sh"

prepare_sample_machine "$machine_registry"

# The console sample's licence is accepted by a variable; the others take their defaults.
"$out/setup" -gui=0 -auto -VARIABLE_ACCEPTED=1 >"$out/install.txt" 2>&1 ||
  fail "the unattended installation failed: $(tail -n 20 "$out/install.txt")"
command=$("$registry_probe" get "$key" UninstallString)
[ "$command" != '<missing>' ] || fail "no uninstall command registered"
[ -n "$(find "$PLAT_ROOT/drive_c/Program Files" -mindepth 1 -maxdepth 1 -print -quit)" ] ||
  fail "nothing was installed in Program Files ($folder)"

# The registered command, with a debug log (whose pages the test follows) added.
"$run_command_line" "$command" -debug=2 >"$out/installer.txt" 2>&1 &
pid=$!
wait_for find_window || fail "no window: $(cat "$out/installer.txt")"
wait_for page_entered "$first_uninstall_page" || fail "no first page: $(debug_log | tail -n 5)"
press_return_until_end 900 || fail "the uninstallation did not end: $(debug_log | tail -n 5)"
wait_for_end
[ "$status" -eq 0 ] || fail "exit code $status: $(tail -n 20 "$out/installer.txt")"
page_entered Finish || fail "the finish page never came: $(debug_log | tail -n 5)"

# Nothing of the product is left: Program Files is as a fresh machine has it, the Start menu holds
# no link, the product is not registered, and no run left its journal.
left=$(cd "$PLAT_ROOT/drive_c" && find 'Program Files' ProgramData/Microsoft Users/Public/Desktop \
  -mindepth 1 \( -type f -o -type l \) -print)
[ -z "$left" ] || fail "left on the machine: $left"
[ -z "$(find "$PLAT_ROOT/drive_c/Program Files" -mindepth 1 -print)" ] ||
  fail "folders left in Program Files: $(find "$PLAT_ROOT/drive_c/Program Files" -mindepth 1)"
[ "$("$registry_probe" get "$key" DisplayName)" = '<missing>' ] || fail "still registered"
journals=$(run_files)
[ -z "$journals" ] || fail "journals left: $journals"
echo "gui-uninstall: $name uninstalled in the window through \"$command\""
