#!/usr/bin/env bash
# Runs the widget gallery on a virtual display of its own, checks that the screen shows what the
# widgets paint, then uses the widgets with real X input (clicks, drags, a double click, the
# mouse wheel) and checks what their owner was told.
#
# Usage: run_gallery.sh <korbix_gallery> <work folder>
set -uo pipefail

gallery=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
log=$work/gallery.log
failures=0

source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
gallery_pid=
cleanup() {
    [[ -n $gallery_pid ]] && kill "$gallery_pid" 2>/dev/null && wait "$gallery_pid" 2>/dev/null
    stop_xvfb
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

start_xvfb "$work" || exit 1

# --- The gallery.
"$gallery" "$work" >"$log" 2>"$work/gallery.err" &
gallery_pid=$!
for _ in $(seq 300); do
    grep -q '^ready' "$log" && break
    kill -0 "$gallery_pid" 2>/dev/null || break
    sleep 0.1
done
grep -q '^ready' "$log" || { echo "gallery never got ready"; cat "$log" "$work/gallery.err"; exit 1; }

# Screen bounds of a widget: "x y w h".
where() { awk -v p="$1" -v w="$2" '$1 == "layout" && $2 == p && $3 == w { print $4, $5, $6, $7; exit }' "$log"; }

# Waits up to 5 s for an event line matching an extended regular expression.
expect_event() {
    local pattern=$1 what=$2
    for _ in $(seq 50); do
        if grep -Eq "^event $pattern" "$log"; then pass "$what"; return 0; fi
        sleep 0.1
    done
    fail "$what: no event matching '$pattern'"
}

last_event() { grep -E "^event $1 " "$log" | tail -n1; }

# Waits up to 5 s for the last event of a widget to be exactly the line given.
expect_last_event() {
    local widget=$1 line=$2 what=$3
    for _ in $(seq 50); do
        if [[ $(last_event "$widget") == "$line" ]]; then pass "$what"; return 0; fi
        sleep 0.1
    done
    fail "$what: last event is '$(last_event "$widget")'"
}

settle() { sleep 0.6; }

# --- What the screen shows is what the widgets paint.
import -window root "$work/screen-before.png"
read -r wx wy ww wh < <(where window window)
convert "$work/screen-before.png" -crop "${ww}x${wh}+${wx}+${wy}" +repage "$work/window-before.png"
snapshot=$(awk '$1 == "snapshot" { print $2 }' "$log")
if [[ -f $snapshot ]]; then
    differing=$(compare -metric AE -fuzz 6% "$work/window-before.png" "$snapshot" "$work/diff.png" 2>&1 >/dev/null | cut -d' ' -f1)
    allowed=$((ww * wh / 200))
    if [[ $differing =~ ^[0-9]+$ ]] && ((differing <= allowed)); then
        pass "screen matches the painted widgets ($differing of $((ww * wh)) pixels differ)"
    else
        fail "screen differs from the painted widgets: $differing pixels (allowed $allowed)"
    fi
else
    fail "no snapshot written"
fi
colours=$(identify -format '%k' "$work/window-before.png")
((colours > 500)) && pass "window shows $colours colours" || fail "window nearly blank ($colours colours)"

# --- Grid at design size: select, double click, wheel, right press in the category column.
read -r gx gy gw gh < <(where s100 grid)
xdotool mousemove $((gx + 100)) $((gy + 2 * 36 + 10)) click 1
expect_event 's100 grid code=91 row=2 slot=2 bank=0 ' "grid row selected by a click"
settle
xdotool click --repeat 2 --delay 90 1
expect_event 's100 grid code=99 row=2 ' "grid double click after the selection"
settle
xdotool mousemove $((gx + 100)) $((gy + 40)) click --repeat 3 --delay 60 5
settle
xdotool click 1
expect_event 's100 grid code=91 row=4 slot=4 bank=0 first=3' "three wheel steps scroll three rows"
settle
xdotool mousemove $((gx + 200)) $((gy + 5 * 36 + 10)) click 3
expect_event 's100 grid code=88 row=8 ' "right press in the category column"
settle

# --- Library grid at 0.65: drag its thumb to the bottom, then pick the first shown row.
read -r lx ly lw lh < <(where s065 gridlib)
xdotool mousemove $((lx + lw - 8)) $((ly + 10)) mousedown 1
for dy in 40 80 120 160 200 260; do xdotool mousemove $((lx + lw - 8)) $((ly + dy)); sleep 0.05; done
xdotool mouseup 1
settle
xdotool mousemove $((lx + 80)) $((ly + 10)) click 1
expect_event 's065 gridlib code=91 row=27 .* first=27' "thumb drag scrolls the scaled library grid to its end"
settle

# --- Wheels: the pitch wheel springs back, the modulation wheel stays.
read -r px py pw ph < <(where s100 pitch)
xdotool mousemove $((px + pw / 2)) $((py + 60)) mousedown 1
for dy in 2 4 6 8 10; do xdotool mousemove $((px + pw / 2)) $((py + 60 - dy)); sleep 0.05; done
expect_event 's100 pitch value=74' "pitch wheel dragged 10 pixels up"
xdotool mouseup 1
settle
expect_last_event 's100 pitch' "event s100 pitch value=64" "pitch wheel springs back"

read -r mx my mw mh < <(where s065 modulation)
xdotool mousemove $((mx + mw / 2)) $((my + 20)) mousedown 1
for dy in 5 10 15 20; do xdotool mousemove $((mx + mw / 2)) $((my + 20 + dy)); sleep 0.05; done
xdotool mouseup 1
expect_event 's065 modulation value=70' "modulation wheel dragged 20 pixels down"
settle
expect_last_event 's065 modulation' "event s065 modulation value=70" "modulation wheel stays"

# --- Piano: a click at 0.65, a drag across three keys at design size.
read -r kx ky kw kh < <(where s065 piano)
xdotool mousemove $((kx + 100 * 978 / 1505)) $((ky + 200 * 978 / 1505)) click 1
expect_event 's065 piano code=111 note=9' "scaled piano key pressed"
expect_event 's065 piano code=112 note=9' "scaled piano released"
settle

read -r kx ky kw kh < <(where s100 piano)
xdotool mousemove $((kx + 290)) $((ky + 200)) mousedown 1
for x in 300 310 330 350 370; do xdotool mousemove $((kx + x)) $((ky + 200)); sleep 0.05; done
xdotool mouseup 1
expect_event 's100 piano code=112 note=21' "piano released after the drag"
expect_event 's100 piano code=112 note=21 lit=12,$' "the release leaves the key the synthesizer holds lit"
notes=$(grep -E '^event s100 piano code=111' "$log" | sed 's/.*note=//' | tr '\n' ' ')
[[ $notes == "17 19 21 " ]] && pass "drag across the keys pressed each key once" || fail "keys pressed by the drag: '$notes'"
settle

# --- Octave selector: a click picks the white key under the pointer.
read -r ox oy ow oh < <(where s100 octave)
xdotool mousemove $((ox + 60)) $((oy + 5)) click 1
expect_event 's100 octave note=9' "octave window moved"
settle

# --- Knobs, switches and value boxes: the owner commits what they request.
centre() { read -r x y w h < <(where "$1" "$2"); echo $((x + w / 2)) $((y + ${3:-h / 2})); }
# Change messages coalesce: wait after the press so that the grab is seen on its own.
read -r cx cy < <(centre s100 kind3 33)
xdotool mousemove "$cx" "$cy" mousedown 1 sleep 0.3
for dy in 5 10 15 20; do xdotool mousemove "$cx" $((cy - dy)); sleep 0.05; done
xdotool mouseup 1
expect_event 's100 kind3 code=67 ' "large knob grabbed"
expect_event 's100 kind3 code=1 requested=[0-9]+' "large knob dragged"
expect_event 's100 kind3 code=66 ' "large knob released"
settle
read -r cx cy < <(centre s065 kind5 14)
xdotool mousemove "$cx" "$cy" mousedown 1
for dy in 5 10 15; do xdotool mousemove "$cx" $((cy + dy)); sleep 0.05; done
xdotool mouseup 1
expect_event 's065 kind5 code=1 requested=[0-9]+' "scaled small knob dragged"
settle
# Two wheel notches that arrive together, while the message thread is held up: each moves the
# knob a step.
read -r cx cy < <(centre s100 kind5 14)
xdotool mousemove "$cx" "$cy"
touch "$work/busy"
for _ in $(seq 50); do grep -q '^busy' "$log" && break; sleep 0.05; done
xdotool click --repeat 2 --delay 20 4
expect_last_event 's100 kind5' "event s100 kind5 code=65 requested=42" "two wheel notches move a small knob two steps"
settle
read -r cx cy < <(centre s100 kind113 8)
xdotool mousemove $((cx - 20)) "$cy" click 1
expect_event 's100 kind113 code=64 requested=1' "switch toggled"
settle

# --- Envelope: drag the attack handle.
read -r ex ey _ _ < <(where s100 envelope-peak)
xdotool mousemove "$ex" "$ey" mousedown 1 sleep 0.3
for dx in 5 10 15 20; do xdotool mousemove $((ex + dx)) "$ey"; sleep 0.05; done
xdotool mouseup 1
expect_event 's100 envelope code=67 ' "envelope handle grabbed"
expect_event 's100 envelope code=1 attack=' "envelope attack dragged"
expect_event 's100 envelope code=66 ' "envelope released"
settle

# --- Touch surface: a held drag requests both axes, the release springs back and reports.
read -r cx cy < <(centre s100 touch)
xdotool mousemove "$cx" "$cy" mousedown 1 sleep 0.3
for d in 10 20 30 40; do xdotool mousemove $((cx + d)) $((cy - d)); sleep 0.05; done
xdotool mouseup 1
expect_event 's100 touch-x code=67 ' "touch surface grabbed"
expect_event 's100 touch-x code=1 requested=[0-9]+' "touch surface X requested"
expect_event 's100 touch-y code=1 requested=[0-9]+' "touch surface Y requested"
expect_event 's100 touch-x code=66 ' "touch surface released"
expect_last_event 's100 touch-y' "event s100 touch-y code=1 requested=64" "touch surface Y springs back"
settle

# --- Buttons, labels, display, lamps and the slider.
read -r cx cy < <(centre s100 button5); xdotool mousemove "$cx" "$cy" click 1
expect_event 's100 button5 toggled=0' "bevelled button pressed"
read -r x y w h < <(where s100 button1); xdotool mousemove $((x + 7)) $((y + 7)) click 1
expect_event 's100 button1 toggled=1' "check box ticked"
read -r cx cy < <(centre s065 button140); xdotool mousemove "$cx" "$cy" click 1
expect_event 's065 button140 ' "scaled dialog button clicked"
read -r cx cy < <(centre s100 label); xdotool mousemove "$cx" "$cy" click 1
expect_event 's100 label click' "label clicked"
read -r cx cy < <(centre s100 display 30); xdotool mousemove "$cx" "$cy" click 1
expect_event 's100 display code=2' "program display name band clicked"
read -r x y w h < <(where s100 switchled); xdotool mousemove $((x + 6)) $((y + 7)) click 1
expect_event 's100 switchled on=1' "lamp switch turned on"
read -r x y w h < <(where s100 checkbut); xdotool mousemove $((x + 10)) $((y + 7)) click 1
expect_event 's100 checkbut pressed=' "check button pressed"
read -r x y w h < <(where s100 slider); xdotool mousemove $((x + 190)) $((y + 9)) mousedown 1 sleep 0.35 mouseup 1
expect_event 's100 slider value=25[1-9]' "latency slider stepped while its plus end is held"
read -r cx cy < <(centre s100 readout); xdotool mousemove "$cx" "$cy" click 1
expect_event 's100 readout click' "read-out row clicked"
settle

# --- The screen follows what the widgets did.
import -window root "$work/screen-after.png"
changed=$(compare -metric AE -fuzz 6% "$work/screen-before.png" "$work/screen-after.png" null: 2>&1 | cut -d' ' -f1)
[[ $changed =~ ^[0-9]+$ ]] && ((changed > 1000)) && pass "the screen changed with the gestures ($changed pixels)" \
    || fail "the screen did not follow the gestures ($changed pixels changed)"

# --- A clean end: every widget destroyed after use, nothing reported by the process.
if kill -0 "$gallery_pid" 2>/dev/null; then
    touch "$work/quit"
    for _ in $(seq 100); do
        kill -0 "$gallery_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$gallery_pid" 2>/dev/null; then
        fail "gallery did not quit"
    else
        wait "$gallery_pid"
        status=$?
        gallery_pid=
        ((status == 0)) && pass "gallery quit cleanly" || fail "gallery ended with status $status"
    fi
else
    fail "gallery ended early"
fi
xerrors=$(grep -c '^x error' "$work/gallery.err" || true)
echo "X errors handled: $xerrors"

if ((failures > 0)); then
    echo "--- gallery output"; cat "$log"; cat "$work/gallery.err"
    exit 1
fi
echo "gallery: all checks passed"
