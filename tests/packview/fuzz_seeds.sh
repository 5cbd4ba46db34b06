#!/usr/bin/env bash
# Seed packs for the pack reader's fuzzer, made by packmake: PACKMAKE OUT_DIR
set -euo pipefail
packmake=$(realpath "$1") out=$2
rm -rf "$out" && mkdir -p "$out/screens"
cd "$out"
printf '\033[0;1;33mMain screen\r\n' >screens/MAIN.ANS
printf 'one@two\r\n' >screens/PAUSE.ANS
: >screens/EMPTY.ANS
head -c 9000 /dev/urandom >screens/BIG.ANS
mkdir packs
"$packmake" -o packs/plain.pac -k "" q:screens/MAIN.ANS >/dev/null
"$packmake" -o packs/three.pac -k "five!" -x 0 q:screens/MAIN.ANS b:screens/PAUSE.ANS e:screens/EMPTY.ANS >/dev/null
"$packmake" -o packs/big.pac -k "$(printf 'k%.0s' $(seq 255))" -t "" '#27:screens/BIG.ANS' >/dev/null
