#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer, and
# runs each for the given number of seconds (default 60): the office-file reader; the record
# decoder with the list texts and the CSV export; the rows and records the tool writes straight
# from a record's bytes against the same written from the decoded record. A crash, a sanitizer
# report, a broken round trip or two ways that differ stops the run with a non-zero exit code
# and leaves the input that caused it in the build folder (crash-<target>-...). New inputs the
# fuzzers find are kept in the build folder, never in the seed corpus of the repository.
#
#   scripts/fuzz.sh            # 60 seconds each, as CI runs it
#   scripts/fuzz.sh 3600       # an hour each
#   MILTONA_FUZZ_BUILD_DIR=/tmp/fuzz scripts/fuzz.sh 600
#   MILTONA_FUZZ_TARGETS=streamedrows scripts/fuzz.sh 300   # one target only
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${MILTONA_FUZZ_BUILD_DIR:-$root/build-fuzz}
"$root/scripts/deps.sh"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DMILTONA_FUZZ=ON \
  -DMILTONA_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target fuzz_officefile fuzz_ledgerrecord \
  fuzz_streamedrows

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in ${MILTONA_FUZZ_TARGETS:-officefile ledgerrecord streamedrows}; do
  found="$build/corpus/$target"
  mkdir -p "$found"
  echo "fuzz_$target: ${seconds} s"
  "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/crash-$target-" "$found" "$root/tests/fuzz/corpus/$target"
done
