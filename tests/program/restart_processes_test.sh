#!/usr/bin/env bash
# Three Load Webpage restarts in a row, then the processes that carry the working area (in their
# environment) are counted: only the last editor and the browser engine's helpers under it may
# remain. A second editor started on the same area leaves it alone. File > Exit then leaves no
# process of the area behind.
# Usage: restart_processes_test.sh <restarting editor> <program>
set -u
driver=$1
program=$2
home=$(mktemp -d)
log="$home.log"
second=
finish() {
  [ -n "$second" ] && kill -KILL "$second" 2>/dev/null
  for p in $(carriers); do kill -KILL "$p" 2>/dev/null; done
  rm -rf "$home" "$log" "$log.2"
}
trap finish EXIT
fail() {
  echo "FAIL: $1"
  cat "$log"
  exit 1
}

# The processes whose environment holds this working area.
carriers() {
  grep -lzx "KELVO_HOME=$home" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3
}
parent_of() { awk '/^PPid:/ { print $2 }' "/proc/$1/status" 2>/dev/null; }
# True when $1 is $2 or runs under it.
under() {
  local p=$1
  while [ -n "$p" ] && [ "$p" -gt 1 ]; do
    [ "$p" = "$2" ] && return 0
    p=$(parent_of "$p")
  done
  return 1
}
describe() {
  for p in "$@"; do echo "  $p (parent $(parent_of "$p")): $(tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null | cut -c1-100)"; done
}

echo 3 >"$home/restarts_left.txt"
KELVO_HOME="$home" "$driver" >"$log" 2>&1 &
for _ in $(seq 1800); do
  [ -s "$home/ready.txt" ] && break
  sleep 0.1
done
[ -s "$home/ready.txt" ] || fail "the third restart's editor did not come up within 180 seconds"
[ "$(cat "$home/restarts_left.txt")" = 0 ] || fail "restarts left: $(cat "$home/restarts_left.txt")"
last=$(cat "$home/ready.txt")

# Helpers of the editors before end with them; those of the last one may take a moment more.
strays=
for _ in $(seq 100); do
  strays=
  for p in $(carriers); do under "$p" "$last" || strays="$strays $p"; done
  [ -z "$strays" ] && break
  sleep 0.1
done
all=$(carriers)
echo "processes of the working area after three restarts: $(echo $all | wc -w)"
describe $all
[ -z "$strays" ] || fail "processes of earlier editors are still running:$(describe $strays)"
[ "$(echo $all | wc -w)" -ge 2 ] || fail "the last editor runs no browser engine helpers: nothing was counted"

# A second editor on the same area: it must not empty the text folder the first one works in.
printf 'kept' >"$home/RTFs/kept.rtf"
KELVO_HOME="$home" "$program" >"$log.2" 2>&1 &
second=$!
sleep 5
[ -e "$home/RTFs/kept.rtf" ] || fail "a second editor emptied the working area of the first"
[ -e "$home/snapshots/0" ] || fail "a second editor reset the steps of the first"
kill -KILL "$second" 2>/dev/null
wait "$second" 2>/dev/null
second=

# File > Exit: nothing of the area stays.
touch "$home/exit.txt"
for _ in $(seq 200); do
  [ -z "$(carriers)" ] && break
  sleep 0.1
done
left=$(carriers)
[ -z "$left" ] || fail "processes still running after File > Exit:$(describe $left)"
echo "three restarts left one editor's processes; a second editor left the area alone; Exit left none"
