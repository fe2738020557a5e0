#!/usr/bin/env bash
# The completion of sonikor-cli as bash offers it: commands, each command's options, and MP3
# files (in any letter case) and folders as paths.
#   completion.sh COMPLETION_FILE CODE_PAGE...
# The CODE_PAGEs are the build's list of known code pages, which --codepage must offer.
set -uo pipefail

if [[ ! -r /usr/share/bash-completion/bash_completion ]]; then
  echo "bash-completion is not installed (tools/setup.sh installs it)" >&2
  exit 1
fi
source /usr/share/bash-completion/bash_completion
source "$1"
shift
# The sorted code pages of the list that begin with a prefix.
code_pages() { printf '%s\n' "${@:2}" | grep "^$1" | sort | tr '\n' ' '; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir -p Album
touch a.mp3 B.MP3 c.Mp3 notes.txt opcje.ini Album/x.mp3

# The sorted completions of the words after the program's name, the last one being completed.
complete_words() {
  COMP_WORDS=(sonikor-cli "$@")
  COMP_CWORD=$#
  COMP_LINE="sonikor-cli $*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _sonikor_cli
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}

failures=0
check() { # expected, words...
  local expected=$1
  shift
  local got
  got=$(complete_words "$@")
  if [[ "$got" != "$expected" ]]; then
    echo "FAILED: '$*' completes to '$got', not '$expected'" >&2
    failures=$((failures + 1))
  fi
}

check "--help --version probe recover rename runs suggest undo " ""
check "suggest " su
check "-- --all-formats --all-versions --codepage --formats --help --json --only-v23 --sources " probe -
check "-- --all-formats --all-versions --codepage --dry-run --files-from --formats --help --in-place --jobs --json --key --no-recursive --null --only-v23 --portable-names --quiet --recursive --settings --summary --target -0 -n -q " rename -
check "--no-recursive --null " rename --n
check "-- --all-formats --all-versions --codepage --files-from --formats --help --in-place --jobs --json --key --no-recursive --null --only-v23 --portable-names --recursive --settings --target -0 " suggest --key "%1" -
check "--dry-run --help --json --quiet --summary -n -q " undo -
check "--help --json " runs -
check "--dry-run --help --json -n " recover -
check "Album B.MP3 a.mp3 c.Mp3 " suggest ""
check "Album B.MP3 a.mp3 c.Mp3 " rename --json ""
check "Album B.MP3 a.mp3 c.Mp3 notes.txt opcje.ini " suggest --settings ""
check "Album B.MP3 a.mp3 c.Mp3 notes.txt opcje.ini " rename --files-from ""
check "Album " rename --target ""
check "$(code_pages "" "$@")" probe --codepage ""
check "$(code_pages 125 "$@")" suggest --codepage 125
check " " suggest --key ""
check " " suggest -- --
check " " unknown ""
check " " runs ""
check " " recover ""

# The files of the other formats once the line asks for them, and the formats' names.
mkdir -p Formats
touch Formats/d.FLAC Formats/e.ogg Formats/f.opus Formats/g.m4a Formats/h.mp3 Formats/i.wav
check "Formats/h.mp3 " suggest Formats/
check "Formats/d.FLAC Formats/e.ogg Formats/f.opus Formats/g.m4a Formats/h.mp3 " suggest --all-formats Formats/
check "Formats/d.FLAC Formats/e.ogg Formats/f.opus Formats/g.m4a Formats/h.mp3 " probe --formats=flac -- Formats/
check "flac " probe --formats fl

# The runs of the journal folder, for undo.
mkdir -p state/sonikor/runs
touch state/sonikor/runs/20251224-081212-123.jsonl state/sonikor/runs/20251223-190501-004.jsonl
XDG_STATE_HOME=$work/state
check "20251223-190501-004 20251224-081212-123 " undo ""
check "20251224-081212-123 " undo 20251224
check "20251223-190501-004 20251224-081212-123 " undo -n --json ""
# undo takes one RUN: after it, only options.
check " " undo 20251224-081212-123 ""
check " " undo -n 20251224-081212-123 ""
check "--dry-run " undo 20251224-081212-123 --d
XDG_STATE_HOME=$work/nowhere
check " " undo ""

if ((failures > 0)); then
  exit 1
fi
echo "completion: every case passed"
