# Shell functions the test scripts share; sourced, never run. The script that sources it defines
# fail MESSAGE (prints it and exits non-zero).
#
#   wait_for SECONDS WHAT COMMAND...   polls COMMAND every 0.1 s; fail "WHAT: not within ..."
#   stop_pid PID                       TERM, two seconds' grace, then KILL
#   picture_colours FILE               the number of distinct colours
#   picture_brightest FILE             the brightest channel value of any pixel, 0 to 255
#   picture_pixels_of FILE COLOUR      how many pixels are exactly COLOUR ('#3060a0')
#   picture_pixels_alike FILE FILE     how many pixels are the same in both (same size)
#   picture_black FILE                 true when every pixel is black
#   picture_lit FILE                   true when the picture has thousands of colours: the
#                                      show's cloud, not a flat colour or a desktop gradient
#   picture_label_text FILE [ROWS]     bright grey pixels in the lowest ROWS rows (40): the
#                                      labels' text there, the start notice and the
#                                      frame-rate meter (the cloud is coloured; a bare show
#                                      has a few dozen at most, the notice and meter ~750)

wait_for() {
  local seconds=$1 what=$2
  shift 2
  for _ in $(seq $((seconds * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  fail "$what: not within $seconds seconds"
}

stop_pid() {  # only ever a process the script started itself
  local pid=$1
  kill -0 "$pid" 2>/dev/null || return 0
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
}

picture_colours() { convert "$1" -format '%k' info:; }
picture_brightest() { convert "$1" -format '%[fx:int(maxima*255)]' info:; }
picture_pixels_of() {
  convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" \
    -colorspace gray -format '%[fx:int(mean*w*h+0.5)]' info:
}
picture_pixels_alike() {
  convert "$1" "$2" -compose difference -composite -grayscale Brightness -threshold 0 \
    -format '%[fx:int((1-mean)*w*h+0.5)]' info:
}
picture_black() { [ "$(picture_brightest "$1")" -eq 0 ]; }
# A desktop's gradient has a few hundred colours; the cloud has thousands on any output
# of a few hundred pixels each way.
picture_lit() { [ "$(picture_colours "$1")" -ge 1000 ]; }
picture_label_text() {
  convert "$1" -gravity south -crop "x${2:-40}+0+0" +repage \
    -fx '(abs(r-g)<0.02 && abs(g-b)<0.02 && r>0.45) ? 1 : 0' -format '%[fx:round(mean*w*h)]' info:
}
