# wine-common.sh — what the Wine tests share: a virtual X display, one fresh 64-bit Wine
# prefix with a persistent server, and the waits and checks around Wine processes.
# Sourced by tools/installer-test.
#
# The sourcing script sets, before it calls anything here:
#   test_name   the prefix of every message ("wine-test")
#   work        its temporary folder; the prefix is made in $work/prefix
# and gets: wine, wineserver, WINEPREFIX (exported), xvfb_pid, started (background Wine
# processes that wine_cleanup stops), say, fail (sets step_failed), die, and the functions
# below. wine_cleanup is meant for the script's EXIT trap.

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and their installers would stall the first start.
export WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid=""
started=()
step_failed=0

say() { echo "$test_name: $*"; }
fail() { echo "$test_name: FAIL: $*" >&2; step_failed=1; }
die() { echo "$test_name: FAIL: $*" >&2; exit 1; }
now_ms() { date +%s%3N; }
# Stops a background process of this script at once.
stop() { { kill -9 "$1"; wait "$1"; } 2>/dev/null; }

# Stops every Wine process of the prefix, the Wine server and Xvfb, and removes $work
# unless $1 is 1 (keep it).
wine_cleanup() {
    local pid
    for pid in "${started[@]}"; do
        in_prefix "$pid" && stop "$pid"
    done
    # Ends every process of the prefix (including any program a test may have started)
    # and the server itself.
    [ -d "$WINEPREFIX" ] && "$wineserver" -k 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    if [ "${1:-0}" = 1 ]; then
        echo "$test_name: kept $work"
    else
        rm -rf "$work"
    fi
}

# A Unix path as Wine sees it, through drive Z:.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# Waits until process $1 ends, at most $2 ms counted from $3 (a now_ms time; default: now).
# On success sets exit_code and elapsed_ms.
wait_for_exit() {
    local pid=$1 limit=$2 start=${3:-$(now_ms)}
    while kill -0 "$pid" 2>/dev/null; do
        (( $(now_ms) - start > limit )) && return 1
        sleep 0.05
    done
    elapsed_ms=$(( $(now_ms) - start ))
    wait "$pid"
    exit_code=$?
    return 0
}

# Waits up to $1 seconds until the command "${@:2}" succeeds.
poll() {
    local limit=$1 start
    shift
    start=$(now_ms)
    until "$@"; do
        (( $(now_ms) - start > limit * 1000 )) && return 1
        sleep 0.1
    done
}

# Whether process $1 is a Wine process of this test's prefix.
in_prefix() { tr '\0' '\n' 2>/dev/null <"/proc/$1/environ" | grep -xF "WINEPREFIX=$WINEPREFIX" >/dev/null; }

# Unix process ids of this prefix's Wine processes whose command line matches $1.
prefix_processes() {
    local env pid
    for env in /proc/[0-9]*/environ; do
        pid=${env#/proc/}
        pid=${pid%/environ}
        in_prefix "$pid" || continue
        tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" | grep -iE "$1" >/dev/null && echo "$pid"
    done
}
no_prefix_processes() { [ -z "$(prefix_processes "$1")" ]; }

# Waits up to $2 seconds for a visible X window of process $1 titled exactly $title while
# that process runs; sets window ("" when there is none).
wait_for_window() {
    local pid=$1 limit=$2 start
    start=$(now_ms)
    window=""
    while :; do
        window=$(xdotool search --all --onlyvisible --pid "$pid" --name "^$title\$" 2>/dev/null | head -n 1)
        [ -n "$window" ] && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        (( $(now_ms) - start > limit * 1000 )) && return 1
        sleep 0.1
    done
}

# Fraction of the pixels of picture $1 (crop $2, WxH+X+Y) that are not (nearly) black.
lit_fraction() { convert "$1" -crop "$2" +repage -colorspace Gray -threshold 3% -format '%[fx:mean]' info:; }

screenshot() { import -display "$DISPLAY" -window root "$1" 2>/dev/null; }

# The display numbers the Wine tests may take, one a line: WINE_TEST_DISPLAYS=FIRST-LAST,
# 111-130 unless set (a shared machine gives each of its users a range of their own).
display_numbers() {
    local range=${WINE_TEST_DISPLAYS:-111-130}
    [[ "$range" =~ ^[0-9]+-[0-9]+$ ]] || die "WINE_TEST_DISPLAYS is '$range', not FIRST-LAST"
    seq "${range%-*}" "${range#*-}"
}
# Whether display number $1 is free: no lock file and no socket.
display_free() { [ ! -e "/tmp/.X$1-lock" ] && [ ! -e "/tmp/.X11-unix/X$1" ]; }

# Starts Xvfb (1024x768x24) on a free display and exports DISPLAY. Another test may take
# the same number at the same moment; then the next one is tried.
start_xvfb() {
    local n
    for n in $(display_numbers); do
        display_free "$n" || continue
        Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
        xvfb_pid=$!
        export DISPLAY=":$n"
        poll 10 xdotool getdisplaygeometry >/dev/null 2>&1 && break
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
        xvfb_pid=""
    done
    [ -n "$xvfb_pid" ] || die "could not start Xvfb on any display of $(display_numbers | sed -n '1p;$p' | paste -sd-)"
    say "display $DISPLAY"
}

# Makes the fresh prefix and keeps its server running, then imports the registry file $1
# (REGEDIT4) on top of the settings every test needs:
# - Wine leaves its windows to no window manager. By default it hands top-level windows
#   to one, and with none on Xvfb each window that goes away first waits two seconds for
#   a window manager to withdraw it, which would count against the program's own exit.
# - A crash prints its backtrace and ends the process with a non-zero code, instead of
#   waiting for someone to close a crash dialog.
make_prefix() {
    local extra=${1:-} start
    say "making a fresh Wine prefix (about a minute)"
    start=$(now_ms)
    timeout 300 "$wine" wineboot --init >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; die "wineboot failed"; }
    timeout 300 "$wineserver" -w || die "the Wine server did not settle after wineboot"
    # Keep one server for the whole test: every later start is then quick. It runs on after
    # this returns, so it gets none of the caller's output: whoever reads that (a pipe) would
    # wait for it to end.
    "$wineserver" -p </dev/null >"$work/wineserver.log" 2>&1 || die "could not start the Wine server"
    {
        echo 'REGEDIT4'
        echo
        echo '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]'
        echo '"Managed"="N"'
        echo
        echo '[HKEY_CURRENT_USER\Software\Wine\WineDbg]'
        echo '"ShowCrashDialog"=dword:00000000'
        echo
        echo '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]'
        echo '"Debugger"=-'
        [ -n "$extra" ] && tail -n +2 "$extra"
    } >"$work/settings.reg"
    timeout 120 "$wine" regedit /S "$(winpath "$work/settings.reg")" >/dev/null 2>&1 || die "could not change the prefix's settings"
    say "prefix ready in $(( ($(now_ms) - start) / 1000 )) s"
}
