#!/bin/sh
# The flow sweep at full size: many seeds of a new game and of a built-up station, a quarter of an hour of
# game time each with no input; every line must keep earning and no car may stand still for a minute.
# The test suite runs 30 seeds of the same test; this runs as many as asked (default 200).
#   tools/flow_sweep.sh [SEEDS] [JOBS]      (after building test_scenario in build/)
set -eu
seeds=${1:-200}
jobs=${2:-4}
here=$(cd "$(dirname "$0")/.." && pwd)
build=${WW_BUILD_DIR:-$here/build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# One process per seed range, so JOBS cores share the work.
i=0
while [ $i -lt "$jobs" ]; do
    (
        n=1 filter=""
        while [ $n -le "$seeds" ]; do
            if [ $(((n - 1) % jobs)) -eq $i ]; then filter="$filter:Seeds/FlowSweep.*_seed$n"; fi
            n=$((n + 1))
        done
        WW_FLOW_SEEDS=$seeds SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
            "$build/test_scenario" --gtest_filter="${filter#:}" >"$out/$i.log" 2>&1 || true
    ) &
    i=$((i + 1))
done
wait
passed=$(cat "$out"/*.log | grep -c '^\[       OK \] Seeds/FlowSweep' || true)
failed=$(cat "$out"/*.log | grep '^\[  FAILED  \] Seeds/FlowSweep.*ms)$' || true)
echo "flow sweep: $passed of $((seeds * 2)) runs passed ($seeds seeds x new game, built-up station)"
if [ -n "$failed" ]; then
    echo "$failed"
    cat "$out"/*.log | grep -B2 -A4 'Failure' | head -60
    exit 1
fi
