#!/bin/sh
# Makes every picture of docs/ from the build given (default build/test): the graphical walk of the
# themed sample, its licence page with a word processor's licence, the typed field pages and the
# controls gallery are taken by their tests on a virtual X server, and each picture is copied to
# docs/ under the name the README uses. The tests' output folders are emptied first, so a picture
# that was not taken again fails the script instead of being copied from an older run.
#
#   scripts/docs-pictures.sh [build folder]
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/test}" && pwd)
walk="$build/installer/main/tests/gui-walk"
licence="$build/installer/main/tests/gui-licence"
fields="$build/installer/ui/gui/tests/fields-walk"
gallery="$build/installer/ui/gui/tests/controls-gallery.png"

rm -rf "$walk" "$licence" "$fields" "$gallery"
(
  cd "$build"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure -j3 \
    -R '^(InstallerGuiProgram\.(TheSampleIsWalked|TheLicenceOfAWordProcessor)|GuiFieldsWalk\.|GuiGalleryScreenshot$)'
)

# docs/ name, then the picture the tests took.
while read -r name taken; do
  [ -s "$taken" ] || { echo "docs-pictures: $taken was not taken" >&2; exit 1; }
  cp "$taken" "$root/docs/$name"
  echo "docs/$name"
done <<LIST
gui-page-welcome.png $walk/page-1-Welcome.png
gui-page-licence-rtf.png $walk/page-2-License.png
gui-page-licence-abiword.png $licence/licence-abiword.png
gui-page-notes-html.png $walk/page-3-Notes.png
gui-page-fields.png $walk/page-4-Options.png
gui-page-summary.png $walk/page-5-Summary.png
gui-page-copy-progress.png $walk/page-6-CopyProgress.png
gui-page-finish.png $walk/page-7-Finish.png
gui-fields-invalid.png $fields/options-2-invalid.png
gui-fields-filled.png $fields/options-3-filled.png
gui-fields-folder-chooser.png $fields/chooser-start.png
gui-fields-summary.png $fields/summary.png
controls-gallery.png $gallery
LIST
