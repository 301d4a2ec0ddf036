#!/usr/bin/env bash
# Installs what is missing, builds and runs every test under a virtual X server.
# With --sanitize, the same suite is built and run with the address and undefined-behaviour
# sanitizers (in build-asan/), and any report fails the test that shows it.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
dir="$top/build"
if [ "${1:-}" = "--sanitize" ]; then
    "$top/scripts/build.sh" --sanitize
    dir="$top/build-asan"
    # The slow unwinder sees through the system libraries, so their leaks match the suppressions.
    export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:fast_unwind_on_malloc=0"
    export LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    # Mesa's default driver compiles shaders with LLVM, whose registering of the code it makes
    # deadlocks with the slow unwinder; the plain software driver compiles nothing.
    export GALLIUM_DRIVER=softpipe
else
    "$top/scripts/build.sh"
fi
cd "$dir"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
xvfb-run -a -s "-screen 0 1600x1200x24" ctest --output-on-failure -j "$(nproc)"
