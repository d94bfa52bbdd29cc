#!/bin/sh
# Enter pressed again and again while the graphical installer copies, on a virtual X server: the
# themed sample's copy step is held after its first file (TARN_GUI_TEST_HOLD), and the copy page's
# Next, which the sample does not make Disableable, takes the keys. None of them leaves the page
# while the step writes: the registration comes only after the step, and the installation ends
# whole: exit code 0 and the successful last line, the action log and the uninstall registration in
# their places, nothing of the run left in the temporary folder.
#
# Arguments: those of gui-session.sh.
set -eu

if [ -z "${GUI_TEST_ON_XVFB:-}" ]; then
  GUI_TEST_ON_XVFB=1 exec "$(dirname "$0")/../../ui/gui/tests/run-on-xvfb.sh" 1024x768x24 "$0" "$@"
fi

. "$(dirname "$0")/gui-session.sh"

hold_copy_step

ignored() {
  [ "$(debug_log | grep -c 'A page change asked for while the dialog.s work runs is ignored')" -ge 3 ]
}

start_installer
wait_for find_window || fail "no window: $(cat "$out/installer.txt")"
wait_for page_entered Welcome || fail "no first page: $(debug_log | tail -n 5)"
advance_to CopyProgress || fail "the copy step never came: $(debug_log | tail -n 5)"
wait_for held || fail "the copy step was not held: $(debug_log | tail -n 5)"

# Presses until three were taken up by the held step's yields (or one left the page).
presses=0
until ignored || page_entered RegisterApplication; do
  presses=$((presses + 1))
  [ "$presses" -le 30 ] || fail "the presses never reached the engine: $(debug_log | tail -n 5)"
  xdotool key Return
  sleep 1
done
if page_entered RegisterApplication; then left_during_step=1; else left_during_step=0; fi

rm -f "$hold.held"
advance_to Finish || fail "the finish page never came: $(debug_log | tail -n 5)"
press_return_until_end || fail "the installer did not end after the finish page"
wait_for_end
[ "$status" -eq 0 ] || fail "exit code $status: $(tail -n 20 "$out/installer.txt")"
debug_log | tail -n 1 | grep -q 'Installation finished (res=0)' ||
  fail "the debug log does not end in success: $(debug_log | tail -n 3)"
debug_log | grep -q 'ERROR:' && fail "errors in the debug log: $(debug_log | grep 'ERROR:')"

# The step finished before the registration: the log is in its place and names the product's files.
log="$product/uninstall/install.log"
[ -s "$log" ] || fail "no action log in the product's folder"
tr -d '\0' <"$log" | grep -qF 'licence.rtf' || fail "the action log lacks the product's files"
cmp "$product/docs/licence.rtf" "$sample/licence.rtf" || fail "the product's files are not the sample's"
[ "$("$registry_probe" get "$key" DisplayName)" = 'Tarn for SketchUp' ] ||
  fail "the product is not registered"
left=$(find "$PLAT_ROOT"/drive_c/Users/*/AppData/Local/Temp -name 'tninstall*' 2>/dev/null)
[ -z "$left" ] || fail "the run left files in the temporary folder: $left"
[ "$left_during_step" -eq 0 ] || fail "a press left the copy page while the step wrote"
echo "gui-enter: the presses during the copy were ignored and the installation ended whole"
