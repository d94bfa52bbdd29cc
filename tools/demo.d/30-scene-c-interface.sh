# The scene library through its C interface, as a host written in C uses it: tarncefapi.so is
# copied beside the sample plugin metadata (the library reads TarnPlugins.json from its own folder)
# and loaded by scene_demo, which builds a material, prints its plugin JSON, saves it as a tnmat
# file with its texture copied into "maps", and reads the file back into a second scene.
build=$1
here=$(cd "$(dirname "$0")/../.." && pwd)
work="$PLAT_ROOT/scene-demo"
mkdir -p "$work"
cp "$build/tarncefapi/tarncefapi.so" "$here/samples/scene/TarnPlugins.json" "$work/"
set +e
"$build/tools/scene_demo" "$work/tarncefapi.so" "$work"
echo "scene_demo exit code: $?"
if [ -f "$work/Brick.tnmat" ]; then
  echo "-- files written: $(cd "$work" && ls Brick.tnmat maps/* | tr '\n' ' ')"
  echo "-- Brick.tnmat: its assets (dependencies first) and the bitmap's file value:"
  tr -d '\r' < "$work/Brick.tnmat" | grep -A1 -E '<Asset |name="file"' | grep -v -E '^--$|<plugin>'
  echo "-- (the whole file: $(wc -l < "$work/Brick.tnmat") lines)"
fi
