#!/bin/sh
# Runs a graphical test program on a virtual X server of its own (run-on-xvfb.sh). Listing the
# tests needs no display.
for arg in "$@"; do
  case "$arg" in
    --gtest_list_tests) exec "$@" ;;
  esac
done
exec "$(dirname "$0")/run-on-xvfb.sh" 1280x1024x24 "$@"
