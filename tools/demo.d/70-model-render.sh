# A model rendered from a Ruby session: the extension module staged as in the previous step, Debian's
# ruby as the host with the SketchUp stand-in; the session opens the sample model
# samples/model/house.json, parses it with Tarn.parse_model, writes its textures, materials,
# meshes (Tarn.create_mesh) and placed instances into the live renderer with a camera and a light,
# renders with the stand-in renderer SDK, exports the scene and writes the picture (640 x 480) as a
# PNG (tools/demo.d/model-render.rb says how). The picture is kept as <build>/demo/model.png.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")/../.." && pwd)
work="$PLAT_ROOT/model-demo"
folder="$work/Plugins/tarn"
mkdir -p "$folder/tarnrigkit/bin" "$folder/tarnkesto-win32-x64" "$folder/scripts"
cp "$build/pim/Pim2017.so" "$build/tarncefapi/tarncefapi.so" "$here/samples/scene/TarnPlugins.json" \
  "$folder/"
cp "$build/tarncefapi/tarnkesto-win32-x64/tarnkesto.exe" "$folder/tarnkesto-win32-x64/"
cp "$build/platform/tarnsdk/TarnSDKLibrary.so" "$build/platform/tarnsdk/TarnSDKClasses.json" \
  "$folder/tarnrigkit/bin/"
echo 'puts "main.rb: running in #{Tarn.get_build_version}"' > "$folder/scripts/main.rb"
transcript="$work/kesto.jsonl"
export TARNKESTO_TRANSCRIPT="$transcript"
(cd "$work" && ruby "$here/tools/demo.d/model-render.rb" "$build/platform/sketchup/ruby" \
  "$folder/Pim2017.so" "$folder/scripts/loader.rb" "$here/samples/model/house.json" \
  "$folder/tarnrigkit/bin/TarnSDKLibrary.so" "$work")
# The UI program ends soon after its parent is gone.
for _ in $(seq 50); do grep -q '"dir":"exit"' "$transcript" 2>/dev/null && break; sleep 0.1; done
echo "-- the picture:"
pngcheck "$work/model.png" | sed "s|$work/||"
identify "$work/model.png" | sed "s|$work/||"
mkdir -p "$build/demo"
cp "$work/model.png" "$build/demo/model.png"
echo "kept as $build/demo/model.png"
