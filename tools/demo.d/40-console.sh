# A console installation of the console sample (samples/console) on a terminal: tmux runs the
# installer in an 80 x 24 terminal and the script answers as a user would, waiting each time for
# the question to appear. Each screen the installation passes is printed as the terminal showed it,
# then the files it installed and the answers it saved; those answers then repeat the installation
# unattended on a second machine. Each machine is a fresh root of its own.
build=$1
here=$(cd "$(dirname "$0")/../.." && pwd)
if ! command -v tmux > /dev/null; then
  echo "tmux is missing (scripts/install-deps.sh installs it)"
  exit 0
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/tarn-console.XXXXXX")
sock="$work/socket"
tmx() { tmux -f /dev/null -S "$sock" "$@"; }
trap 'tmx kill-server 2> /dev/null; rm -rf "$work"' EXIT
export PLAT_ROOT="$work/machine"
mkdir -p "$PLAT_ROOT"
# The files under a folder of the machine, with their sizes.
listing() {
  (cd "$1" && find . -type f -printf '  %P (%s bytes)\n' | sort)
}

# The console sample packed into an installer at C:\Setup (a console installation saves its answers
# beside the program).
mkdir -p "$PLAT_ROOT/drive_c/Setup"
program="$PLAT_ROOT/drive_c/Setup/installer"
"$build/tools/installer_pack" --installer="$build/installer/main/installer" --out="$program" \
  "$here/samples/console/install.xml" > /dev/null

tmx new-session -d -s demo -x 80 -y 24 -e "PLAT_ROOT=$PLAT_ROOT" \
  "tmux -f /dev/null -S '$sock' wait-for go; '$program' -gui=0; echo \$? > '$work/status'; exec sleep 600"
tmx pipe-pane -t demo "cat >> '$work/output'"
tmx wait-for -S go

# Waits until the terminal has shown a text (n times); gives up after two minutes.
waitfor() {
  local text=$1 n=${2:-1} tries=0
  while [ "$(grep -o -F -- "$text" "$work/output" 2> /dev/null | wc -l)" -lt "$n" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 2400 ]; then
      echo "(gave up waiting for \"$text\")"
      exit 1
    fi
    sleep 0.05
  done
}
screen() {
  echo "---- screen: $1"
  tmx capture-pane -p -t demo | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
}
answer() {
  tmx send-keys -t demo -l "$1"
  tmx send-keys -t demo Enter
}

waitfor "Press Enter to continue..."
screen "welcome"
answer ""
waitfor "Press ENTER for the next page..."
screen "the licence, first page"
answer ""
waitfor "Press ENTER for the next page..." 2
screen "the licence, last page"
answer ""
waitfor "Do you accept the licence agreement?"
answer "yes"
waitfor "Press Enter to continue..." 2
answer ""
waitfor "Press ENTER for the next page..." 3
screen "the notes, written in the installer's markup"
answer ""
waitfor "Install into"
answer ""
waitfor "Enter your choice"
answer "2"
waitfor "Install the example scenes?"
answer "no"
waitfor "Your name:"
answer "Ada"
waitfor "Licence key:"
answer "not shown"
waitfor "Tarn for SketchUp is ready."
for i in $(seq 1 2400); do [ -s "$work/status" ] && break; sleep 0.05; done
screen "the questions and the end (the licence key was typed without echo)"
echo "installer exit code: $(cat "$work/status" 2> /dev/null)"
echo "---- installed into C:\\Program Files\\Tarn"
listing "$PLAT_ROOT/drive_c/Program Files/Tarn"
echo "---- C:\\Setup\\config.xml"
tr -d '\r' < "$PLAT_ROOT/drive_c/Setup/config.xml"

# The same installation on a second machine, unattended, from the saved answers.
first=$PLAT_ROOT
export PLAT_ROOT="$work/second"
mkdir -p "$PLAT_ROOT/drive_c/Setup"
cp "$first/drive_c/Setup/installer" "$first/drive_c/Setup/config.xml" "$PLAT_ROOT/drive_c/Setup/"
echo "---- a second machine: installer -gui=0 -configFile=C:\\Setup\\config.xml < /dev/null"
"$PLAT_ROOT/drive_c/Setup/installer" -gui=0 '-configFile=C:\Setup\config.xml' < /dev/null
echo "installer exit code: $?"
echo "---- installed into C:\\Program Files\\Tarn"
listing "$PLAT_ROOT/drive_c/Program Files/Tarn"
