#!/usr/bin/env bash
# Every manual page, as the build fills it in, renders with groff without a single warning,
# has the sections a reader looks for and names the project's version; the pages of the
# source tree, as `man -l man/NAME.1` shows them there, hold no placeholder of the build.
#   man_pages_test.sh MAN_DIR VERSION SOURCE_MAN_DIR
set -uo pipefail
status=0 count=0
for page in "$3"/*.1; do
    left=$(groff -man -Tutf8 "$page" 2>/dev/null | grep -o '@[A-Za-z_]*@' | sort -u | tr '\n' ' ')
    [ -z "$left" ] || { echo "$page shows placeholders: $left"; status=1; }
done
for page in "$1"/*.1; do
    count=$((count + 1))
    warnings=$(groff -man -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || { echo "$page: $warnings"; status=1; }
    grep -q "^\.TH .* $2\"" "$page" || { echo "$page: no version $2 in its header"; status=1; }
    for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES; do
        grep -q "^\.SH \"\?$section\"\?\$" "$page" || { echo "$page: no $section section"; status=1; }
    done
done
[ "$count" -eq 6 ] || { echo "$count pages in $1, not the six programs'"; status=1; }
exit $status
