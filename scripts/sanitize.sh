#!/usr/bin/env bash
# Runs the tests under the sanitizers; not part of scripts/test.sh, as it
# builds the program twice more and its tests run several times slower.
#  address: the program, every test binary and the fuzz targets (with our
#    own driver) under AddressSanitizer and UndefinedBehaviorSanitizer in
#    build/sanitize, and every test there: unit, fuzz and process tests;
#  thread (or tsan): the test binaries of the folders that run threads
#    (platform, network, cloud, mirl, browser-bridge, output, peer, app),
#    and core's, whose imports hand work to a thread beside, under
#    ThreadSanitizer in build/tsan, each test in a process of its own.
# A finding fails its test; the report is in the test's output
# (build/<tree>/Testing/Temporary/LastTest.log).
# usage: scripts/sanitize.sh [address|thread|tsan]   (both when none is given)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
runs=("$@")
((${#runs[@]})) || runs=(address thread)

for run in "${runs[@]}"; do
  case $run in
    address)
      cmake --preset sanitize >/dev/null
      cmake --build --preset sanitize -j "$jobs"
      ctest --preset sanitize -j "$jobs"
      ;;
    thread | tsan)
      cmake --preset tsan >/dev/null
      cmake --build --preset tsan -j "$jobs" --target core_tests platform_tests network_tests cloud_tests \
        mirl_tests browser_bridge_tests output_tests peer_tests app_tests
      ctest --preset tsan -j "$jobs"
      ;;
    *)
      echo "usage: scripts/sanitize.sh [address|thread|tsan]" >&2
      exit 2
      ;;
  esac
done
