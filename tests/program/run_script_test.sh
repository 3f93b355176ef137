#!/usr/bin/env bash
# scripts/run starts the editor: offscreen, in a fresh working area, from what the build folder
# holds. The editor's first activation writes marquee.txt once its window is shown; the editor
# must then still be running, and it is ended.
# Usage: run_script_test.sh <source folder> <build folder>
set -u
source_dir=$1
build_dir=$2
home=$(mktemp -d)
log="$home.log"
pid=
finish() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$home" "$log"
}
trap finish EXIT
fail() {
  echo "FAIL: $1"
  cat "$log"
  exit 1
}

KELVO_HOME="$home" KELVO_SKIP_SETUP=1 KELVO_BUILD_DIR="$build_dir" QT_QPA_PLATFORM=offscreen \
  "$source_dir/scripts/run" >"$log" 2>&1 &
pid=$!
for _ in $(seq 300); do
  [ -e "$home/marquee.txt" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the editor ended before its window was up"
  sleep 0.1
done
[ -e "$home/marquee.txt" ] || fail "no window within 30 seconds"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the editor ended after its window was up"
kill -TERM "$pid"
wait "$pid"
pid=
echo "the editor started through scripts/run and was ended"
