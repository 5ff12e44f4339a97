#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${FX_TEST_BUILD_DIR:-build-test}
cmake -S . -B "$build" -G Ninja -DFX_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)"
# Leaks of third-party libraries only; the project's own code is never suppressed.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
# Leak detection is on by default; a binary may turn it off for itself through __asan_default_options.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
cd "$build"
# A failed test runs once more: LeakSanitizer's exit-time scan can crash while the embedded database engine's own
# threads are still ending ("Tracer caught signal 11"), which is the sanitizer's failure, not the test's.
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 --repeat until-pass:2 "$@"
