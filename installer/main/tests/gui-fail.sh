#!/bin/sh
# A failed installation and a failed uninstallation of the themed sample in the installer's window,
# on a virtual X server. The installation cannot make its folder (a regular file stands at
# C:\Program Files\Tarn): it ends on the sample's failure page with a box that says it failed, why
# (the folder, with the system's reason) and what to do next; the same words go to standard error,
# the program exits with 255 and the machine is as it was. The uninstallation cannot delete one of
# the product's files (a folder of the user's stands in its place): it never shows the page that
# says the product was removed; it ends on the failure page with the box that says why, tells it on
# standard error and exits with 255, and the product stays registered.
#
# Arguments: those of gui-session.sh, then run_command_line and machine_registry.
set -eu

if [ -z "${GUI_TEST_ON_XVFB:-}" ]; then
  GUI_TEST_ON_XVFB=1 exec "$(dirname "$0")/../../ui/gui/tests/run-on-xvfb.sh" 1024x768x24 "$0" "$@"
fi

. "$(dirname "$0")/gui-session.sh"
run_command_line=$8

# Presses Enter until the box with that caption comes (or the program ends).
enter_until_box() {
  presses=0
  until find_box "$1"; do
    presses=$((presses + 1))
    [ "$presses" -le 40 ] || return 1
    kill -0 "$pid" 2>/dev/null || return 1
    xdotool key Return
    tries=0
    until find_box "$1" || [ "$tries" -ge 20 ]; do
      tries=$((tries + 1))
      sleep 0.1
    done
  done
}

# Checks that the file holds each of the lines given after it.
holds_lines() {
  file=$1
  shift
  for line in "$@"; do
    grep -qxF "$line" "$file" || fail "$(basename "$file") lacks \"$line\": $(cat "$file")"
  done
}

# --- The installation ---
mkdir -p "$PLAT_ROOT/drive_c/Program Files"
echo 'in the way' >"$product"
"$out/setup" -debug=2 >"$out/install-out.txt" 2>"$out/install-err.txt" &
pid=$!
wait_for find_window || fail "no window: $(cat "$out/install-err.txt")"
wait_for page_entered Welcome || fail "no first page: $(debug_log | tail -n 5)"
machine_state >"$out/before.txt"
enter_until_box 'Installation failed' || fail "no failure box: $(debug_log | tail -n 5)"
page_entered Failed || fail "the failure page is not behind the box"
snapshot "$out/install-failed-box.png" "$box"
answer_box 'Installation failed' || fail "the failure box does not go"
press_return_until_end || fail "the failed installation did not end"
wait_for_end
[ "$status" -eq 255 ] || fail "the failed installation's exit code is $status"
holds_lines "$out/install-err.txt" 'The installation of Tarn for SketchUp failed.' \
  'Could not create the folder C:\Program Files\Tarn\uninstall\: The system cannot find the path specified (error 3).' \
  'Nothing of it stays on this computer. Remove the cause, then run the installer again.'
grep -q 'failed' "$out/install-out.txt" && fail "the failure went to standard output"
machine_state >"$out/after.txt"
diff "$out/before.txt" "$out/after.txt" >"$out/difference.txt" ||
  fail "the failed installation changed the machine: $(cat "$out/difference.txt")"
journals=$(find "$PLAT_ROOT"/drive_c/ProgramData/QuillGroup -name 'tninstall-run-*' -print)
[ -z "$journals" ] || fail "the failed installation left $journals"

# --- The uninstallation ---
rm "$product"
mkdir "$out/install-logs"
mv "$PLAT_ROOT"/drive_c/Users/*/AppData/Local/Temp/installer_debug_*.log "$out/install-logs/"
"$out/setup" -gui=0 -auto >"$out/unattended.txt" 2>&1 ||
  fail "the unattended installation failed: $(tail -n 5 "$out/unattended.txt")"
notes="$product/docs/notes.md"
rm "$notes"
mkdir "$notes"
echo "the user's" >"$notes/mine.txt"
key=${uninstall_key#HKEY_LOCAL_MACHINE\\}
command=$("$registry_probe" get "$key" UninstallString)
"$run_command_line" "$command" -debug=2 >"$out/uninstall-out.txt" 2>"$out/uninstall-err.txt" &
pid=$!
wait_for find_window || fail "no uninstallation window: $(cat "$out/uninstall-err.txt")"
enter_until_box 'Uninstallation failed' || fail "no failure box: $(debug_log | tail -n 5)"
page_entered Failed || fail "the failure page is not behind the box"
snapshot "$out/uninstall-failed-box.png" "$box"
answer_box 'Uninstallation failed' || fail "the failure box does not go"
press_return_until_end || fail "the failed uninstallation did not end"
wait_for_end
[ "$status" -eq 255 ] || fail "the failed uninstallation's exit code is $status"
page_entered Finish && fail "the failed uninstallation showed the page of a removed product"
holds_lines "$out/uninstall-err.txt" 'The uninstallation of Tarn for SketchUp failed.' \
  'Could not delete the file C:\Program Files\Tarn\docs\notes.md: Access is denied (error 5).' \
  'Tarn for SketchUp stays installed. Remove the cause, then uninstall it again.'
[ "$("$registry_probe" get "$key" DisplayName)" = 'Tarn for SketchUp' ] ||
  fail "the product is not registered any more"
[ "$(cat "$notes/mine.txt")" = "the user's" ] || fail "the user's file is gone"
echo "gui-fail: the failed installation and uninstallation said why, in the window and on stderr"
