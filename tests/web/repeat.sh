#!/bin/sh
# repeat.sh -- runs the page tests N times in a row under CPU load, with or without an X display,
# and prints how many passed: repeat.sh N x|nox [LOAD_WORKERS]. The load comes from stress-ng
# (install-deps --sound-servers installs it).
set -u
cd "$(dirname "$0")"
runs=${1:-20} display=${2:-nox} workers=${3:-4}
log=$(mktemp -d)
stress-ng --cpu "$workers" --timeout 7200 --quiet &
load=$!
passed=0 failed=0
for i in $(seq "$runs"); do
  if [ "$display" = x ]; then
    xvfb-run -a node --test page.test.mjs >"$log/run-$i.log" 2>&1
  else
    env -u DISPLAY -u WAYLAND_DISPLAY node --test page.test.mjs >"$log/run-$i.log" 2>&1
  fi
  if [ $? -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "run $i failed: $log/run-$i.log"; fi
done
kill "$load"
echo "page tests ($display, $workers workers of load): $passed passed, $failed failed"
[ "$failed" -eq 0 ]
