#!/usr/bin/env bash
# The Debian package of a build: cpack makes it, it depends on the libraries the programs
# link (libzip among them), and unpacked into a scratch root every program in it answers
# --version from there; the example door is not on its PATH.
#   package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$(cd "$1" && pwd) version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "cpack made no single .deb: ${debs[*]}"; exit 1; }
deb=${debs[0]}
status=0
fail() { echo "$*"; status=1; }
for field in Package Version Maintainer Depends; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field field"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version), not $version"
dpkg-deb -f "$deb" Depends | grep -q 'libzip' || fail "does not depend on libzip: $(dpkg-deb -f "$deb" Depends)"
root=$scratch/root
dpkg-deb -x "$deb" "$root"
programs=(ansidoor anstype joinform packmake packview zaptail)
[ "$(ls "$root/usr/bin")" = "$(printf '%s\n' "${programs[@]}")" ] || fail "usr/bin holds: $(ls "$root/usr/bin" | tr '\n' ' ')"
for p in "${programs[@]}"; do
    out=$(cd "$scratch" && "$root/usr/bin/$p" --version 2>&1) || fail "$p --version failed: $out"
    [ "$out" = "$p $version" ] || fail "$p --version: '$out'"
    [ -f "$root/usr/share/man/man1/$p.1" ] || fail "no page for $p"
done
out=$(cd "$scratch" && "$root/usr/libexec/veldrakit/exampledoor" --version 2>&1) || fail "the example door in usr/libexec/veldrakit: $out"
exit $status
