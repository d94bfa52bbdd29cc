#!/bin/sh
# Writes a screenshot of the controls gallery on a virtual X server:
#   screenshot.sh <gallery program> <png file>
# The gallery says when it is drawn and where its window lies; ImageMagick's import takes that area.
set -eu
gallery=$1
out=$2
exec "$(dirname "$0")/../run-on-xvfb.sh" 1024x768x24 sh -c '
  set -eu
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  "$1" >"$fifo" &
  pid=$!
  read -r word x y w h <"$fifo"
  rm -f "$fifo"
  [ "$word" = ready ] || { kill "$pid"; exit 1; }
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$2"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
' screenshot "$gallery" "$out"
