#!/usr/bin/env bash
# Builds the telnet filter's fuzz target with clang and runs it for a bounded time.
# Exit 77 (skipped) when clang or its fuzzer runtime is missing.
#   telnet_fuzz.sh SOURCE_DIR WORK_DIR [SECONDS]
set -euo pipefail
src=$1 work=$2 seconds=${3:-20}

clang=$(command -v clang++ || command -v clang++-14 || true)
if [ -z "$clang" ]; then
    echo "fuzz: clang++ is not installed; skipped"
    exit 77
fi
mkdir -p "$work"
cd "$work"
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >probe.cpp ||
   ! "$clang" -fsanitize=fuzzer probe.cpp -o probe 2>/dev/null; then
    echo "fuzz: clang++ has no libFuzzer runtime; skipped"
    exit 77
fi

"$clang" -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$src/doorkit" "$src/tests/doorkit/telnet_fuzz.cpp" "$src/doorkit/Telnet.cpp" -o fuzz_telnet

rm -rf seeds corpus && mkdir -p seeds corpus
printf '\001\377\375\001\377\373\000\r\000a\377\377b' >seeds/negotiation
printf '\003\377\372\030\000xterm\377\360\r\nq' >seeds/subnegotiation
printf '\005\377\375\030\377\376\001\377\374\000\377\361' >seeds/refusals

ASAN_OPTIONS=detect_leaks=1 ./fuzz_telnet -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -print_final_stats=1 corpus seeds 2>&1 | tail -n 15
