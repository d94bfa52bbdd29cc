#!/bin/sh
# A licence written by a word processor in the installer's window, on a virtual X server: the themed
# sample is packed with the AbiWord licence of the RTF reader's fixtures in place of its own, walked
# to its licence page with the Enter key, and the page is photographed (licence-abiword.png in the
# output folder; docs/ keeps it). The page must show the document's text; the program is then
# ended as a session's end ends it. The styles the page shows are checked by the toolkit tests
# (GuiRichTextSinkTest) and the RTF reader's documents test; the picture lets a reader see them.
#
# Arguments: those of gui-session.sh (the sample folder is the themed sample's).
set -eu

if [ -z "${GUI_TEST_ON_XVFB:-}" ]; then
  GUI_TEST_ON_XVFB=1 exec "$(dirname "$0")/../../ui/gui/tests/run-on-xvfb.sh" 1024x768x24 "$0" "$@"
fi

# The sample with the document as its licence, beside the output folder (which gui-session.sh
# empties).
here=$(cd "$(dirname "$0")" && pwd)
copy="$4.sample"
rm -rf "$copy"
cp -r "$3" "$copy"
cp "$here/../../ui/rtf/tests/fixtures/licence-abiword.rtf" "$copy/licence.rtf"
set -- "$1" "$2" "$copy" "$4" "$5"

. "$here/gui-session.sh"

start_installer
wait_for find_window || fail "no window: $(cat "$out/installer.txt")"
wait_for page_entered Welcome || fail "no first page: $(debug_log | tail -n 5)"
advance_to License || fail "the licence page never came: $(debug_log | tail -n 5)"
wait_for settled || fail "the licence page never settled"
mv "$out/b.png" "$out/licence-abiword.png"
rm -f "$out/a.png"

kill -TERM "$pid"
wait_for_end || fail "the installer did not end after its session's end"
[ "$status" -ne 0 ] || fail "a run ended by its session's end exited with 0"
[ ! -e "$product" ] || fail "the product's folder is there"
echo "gui-licence: the licence page is in $out/licence-abiword.png"
