#!/usr/bin/env bash
# Builds every libFuzzer target (tests/fuzz/fuzz_*.cpp) with clang and runs each one for a while.
#
#   tools/fuzz_smoke.sh [seconds-per-target]      default 20 seconds
#
# FUZZ_BUILD_DIR picks the build folder (default build-fuzz in the repository). New corpus entries are kept in
# <build>/corpus/<target>/ between runs; tests/fuzz/corpus/<target>/, when present, seeds a target read-only.
# Exits non-zero when the build fails or any target finds a crash; without clang++ it skips with a message.
set -euo pipefail

seconds="${1:-20}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
    echo "usage: $0 [seconds-per-target]" >&2
    exit 2
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz_smoke: clang++ not found, skipping the fuzz targets"
    exit 0
fi

shopt -s nullglob
sources=("$root"/tests/fuzz/fuzz_*.cpp)
if [ "${#sources[@]}" -eq 0 ]; then
    echo "fuzz_smoke: no fuzz targets in tests/fuzz"
    exit 0
fi
targets=()
for src in "${sources[@]}"; do
    targets+=("$(basename "$src" .cpp)")
done

CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DWW_FUZZ=ON -DWW_TESTS=OFF -DWW_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target "${targets[@]}"

# Undefined behaviour is a finding like a crash, not a line in the log.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

failed=()
for target in "${targets[@]}"; do
    exe="$build/$target"
    if [ ! -x "$exe" ]; then
        echo "fuzz_smoke: $target was not built at $exe" >&2
        failed+=("$target")
        continue
    fi
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    seeds=()
    [ -d "$root/tests/fuzz/corpus/$target" ] && seeds+=("$root/tests/fuzz/corpus/$target")
    echo "fuzz_smoke: $target for ${seconds}s"
    if ! (cd "$build" && "$exe" -max_total_time="$seconds" -print_final_stats=1 "$corpus" "${seeds[@]}"); then
        failed+=("$target")
    fi
done

if [ "${#failed[@]}" -ne 0 ]; then
    echo "fuzz_smoke: failed: ${failed[*]}" >&2
    exit 1
fi
echo "fuzz_smoke: all ${#targets[@]} target(s) ran clean"
