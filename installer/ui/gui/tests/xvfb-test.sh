#!/bin/sh
# Runs a graphical test program on a virtual X server of its own (a free display number is picked,
# searched from one that depends on the process, so that tests started together in parallel rarely
# race for the same number). Listing the tests needs no display.
for arg in "$@"; do
  case "$arg" in
    --gtest_list_tests) exec "$@" ;;
  esac
done
exec xvfb-run -a -n "$((100 + $$ % 900))" -s "-screen 0 1280x1024x24" "$@"
