# The installer program on the sample product: the packing tool appends the product's payload (its
# script and file sets) to the program, the payload is listed back through the installer's own
# reader, and the packed installer runs unattended on the console with -debug=2: its self-check, the
# payload read from behind its image, switches, debug log, rights probe, the engine's start-up and
# the console's walk through the dialogs run for real; the install actions are not built yet, so
# nothing is installed.
build=$1
here=$(cd "$(dirname "$0")/../.." && pwd)
set +e
setup="$PLAT_ROOT/drive_c/Downloads/tarn-setup"
mkdir -p "$(dirname "$setup")"
"$build/tools/installer_pack" --installer="$build/installer/main/installer" --out="$setup" \
  "$here/samples/product/install.xml"
echo "-- payload of C:\\Downloads\\tarn-setup, read back:"
"$build/tools/installer_pack" --list="$setup" --offset=image
"$setup" -gui=0 -auto -debug=2 < /dev/null
echo "installer exit code: $?"
log=$(ls "$PLAT_ROOT"/drive_c/Users/*/AppData/Local/Temp/installer_debug_*.log 2>/dev/null | head -n 1)
if [ -n "$log" ]; then
  echo "-- debug log ($(basename "$log")):"
  tr -d '\r' < "$log"
fi
