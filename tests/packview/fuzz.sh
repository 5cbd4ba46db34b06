#!/usr/bin/env bash
# Builds the pack reader's fuzz target with clang and runs it for a bounded time over
# seeds made by packmake. Exit 77 (skipped) when clang or its fuzzer runtime is missing.
#   fuzz.sh SOURCE_DIR PACKMAKE WORK_DIR [SECONDS]
set -euo pipefail
src=$1 packmake=$(realpath "$2") work=$3 seconds=${4:-30}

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
    -I"$src/packview" "$src/tests/packview/fuzz_pack.cpp" "$src/packview/PackReader.cpp" -o fuzz_pack

rm -rf seeds corpus screens && mkdir -p seeds corpus screens
printf '\033[0;1;33mMain screen\r\n' >screens/MAIN.ANS
printf 'one@two\r\n' >screens/PAUSE.ANS
: >screens/EMPTY.ANS
head -c 9000 /dev/urandom >screens/BIG.ANS
"$packmake" -o seeds/plain.pac -k "" q:screens/MAIN.ANS >/dev/null
"$packmake" -o seeds/three.pac -k "five!" -x 0 q:screens/MAIN.ANS b:screens/PAUSE.ANS b:screens/EMPTY.ANS >/dev/null
"$packmake" -o seeds/big.pac -k "$(printf 'k%.0s' $(seq 255))" -t "" '#27:screens/BIG.ANS' >/dev/null

ASAN_OPTIONS=detect_leaks=1 ./fuzz_pack -max_total_time="$seconds" -max_len=20000 -timeout=10 \
    -print_final_stats=1 corpus seeds 2>&1 | tail -n 15
