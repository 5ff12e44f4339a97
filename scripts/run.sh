#!/usr/bin/env bash
# Installs what is missing, builds the client program and starts it. On its first run the program makes its
# database (from db/) in the user's data folder and offers it to the administrator (SYSDBA) with the default
# password. Arguments go to the program, e.g. -DBN=NAME -UID=USER -PWD=PASSWORD for a logon without the dialog.
#   FX_JOBS=N         build jobs (default: every core)
#   FX_RUN_BUILD_DIR  build folder (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${FX_RUN_BUILD_DIR:-build}
jobs=${FX_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFX_BUILD_TESTS=OFF -DFX_BUILD_BENCHES=OFF >/dev/null
cmake --build "$build" --parallel "$jobs" --target erp_client
exec "$build/bin/erp_client" "$@"
