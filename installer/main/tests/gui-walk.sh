#!/bin/sh
# The installer's graphical walk on a virtual X server: the themed sample product is packed into an
# installer, which runs in a machine root of its own with its window; every page is passed with the
# Enter key (as a user would), a screenshot of each page is written to the output folder, and the
# program must end by itself after the finish page, with exit code 0. The product's files are then
# in place, byte for byte, and the product is registered for its uninstallation.
#
# Arguments: those of gui-session.sh.
#
# The pages are known from the debug log ("Setting dialog ..."); a page is photographed once its
# window has stopped changing.
set -eu

if [ -z "${GUI_TEST_ON_XVFB:-}" ]; then
  GUI_TEST_ON_XVFB=1 exec "$(dirname "$0")/../../ui/gui/tests/run-on-xvfb.sh" 1024x768x24 "$0" "$@"
fi

. "$(dirname "$0")/gui-session.sh"

start_installer
wait_for find_window || fail "no window: $(cat "$out/installer.txt")"

n=0
for page in Welcome License Notes Options Summary CopyProgress Finish; do
  n=$((n + 1))
  if [ "$n" -eq 1 ]; then
    wait_for page_entered "$page" || fail "no first page: $(debug_log | tail -n 5)"
  else
    advance_to "$page" || fail "page $page never came: $(debug_log | tail -n 5)"
  fi
  wait_for settled || fail "page $page never settled"
  mv "$out/b.png" "$out/page-$n-$page.png"
done
rm -f "$out/a.png"

# The finish page's button ends the program (Enter again while the page is not yet taking keys).
press_return_until_end || fail "the installer did not end after the finish page"
wait_for_end
[ "$status" -eq 0 ] || fail "exit code $status: $(tail -n 20 "$out/installer.txt")"
debug_log | grep -q 'Installation finished (res=0)' || fail "no successful end in the debug log"

# The product's files, as the sample has them.
for entry in docs/licence.rtf:licence.rtf docs/notes.md:notes.md uninstall/install.xml:install.xml \
  uninstall/logo.png:logo.png uninstall/slide3.png:slide3.png \
  uninstall/icon_bad_finish.png:icon_bad_finish.png; do
  cmp "$product/${entry%%:*}" "$sample/${entry#*:}" || fail "${entry%%:*} is not the sample's"
done
[ -s "$product/uninstall/install.log" ] || fail "no install log"
debug_log | grep -q 'ERROR:' && fail "errors in the debug log: $(debug_log | grep 'ERROR:')"

# The uninstall registration names the product, its version and its uninstaller with the log.
for value in 'DisplayName=Tarn for SketchUp' 'DisplayVersion=3.1.07' \
  'Publisher=Quill Software Ltd' 'HelpLink=https://tarn.example/' \
  "UninstallString=\"$(echo "$out/setup" | sed 's|^|Z:|; s|/|\\|g')\" -uninstall=\"C:\\Program Files\\Tarn\\uninstall\\install.log\" -uninstallApp=\"Tarn for SketchUp\""; do
  found=$("$registry_probe" get "$key" "${value%%=*}")
  [ "$found" = "${value#*=}" ] || fail "registered ${value%%=*} is $found, not ${value#*=}"
done
echo "gui-walk: $n pages, screenshots in $out"
