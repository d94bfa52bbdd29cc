#!/bin/sh
# A long licence in the installer's window, on a virtual X server: the themed sample packed with a
# licence of some 5 MB written by LibreOffice Writer (the RTF reader's 32-section fixture, its body
# written 55 times) in place of its own. The licence page comes as any other page does (before, the
# window sat on its first page for longer than any test waits, its text written run by run into the
# control), shows the licence's beginning (photographed: licence-long.png), and stays responsive
# while the rest fills: its close is asked about and, confirmed, cancels the run; nothing is
# installed.
#
# Arguments: those of gui-session.sh (the sample folder is the themed sample's).
set -eu

if [ -z "${GUI_TEST_ON_XVFB:-}" ]; then
  GUI_TEST_ON_XVFB=1 exec "$(dirname "$0")/../../ui/gui/tests/run-on-xvfb.sh" 1024x768x24 "$0" "$@"
fi

# The sample with the long licence, beside the output folder (which gui-session.sh empties).
here=$(cd "$(dirname "$0")" && pwd)
copy="$4.sample"
rm -rf "$copy"
cp -r "$3" "$copy"
fixture="$here/../../ui/rtf/tests/fixtures/licence-32-sections-libreoffice.rtf"
python3 - "$fixture" "$copy/licence.rtf" <<'PY'
import sys
text = open(sys.argv[1], "rb").read()
body, end = text.index(b"\\pard"), text.rindex(b"}")
open(sys.argv[2], "wb").write(text[:body] + text[body:end] * 55 + b"}")
PY
set -- "$1" "$2" "$copy" "$4" "$5" "$6" "$7" "$8" "$9"

. "$here/gui-session.sh"

seed_machine
start_installer
wait_for find_window || fail "no window: $(cat "$out/installer.txt")"
wait_for page_entered Welcome || fail "no first page: $(debug_log | tail -n 5)"
advance_to License || fail "the licence page never came: $(debug_log | tail -n 5)"
# The page goes on changing while the rest of the licence fills (its scroll bar): a moment to draw
# its first screen, then the picture.
sleep 1
snapshot "$out/licence-long.png"

"$close_window" "$window" || fail "close_window failed"
wait_for find_box 'Cancel confirmation' || fail "no question after the close while the licence filled"
answer_box 'Cancel confirmation' || fail "the question did not go"
wait_for_end || fail "the program did not end after the confirmed close"
[ "$status" -ne 0 ] || fail "a cancelled installation exited with 0"
[ "$(current_page)" = License ] || fail "the cancelled run went on to $(current_page)"
[ ! -e "$product" ] || fail "the product's folder is there"
echo "gui-long-licence: the long licence's page is in $out/licence-long.png"
