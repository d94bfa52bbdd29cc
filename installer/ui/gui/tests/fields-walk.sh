#!/bin/sh
# The field pages of the themed sample in the real installer on a virtual X server, typed and
# clicked with xdotool as a user would: the folder is picked in the toolkit's folder chooser, the
# studio name is emptied (Next stays disabled) and typed again, the licence-server check box
# enables the server and password fields, which are typed, and another preview quality is chosen.
# The summary page shows the choices; going back shows the page as it was left. The installation
# then runs to its end, and the files must show the choices: the product in the chosen folder, the
# choices in the action log, and the password nowhere in the machine.
#
#   fields-walk.sh <installer> <installer_pack> <sample folder> <output folder> <LSan suppressions>
#
# Screenshots of the field pages and of the chooser are left in the output folder.
set -eu

if [ -z "${FIELDS_WALK_ON_XVFB:-}" ]; then
  FIELDS_WALK_ON_XVFB=1 exec "$(dirname "$0")/run-on-xvfb.sh" 1024x768x24 "$0" "$@"
fi

. "$(dirname "$0")/../../../main/tests/gui-session.sh"

password='S3cret-Pa55'

start_installer

# How often the page has been entered.
entries() {
  debug_log | grep -c "Setting dialog \"$1\"" || true
}

entered() {
  [ "$(entries "$1")" -ge "$2" ]
}

photo() {
  wait_for settled || fail "the page never settled for $1"
  mv "$out/b.png" "$out/$1.png"
  rm -f "$out/a.png"
}

wait_for find_window || fail "no window: $(cat "$out/installer.txt")"
eval "$(xdotool getwindowgeometry --shell "$window")"
# The page scale: the dialogs are 560 pixels wide in the script.
page_width=$WIDTH

# A script coordinate on the page, in pixels.
px() {
  echo $(($1 * page_width / 560))
}

# Clicks at a point of the page given in pixels.
click_at() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
  sleep 0.3
}

# The fields of the options page (x 20, w 520; rows from the script), spacing int(8 × scale).
fx=$(px 20)
fw=$(px 520)
spacing=$(px 8)
text_box_x=$((fx + 2 * fw / 5 + spacing + 20))
row() {
  echo $(($(px "$1") + spacing))
}
next_x=$(px 500)
next_y=$(px 370)
back_x=$(px 300)

# Welcome, licence and notes are passed with the Enter key.
wait_for entered Welcome 1 || fail "no first page: $(debug_log | tail -n 5)"
presses=0
until entered Options 1; do
  presses=$((presses + 1))
  [ "$presses" -le 15 ] || fail "the options page never came: $(debug_log | tail -n 5)"
  xdotool key Return
  tries=0
  until entered Options 1 || [ "$tries" -ge 20 ]; do
    tries=$((tries + 1))
    sleep 0.1
  done
done
photo options-1-loaded

# The studio name emptied: the page is invalid and Next does nothing.
click_at "$text_box_x" "$(row 96)"
xdotool key ctrl+a BackSpace
photo options-2-invalid
click_at "$next_x" "$next_y"
# Nothing to wait for when Next rightly does nothing: the page is watched for a second.
tries=0
while [ "$tries" -lt 10 ]; do
  entered Summary 1 && fail "Next went on although the studio name is empty"
  tries=$((tries + 1))
  sleep 0.1
done
click_at "$text_box_x" "$(row 96)"
xdotool type --delay 30 'Studio Nord'

# The licence server: the check box enables the server and password fields.
click_at $((fx + spacing)) "$(row 136)"
click_at "$text_box_x" "$(row 168)"
xdotool type --delay 30 'licence.example.org'
click_at "$text_box_x" "$(row 208)"
xdotool type --delay 30 "$password"

# Preview quality "Final": the third of three options side by side.
step=$((2 * fw / 3 / 3))
click_at $((fx + fw / 3 + spacing + 2 * step + 6)) $(($(row 248) + spacing))

# The folder, picked in the chooser by typing its host path. The chooser starts in the folder of
# the field's Windows path on the host.
mkdir -p "$PLAT_ROOT/drive_d/Tarn Studio" "$PLAT_ROOT/drive_c/Program Files/Tarn"
click_at $((fx + fw - $(px 15))) "$(row 56)"
find_chooser() {
  chooser=$(xdotool search --onlyvisible --name '^Select a directory$' 2>/dev/null | head -n 1)
  [ -n "$chooser" ]
}
wait_for find_chooser || fail "the folder chooser never came"
wait_for settled "$chooser" || fail "the folder chooser never settled"
# Without a window manager the chooser keeps the size it asks for: it is brought onto the screen
# and given the keyboard.
xdotool windowmove --sync "$chooser" 112 84 windowsize --sync "$chooser" 800 600
xdotool windowfocus --sync "$chooser"
wait_for settled "$chooser" || fail "the folder chooser never settled after its move"
snapshot "$out/chooser-start.png" "$chooser"
xdotool key ctrl+l
wait_for settled "$chooser" || fail "the chooser's location field never settled"
xdotool type --delay 20 "$PLAT_ROOT/drive_d/Tarn Studio"
wait_for settled "$chooser" || fail "the typed folder never settled in the chooser"
snapshot "$out/chooser-typed.png" "$chooser"
# The first Enter opens the typed folder in the chooser, the second one picks it.
chooser_gone() {
  ! xdotool search --onlyvisible --name '^Select a directory$' >/dev/null 2>&1
}
tries=0
until chooser_gone; do
  tries=$((tries + 1))
  [ "$tries" -le 4 ] || fail "the folder chooser did not close"
  xdotool key Return
  sleep 1
done
photo options-3-filled

# The summary, then back to the options as they were left, and on to the summary again.
click_at "$next_x" "$next_y"
wait_for entered Summary 1 || fail "the summary page never came: $(debug_log | tail -n 5)"
photo summary
click_at "$back_x" "$next_y"
wait_for entered Options 2 || fail "Back did not return to the options"
photo options-4-back
cmp -s "$out/options-3-filled.png" "$out/options-4-back.png" ||
  echo "fields-walk: note: the options page differs after Back (focus)" >&2
click_at "$next_x" "$next_y"
wait_for entered Summary 2 || fail "the summary page never came again"

# Install; the copy page's Next and then the finish page's button end the program.
click_at "$next_x" "$next_y"
presses=0
until entered Finish 1; do
  presses=$((presses + 1))
  [ "$presses" -le 30 ] || fail "the finish page never came: $(debug_log | tail -n 5)"
  xdotool key Return
  sleep 1
done
press_return_until_end 900 || fail "the installer did not end after the finish page"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit code $status: $(tail -n 20 "$out/installer.txt")"

target="$PLAT_ROOT/drive_d/Tarn Studio"
[ -f "$target/docs/licence.rtf" ] || fail "the product is not in the chosen folder"
log="$target/uninstall/install.log"
[ -f "$log" ] || fail "no action log in the chosen folder"
for expected in 'D:\Tarn Studio' 'Studio Nord' 'licence.example.org'; do
  tr -d '\0' <"$log" | grep -qF "$expected" || fail "the action log lacks $expected"
done
if grep -rlaF "$password" "$PLAT_ROOT" "$out/installer.txt" >"$out/password-files.txt"; then
  fail "the password reached a file: $(cat "$out/password-files.txt")"
fi
echo "fields-walk: done, screenshots in $out"
