# live-runs.sh — the runs tools/bench-live measures, sourced by it, never run: a backend of
# the program on a fresh Xvfb (run_x) or on a headless sway (run_wayland), each measured for
# $seconds after $settle seconds to settle, its process CPU and the display server's read
# from /proc as a share of one core.
#
# The sourcing script sets seconds, settle, build, hz, work (a folder of its own, 755) and
# the array pids (what the current run started; stop_all ends it), and gets:
#   measure PROGRAM_PID SERVER_PID          "P %  S %" (decimals: how many digits, 0 unless set)
#   run_x SIZE LABEL ENV... -- ARGS...      one row: the program on an Xvfb of that size
#   run_wayland SIZE LABEL OUTPUTS HIDDEN [SAVER ARGS...]
#                                           one row: the Wayland saver on a headless sway
#   stop_all                                ends what the current run started, newest first

stop_all() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  pids=()
}

# Processor ticks (user + system, every thread) a process has used so far.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }

# measure PROGRAM_PID SERVER_PID: settles, then prints both shares of one core in percent.
measure() {
  local program=$1 server=$2 p0 s0 t0 p1 s1 t1
  sleep "$settle"
  kill -0 "$program" 2>/dev/null || { echo "ended early"; return; }
  p0=$(ticks "$program"); s0=$(ticks "$server"); t0=$(date +%s.%N)
  sleep "$seconds"
  kill -0 "$program" 2>/dev/null || { echo "ended early"; return; }
  p1=$(ticks "$program"); s1=$(ticks "$server"); t1=$(date +%s.%N)
  awk -v p="$((p1 - p0))" -v s="$((s1 - s0))" -v t0="$t0" -v t1="$t1" -v hz="$hz" -v d="$decimals" \
    'BEGIN { w = (t1 - t0) * hz; printf "%6.*f %%  %6.*f %%\n", d, 100 * p / w, d, 100 * s / w }'
}
decimals=0  # of the shares measure prints

free_display() {
  local n
  for n in $(seq 90 120); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { echo ":$n"; return; }
  done
  return 1
}

# run_x SIZE LABEL ENV... -- ARGS...: one backend on a fresh Xvfb of that size.
run_x() {
  local size=$1 label=$2 display xvfb program result
  shift 2
  local env=()
  while [ "$1" != -- ]; do env+=("$1"); shift; done
  shift
  display=$(free_display) || { printf '%-34s %-10s no free X display\n' "$label" "$size"; return; }
  Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  pids+=("$xvfb")
  for _ in $(seq 50); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  env DISPLAY="$display" "${env[@]}" "$build/glimmerset" "$@" >"$work/program.log" 2>&1 &
  program=$!
  pids+=("$program")
  result=$(measure "$program" "$xvfb")
  printf '%-34s %-10s %s\n' "$label" "$size" "$result"
  stop_all
}

# The Wayland saver on a headless sway, its pixman renderer compositing in software as a
# machine without a GPU does: run_wayland SIZE LABEL OUTPUTS HIDDEN [SAVER ARGS...]. With
# HIDDEN set, the saver runs on a sway nested in that one (an output per window) whose
# windows are moved to a workspace nobody sees: the parent sends the nested sway no frames,
# so it draws nothing, as a compositor with every output powered down does.
run_wayland() {
  local size=$1 label=$2 outputs=$3 hidden=$4 user=glimmerset-test uid gid run sway program display result
  shift 4
  if [ "$(id -u)" -ne 0 ] || ! command -v sway >/dev/null; then
    printf '%-34s %-10s not measured: needs root (sway runs as an unprivileged user) and sway\n' "$label" "$size"
    return
  fi
  id -u "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
  uid=$(id -u "$user"); gid=$(id -g "$user")
  mkdir -p "$work/bin"
  cp "$build/glimmerset" "$work/bin/"
  chmod 755 "$work/bin" "$work/bin/glimmerset"
  printf 'xwayland disable\noutput * mode %s\n' "$size" >"$work/sway.config"
  chmod 644 "$work/sway.config"
  # start_sway VARIABLE=VALUE...: a sway on a runtime folder of its own; sets display and run.
  start_sway() {
    run=$(mktemp -d "$work/run.XXXXXX")
    chown "$user" "$run"; chmod 700 "$run"
    as_user=(setpriv --reuid="$uid" --regid="$gid" --clear-groups -- env -i PATH=/usr/bin:/bin
             HOME="$run" XDG_RUNTIME_DIR="$run")
    "${as_user[@]}" WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 "$@" \
      sway -c "$work/sway.config" >>"$work/sway.log" 2>&1 &
    sway=$!
    pids+=("$sway")
    display=""
    for _ in $(seq 100); do
      display=$(cd "$run" && ls wayland-? 2>/dev/null | head -n 1 || true)
      [ -n "$display" ] && ls "$run"/sway-ipc.*.sock >/dev/null 2>&1 && break
      display=""
      sleep 0.1
    done
  }
  local as_user=()
  start_sway WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS="$outputs"
  if [ -n "$display" ] && [ -n "$hidden" ]; then
    local parent_sock parent="$run/$display"
    parent_sock=$(ls "$run"/sway-ipc.*.sock | head -n 1)
    start_sway WLR_BACKENDS=wayland WLR_WL_OUTPUTS="$outputs" WAYLAND_DISPLAY="$parent"
    for _ in $(seq 50); do
      "${as_user[@]}" SWAYSOCK="$parent_sock" swaymsg '[title="wlroots - WL-1"] move workspace unseen' \
        >/dev/null 2>&1 && break
      sleep 0.1
    done
    "${as_user[@]}" SWAYSOCK="$parent_sock" swaymsg '[title="wlroots - WL-2"] move workspace unseen' >/dev/null 2>&1 || true
  fi
  if [ -z "$display" ]; then
    printf '%-34s %-10s not measured: sway did not start\n' "$label" "$size"
  else
    "${as_user[@]}" WAYLAND_DISPLAY="$display" "$work/bin/glimmerset" --wayland-saver "$@" >"$work/program.log" 2>&1 &
    program=$!
    pids+=("$program")
    result=$(measure "$program" "$sway")
    printf '%-34s %-10s %s\n' "$label" "$size" "$result"
  fi
  stop_all
}
