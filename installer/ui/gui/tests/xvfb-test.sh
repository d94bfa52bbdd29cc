#!/bin/sh
# Runs a graphical test program on a virtual X server of its own (a free display number is picked,
# so tests run in parallel). Listing the tests needs no display.
for arg in "$@"; do
  case "$arg" in
    --gtest_list_tests) exec "$@" ;;
  esac
done
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
