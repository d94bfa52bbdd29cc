# The UI bridge end to end: tarncefapi.so is staged in a root folder with its plugin metadata, the
# material swatch scenes, the stand-in UI program (tarnkesto-win32-x64/tarnkesto.exe) and the
# stand-in renderer SDK. bridge_demo loads the library, starts the bridge and lets the UI program
# run tools/bridgedemo/scenario.json: a parameter edit, a new texture, a material preview (its
# picture written as a PNG file), a distributed-rendering host, then shutdown.
build=$1
here=$(cd "$(dirname "$0")/../.." && pwd)
root="$PLAT_ROOT/ui-bridge-demo"
fixtures="$here/tarncefapi/bridge/tests/dispatch/fixtures"
mkdir -p "$root/tarnkesto-win32-x64" "$root/session/pictures"
cp "$build/tarncefapi/tarncefapi.so" "$fixtures/TarnPlugins.json" "$root/"
cp -r "$fixtures/scenes" "$root/"
cp "$build/tarncefapi/tarnkesto-win32-x64/tarnkesto.exe" "$root/tarnkesto-win32-x64/"
cp "$build/platform/tarnsdk/TarnSDKLibrary.so" "$build/platform/tarnsdk/TarnSDKClasses.json" "$root/"
export TARNKESTO_SCENARIO="$here/tools/bridgedemo/scenario.json"
export TARNKESTO_TRANSCRIPT="$root/session/kesto.jsonl"
export TARNKESTO_OUTPUT="$root/session/pictures"
set +e
"$build/tools/bridge_demo" "$root/tarncefapi.so" "$root"
echo "bridge_demo exit code: $?"
# The UI program ends within a second of confirming the shutdown.
for _ in $(seq 50); do grep -q '"dir":"exit"' "$TARNKESTO_TRANSCRIPT" 2>/dev/null && break; sleep 0.1; done
echo "-- the UI program's requests and their replies:"
jq -c 'select(.dir == "sent" or .dir == "reply") | [.dir, .name, .args]' "$TARNKESTO_TRANSCRIPT"
echo "-- the actions it got (preview pictures by file name):"
jq -c 'select(.dir == "action") | [.name, .args]' "$TARNKESTO_TRANSCRIPT" | uniq -c
jq -c 'select(.dir == "exit")' "$TARNKESTO_TRANSCRIPT"
echo "-- preview pictures:"
for picture in "$TARNKESTO_OUTPUT"/*.png; do
  [ -e "$picture" ] || { echo "none"; break; }
  pngcheck "$picture" | sed "s|$TARNKESTO_OUTPUT/||"
done
