#!/usr/bin/env bash
# The Debian package of a build, as cpack makes it: Debian's checker, lintian, finds no error
# and no warning in it; it depends on the libraries the programs link (libzip among them)
# and on the PC fonts; every program in it is position-independent, has its relocations
# resolved at start and read-only (BIND_NOW, RELRO), a stack protector and fortified calls;
# unpacked into a scratch root every program answers --version from there, and the example
# door is not on its PATH.
# With --fresh-root (as root, with debootstrap and the network to Debian's archive), a
# minimal Debian of the host's release is made in a scratch folder and the package goes in
# by `apt-get install ./PACKAGE.deb`, which must pull in what it needs; then the programs run
# from the PATH there: --version, anstype showing an example screen and drawing it as a
# picture, `man anstype`.
#   package_test.sh BUILD_DIR VERSION [--fresh-root]
set -euo pipefail
build=$(cd "$1" && pwd) version=$2 fresh=${3:-}
source=$(cd "$(dirname "$0")/../.." && pwd)
if ! command -v lintian >/dev/null; then
    echo "lintian is not installed (Debian package lintian)"
    [ "$fresh" = --fresh-root ] && exit 1
    exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; exit 1; }
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "cpack made no single .deb: ${debs[*]}"; exit 1; }
deb=${debs[0]}
status=0
fail() { echo "$*"; status=1; }
programs=(ansidoor anstype joinform packmake packview zaptail)

for field in Package Version Maintainer Depends Description; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field field"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version), not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for need in libzip fonts-pc libstdc++6; do
    [[ "$depends" == *"$need"* ]] || fail "does not depend on $need: $depends"
done

# Every tag lintian has, informational ones included, is shown; an error or a warning fails.
lint_status=0
lint=$(lintian --allow-root --pedantic --display-info --display-experimental --tag-display-limit 0 "$deb" 2>&1) ||
    lint_status=$?
[ $lint_status -le 1 ] || fail "lintian itself failed (status $lint_status)"
[ -z "$lint" ] || echo "$lint"
grep -q '^[EW]: ' <<<"$lint" && fail "lintian found errors or warnings in $(basename "$deb")"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
[ "$(ls "$root/usr/bin")" = "$(printf '%s\n' "${programs[@]}")" ] || fail "usr/bin holds: $(ls "$root/usr/bin" | tr '\n' ' ')"
# A sanitizer build is not fortified (cmake/KitHardening.cmake says why). clang fortifies
# the memory copies but, against this C library, not the printf family in C++, and lintian
# counts only the latter; the package CI installs is built with GCC, which fortifies both.
sanitized=$(grep -c '^KIT_SANITIZE:BOOL=ON$' "$build/CMakeCache.txt" || true)
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
clang=$("$cxx" --version | grep -c clang || true)
for p in "${programs[@]}" ../libexec/veldrakit/exampledoor; do
    elf=$root/usr/bin/$p name=$(basename "$p")
    # Each readelf's output is read whole: grep -q at the end of a pipe would stop it early.
    header=$(readelf -hlSW "$elf") dynamic=$(readelf -dW "$elf") symbols=$(readelf --dyn-syms -W "$elf")
    grep -q 'Type: *DYN' <<<"$header" && grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || fail "$name is not PIE"
    grep -q '(FLAGS).*BIND_NOW' <<<"$dynamic" || fail "$name has no BIND_NOW"
    grep -q GNU_RELRO <<<"$header" || fail "$name has no RELRO"
    grep -q ' __stack_chk_fail@' <<<"$symbols" || fail "$name has no stack protector"
    grep -q ' \.comment ' <<<"$header" && fail "$name keeps its .comment section"
    if [ "$sanitized" = 0 ]; then
        fortified=$(grep -o ' __[a-z0-9_]*_chk@' <<<"$symbols" | grep -v __stack_chk_fail || true)
        [ -n "$fortified" ] || fail "$name has no fortified calls"
        [ "$clang" != 0 ] || ! grep -q "hardening-no-fortify-functions \[usr/.*/$name\]" <<<"$lint" ||
            fail "lintian finds no fortified calls in $name"
    fi
done
for p in "${programs[@]}"; do
    out=$(cd "$scratch" && "$root/usr/bin/$p" --version 2>&1) || fail "$p --version failed: $out"
    [ "$out" = "$p $version" ] || fail "$p --version: '$out'"
    [ -f "$root/usr/share/man/man1/$p.1.gz" ] || fail "no compressed page for $p"
done
out=$(cd "$scratch" && "$root/usr/libexec/veldrakit/exampledoor" --version 2>&1) || fail "the example door in usr/libexec/veldrakit: $out"
for doc in copyright changelog.gz; do
    [ -f "$root/usr/share/doc/veldrakit/$doc" ] || fail "no usr/share/doc/veldrakit/$doc"
done
if [ "$fresh" != --fresh-root ]; then
    [ $status -eq 0 ] && echo "package_test: $(basename "$deb"): lintian finds no error or warning, every program hardened and running"
    exit $status
fi

# A fresh minimal Debian: only what debootstrap's smallest variant puts there.
[ "$(id -u)" -eq 0 ] || { echo "--fresh-root needs root, for debootstrap and chroot"; exit 1; }
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
fresh=$scratch/fresh
echo "package_test: a fresh Debian $suite in a scratch root (debootstrap --variant=minbase)"
debootstrap --variant=minbase "$suite" "$fresh" "${KIT_DEBIAN_MIRROR:-http://deb.debian.org/debian}" \
    >"$scratch/debootstrap.log" 2>&1 || { tail -20 "$scratch/debootstrap.log"; exit 1; }
# The host's own apt settings about stale archive dates hold there too.
valid=$(apt-config dump Acquire::Check-Valid-Until | sed -n 's/^Acquire::Check-Valid-Until "\(.*\)";$/\1/p')
in_root() {
    chroot "$fresh" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin HOME=/root TERM=dumb \
        DEBIAN_FRONTEND=noninteractive sh -c "$1"
}
apt_opts=${valid:+-o Acquire::Check-Valid-Until=$valid}
cp "$deb" "$fresh/tmp/"
cp "$source/examples/screens/COLOURS.ANS" "$fresh/tmp/"
in_root "apt-get $apt_opts update -qq && cd /tmp && apt-get $apt_opts install -y -qq ./$(basename "$deb")" \
    >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log"; exit 1; }
for need in fonts-pc libzip4 veldrakit; do
    [ "$(in_root "dpkg-query -W -f '\${Status}' $need")" = "install ok installed" ] || fail "apt did not install $need"
done
for p in "${programs[@]}"; do
    out=$(in_root "cd /tmp && $p --version" 2>&1) || fail "$p --version from the PATH: $out"
    [ "$out" = "$p $version" ] || fail "$p --version from the PATH: '$out'"
done
in_root "command -v exampledoor" >/dev/null && fail "the example door is on the PATH"
# The screen as the build's own anstype shows it, byte for byte.
in_root "cd /tmp && anstype COLOURS.ANS" >"$scratch/shown" 2>&1 || fail "anstype COLOURS.ANS failed: $(cat "$scratch/shown")"
(cd "$source/examples/screens" && TERM=dumb "$build/bin/anstype" COLOURS.ANS) >"$scratch/expected" 2>&1
cmp -s "$scratch/shown" "$scratch/expected" || fail "anstype shows COLOURS.ANS otherwise there: $(head -3 "$scratch/shown")"
# The picture takes its glyphs from fonts-pc, which apt brought in.
in_root "cd /tmp && anstype --png -o COLOURS.png COLOURS.ANS" >"$scratch/png.log" 2>&1 ||
    fail "anstype --png failed there: $(cat "$scratch/png.log")"
(cd "$source/examples/screens" && "$build/bin/anstype" --png -o "$scratch/COLOURS.png" COLOURS.ANS)
cmp -s "$fresh/tmp/COLOURS.png" "$scratch/COLOURS.png" || fail "anstype --png draws COLOURS.ANS otherwise there"
# man itself is no dependency of the package; a minimal Debian lacks it.
in_root "apt-get $apt_opts install -y -qq man-db" >"$scratch/man-db.log" 2>&1 || { cat "$scratch/man-db.log"; exit 1; }
page=$(in_root "man anstype" 2>&1) || fail "man anstype failed: $page"
grep -q 'anstype - show ANSI art files' <<<"$page" || fail "man anstype shows: $(head -5 <<<"$page")"
grep -q "veldrakit $version" <<<"$page" || fail "man anstype names no version $version"
[ $status -eq 0 ] && echo "package_test: $(basename "$deb"): lintian finds no error or warning, every program hardened; installed by apt in a fresh Debian, its programs run"
exit $status
