#!/usr/bin/env bash
# Installs what is missing and builds everything: the program, the tests,
# the benchmarks and the browser core.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install.sh
cmake --preset default >/dev/null
cmake --build --preset default
