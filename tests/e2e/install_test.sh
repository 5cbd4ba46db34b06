#!/usr/bin/env bash
# What `cmake --install` puts in a prefix: every program built in BUILD/bin in PREFIX/bin
# with its page compressed in share/man/man1, the copyright and changelog in the
# documentation's folder, except the example door, which lands off the PATH in
# libexec with its source under the documentation's examples.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
status=0 count=0
fail() { echo "$*"; status=1; }
for p in "$build"/bin/*; do
    [ -f "$p" ] && [ -x "$p" ] || continue
    count=$((count + 1))
    name=$(basename "$p")
    if [ "$name" = exampledoor ]; then
        [ -x "$prefix/libexec/veldrakit/exampledoor" ] || fail "exampledoor not in libexec/veldrakit"
        [ ! -e "$prefix/bin/exampledoor" ] || fail "exampledoor is on the PATH"
        [ -f "$prefix/share/doc/veldrakit/examples/door/ExampleDoor.cpp" ] || fail "the example door's source is not installed"
        continue
    fi
    [ -x "$prefix/bin/$name" ] || fail "not installed: $name"
    [ -f "$prefix/share/man/man1/$name.1.gz" ] || fail "no compressed manual page installed for $name"
done
[ "$count" -gt 0 ] || { echo "no programs in $build/bin"; exit 1; }
for page in "$prefix"/share/man/man1/*; do
    [ -x "$prefix/bin/$(basename "$page" .1.gz)" ] || fail "a page for no installed program: $page"
done
for doc in copyright changelog.gz; do
    [ -f "$prefix/share/doc/veldrakit/$doc" ] || fail "no share/doc/veldrakit/$doc"
done
exit $status
