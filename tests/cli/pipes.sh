#!/usr/bin/env bash
# The companion in a pipeline whose reader goes away early, as `| head -1` does: suggest, probe
# and a dry run end quietly, killed by SIGPIPE as any filter is (status 141); a real rename stops
# before its next move, says so, and its journal takes back what moved.
#   pipes.sh SONIKOR_CLI TAGGED_MP3
set -uo pipefail
cli=$1
tagged=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
music=$work/music
mkdir -p "$music"
printf '[Opcje]\nKlucz=%%2\n' >"$work/Sonikor.ini"
# Far more output than a pipe holds: 3000 files of long names (empty: no tag, each its own name).
long=$(printf 'long-name-%.0s' {1..18})
for i in $(seq -w 3000); do
  : >"$music/$i-$long.mp3"
done
# Two tagged files to be renamed, after the others: the rows are done from the bottom up.
cp "$tagged" "$music/~a.mp3"
cp "$tagged" "$music/~b.mp3"
before=$(ls "$music" | sort | md5sum)

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# Runs the companion into `head -1`; sets first (the line head printed), status and err.
through_head() {
  first=$("$cli" "$@" 2>"$work/err" | head -1)
  status=${PIPESTATUS[0]}
  err=$(cat "$work/err")
}

for command in "suggest --settings $work/Sonikor.ini $music" "probe $music/0001-$long.mp3 $music/*.mp3" \
  "rename -n --settings $work/Sonikor.ini $music"; do
  # shellcheck disable=SC2086 # the words of the command
  through_head $command
  name=${command%% *}
  [[ $status == 141 ]] || fail "$name | head -1 ended with $status, not 141"
  [[ -z $err ]] || fail "$name | head -1 wrote to standard error: $err"
  [[ -n $first ]] || fail "$name | head -1 printed nothing"
done
[[ $(ls "$music" | sort | md5sum) == "$before" ]] || fail "the dry run changed a name"

# A real rename: the bottom row moves first, and its line is the one head takes.
through_head rename --settings "$work/Sonikor.ini" "$music"/[0-9]*.mp3 "$music/~a.mp3" "$music/~b.mp3"
[[ $status == 1 ]] || fail "rename | head -1 ended with $status, not 1"
grep -q "^sonikor-cli: standard output can't be written: the run stopped before the next move$" <<<"$err" ||
  fail "rename | head -1 did not say it stopped: $err"
grep -q "^sonikor-cli: 1 renamed" <<<"$err" || fail "rename | head -1 ended without its summary: $err"
"$cli" undo >/dev/null 2>"$work/err" || fail "undo after rename | head -1: $(cat "$work/err")"
[[ $(ls "$music" | sort | md5sum) == "$before" ]] || fail "the journal did not take back what moved"

if ((failures > 0)); then
  exit 1
fi
echo "pipes: every case passed"
