# The installer program itself on the sample product's script, with a debug log: switches, debug log,
# rights probe and the engine's start-up run for real; the front ends and the install actions are
# not built yet, so it stops there (exit code 255, "nothing was installed").
build=$1
here=$(cd "$(dirname "$0")/../.." && pwd)
set +e
"$build/installer/main/installer" -bin="$here/samples/product/install.xml" -gui=0 -debug=2
echo "installer exit code: $?"
log=$(ls "$PLAT_ROOT"/drive_c/Users/*/AppData/Local/Temp/installer_debug_*.log 2>/dev/null | head -n 1)
if [ -n "$log" ]; then
  echo "-- debug log ($(basename "$log")):"
  tr -d '\r' < "$log"
fi
