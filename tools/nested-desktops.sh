# Real desktops' Wayland compositors, nested in an Xvfb, for the test scripts: GNOME's
# mutter and KDE Plasma's KWin from Debian's packages. Sourced, never run; the script runs
# as root and defines fail MESSAGE (prints it and exits non-zero). Both compositors run as
# root here: unlike sway they accept it, and clients as root need no copies of the build.
# The X server stands for the screen: ImageMagick's import takes pictures of the outputs
# and xdotool is the person at the keyboard and the mouse.
#
#   nested_init DIR            where logs, runtime folders and the KWin copy go (the
#                              caller's temporary folder; it removes it)
#   nested_free_display N...   prints the first of the display numbers that is free
#   nested_xvfb N WxH          an Xvfb on display :N of that size (fails if :N is taken)
#   nested_gnome COUNT WxH     mutter, nested, with COUNT dummy outputs of WxH side by side
#   nested_kde COUNT WxH       kwin_wayland with COUNT outputs of WxH, one X window each,
#                              moved side by side
#   "${nested_client[@]}" PROGRAM ARGS...
#                              runs a client of the desktop: WAYLAND_DISPLAY,
#                              XDG_RUNTIME_DIR and DBUS_SESSION_BUS_ADDRESS name it, DISPLAY
#                              is unset; env execs, so $! of a client started with & is
#                              the program's own id
#   nested_shot K FILE         a PNG of output K (1, 2, ...): its part of the X screen
#   nested_output_drawn K      true when output K is not all black (mutter's background
#                              shows where no client draws; KWin's outputs stay black)
#   nested_pointer_to K [X Y]  the pointer to X,Y of output K (its centre without X Y)
#   nested_motion DX DY        the pointer moved by DX,DY pixels
#   nested_key KEY             one key (xdotool's names: space, Return, a, ...)
#   nested_click [BUTTON]      one click (button 1 without BUTTON)
#   nested_stop_desktop        ends the compositor and its bus, leaving the Xvfb
#   nested_stop                ends everything started here, newest first (for the trap)
#
# After nested_gnome or nested_kde: nested_wayland_display and nested_runtime name the
# socket, nested_bus the session bus, nested_log the compositor's log, and
# nested_outputs the number of outputs. Output K is the compositor's K-th (mutter's
# dummies and KWin's windows from left to right).
#
# Keys and clicks go to the X window under the pointer (the X server's focus follows the
# pointer, there is no window manager): move the pointer into an output first. mutter
# ignores events sent to a window (xdotool's --window), so none of these use it.
#
# One desktop at a time; every wait is bounded. Needs tools/test-common.sh sourced first.

nested_dir=""
nested_x=""                 # the X display, :N
nested_xvfb_pid=""
nested_desktop_pids=()      # the compositor and its bus, newest last
nested_wayland_display=""
nested_runtime=""
nested_bus=""
nested_log=""
nested_outputs=0
nested_client=()
nested_out_x=()             # output K's place on the X screen, at index K
nested_out_y=()
nested_out_w=()
nested_out_h=()

nested_init() {
  nested_dir=$1
  mkdir -p "$nested_dir"
  for tool in Xvfb xdpyinfo xwininfo xdotool import convert dbus-daemon; do
    command -v "$tool" >/dev/null || fail "$tool is missing (tools/setup installs it)"
  done
}

nested_display_free() { [ ! -e "/tmp/.X$1-lock" ] && [ ! -e "/tmp/.X11-unix/X$1" ]; }
nested_free_display() {
  local n
  for n in "$@"; do nested_display_free "$n" && { echo "$n"; return 0; }; done
  fail "no free X display among :$*"
}

nested_xvfb() {
  local n=$1 size=$2
  [ -n "$nested_dir" ] || fail "nested_xvfb before nested_init"
  [ -z "$nested_xvfb_pid" ] || fail "an Xvfb runs already on $nested_x"
  # Another X server on :N would take our clients' pictures and keys: refuse, do not share.
  nested_display_free "$n" || fail "display :$n is taken (another X server runs there or left its lock)"
  Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >"$nested_dir/xvfb.log" 2>&1 &
  nested_xvfb_pid=$!
  nested_x=":$n"
  wait_for 10 "Xvfb on :$n" nested_x_answers
}
nested_x_answers() {
  kill -0 "$nested_xvfb_pid" 2>/dev/null || fail "Xvfb on $nested_x ended: $(tail -n 3 "$nested_dir/xvfb.log")"
  DISPLAY=$nested_x timeout 5 xdpyinfo >/dev/null 2>&1
}

# A session bus and a runtime folder of the desktop's own; the compositor is started next.
nested_prepare() {  # NAME
  [ -n "$nested_xvfb_pid" ] || fail "start an Xvfb (nested_xvfb) before a desktop"
  [ ${#nested_desktop_pids[@]} -eq 0 ] || fail "a desktop runs already (nested_stop_desktop first)"
  nested_runtime=$(mktemp -d "$nested_dir/run.XXXXXX")
  chmod 700 "$nested_runtime"
  nested_wayland_display=$1
  nested_log="$nested_dir/$1.log"
  : >"$nested_log"
  rm -f "$nested_dir/bus.address"
  dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$nested_dir/bus.address" \
    >>"$nested_log" 2>&1 &
  nested_desktop_pids+=("$!")
  wait_for 5 "the session bus" test -s "$nested_dir/bus.address"
  nested_bus=$(head -n 1 "$nested_dir/bus.address")
  nested_client=(env -u DISPLAY WAYLAND_DISPLAY="$nested_wayland_display" XDG_RUNTIME_DIR="$nested_runtime"
                 DBUS_SESSION_BUS_ADDRESS="$nested_bus")
}
nested_compositor_runs() {  # WHAT
  kill -0 "${nested_desktop_pids[-1]}" 2>/dev/null ||
    fail "$1 ended at its start: $(tail -n 5 "$nested_log")"
}
nested_socket_ready() { nested_compositor_runs "$1" && [ -S "$nested_runtime/$nested_wayland_display" ]; }

# The X windows of the X screen's top level whose name matches PATTERN, as "ID WxH+X+Y",
# oldest first.
nested_x_windows() {
  DISPLAY=$nested_x timeout 5 xwininfo -root -children 2>/dev/null |
    sed -n "s/^ *\(0x[0-9a-f]*\) \"$1\": ([^)]*) *\([0-9]*x[0-9]*+-*[0-9]*+-*[0-9]*\).*/\1 \2/p" |
    while read -r id geometry; do echo "$((id)) $id $geometry"; done | sort -n | cut -d' ' -f2-
}
nested_geometry_of() {  # ID: "WxH+X+Y" of a top-level window, as xwininfo reports it
  DISPLAY=$nested_x timeout 5 xwininfo -id "$1" 2>/dev/null | awk '
    /Absolute upper-left X:/ {x=$NF} /Absolute upper-left Y:/ {y=$NF}
    /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print w "x" h "+" x "+" y}'
}
nested_set_output() {  # K W H X Y
  nested_out_w[$1]=$2
  nested_out_h[$1]=$3
  nested_out_x[$1]=$4
  nested_out_y[$1]=$5
}

nested_gnome() {
  local count=$1 size=$2 w h
  command -v mutter >/dev/null || fail "mutter is missing (tools/setup installs it)"
  w=${size%x*}
  h=${size#*x}
  nested_prepare "gnome-${nested_x#:}"
  # --no-x11: no Xwayland, so nothing but our clients can draw on the outputs; the dummy
  # monitors are one X window, the outputs side by side in it.
  DISPLAY=$nested_x DBUS_SESSION_BUS_ADDRESS=$nested_bus XDG_RUNTIME_DIR=$nested_runtime \
    MUTTER_DEBUG_NUM_DUMMY_MONITORS=$count MUTTER_DEBUG_DUMMY_MODE_SPECS=$size \
    mutter --nested --wayland --no-x11 --wayland-display="$nested_wayland_display" --sm-disable \
    >>"$nested_log" 2>&1 &
  nested_desktop_pids+=("$!")
  wait_for 20 "mutter's socket" nested_socket_ready mutter
  wait_for 10 "mutter's window of $((count * w))x$h" nested_gnome_window $((count * w)) "$h"
  nested_outputs=$count
  local k line x y
  line=$(nested_x_windows mutter | head -n 1)
  x=$(echo "$line" | sed 's/.*+\(-*[0-9]*\)+\(-*[0-9]*\)$/\1/')
  y=$(echo "$line" | sed 's/.*+\(-*[0-9]*\)+\(-*[0-9]*\)$/\2/')
  for ((k = 1; k <= count; k++)); do nested_set_output "$k" "$w" "$h" $((x + (k - 1) * w)) "$y"; done
  # Each output shows mutter's own background once it has drawn: only then is black on an
  # output a client's doing.
  for ((k = 1; k <= count; k++)); do wait_for 10 "mutter's background on output $k" nested_output_drawn "$k"; done
}
nested_gnome_window() { nested_compositor_runs mutter && nested_x_windows mutter | grep -q " ${1}x${2}+"; }
nested_output_drawn() { nested_shot "$1" "$nested_dir/drawn.png" && ! picture_black "$nested_dir/drawn.png"; }

nested_kde() {
  local count=$1 size=$2 w h
  command -v kwin_wayland >/dev/null || fail "kwin_wayland is missing (tools/setup installs it)"
  w=${size%x*}
  h=${size#*x}
  nested_prepare "kde-${nested_x#:}"
  # Debian's kwin_wayland carries a file capability (cap_sys_resource) that a root in a
  # container may be refused to execute; a plain copy has none. It keeps its name: KWin
  # picks its platform plugin by the program's name.
  mkdir -p "$nested_dir/kwin"
  cp /usr/bin/kwin_wayland "$nested_dir/kwin/kwin_wayland"
  DISPLAY=$nested_x DBUS_SESSION_BUS_ADDRESS=$nested_bus XDG_RUNTIME_DIR=$nested_runtime KWIN_COMPOSE=Q \
    "$nested_dir/kwin/kwin_wayland" --x11-display "$nested_x" --width "$w" --height "$h" \
    --output-count "$count" --socket "$nested_wayland_display" \
    --no-lockscreen --no-global-shortcuts --no-kactivities >>"$nested_log" 2>&1 &
  nested_desktop_pids+=("$!")
  wait_for 20 "KWin's socket" nested_socket_ready KWin
  wait_for 10 "KWin's $count windows" nested_kde_windows "$count"
  nested_outputs=$count
  # Every output is a window at 0,0: the K-th (the oldest first) goes to x = (K-1)*W.
  local k id
  k=1
  for id in $(nested_x_windows "KDE Wayland Compositor ($nested_wayland_display).*" | cut -d' ' -f1); do
    DISPLAY=$nested_x timeout 5 xdotool windowmove "$id" $(((k - 1) * w)) 0
    wait_for 5 "KWin's window $k moved" nested_window_at "$id" "${w}x${h}+$(((k - 1) * w))+0"
    nested_set_output "$k" "$w" "$h" $(((k - 1) * w)) 0
    k=$((k + 1))
  done
}
nested_kde_windows() {
  nested_compositor_runs KWin &&
    [ "$(nested_x_windows "KDE Wayland Compositor ($nested_wayland_display).*" | wc -l)" -eq "$1" ]
}
nested_window_at() { [ "$(nested_geometry_of "$1")" = "$2" ]; }

nested_check_output() {  # K
  [ "$1" -ge 1 ] && [ "$1" -le "$nested_outputs" ] 2>/dev/null ||
    fail "there is no output $1 (the desktop has $nested_outputs)"
}

nested_shot() {
  nested_check_output "$1"
  rm -f "$2"
  timeout 10 import -display "$nested_x" -window root \
    -crop "${nested_out_w[$1]}x${nested_out_h[$1]}+${nested_out_x[$1]}+${nested_out_y[$1]}" +repage "$2" \
    2>/dev/null && [ -s "$2" ]
}

nested_pointer_to() {
  nested_check_output "$1"
  local x=$((nested_out_x[$1] + ${2:-$((nested_out_w[$1] / 2))})) y=$((nested_out_y[$1] + ${3:-$((nested_out_h[$1] / 2))}))
  # --sync waits for the pointer to move, and so for ever when it is there already.
  [[ "$(DISPLAY=$nested_x timeout 5 xdotool getmouselocation)" != "x:$x y:$y "* ]] || return 0
  DISPLAY=$nested_x timeout 5 xdotool mousemove --sync "$x" "$y" || fail "xdotool could not move the pointer"
}
nested_motion() {
  DISPLAY=$nested_x timeout 5 xdotool mousemove_relative --sync -- "$1" "$2" ||
    fail "xdotool could not move the pointer"
}
nested_key() { DISPLAY=$nested_x timeout 5 xdotool key "$1" || fail "xdotool could not type $1"; }
nested_click() { DISPLAY=$nested_x timeout 5 xdotool click "${1:-1}" || fail "xdotool could not click"; }

nested_stop_desktop() {
  local i
  for ((i = ${#nested_desktop_pids[@]} - 1; i >= 0; i--)); do stop_pid "${nested_desktop_pids[i]}"; done
  nested_desktop_pids=()
  nested_outputs=0
  nested_client=()
}
nested_stop() {
  nested_stop_desktop
  [ -z "$nested_xvfb_pid" ] || stop_pid "$nested_xvfb_pid"
  nested_xvfb_pid=""
}
