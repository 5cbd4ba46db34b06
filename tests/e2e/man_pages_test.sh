#!/usr/bin/env bash
# Every manual page, as the build fills it in, renders with groff without a single warning,
# has the sections a reader looks for and names the project's version.
#   man_pages_test.sh MAN_DIR VERSION
set -uo pipefail
status=0 count=0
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
