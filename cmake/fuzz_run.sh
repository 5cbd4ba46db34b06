#!/usr/bin/env bash
# Runs a libFuzzer target for a bounded time over its corpus (kept in WORK between runs)
# and its seeds. A seed that is a file is copied into WORK/seeds; a missing one is left out.
#   fuzz_run.sh BIN WORK SECONDS [SEED...] [-- LIBFUZZER_ARG...]
set -euo pipefail
bin=$1 work=$2 seconds=$3
shift 3
seeds=() args=()
while [ $# -gt 0 ]; do
    if [ "$1" = "--" ]; then shift; args=("$@"); break; fi
    seeds+=("$1")
    shift
done

mkdir -p "$work/corpus"
rm -rf "$work/seeds" && mkdir -p "$work/seeds"
dirs=("$work/corpus" "$work/seeds")
for s in "${seeds[@]}"; do
    if [ -d "$s" ]; then dirs+=("$s")
    elif [ -f "$s" ]; then cp "$s" "$work/seeds/"
    else echo "fuzz: seed $s is absent; left out"
    fi
done

cd "$work"
rm -f crash-* leak-* timeout-* oom-*
set +e
ASAN_OPTIONS=detect_leaks=1 "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "${args[@]}" "${dirs[@]}" >fuzz.log 2>&1
rc=$?
set -e
if [ $rc -ne 0 ]; then
    # The fault itself, then what input caused it.
    grep -m1 -B2 -A40 -E "ERROR: |runtime error|deadly signal|ABRT" fuzz.log || tail -n 60 fuzz.log
    for f in crash-* leak-* timeout-* oom-*; do
        [ -f "$f" ] && echo "fuzz: failing input kept in $work/$f ($(wc -c <"$f") bytes)"
    done
    exit $rc
fi
tail -n 12 fuzz.log
