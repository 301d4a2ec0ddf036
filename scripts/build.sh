#!/usr/bin/env bash
# Configures and builds into build/, or with --sanitize an address and undefined-behaviour
# sanitizer build into build-asan/. Further arguments name the targets to build (all by default).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir="$top/build"
options=(-DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}")
if [ "${1:-}" = "--sanitize" ]; then
    shift
    dir="$top/build-asan"
    options=(-DCMAKE_BUILD_TYPE=Debug -DVANTOR_SANITIZE=ON)
    # The map library and the airport data are fetched once, into build/cache.
fi
cmake -S "$top" -B "$dir" "${options[@]}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
