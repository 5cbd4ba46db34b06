#!/usr/bin/env bash
# The kit script as a user meets it: a demo name it does not know, or a command it does not
# know, is a usage error (status 2) that names what there is, before anything is built.
#   kit_script_test.sh SOURCE_DIR
set -uo pipefail
kit=$1/kit
status=0
err=$("$kit" demo nosuch 2>&1 >/dev/null); rc=$?
[ $rc -eq 2 ] || { echo "kit demo nosuch: status $rc, not 2"; status=1; }
for demo in ansidoor packview zaptail joinform; do
    [[ "$err" == *"$demo"* ]] || { echo "kit demo nosuch does not name the $demo demo: $err"; status=1; }
done
[[ "$err" == *nosuch* ]] || { echo "kit demo nosuch does not name what was asked: $err"; status=1; }
err=$("$kit" nosuch 2>&1 >/dev/null); rc=$?
[ $rc -eq 2 ] && [[ "$err" == usage:* ]] || { echo "kit nosuch: status $rc, '$err'"; status=1; }
exit $status
