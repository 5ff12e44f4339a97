#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer, runs the tests.
#   FX_JOBS=N           build and test jobs (default: every core)
#   FX_TEST_BUILD_DIR   build folder (default: build-test)
#   further arguments go to ctest, e.g. `-L pkg_data` (one target's tests) or `-R AccessChecks` (tests by name)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${FX_TEST_BUILD_DIR:-build-test}
jobs=${FX_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DFX_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$jobs"
# Leaks of third-party libraries only; the project's own code is never suppressed.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
# Every test binary runs with the leak check.
export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
cd "$build"
# A test that fails once fails the run: nothing is run again.
ctest --output-on-failure --parallel "$jobs" --timeout 600 "$@"
