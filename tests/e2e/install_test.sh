#!/usr/bin/env bash
# Every program built in BUILD/bin must land in PREFIX/bin with `cmake --install`.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
status=0 count=0
for p in "$build"/bin/*; do
    [ -f "$p" ] && [ -x "$p" ] || continue
    count=$((count + 1))
    name=$(basename "$p")
    if [ ! -x "$prefix/bin/$name" ]; then
        echo "not installed: $name"
        status=1
    fi
done
[ "$count" -gt 0 ] || { echo "no programs in $build/bin"; exit 1; }
exit $status
