#!/usr/bin/env bash
# Every program answers a lone --help with its usage and a lone --version with the kit's
# version, on stdout, with nothing on stderr and exit status 0; with anything after them
# the words are the program's own arguments again.
#   help_version_test.sh BIN_DIR VERSION
set -uo pipefail
bin=$1 version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
fail=0
for p in ansidoor packview packmake zaptail joinform anstype exampledoor; do
    out=$("$bin/$p" --version 2>err </dev/null); rc=$?
    [ $rc -eq 0 ] && [ "$out" = "$p $version" ] && [ ! -s err ] ||
        { echo "$p --version: rc=$rc out='$out' err='$(cat err)'"; fail=1; }
    out=$("$bin/$p" --help 2>err </dev/null); rc=$?
    [ $rc -eq 0 ] && [[ "$out" == "usage: $p"* ]] && [ ! -s err ] ||
        { echo "$p --help: rc=$rc out='$out' err='$(cat err)'"; fail=1; }
    # A full stdout is a failure, not a quiet success.
    "$bin/$p" --version >/dev/full 2>/dev/null </dev/null && { echo "$p --version >/dev/full gave 0"; fail=1; }
done
# Not the whole command line: --help is then an option anstype does not take.
"$bin/anstype" --help NOSUCH.ANS >out 2>err </dev/null
rc=$?
{ [ $rc -ne 0 ] && cat out err | grep -q -- "--help" && ! grep -q usage out; } ||
    { echo "anstype --help NOSUCH.ANS: rc=$rc out='$(cat out)' err='$(cat err)'"; fail=1; }
exit $fail
