#!/usr/bin/env bash
# Tests what a user gets from an installed Sonikor: the files in their places and valid for the
# desktop's own checkers, the companion, and the window run by an ordinary user, which must close
# without a message and keep its settings in that user's configuration folder. The programs'
# folder must be read-only for that user.
#   check_installed.sh TREE SOURCE_DIR WINDOW_CLOSER_PLUGIN [USER]
# TREE is the installed prefix (a DESTDIR's usr/local, or /usr). The window runs as USER with its
# home folder, and then as root, who must not get settings in the system's folder either; without
# USER as the caller, or as uid 65534 when the caller is root, with a fresh home folder of its own.
set -uo pipefail

tree=$1
source=$2
closer=$3
user=${4:-}
app_id=org.example.sonikor

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

work=$(mktemp -d)
xvfb_pid=
wm_pid=
weston_pid=
cleanup() {
  [[ -n $weston_pid ]] && kill "$weston_pid" 2>/dev/null
  [[ -n $wm_pid ]] && kill "$wm_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# Other users must reach the work folder: the window runs as one of them.
chmod 0755 "$work"

# --- the files and their checkers
for file in bin/sonikor bin/sonikor-cli \
  share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
  share/icons/hicolor/scalable/apps/$app_id.svg \
  share/bash-completion/completions/sonikor-cli share/locale/pl/LC_MESSAGES/sonikor-cli.mo; do
  [[ -f $tree/$file ]] || fail "$file is not installed"
done
# A package compresses the manual pages.
man_page() { ls "$tree/share/man/man1/$1.1" "$tree/share/man/man1/$1.1.gz" 2>/dev/null | head -1; }
for size in 16 32 48 64 128 256; do
  png=$tree/share/icons/hicolor/${size}x$size/apps/$app_id.png
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" 2>/dev/null | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [[ "$w $h" == "$size $size" ]] || fail "$png is ${w:-missing} x ${h:-missing}, not $size x $size"
done
desktop-file-validate "$tree/share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$tree/share/metainfo/$app_id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "appstreamcli validate"; }
for page in sonikor sonikor-cli; do
  file=$(man_page $page)
  if [[ -z $file ]]; then
    fail "the manual page $page(1) is not installed"
    continue
  fi
  warnings=$(zcat -f "$file" | groff -k -man -Tutf8 -ww -z 2>&1)
  [[ -z $warnings ]] || fail "groff warns about $page(1): $warnings"
done

# --- the companion
cli=$tree/bin/sonikor-cli
version=$("$cli" --version) || fail "sonikor-cli --version"
release=$(grep -o -m1 '<release version="[^"]*"' "$tree/share/metainfo/$app_id.metainfo.xml" | cut -d'"' -f2)
package=$(head -1 "$source/debian/changelog" | sed -n 's/^sonikor (\([^-]*\)-.*/\1/p')
[[ $version == "sonikor-cli $release" && $release == "$package" ]] ||
  fail "versions differ: '$version', metainfo $release, Debian changelog $package"

# Every option that the help of the program or of a command names is in the manual page and in
# the completion.
help=$("$cli" --help && for command in probe suggest rename undo runs; do "$cli" "$command" --help; done) ||
  fail "sonikor-cli COMMAND --help"
for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
  grep -q -- "*$option*" "$source/packaging/man/sonikor-cli.1.scd.in" || fail "the manual page lacks $option"
  grep -q -- "$option" "$tree/share/bash-completion/completions/sonikor-cli" || fail "the completion lacks $option"
done

# Small MP3 files: three MPEG-1 Layer III frames of 128 kbit/s and an ID3v1 tag.
field() { # text, width: the text padded with zero bytes
  printf '%s' "$1"
  head -c $(($2 - ${#1})) /dev/zero
}
mp3() { # file, title, artist
  {
    for _ in 1 2 3; do printf '\xff\xfb\x90\x64'; head -c 413 /dev/zero; done
    printf 'TAG'; field "$2" 30; field "$3" 30; field "" 30; field "" 4; field "" 30; printf '\xff'
  } >"$1"
}
music=$work/music
mkdir -p "$music"
mp3 "$music/track01.mp3" "Poranek" "Kapela Wiatr"
chmod -R a+rX "$music"
suggestion=$("$cli" suggest "$music" 2>&1)
[[ $suggestion == "track01 -> Kapela Wiatr - Poranek" ]] || fail "suggest from the installed tree: $suggestion"
# Its messages in Polish from the installed catalogue, where the locale is there.
if locale -a 2>/dev/null | grep -qix 'pl_PL\.utf-\?8'; then
  message=$(LANG=pl_PL.UTF-8 LC_ALL='' LC_MESSAGES='' LANGUAGE='' "$cli" suggest "$music/nosuch.mp3" 2>&1 >/dev/null)
  [[ $message == "sonikor-cli: $music/nosuch.mp3: nie ma takiego pliku ani katalogu" ]] ||
    fail "the installed companion in Polish: $message"
fi

# --- the window, as an ordinary user
mkdir -p "$work/plugins/generic"
cp "$closer" "$work/plugins/generic/"
cp "$(dirname "$0")/lsan.supp" "$work/"
chmod -R a+rX "$work/plugins" "$work/lsan.supp"
if [[ -n $user ]]; then
  user_run=(runuser -u "$user" --)
elif [[ $(id -u) -eq 0 ]]; then
  user_run=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
else
  user_run=()
fi

start_xvfb() {
  command -v Xvfb >/dev/null || return 1
  Xvfb -displayfd 1 -nolisten tcp -ac -screen 0 1024x768x24 >"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    sleep 0.1
  done
  [[ -s $work/display ]] || return 1
  # A window manager frames and places the window as on a desktop.
  if command -v openbox >/dev/null; then
    DISPLAY=":$(cat "$work/display")" openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    # Ready once it has announced itself on the root window.
    for _ in $(seq 50); do
      DISPLAY=":$(cat "$work/display")" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.1
    done
  else
    echo "openbox is not installed: the window runs on X without a window manager" >&2
  fi
}

# A headless Wayland compositor for one run of the window, started as the user the window runs as
# (its socket lies in that user's runtime folder): RUN... RUNTIME_FOLDER.
start_weston() {
  local runtime=${*: -1} run=("${@:1:$#-1}") backend
  command -v weston >/dev/null || return 1
  # Debian 12's weston names the backend by its module; later ones by its name alone.
  for backend in headless-backend.so headless; do
    timeout 300 "${run[@]}" env -i PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$runtime"       weston --backend=$backend --socket=wayland-sonikor --no-config --idle-time=0 >"$work/weston.log" 2>&1 &
    weston_pid=$!
    for _ in $(seq 100); do
      [[ -S $runtime/wayland-sonikor ]] && return 0
      kill -0 "$weston_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$weston_pid" 2>/dev/null
    wait "$weston_pid" 2>/dev/null
  done
  weston_pid=
  return 1
}
stop_weston() {
  [[ -n $weston_pid ]] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
  weston_pid=
}

# One run of the window and then of the companion: PLATFORM, and "user" (the ordinary user) or
# "root" (root running the system's own copy, which must not write into the system's folder). The
# window is started with the music folder, as a file manager's "Open with" starts it.
try_window() {
  local platform=$1 who=$2 run=() home owner
  if [[ $who == root ]]; then
    home=$work/home-root
    owner=0:0
  elif [[ -n $user ]]; then
    run=("${user_run[@]}")
    home=$(getent passwd "$user" | cut -d: -f6)
    owner=$(id -u "$user"):$(id -g "$user")
    rm -rf "$home/.config"  # each run makes it afresh
  else
    run=("${user_run[@]}")
    home=$work/home-$platform
    [[ $(id -u) -eq 0 ]] && owner=65534:65534 || owner=$(id -u):$(id -g)
  fi
  if [[ $who == user && ${#run[@]} -eq 0 && -w $tree/bin ]]; then
    fail "$tree/bin is writable: the test needs a read-only program folder"
  fi
  local name="$platform as $who" runtime=$work/run-$platform-$who
  mkdir -p "$home" "$runtime"
  chmod 0700 "$runtime"
  chown "$owner" "$home" "$runtime"
  # A sanitizer build reports leaks, but not those of the system's libraries.
  local environment=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$runtime" LANG=C.UTF-8
    QT_QPA_PLATFORM="$platform" LSAN_OPTIONS="suppressions=$work/lsan.supp")
  [[ $platform == xcb ]] && environment+=(DISPLAY=":$(cat "$work/display")")
  if [[ $platform == wayland ]]; then
    # The slow unwinder sees the frames of the system's libraries that the list names.
    environment+=(LSAN_OPTIONS="suppressions=$work/lsan.supp:fast_unwind_on_malloc=0")
    if ! start_weston "${run[@]}" "$runtime"; then
      fail "$name: weston did not start: $(cat "$work/weston.log")"
      return
    fi
    environment+=(WAYLAND_DISPLAY=wayland-sonikor)
  fi

  timeout 120 "${run[@]}" "${environment[@]}" QT_PLUGIN_PATH="$work/plugins" \
    QT_QPA_GENERIC_PLUGINS=sonikorwindowcloser "$tree/bin/sonikor" "$music" >"$work/window.log" 2>&1
  local status=$? log
  stop_weston
  log=$(cat "$work/window.log")
  [[ $status -eq 0 ]] || fail "$name: the window ended with $status: $log"
  grep -q "window-closer: closing the main window" <<<"$log" || fail "$name: the window was never closed: $log"
  ! grep -q "window-closer: message:" <<<"$log" || fail "$name: a message was shown: $log"
  grep -q "window-closer: desktop file name: $app_id\$" <<<"$log" ||
    fail "$name: the window does not name its desktop entry $app_id: $log"
  grep -q "window-closer: rows: 1\$" <<<"$log" || fail "$name: the folder it was started with is not listed: $log"
  local ini=$home/.config/sonikor/Sonikor.ini
  grep -q '^\[GlowneOkno\]' "$ini" 2>/dev/null && grep -q '^Kolumna3=' "$ini" ||
    fail "$name: no window geometry in $ini"
  for folder in "$home/.config" "$home/.config/sonikor"; do
    [[ $(stat -c %a "$folder" 2>/dev/null) == 700 ]] || fail "$name: $folder is not open to its owner alone"
  done
  [[ ! -e $tree/bin/Sonikor.ini ]] || fail "$name: settings were written beside the installed program"

  # The companion of the same user reads the same file.
  printf '[Opcje]\nKlucz=%%2 (%%1)\n' >>"$ini"
  local suggestion
  suggestion=$("${run[@]}" "${environment[@]}" "$cli" suggest "$music" 2>&1)
  [[ $suggestion == "track01 -> Poranek (Kapela Wiatr)" ]] || fail "$name: the companion did not read $ini: $suggestion"
}

try_window offscreen user
if start_xvfb; then
  try_window xcb user
else
  echo "Xvfb did not start: the window is not tried on X" >&2
fi
# The package recommends Qt's Wayland platform, which a Wayland desktop needs.
if command -v weston >/dev/null; then
  try_window wayland user
else
  echo "weston is not installed: the window is not tried on Wayland" >&2
fi
# Only the system's own copy: root may write into a folder of a DESTDIR, which is then rightly
# taken for a portable copy.
if [[ -n $user ]]; then
  try_window offscreen root
fi

if ((failures > 0)); then
  echo "$failures checks of the installed tree failed" >&2
  exit 1
fi
echo "the installed tree $tree: every check passed"
