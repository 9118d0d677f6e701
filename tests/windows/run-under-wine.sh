#!/usr/bin/env bash
# Runs a Windows test program under Wine on a virtual display.
# Usage: run-under-wine.sh WINEPREFIX PROGRAM [ARGUMENTS...]
#   The prefix is made on first use (Wine's first start takes a while) and kept: it is the
#   test machine's C: drive, so the plug-ins' data folder lives there, never in the user's
#   own Wine set-up.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 WINEPREFIX PROGRAM [ARGUMENTS...]" >&2
    exit 2
fi

export WINEPREFIX=$(realpath -m "$1")
shift
# Wine links the prefix's user folders to the Unix home and keeps its recycle bin in the
# freedesktop trash there: a home of the prefix's own keeps both out of the user's.
export HOME=$WINEPREFIX/unix-home
export XDG_DATA_HOME=$HOME/.local/share XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache
unset XDG_DOCUMENTS_DIR XDG_DESKTOP_DIR
export WINEDEBUG=-all
# No Mono or Gecko installer prompts: nothing here needs .NET or a web engine.
export WINEDLLOVERRIDES="mscoree,mshtml="
export PLINTH_TEST_ISOLATED=1

# Debian's wine64 package alone installs its loader and server outside the PATH.
find_tool() {
    local name
    for name in "$@"; do
        if command -v "$name" 2>/dev/null; then return 0; fi
        if [ -x "/usr/lib/wine/$name" ]; then echo "/usr/lib/wine/$name"; return 0; fi
    done
    return 0
}
wine=$(find_tool wine64 wine)
wineserver=$(find_tool wineserver wineserver64)
if [ -z "$wine" ] || [ -z "$wineserver" ]; then
    echo "$0: Wine is missing; run tools/install-dependencies.sh" >&2
    exit 1
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$XDG_DATA_HOME"
    "$wine" wineboot --init >/dev/null 2>&1 || true
    "$wineserver" --wait
fi

# Windows open inside a desktop window of Wine's own: without a window manager on the
# virtual display, hiding a top-level X window waits seconds for an answer that never comes.
# A crash prints its backtrace and ends the program instead of waiting on a dialog.
settings=(
    'HKCU\Software\Wine\Explorer|Desktop|REG_SZ|Default|"Desktop"="Default"'
    'HKCU\Software\Wine\Explorer\Desktops|Default|REG_SZ|1280x1024|"Default"="1280x1024"'
    'HKCU\Software\Wine\WineDbg|ShowCrashDialog|REG_DWORD|0|"ShowCrashDialog"=dword:00000000'
)
for setting in "${settings[@]}"; do
    IFS='|' read -r key name type value stored <<<"$setting"
    if ! grep -qF "$stored" "$WINEPREFIX/user.reg" 2>/dev/null; then
        "$wine" reg add "$key" /v "$name" /t "$type" /d "$value" /f >/dev/null 2>&1 || true
        "$wineserver" --wait
        if ! grep -qF "$stored" "$WINEPREFIX/user.reg"; then
            echo "$0: Wine could not set up its prefix in $WINEPREFIX" >&2
            exit 1
        fi
    fi
done

# The program and Wine's own desktop process share the display; the server is waited for
# inside it, so nothing of this run outlives the display. A program that hangs is ended
# after PLINTH_WINE_TIMEOUT seconds (below the test runner's time-out), with every process
# of this prefix, once Wine's debugger has printed the stack of every thread in them.
export PLINTH_WINE="$wine" PLINTH_WINESERVER="$wineserver"
export PLINTH_WINE_TIMEOUT=${PLINTH_WINE_TIMEOUT:-240}
# Wine's own report of a crash goes to standard error; the exit status of a crashed program
# is not reliably non-zero, so the report itself counts as the failure.
export PLINTH_WINE_ERRORS=$(mktemp)
trap 'rm -f "$PLINTH_WINE_ERRORS"' EXIT
status=0
bash "$(dirname "$0")/../support/with-virtual-display.sh" bash -c '
    status=0
    "$PLINTH_WINE" "$@" 2> >(tee "$PLINTH_WINE_ERRORS" >&2) &
    program=$!
    deadline=$((SECONDS + PLINTH_WINE_TIMEOUT))
    while kill -0 "$program" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
        sleep 0.2
    done
    if kill -0 "$program" 2>/dev/null; then
        echo "HANG: run-under-wine: $1 is still running after $PLINTH_WINE_TIMEOUT s (PLINTH_WINE_TIMEOUT)." >&2
        echo "The stacks of every thread of this prefix'"'"'s processes follow; then the run ends." >&2
        timeout 60 "$PLINTH_WINE" winedbg --command "bt all" >&2 || true
        "$PLINTH_WINESERVER" --kill || true
        wait "$program" || true
        status=124
    else
        wait "$program" || status=$?
    fi
    "$PLINTH_WINESERVER" --wait || true
    exit $status' run-under-wine "$@" || status=$?

if grep -q "^wine: Unhandled" "$PLINTH_WINE_ERRORS"; then
    echo "run-under-wine: $1 crashed" >&2
    [ "$status" -ne 0 ] || status=1
fi
exit $status
