#!/usr/bin/env bash
# Runs the fuzz targets for longer than CTest does: each for the given number
# of seconds (default 300), several at once (FUZZ_JOBS, default 4), starting
# from the seeds in fuzz/corpus/<target>/. New inputs go to
# build/default/fuzz-runs/<target>/, a failing input beside it as
# <target>-crash-... ; the repository's corpus is only read.
# usage: scripts/fuzz.sh [seconds] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-300}
shift || true
build=build/default
cmake --preset default >/dev/null
cmake --build --preset default --target fuzzers

bin="$build/fuzz-tree/fuzz"
[[ -d $bin ]] || bin="$build/fuzz"
targets=("$@")
if ((${#targets[@]} == 0)); then
  for f in "$bin"/fuzz_*; do targets+=("$(basename "$f" | sed 's/^fuzz_//')"); done
fi

run_one() {
  local target=$1 bin=$2 build=$3 seconds=$4
  mkdir -p "$build/fuzz-runs/$target"
  if "$bin/fuzz_$target" -max_total_time="$seconds" -runs=100000000000 -print_final_stats=1 \
      "-artifact_prefix=$build/fuzz-runs/$target-" "$build/fuzz-runs/$target" "fuzz/corpus/$target" \
      >"$build/fuzz-runs/$target.log" 2>&1; then
    echo "$target: passed ($(grep -c . "$build/fuzz-runs/$target.log") log lines)"
  else
    echo "$target: FAILED, see $build/fuzz-runs/$target.log"
    return 1
  fi
}
export -f run_one
printf '%s\n' "${targets[@]}" | xargs -P "${FUZZ_JOBS:-4}" -I{} bash -c 'run_one "$@"' _ {} "$bin" "$build" "$seconds"
