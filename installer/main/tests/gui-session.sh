# Shared part of the installer's graphical tests on a virtual X server (sourced by the gui-*.sh
# scripts beside it and the toolkit tests' fields-walk.sh, each on a server of its own started by
# run-on-xvfb.sh): packing the sample, starting the packed installer in a machine root of its own,
# holding its copy step, finding its pages and windows, pressing keys, taking pictures, and looking
# at the machine afterwards.
#
# The scripts take the same arguments:
#   <installer> <installer_pack> <sample folder> <output folder (emptied)> <LSan suppressions>
#   <registry_probe> <close_window> <run_command_line> <machine_registry>
# (the last four only where the script uses them).
# shellcheck shell=sh

installer=$1
pack=$2
sample=$3
out=$4
suppressions=$5
registry_probe=${6:-}
close_window=${7:-}
run_command_line=${8:-}
machine_registry=${9:-}
pid=

fail() {
  printf '%s: %s\n' "$(basename "$0")" "$*" >&2
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  exit 1
}

rm -rf "$out"
mkdir -p "$out/root"
export PLAT_ROOT="$out/root"
export LSAN_OPTIONS="suppressions=$suppressions"
"$pack" --installer="$installer" --out="$out/setup" "$sample/install.xml" >"$out/pack.txt" 2>&1 ||
  fail "packing failed: $(cat "$out/pack.txt")"

script="$sample/install.xml"
# The sample's product, as its script names it: its full name (the window's title), its folder (the
# script's INSTALLDIR, a folder of Program Files) in Windows form and on the host, and its
# uninstall registration.
name=$(sed -n 's:.*<Fullname>\(.*\)</Fullname>.*:\1:p' "$script" | head -n 1)
below=$(sed -n 's:.*<Value Name="INSTALLDIR"[^>]*>\$PROGRAMS\\\([^<]*\)</Value>.*:\1:p' "$script")
folder="C:\\Program Files\\$below"
product="$PLAT_ROOT/drive_c/Program Files/$below"
uninstall_key="HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$name"
key=${uninstall_key#HKEY_LOCAL_MACHINE\\}

# The page of a list of the script (Dialogs or UninstallDialogs) whose opening tag holds every text
# given after the list's name; empty when there is none.
page_of() {
  lines=$(sed -n "/^ *<$1>/,/^ *<\/$1>/p" "$script" | grep '^ *<[A-Za-z]* ' || true)
  shift
  for text in "$@"; do
    lines=$(printf '%s\n' "$lines" | grep -F -- "$text" || true)
  done
  printf '%s\n' "$lines" | sed -n 's:^ *<\([A-Za-z]*\) .*:\1:p' | head -n 1
}

# The first page of the installation and of the uninstallation.
first_page=$(sed -n '/^ *<Dialogs>/{n;s:^ *<\([A-Za-z]*\).*:\1:p;q;}' "$script")
first_uninstall_page=$(sed -n '/^ *<UninstallDialogs>/{n;s:^ *<\([A-Za-z]*\).*:\1:p;q;}' "$script")

# The window's lists and message boxes as the program shows them (TARN_GUI_TEST_LISTS), each run
# appending to the file; last_shown reads them.
lists="$out/lists.txt"
export TARN_GUI_TEST_LISTS="Z:$(printf '%s' "$lists" | tr / '\\')"

# The text the list of that page, or the box of "box <caption>", showed the last time, into the
# file given.
last_shown() {
  awk -v shown="== $1" '$0 == shown { text = ""; found = 1; next }
    /^== / { found = 0 } found { text = text $0 "\n" } END { printf "%s", text }' "$lists" >"$2"
}

# Starts the packed installer with its debug log, in the background.
start_installer() {
  licence_ticked=
  "$out/setup" -debug=2 >"$out/installer.txt" 2>&1 &
  pid=$!
}

# Waits (up to about 90 seconds, while the installer runs; a loaded machine is slow to draw) until the command succeeds.
wait_for() {
  tries=0
  until "$@"; do
    tries=$((tries + 1))
    [ "$tries" -lt 900 ] || return 1
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
}

# Waits (up to about 90 seconds) until the installer has ended; its exit code in $status.
wait_for_end() {
  tries=0
  while kill -0 "$pid" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -lt 900 ] || return 1
    sleep 0.1
  done
  status=0
  wait "$pid" || status=$?
  pid=
}

debug_log() {
  cat "$PLAT_ROOT"/drive_c/Users/*/AppData/Local/Temp/installer_debug_*.log 2>/dev/null | tr -d '\r'
}

# The installer's window, titled with the product's name (in $window).
find_window() {
  window=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -n 1)
  [ -n "$window" ]
}

# A message box with that caption (in $box).
find_box() {
  box=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
  [ -n "$box" ]
}

no_box() {
  ! find_box "$1"
}

# Presses Enter in the box with that caption until it goes (the box takes keys only once it has the
# focus, which no window manager gives it here).
answer_box() {
  presses=0
  while find_box "$1"; do
    presses=$((presses + 1))
    [ "$presses" -le 5 ] || return 1
    xdotool windowfocus "$box" key Return
    tries=0
    while find_box "$1" && [ "$tries" -lt 20 ]; do
      tries=$((tries + 1))
      sleep 0.1
    done
  done
}

# Holds the copy step after its first file (the graphical front end's test hold,
# TARN_GUI_TEST_HOLD): the step makes "$hold.held" when it stops there and goes on once that file
# is removed.
hold_copy_step() {
  hold="$out/hold"
  : >"$hold"
  export TARN_GUI_TEST_HOLD="Z:$(echo "$hold" | tr / '\\')"
}

held() {
  [ -e "$hold.held" ]
}

# Presses Enter now and then until the installer ends (the last page's button ends the program once
# the page takes keys); fails after about 30 seconds, or as many tenths of a second as given.
press_return_until_end() {
  tries=0
  while kill -0 "$pid" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -lt "${1:-300}" ] || return 1
    [ $((tries % 20)) -eq 1 ] && xdotool key Return
    sleep 0.1
  done
}

page_entered() {
  debug_log | grep -q "Setting dialog \"$1\""
}

# The page the window shows last (from the debug log).
current_page() {
  debug_log | sed -n 's/.*Setting dialog "\(.*\)" (.*/\1/p' | tail -n 1
}

# Moves the debug logs of the runs so far into the output folder (into the folder named), so that
# the pages of the next run are read from its own log.
set_logs_aside() {
  mkdir -p "$out/$1"
  for found in "$PLAT_ROOT"/drive_c/Users/*/AppData/Local/Temp/installer_debug_*.log; do
    [ ! -e "$found" ] || mv "$found" "$out/$1/"
  done
}

# The files of runs left on the machine (journals, markers, the logs a run keeps while it works).
run_files() {
  find "$PLAT_ROOT"/drive_c/ProgramData/QuillGroup "$PLAT_ROOT"/drive_c/Users/*/AppData/Local/Temp \
    -name 'tninstall-run-*' -print 2>/dev/null || true
}

# The licence page's check box and the page's button, as "x y" in the script's units (a page
# without a width is 760 units wide); empty where the licence is accepted by the button alone (a
# check box only the console asks, [GUI_INSTALL]==0, is not in the window).
licence_box=$(sed -n '/^ *<License[ >]/,/^ *<\/License>/{/GUI_INSTALL/d;s:.*Type="CheckBox"[^>]* x="\([0-9]*\)" y="\([0-9]*\)".*:\1 \2:p;}' \
  "$script" | head -n 1)
licence_button=$(sed -n '/^ *<License[ >]/,/^ *<\/License>/s:.*<Button x="\([0-9]*\)" y="\([0-9]*\)".*:\1 \2:p' \
  "$script" | tail -n 1)

# Ticks the licence page's check box, waits until the page shows it (the picture in $out/b.png),
# then clicks the page's button (the check box has the focus: Enter would not press it).
accept_licence() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove --window "$window" $(((${licence_box% *} + 6) * WIDTH / 760)) \
    $(((${licence_box#* } + 8) * WIDTH / 760)) click 1
  sleep 0.5
  wait_for settled || return 1
  xdotool mousemove --window "$window" $(((${licence_button% *} + 40) * WIDTH / 760)) \
    $(((${licence_button#* } + 15) * WIDTH / 760)) click 1
}

# One step on, as a user takes it: Enter; where $tick_licence is set, on a licence page that asks
# for a tick in its check box, the tick and a click on the page's button instead (once a run:
# start_installer starts again).
licence_ticked=
go_on() {
  if [ -n "${tick_licence:-}" ] && [ -n "$licence_box" ] && [ -z "$licence_ticked" ] &&
    [ "$(current_page)" = License ]; then
    licence_ticked=1
    accept_licence
  else
    xdotool key Return
  fi
}

# The area of the screen of a window (the installer's unless another is given), as a picture.
snapshot() {
  eval "$(xdotool getwindowgeometry --shell "${2:-$window}")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"
}

# True once two pictures taken a moment apart are the same (of the installer's window, or of the
# window given).
settled() {
  snapshot "$out/a.png" "${1:-$window}"
  sleep 0.3
  snapshot "$out/b.png" "${1:-$window}"
  cmp -s "$out/a.png" "$out/b.png"
}

# Presses Enter (go_on) until the page comes (a page whose work still runs keeps its buttons
# disabled; a text box takes an Enter to pass the focus on).
advance_to() {
  presses=0
  until page_entered "$1"; do
    presses=$((presses + 1))
    [ "$presses" -le 25 ] || return 1
    go_on
    tries=0
    until page_entered "$1" || [ "$tries" -ge 20 ]; do
      tries=$((tries + 1))
      sleep 0.1
    done
  done
}

# What the machine holds outside the temporary folder, the folder of the installs clean-up log
# (which every installation adds to, by design) and the record of environment broadcasts (each
# change of the environment, its revert too, adds a line): every folder, and every file with its
# checksum (the registry's files are among them).
machine_state() {
  (
    cd "$PLAT_ROOT" || exit 1
    find . \( -path './drive_c/Users/*/AppData/Local/Temp' -o -path './drive_c/ProgramData/QuillGroup' \) \
      -prune -o -type d -print | LC_ALL=C sort
    find . \( -path './drive_c/Users/*/AppData/Local/Temp' -o -path './drive_c/ProgramData/QuillGroup' \) \
      -prune -o -type f ! -name registry.lock ! -path ./broadcast.log -print | LC_ALL=C sort |
      while IFS= read -r f; do sha256sum "$f"; done
  )
}

# Makes the machine root as a first program run makes it (its known folders, its registry seeded),
# so that it can be taken as it is before the installer starts.
seed_machine() {
  "$registry_probe" get 'Software\Microsoft\Windows\CurrentVersion' ProgramFilesDir >/dev/null ||
    fail "the machine cannot be made"
  # A program named by a path of the machine: the platform layer makes the known folders as it
  # looks for it (there is none).
  "$run_command_line" 'C:\no program.exe' >/dev/null 2>&1 || true
}

# A sample that needs a machine of its own (the desktop sample: its variables, the host program's
# INI file, with a [Paths] section of its own: the section an installation adds to a file without
# one stays, empty, after the uninstallation) finds it; the argument is machine_registry.
prepare_sample_machine() {
  [ -f "$sample/machine.reg" ] || return 0
  "$1" import "$sample/machine.reg" >"$out/machine.txt" 2>&1 ||
    fail "the machine's registry cannot be imported: $(cat "$out/machine.txt")"
  mkdir -p "$PLAT_ROOT/drive_c/Host App"
  printf '[General]\r\nName=Host\r\n\r\n[Paths]\r\nData=C:\\Data\r\n' \
    >"$PLAT_ROOT/drive_c/Host App/host.ini"
}
