#!/usr/bin/env bash
# Set-up, build, run and test in one place.
# Usage: ./build.sh [run|test|build|bench|fuzz] [--sanitize] [-- args]   (fuzz takes the seconds per target)
set -euo pipefail
cd "$(dirname "$0")"

cmd=${1:-build}
[ $# -gt 0 ] && shift
sanitize=0
extra=()
while [ $# -gt 0 ]; do
    case "$1" in
        --sanitize) sanitize=1 ;;
        --) shift; extra+=("$@"); break ;;
        *) extra+=("$1") ;;
    esac
    shift
done

case "$cmd" in
    run|build|test|bench|fuzz) ;;
    *)
        echo "usage: ./build.sh [run|test|build|bench|fuzz] [--sanitize] [-- args]" >&2
        exit 2
        ;;
esac

# What playing needs: the compiler, CMake and the libraries the game links. Tests, benchmarks and the
# fuzz build add their own.
packages=(cmake ninja-build g++ pkg-config libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
          nlohmann-json3-dev libboost-dev libfmt-dev libspdlog-dev libcli11-dev)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev libgmp-dev clang-format sox python3
               desktop-file-utils appstream)
case "$cmd" in
    test) packages+=("${test_packages[@]}") ;;
    bench) packages+=(libbenchmark-dev libgmp-dev) ;;
    fuzz) packages+=(clang libclang-rt-dev) ;;
esac

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null; then sudo=(sudo); else
            echo "Need root (or sudo) to install: ${missing[*]}" >&2; exit 1
        fi
    fi
    # sudo clears the environment, so the setting travels inside the command.
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# configure_and_build DIR [cmake -D options] [--target NAME]
configure_and_build() {
    local dir=$1; shift
    local defs=() target=()
    while [ $# -gt 0 ]; do
        case "$1" in
            --target) target=(--target "$2"); shift ;;
            *) defs+=("$1") ;;
        esac
        shift
    done
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${defs[@]}" >/dev/null
    cmake --build "$dir" --parallel "${target[@]}"
}

# A player's build: the game alone, without the test and benchmark libraries.
game_only=(-DWW_TESTS=OFF -DWW_BENCH=OFF)

jobs=$(nproc)
install_missing
case "$cmd" in
    build)
        configure_and_build build "${game_only[@]}" --target wrenchworks
        ;;
    run)
        configure_and_build build "${game_only[@]}" --target wrenchworks
        if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
            echo "No display found. To play under a virtual display, seen through a VNC viewer:"
            echo "  sudo apt-get install xvfb x11vnc          # once"
            echo "  Xvfb :99 -screen 0 720x1280x24 &          # the virtual display"
            echo "  DISPLAY=:99 build/wrenchworks &           # the game on it"
            echo "  x11vnc -display :99 -localhost -forever   # then point a VNC viewer at localhost:5900"
            echo "Or run headless and look at a picture of it:"
            echo "  build/wrenchworks --headless --frames 600 --screenshot shot.png"
            exit 0
        fi
        exec build/wrenchworks "${extra[@]}"
        ;;
    test)
        if [ $sanitize -eq 1 ]; then
            dir=build-sanitize
            # -O1 and line tables only: the sanitizers' reports keep their file:line traces, and the build
            # costs about half the CPU of -O2 -g (CI runs it on two cores).
            configure_and_build "$dir" -DWW_SANITIZE=ON -DWW_TESTS=ON -DWW_BENCH=OFF \
                "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
            export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
            export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
        else
            dir=build
            configure_and_build "$dir" -DWW_TESTS=ON -DWW_BENCH=ON
        fi
        export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
        ctest --test-dir "$dir" --output-on-failure -j "$jobs" "${extra[@]}"
        ;;
    bench)
        configure_and_build build -DCMAKE_BUILD_TYPE=Release -DWW_TESTS=OFF -DWW_BENCH=ON
        export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
        for b in build/bench_*; do [ -x "$b" ] && "$b" "${extra[@]}"; done
        ;;
    fuzz)
        # Builds the fuzz targets with clang and runs each for a while (default 20 s each).
        FUZZ_BUILD_DIR="$PWD/build-fuzz" tools/fuzz_smoke.sh "${extra[@]}"
        ;;
esac
