#!/bin/sh
# A failed installation and a failed uninstallation of a sample product in the installer's window,
# on a virtual X server; the product's name, its folder, the pages and one of its files are read
# from the sample's script. The installation cannot make the product's folder (a regular file
# stands in its place): it ends on the script's failure page with a box that says it failed, why
# (a folder of the product, with the system's reason) and what to do next; the same words go to
# standard error, the program exits with 255, the machine is as it was and no file of the run is
# left. The uninstallation cannot delete one of the product's files (a folder of the user's stands
# in its place): it never shows the page that says the product was removed; it ends on its failure
# page with the box that says why, tells it on standard error and exits with 255, and the product
# stays registered with the user's folder in place. A failure page with a list of what failed shows
# the failures there, and only them (the window's lists are read as the program wrote them,
# last_shown). A registration the registry refuses ends on the failure page too, whose
# list says why. Pictures of the boxes and of the pages under them are left in the output folder.
#
# Arguments: those of gui-session.sh.
set -eu

if [ -z "${GUI_TEST_ON_XVFB:-}" ]; then
  GUI_TEST_ON_XVFB=1 exec "$(dirname "$0")/../../ui/gui/tests/run-on-xvfb.sh" 1024x768x24 "$0" "$@"
fi

. "$(dirname "$0")/gui-session.sh"
tick_licence=1

# The pages that end a failed installation and a failed uninstallation, and the page that says the
# product was removed.
install_failed_page=$(page_of Dialogs 'Special="Finish;BadFinish"' '[INSTALL_ERROR]==1')
uninstall_failed_page=$(page_of UninstallDialogs 'Special="Finish;BadFinish"' '[UNINSTALL_ERROR]==1')
removed_page=$(page_of UninstallDialogs 'Special="Finish"')
if [ -z "$install_failed_page" ] || [ -z "$uninstall_failed_page" ] || [ -z "$removed_page" ]; then
  fail "the script has no failure page or no finish page"
fi
# A file the product installs under its own name into a folder of the product's: that folder and
# the name, as "docs\readme.txt".
installed=$(sed -n 's:.*<FN Dest="\[INSTALLDIR\]\\\([^"]*\)">\([^<]*/\)\{0,1\}\([^/<]*\)</FN>.*:\1\\\3:p' \
  "$script" | head -n 1)
[ -n "$installed" ] || fail "the script installs no file into a folder of the product's"

# Goes on (go_on) until the box with that caption comes (or the program ends). Once the failure page
# given is entered it only waits: the box comes over that page, whose button ends the program.
go_on_until_box() {
  steps=0
  until find_box "$1"; do
    steps=$((steps + 1))
    [ "$steps" -le 40 ] || return 1
    kill -0 "$pid" 2>/dev/null || return 1
    page_entered "$2" || go_on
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

# Checks that the file holds a line that begins with the first text given and ends with the second.
holds_line_between() {
  while IFS= read -r line; do
    case $line in "$2"*"$3") return 0 ;; esac
  done <"$1"
  fail "$(basename "$1") lacks \"$2...$3\": $(cat "$1")"
}

# Checks that the picture of a failure page (the page of that list of the script) shows lines in
# the page's list of what failed, where the page has one: the list's area, inside its border,
# holds more than one colour.
list_shows_lines() {
  page=$(sed -n "/^ *<$2>/,/^ *<\/$2>/p" "$script" | sed -n "/^ *<$3[ >]/,/^ *<\/$3>/p")
  area=$(printf '%s\n' "$page" |
    sed -n 's:.*<List Name="Destfilelist" x="\([0-9]*\)" y="\([0-9]*\)" w="\([0-9]*\)" h="\([0-9]*\)".*:\1 \2 \3 \4:p')
  [ -n "$area" ] || return 0
  # The page's width in the script's units (a page without one is 760 wide) and in the picture.
  units=$(printf '%s\n' "$page" | sed -n '1s:.* w="\([0-9]*\)".*:\1:p')
  pixels=$(identify -format %w "$1")
  read -r lx ly lw lh <<AREA
$area
AREA
  crop="$(((lw - 8) * pixels / ${units:-760}))x$(((lh - 8) * pixels / ${units:-760}))"
  crop="$crop+$(((lx + 4) * pixels / ${units:-760}))+$(((ly + 4) * pixels / ${units:-760}))"
  [ "$(identify -format %k "$1[$crop]")" -gt 1 ] ||
    fail "the list of what failed on $3 is empty: $(basename "$1")"
}

# Checks that the list of a failure page (the page of that list of the script), where the page
# has one, holds lines, each of them a failure or its heading (never what a step did, such as a
# file deleted or a folder left), and the line given.
list_holds_the_failure() {
  sed -n "/^ *<$1>/,/^ *<\/$1>/p" "$script" | sed -n "/^ *<$2[ >]/,/^ *<\/$2>/p" |
    grep -q 'Name="Destfilelist"' || return 0
  shown="$out/list-$1-$2.txt"
  last_shown "$2" "$shown"
  [ -s "$shown" ] || fail "the list of what failed on $2 is empty"
  if grep -Eq '^(Remove|Delete|Left|Create|Overwrite|Keep|Restore|Back up|Missing) ' "$shown"; then
    fail "the list of what failed on $2 holds what did not fail: $(cat "$shown")"
  fi
  grep -qF -- "$3" "$shown" || fail "the list of what failed on $2 lacks \"$3\": $(cat "$shown")"
}

# Installs in the window (standard output and error into $1-out.txt and $1-err.txt) until the box
# that says the installation failed stands over the failure page; pictures of both as
# $1-failed-box.png and $1-failed-page.png; then ends the run on that page (its exit code in
# $status).
install_until_it_fails() {
  "$out/setup" -debug=2 >"$out/$1-out.txt" 2>"$out/$1-err.txt" &
  pid=$!
  wait_for find_window || fail "no window: $(cat "$out/$1-err.txt")"
  wait_for page_entered "$first_page" || fail "no first page: $(debug_log | tail -n 5)"
  go_on_until_box 'Installation failed' "$install_failed_page" ||
    fail "no failure box ($1): $(debug_log | tail -n 5)"
  page_entered "$install_failed_page" || fail "the failure page is not behind the box ($1)"
  snapshot "$out/$1-failed-box.png" "$box"
  answer_box 'Installation failed' || fail "the failure box does not go ($1)"
  wait_for settled || fail "the failure page never settled ($1)"
  mv "$out/b.png" "$out/$1-failed-page.png"
  list_shows_lines "$out/$1-failed-page.png" Dialogs "$install_failed_page"
  press_return_until_end || fail "the failed installation did not end ($1)"
  wait_for_end
}

# --- The installation ---
prepare_sample_machine "$machine_registry"
seed_machine
echo 'in the way' >"$product"
machine_state >"$out/before.txt"
install_until_it_fails install
[ "$status" -eq 255 ] || fail "the failed installation's exit code is $status"
list_holds_the_failure Dialogs "$install_failed_page" "FAILED to create $folder\\"
holds_lines "$out/install-err.txt" "The installation of $name failed." \
  'Nothing of it stays on this computer. Remove the cause, then run the installer again.'
holds_line_between "$out/install-err.txt" "Could not create the folder $folder\\" \
  ': The system cannot find the path specified (error 3).'
grep -q 'failed' "$out/install-out.txt" && fail "the failure went to standard output"
machine_state >"$out/after.txt"
diff "$out/before.txt" "$out/after.txt" >"$out/difference.txt" ||
  fail "the failed installation changed the machine: $(cat "$out/difference.txt")"
[ -z "$(run_files)" ] || fail "the failed installation left $(run_files)"

# --- A registration the registry refuses ---
rm "$product"
set_logs_aside install-logs
machine_state >"$out/before-registration.txt"
printf 'write HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\n' \
  >"$PLAT_ROOT/registry/access-denied.txt"
licence_ticked=
install_until_it_fails registration
rm "$PLAT_ROOT/registry/access-denied.txt"
[ "$status" -eq 255 ] || fail "the installation whose registration failed exits with $status"
list_holds_the_failure Dialogs "$install_failed_page" \
  "The product could not be registered for its uninstallation"
holds_line_between "$out/registration-err.txt" \
  "The product could not be registered for its uninstallation" "Access is denied (error 5)."
machine_state >"$out/after-registration.txt"
diff "$out/before-registration.txt" "$out/after-registration.txt" >"$out/difference.txt" ||
  fail "the refused registration changed the machine: $(cat "$out/difference.txt")"

# --- The uninstallation ---
set_logs_aside registration-logs
"$out/setup" -gui=0 -auto -VARIABLE_ACCEPTED=1 >"$out/unattended.txt" 2>&1 ||
  fail "the unattended installation failed: $(tail -n 5 "$out/unattended.txt")"
target="$product/$(printf '%s' "$installed" | tr '\\' /)"
[ -f "$target" ] || fail "$folder\\$installed was not installed"
rm "$target"
mkdir "$target"
echo "the user's" >"$target/mine.txt"
command=$("$registry_probe" get "$key" UninstallString)
"$run_command_line" "$command" -debug=2 >"$out/uninstall-out.txt" 2>"$out/uninstall-err.txt" &
pid=$!
wait_for find_window || fail "no uninstallation window: $(cat "$out/uninstall-err.txt")"
go_on_until_box 'Uninstallation failed' "$uninstall_failed_page" ||
  fail "no failure box: $(debug_log | tail -n 5)"
page_entered "$uninstall_failed_page" || fail "the failure page is not behind the box"
snapshot "$out/uninstall-failed-box.png" "$box"
answer_box 'Uninstallation failed' || fail "the failure box does not go"
wait_for settled || fail "the failure page never settled"
mv "$out/b.png" "$out/uninstall-failed-page.png"
list_shows_lines "$out/uninstall-failed-page.png" UninstallDialogs "$uninstall_failed_page"
press_return_until_end || fail "the failed uninstallation did not end"
wait_for_end
rm -f "$out/a.png"
[ "$status" -eq 255 ] || fail "the failed uninstallation's exit code is $status"
list_holds_the_failure UninstallDialogs "$uninstall_failed_page" \
  "FAILED to delete $folder\\$installed: Access is denied (error 5)"
page_entered "$removed_page" && fail "the failed uninstallation showed the page of a removed product"
holds_lines "$out/uninstall-err.txt" "The uninstallation of $name failed." \
  "Could not delete the file $folder\\$installed: Access is denied (error 5)." \
  "$name stays installed. Remove the cause, then uninstall it again."
[ "$("$registry_probe" get "$key" DisplayName)" = "$name" ] ||
  fail "the product is not registered any more"
[ "$(cat "$target/mine.txt")" = "the user's" ] || fail "the user's file is gone"
echo "gui-fail: the failed installation and uninstallation of $name said why, in the window and on stderr"
