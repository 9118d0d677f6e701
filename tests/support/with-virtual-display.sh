#!/usr/bin/env bash
# Runs a command under a virtual X display of its own and returns the command's status.
#
# The X server itself takes a free display number (-displayfd) and says which: runs that
# start side by side never pick the same one, as a scan of the lock files can. It never
# resets (-noreset): by default it resets when its last client goes, and a program that
# connects again just then, such as a test after the one before it closed its windows, is
# refused. It accepts only the cookie in a file of this run's own.
#
# usage: with-virtual-display.sh <command> [<argument>...]
set -euo pipefail

screen="${PLINTH_VIRTUAL_SCREEN:-1280x1024x24}"
work=$(mktemp -d "${TMPDIR:-/tmp}/plinth-display.XXXXXX")
server=
cleanUp()
{
    if [ -n "$server" ]; then
        kill "$server" 2> /dev/null || true
        wait "$server" 2> /dev/null || true
    fi
    rm -rf "$work"
}
trap cleanUp EXIT
trap 'exit 143' TERM INT HUP

touch "$work/auth"

# one cookie for whichever display number the server takes: family "wild", no number
printf 'ffff 0000  0000  0012 4d49542d4d414749432d434f4f4b49452d31 0010 %s\n' "$(mcookie)" \
    | xauth -q -f "$work/auth" nmerge -

mkfifo "$work/number"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset -auth "$work/auth" \
     3> "$work/number" > "$work/server.log" 2>&1 &
server=$!

# the number is written once the server takes connections
number=
read -r -t 60 number < "$work/number" || true

if [ -z "$number" ]; then
    echo "with-virtual-display: the X server did not start:" >&2
    cat "$work/server.log" >&2
    exit 1
fi

set +e
DISPLAY=":$number" XAUTHORITY="$work/auth" "$@"
status=$?
set -e
exit $status
