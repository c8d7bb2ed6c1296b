#!/bin/sh
# Runs a command on a virtual display of 1024x768, inside a session bus with
# the accessibility bus up, as the program meets an operator's desktop with
# an assistive tool:  tests/outside/outside.sh CMD...
# OUTSIDE_DISPLAY=N takes display :N instead of the first free one (on a
# machine whose displays are shared out between runs).
here=$(dirname "$0")
if [ -n "$OUTSIDE_DISPLAY" ]; then
  server="-n $OUTSIDE_DISPLAY"
else
  server="-a"
fi
exec xvfb-run $server -s "-screen 0 1024x768x24 -nolisten tcp" \
  dbus-run-session -- "$here/../../scripts/with-accessibility.sh" "$@"
