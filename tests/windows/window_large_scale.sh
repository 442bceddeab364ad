#!/bin/bash
# veltrane.exe under Wine at a given DPI on a small screen (1280x800, a virtual X server). Where
# the window's template is larger than the screen's work area, the window fits it with OK, Cancel
# and Details... on it, each wide enough for its text and apart; otherwise the template's size
# holds. The status line keeps a long name's place in the batch, "(1 of 2)", eliding the name.
#
#   window_large_scale.sh VELTRANE_EXE WINDOW_PROBE_EXE LINUX_BIN_DIR PREFIX DPI fits|template
#     [SHOT]
#
# LINUX_BIN_DIR holds make_opus_fixture of a Linux build. With SHOT, a picture of the window goes
# there.
set -euo pipefail
. "$(dirname "$0")/wine_gui.sh"
. "$(dirname "$0")/../support/wait_for.sh"
under_xvfb 1280x800x24 "$@"
veltrane="$(realpath "$1")" probe="$(realpath "$2")" bin="$(realpath "$3")" prefix="$4"
dpi="$5" expect="$6" shot="${7:+$(realpath -m "$7")}"

gui_test_begin
on_fail() {
  probe state 2>/dev/null || true
  probe layout 2>/dev/null || true
}

wine_gui_setup "$prefix" "$dpi"
if [ -n "$shot" ]; then
  # There is no window manager: for the picture Wine draws the title bar and frame itself.
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
fi

long="An interview with the chair of the regional planning committee about the new tram line"
mkdir -p "$work/in"
# Long enough to look at the window while it converts.
"$bin/make_opus_fixture" "$work/in/$long.opus" --channels 1 --seconds 600 --signal speech \
  --complexity 0 >/dev/null
"$bin/make_opus_fixture" "$work/in/b.opus" --channels 1 --seconds 1 --complexity 0 >/dev/null
cd "$work/in"
"$wine" "$veltrane" "$long.opus" b.opus >"$work/veltrane.out" 2>&1 &
pids+=($!)
probe wait 120 "window=visible" "cancel=visible" || fail "no window converting"
status_shown() { probe state | tr -d '\r' | grep -q '^status=An interview.* (1 of 2)$'; }
wait_for 120 status_shown || fail "the long name's place in the batch was not shown"
[ -n "$shot" ] && import -window root "$shot"

layout="$(probe layout | tr -d '\r')"
echo "$layout"
rect() { echo "$layout" | sed -n "s/^$1[= ]//p" | cut -d' ' -f1-4; }
need() { echo "$layout" | sed -n "s/^$1 //p" | cut -d' ' -f5; }
read -r wl wt wr wb <<<"$(rect work)"
read -r fl ft fr fb <<<"$(rect frame)"
inside() {  # LEFT TOP RIGHT BOTTOM within LEFT TOP RIGHT BOTTOM
  [ "$1" -ge "$5" ] && [ "$2" -ge "$6" ] && [ "$3" -le "$7" ] && [ "$4" -le "$8" ]
}
inside "$fl" "$ft" "$fr" "$fb" "$wl" "$wt" "$wr" "$wb" ||
  fail "the window ($fl $ft $fr $fb) is not within the screen's work area ($wl $wt $wr $wb)"
for control in ok cancel details status progress; do
  read -r cl ct cr cb <<<"$(rect "$control")"
  inside "$cl" "$ct" "$cr" "$cb" "$fl" "$ft" "$fr" "$fb" || fail "$control lies outside the window"
done
for button in ok cancel details; do
  read -r cl ct cr cb <<<"$(rect "$button")"
  [ $((cr - cl)) -gt "$(need "$button")" ] || fail "$button is narrower than its text"
done
read -r ol ot or ob <<<"$(rect ok)"
read -r cl ct cr cb <<<"$(rect cancel)"
[ "$or" -le "$cl" ] || fail "OK and Cancel overlap"
probe state | tr -d '\r' | grep -q "^status=An interview.*….* (1 of 2)$" ||
  fail "the long name was not elided in its middle"

case "$expect" in
  fits)
    # Else this row tests nothing: the template must have been larger than the screen.
    [ $((fr - fl)) -ge $(((wr - wl) * 9 / 10)) ] || fail "the window did not need to narrow"
    ;;
  template)
    # At 96 DPI the template (431 x 135 units of 8-point MS Shell Dlg) fits: nothing narrowed.
    [ $((fr - fl)) -lt $((wr - wl)) ] || fail "the window fills the screen at $dpi DPI"
    ;;
esac
probe command cancel
probe gone 60 || fail "Cancel did not end the window"
echo "the window fits at $dpi DPI"
