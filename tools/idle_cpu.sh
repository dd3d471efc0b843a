#!/usr/bin/env bash
# Measures what the game costs while it is on screen and while its window is minimised or hidden: CPU
# seconds of the process over the same stretch of wall time, under a virtual display.
#
#   tools/idle_cpu.sh [PROGRAM] [SECONDS] [GAME ARGS...]     default build/wrenchworks, 10 seconds each
#
# Needs xvfb and xdotool (apt-get install xvfb xdotool). Runs with a fresh data folder and no sound device.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="$(realpath "${1:-$root/build/wrenchworks}")"
seconds="${2:-10}"
shift $(($# > 2 ? 2 : $#))

if [ -z "${WW_IDLE_CPU_INNER:-}" ]; then
    command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || {
        echo "idle_cpu: needs xvfb and xdotool (apt-get install xvfb xdotool)" >&2
        exit 2
    }
    WW_IDLE_CPU_INNER=1 exec xvfb-run -a -s '-screen 0 720x1280x24' "$0" "$program" "$seconds" "$@"
fi

data="$(mktemp -d)"
trap 'kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; rm -rf "$data"' EXIT
SDL_AUDIODRIVER=dummy "$program" --data-dir "$data" "$@" 2>"$data/log" &
pid=$!
window=""
for _ in $(seq 50); do
    window="$(xdotool search --pid "$pid" 2>/dev/null | head -1 || true)"
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || { echo "idle_cpu: no window appeared" >&2; cat "$data/log" >&2; exit 1; }
sleep 3  # past the splash and the first loads

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
measure() {
    local before after
    before=$(ticks)
    sleep "$seconds"
    after=$(ticks)
    awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
        'BEGIN { printf "%.2f CPU s in %d s (%.1f%% of one core)", t / hz, s, 100 * t / hz / s }'
}

echo "visible:   $(measure)"
xdotool windowminimize "$window" 2>/dev/null || true
xdotool windowunmap "$window"  # without a window manager, minimising is unmapping
sleep 1
echo "minimised: $(measure)"
xdotool windowmap "$window"
sleep 1
echo "restored:  $(measure)"
grep -c "in the background" "$data/log" | sed 's/^/background entries logged: /'
