#!/usr/bin/env bash
# Starts the real desktop program on a virtual X server with openbox framing its windows, lists a
# few files through its own folder picker, and saves screenshots of the main window and of each
# dialog, frames and titles included, in docs/screenshots/. It is driven like a user would drive
# it: xdotool clicks its buttons and types into its dialogs (the folder picker too, for its own
# screenshot, rather than naming the folder on the command line).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${SONIKOR_BUILD_DIR:-$root/build-screenshots}
out=$root/docs/screenshots

if [[ "${1:-}" != --inside ]]; then
  "$root/tools/setup.sh" xvfb xauth openbox x11-utils xdotool imagemagick
  cmake -S "$root" -B "$build" -G Ninja -DSONIKOR_TESTS=OFF >/dev/null
  cmake --build "$build" --target sonikor
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  # The run renames files and keeps their journal, and Qt its settings: in a home of its own.
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_STATE_HOME=$work/home/.local/state \
    XDG_DATA_HOME=$work/home/.local/share XDG_CACHE_HOME=$work/home/.cache
  mkdir -p "$HOME"
  SONIKOR_PROGRAM="$build/bin/sonikor" SONIKOR_WORK="$work" \
    "$root/tests/gui/with-window-manager.sh" "$0" --inside
  echo "Screenshots in $out"
  exit 0
fi

work=$SONIKOR_WORK
mkdir -p "$out" "$work/program" "$work/Muzyka"

# A copy of the program beside its own settings file: the window, frame included, at the top left.
cp "$SONIKOR_PROGRAM" "$work/program/sonikor"
cat >"$work/program/Sonikor.ini" <<'INI'
[GlowneOkno]
X1=0
X2=760
Y1=0
Y2=420
Kolumna1=260
Kolumna2=200
Kolumna3=260
INI

# Small MP3 files: three MPEG-1 Layer III frames of 128 kbit/s and an ID3v1 tag.
field() { # text, width: the text padded with zero bytes (the width counts bytes, not letters)
  local LC_ALL=C
  printf '%s' "$1"
  head -c $(($2 - ${#1})) /dev/zero
}
mp3() { # file, title, artist, album, year, track
  {
    for _ in 1 2 3; do printf '\xff\xfb\x90\x64'; head -c 413 /dev/zero; done
    printf 'TAG'; field "$2" 30; field "$3" 30; field "$4" 30; field "$5" 4; field "" 28
    printf '\x00'; printf "\\x$(printf '%02x' "$6")"; printf '\x11'
  } >"$1"
}
mp3 "$work/Muzyka/track01.mp3" "Poranek" "Kapela Wiatr" "Cztery pory" 2019 1
mp3 "$work/Muzyka/track02.mp3" "Burza nad miastem" "Kapela Wiatr" "Cztery pory" 2019 2
mp3 "$work/Muzyka/Nagranie 7.MP3" "Noc" "Zespół Cisza" "Nocne" 2021 7
: >"$work/Muzyka/notatki.txt"

cd "$work"
"$work/program/sonikor" &
program=$!
trap 'kill "$program" 2>/dev/null || true' EXIT

window() { xdotool search --sync --onlyvisible --name "$1" | head -1; }
# The client area's place and size on the screen, and the frame around it.
geometry() { # window: sets X Y WIDTH HEIGHT and LEFT RIGHT TOP BOTTOM
  local info
  info=$(xwininfo -id "$1")
  X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  WIDTH=$(sed -n 's/^ *Width: *//p' <<<"$info")
  HEIGHT=$(sed -n 's/^ *Height: *//p' <<<"$info")
  read -r LEFT RIGHT TOP BOTTOM < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
}
# A window with the frame the window manager draws around it, cut from the screen.
shot() { # window, file
  geometry "$1"
  import -window root -crop "$((WIDTH + LEFT + RIGHT))x$((HEIGHT + TOP + BOTTOM))+$((X - LEFT))+$((Y - TOP))" \
    +repage "$out/$2"
}
click() { # window, x, y inside its client area, button
  xdotool mousemove --window "$1" "$2" "$3" sleep 0.2 click "${4:-1}"
  sleep 0.5
}

main=$(window '^Sonikor$')
sleep 1
# The button bar: centred on the outer width (760) less 5, 38 below the list, which is the
# client height less 70; the frame's sides are subtracted to get inside the client area.
geometry "$main"
bar_x=$((760 / 2 - 308 - 5 - LEFT))
bar_y=$((HEIGHT - 70 + 38 + 12))
button() { echo $((bar_x + $1 + 48)); }

click "$main" "$(button 0)" $bar_y      # Dodaj plik
open=$(window '^Wskaż pliki MP3$')
sleep 0.5
shot "$open" file-dialog.png
xdotool key Escape
sleep 0.5

click "$main" "$(button 104)" $bar_y    # Dodaj katalog
picker=$(window 'Wskaż katalog')
sleep 0.5
shot "$picker" folder-picker.png
xdotool type --window "$picker" --delay 20 "$work/Muzyka"
# To the focused window: with --window, xdotool looks at the picker again after the key's press
# has closed it, fails, and leaves the key held down, repeating into every dialog after it.
xdotool key Return
sleep 1

click "$main" "$(button 208)" $bar_y    # Sugeruj nazwy
click "$main" 120 36                    # the first row
shot "$main" main-window.png

click "$main" "$(button 416)" $bar_y    # Opcje
options=$(window '^Opcjonalna$')
sleep 0.5
shot "$options" options.png
click "$options" 311 283                # Anuluj

click "$main" "$(button 520)" $bar_y    # Informacje
about=$(window '^Informacje$')
sleep 0.5
shot "$about" about.png
click "$about" 129 119                  # OK

# The list's popup menu, opened from the keyboard on the list.
xdotool windowfocus --sync "$main"
click "$main" 120 36
xdotool key --clearmodifiers Menu
sleep 0.7
shot "$main" list-menu.png
# Edytuj sugerowaną nazwę: the menu opens beside the current row, its fourth line at 88.
xdotool mousemove --window "$main" 230 88 sleep 0.3 click 1
editor=$(window '^Zmiana sugerowanej nazwy$')
sleep 0.5
shot "$editor" editor.png
click "$editor" 276 83                  # Anuluj

# A file that already has the name the first track is to get: that row stays after renaming, the
# run's end says so, and the row's tooltip says why.
: >"$work/Muzyka/Kapela Wiatr - Poranek.mp3"
click "$main" "$(button 312)" $bar_y    # Zmień nazwy
summary=$(window '^Informacja$')
sleep 0.5
shot "$summary" run-summary.png
xdotool key Return
sleep 0.5
xdotool mousemove --window "$main" 200 36
sleep 2
shot "$main" row-tooltip.png
