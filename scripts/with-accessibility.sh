#!/bin/sh
# Runs a command with the accessibility bus up, inside a session bus
# (dbus-run-session -- scripts/with-accessibility.sh CMD...), so that Qt's
# accessibility bridge follows every window the command opens.
/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
sleep 1
"$@"
rc=$?
kill "$launcher" 2>/dev/null
exit $rc
