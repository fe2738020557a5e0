#!/usr/bin/env bash
# The completion of sonikor-cli as bash offers it: commands, each command's options, and MP3
# files (in any letter case) and folders as paths.
#   completion.sh COMPLETION_FILE
set -uo pipefail

if [[ ! -r /usr/share/bash-completion/bash_completion ]]; then
  echo "bash-completion is not installed (tools/setup.sh installs it)" >&2
  exit 1
fi
source /usr/share/bash-completion/bash_completion
source "$1"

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

check "--help --version probe rename suggest " ""
check "suggest " su
check "-- --all-versions --help --json " probe -
check "-- --all-versions --dry-run --help --jobs --json --key --settings " rename --
check "-- --all-versions --help --jobs --json --key --settings " suggest --key "%1" -
check "Album B.MP3 a.mp3 c.Mp3 " suggest ""
check "Album B.MP3 a.mp3 c.Mp3 " rename --json ""
check "Album B.MP3 a.mp3 c.Mp3 notes.txt opcje.ini " suggest --settings ""
check " " suggest --key ""
check " " suggest -- --
check " " unknown ""

if ((failures > 0)); then
  exit 1
fi
echo "completion: every case passed"
