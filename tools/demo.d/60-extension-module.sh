# The extension module in a Ruby host: Pim2017.so is staged as the product installs it, with its
# data files (scenes/), the tarncefapi library, its plugin metadata and the stand-in UI program
# beside it and the stand-in renderer SDK in tarnrigkit/bin. Debian's ruby plays the host: it loads
# the SketchUp stand-in's classes, defines Tarn and requires the module; Tarn.init starts the
# renderer SDK and the UI program and runs the product's main script, which registers a UI event
# and shows a window; the host then fills and shows the about window and pumps its messages for a
# moment, while the UI program sends the registered event (its scenario), which reaches the
# script's block.
build=$1
here=$(cd "$(dirname "$0")/../.." && pwd)
folder="$PLAT_ROOT/extension-demo/Plugins/tarn"
mkdir -p "$folder/tarnrigkit/bin" "$folder/tarnkesto-win32-x64" "$folder/scripts"
cp "$build/pim/Pim2017.so" "$build/tarncefapi/tarncefapi.so" "$here/samples/scene/TarnPlugins.json" \
  "$folder/"
cp -r "$here/pim/data/." "$folder/"
cp "$build/tarncefapi/tarnkesto-win32-x64/tarnkesto.exe" "$folder/tarnkesto-win32-x64/"
cp "$build/platform/tarnsdk/TarnSDKLibrary.so" "$build/platform/tarnsdk/TarnSDKClasses.json" \
  "$folder/tarnrigkit/bin/"
cat > "$folder/scripts/main.rb" <<'RUBY'
puts "main.rb: running in #{Tarn.get_build_version}"
Tarn.on("materialEdited") { |*args| puts "main.rb: materialEdited #{args.inspect}" }
Tarn.show_window("renderSettings")
RUBY
cat > "$PLAT_ROOT/extension-demo/scenario.json" <<'JSON'
{"steps": [{"expect": "registerEvent"}, {"send": "materialEdited", "args": ["/Brick", "diffuse"]}]}
JSON
transcript="$PLAT_ROOT/extension-demo/kesto.jsonl"
export TARNKESTO_TRANSCRIPT="$transcript" TARNKESTO_SCENARIO="$PLAT_ROOT/extension-demo/scenario.json"
set +e
(cd "$PLAT_ROOT/extension-demo" && ruby -e '
  $LOAD_PATH.unshift(ARGV[0])
  require "sketchup"
  module Tarn; end
  require ARGV[1]
  puts "Tarn.init: #{Tarn.init(ARGV[2]).inspect}, again: #{Tarn.init(ARGV[2]).inspect}"
  puts "cache folder: #{Tarn::QUILL_GROUP_CACHE.sub(ENV["PLAT_ROOT"], "<machine root>")}"
  puts "renderer: #{Tarn.get_version_details}"
  Tarn.show_about
  deadline = Time.now + 2
  while Time.now < deadline
    Tarn.pump_message
    sleep 0.05
  end
' "$build/platform/sketchup/ruby" "$folder/Pim2017.so" "$folder/scripts/loader.rb")
echo "ruby exit code: $?"
# The UI program ends soon after its parent is gone.
for _ in $(seq 50); do grep -q '"dir":"exit"' "$transcript" 2>/dev/null && break; sleep 0.1; done
echo "-- what the UI program saw:"
jq -c 'select(.dir == "start") | {hostApp, env}' "$transcript"
jq -c 'select(.dir == "sent" or .dir == "reply") | [.dir, .name, .args]' "$transcript"
jq -c 'select(.dir == "action") | [.name, (.args | map(if length > 60 then .[0:60] + "..." else . end))]' \
  "$transcript" | sed "s|$PLAT_ROOT|<machine root>|g"
jq -c 'select(.dir == "registered" or .dir == "exit")' "$transcript"
