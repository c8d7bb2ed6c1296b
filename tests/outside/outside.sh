#!/bin/sh
# Runs a command on a virtual display of 1024x768, inside a session bus with
# the accessibility bus up, as the program meets an operator's desktop with
# an assistive tool:  tests/outside/outside.sh CMD...
here=$(dirname "$0")
exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
  dbus-run-session -- "$here/../../scripts/with-accessibility.sh" "$@"
