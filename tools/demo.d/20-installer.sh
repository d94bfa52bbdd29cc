# The installer program on the sample product: the packing tool appends the product's payload (its
# script and file sets) to the program and the payload is listed back through the installer's own
# reader; the machine gets SketchUp 2017 with a loader of the user's own, which the product replaces
# (saved first). The packed installer runs unattended on the console and installs the product; what
# changed in the machine root is listed (files with their sizes, registry keys added), then the
# uninstall command the product registered runs and the machine root is compared with its snapshot.
build=$1
here=$(cd "$(dirname "$0")/../.." && pwd)
set +e
reg="$build/tools/machine_registry"
work=$(mktemp -d "${TMPDIR:-/tmp}/tarn-installer.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$reg" import "$here/samples/product/machine.reg"
plugins="$PLAT_ROOT/drive_c/Program Files/SketchUp/SketchUp 2017/Plugins"
mkdir -p "$plugins"
printf '# the user'"'"'s own loader\n' > "$plugins/tarn_loader.rb"

setup="$PLAT_ROOT/drive_c/Downloads/tarn-setup"
mkdir -p "$(dirname "$setup")"
"$build/tools/installer_pack" --installer="$build/installer/main/installer" --out="$setup" \
  "$here/samples/product/install.xml"
echo "-- payload of C:\\Downloads\\tarn-setup, read back:"
"$build/tools/installer_pack" --list="$setup"

# The machine root's files (size and MD5) and registry keys, leaving out the registry's own files,
# the user's temporary folder and the machine-wide clean-up log (it accumulates by design).
snapshot() {
  (cd "$PLAT_ROOT" && find . -path ./registry -prune \
    -o -path './drive_c/Users/*/AppData/Local/Temp' -prune \
    -o -path './drive_c/ProgramData/QuillGroup' -prune -o -type f -print |
    while IFS= read -r file; do
      printf '%s\t%s\t%s\n' "$file" "$(stat -c %s "$file")" "$(md5sum < "$file" | cut -c1-32)"
    done | LC_ALL=C sort) > "$1.files"
  for hive in HKLM HKCU HKCR HKU; do "$reg" export "$hive"; done | tr -d '\r' > "$1.reg"
  grep '^\[' "$1.reg" | LC_ALL=C sort > "$1.keys"
}
snapshot "$work/before"

echo "-- unattended installation:"
"$setup" -gui=0 -auto < /dev/null
echo "installer exit code: $?"
snapshot "$work/installed"
echo "-- files added or changed (bytes, path):"
LC_ALL=C comm -13 "$work/before.files" "$work/installed.files" |
  awk -F'\t' '{ sub(/^\.\/drive_c\//, "C:/", $1); gsub(/\//, "\\", $1); printf "%8d  %s\n", $2, $1 }'
echo "-- registry keys added:"
LC_ALL=C comm -13 "$work/before.keys" "$work/installed.keys"
echo "-- the uninstall entry:"
"$reg" export 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Tarn for SketchUp' |
  tr -d '\r' | grep -v '^Windows Registry' | grep -v '^$'
echo "-- the action log (C:\\Program Files\\Tarn\\uninstall\\install.log):"
tr -d '\r' < "$PLAT_ROOT/drive_c/Program Files/Tarn/uninstall/install.log"

echo "-- uninstallation through the registered command (its program is C:\\Downloads\\tarn-setup):"
"$setup" -gui=0 '-uninstall=C:\Program Files\Tarn\uninstall\install.log' \
  '-uninstallApp=Tarn for SketchUp' < /dev/null
echo "uninstaller exit code: $?"
snapshot "$work/after"
if cmp -s "$work/before.files" "$work/after.files" && cmp -s "$work/before.reg" "$work/after.reg"; then
  echo "-- the machine root is back at its snapshot (files by MD5, registry)"
else
  echo "-- the machine root differs from its snapshot:"
  diff "$work/before.files" "$work/after.files"
  diff "$work/before.reg" "$work/after.reg"
fi
