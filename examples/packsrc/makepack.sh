#!/bin/sh
# Compiles the demo screens into ../VELDRA.PAC; run from this folder (after draw.py
# when a screen changed). The menu's hot key, Esc, leaves the viewer.
set -e
packmake=${PACKMAKE:-../../build/bin/packmake}
"$packmake" -o ../VELDRA.PAC -k "Veldra demo pack key" \
    -t "VELDRA demo pack: run packview in this folder to see it.
" \
    '#27:MAIN.ANS' 1:COLOURS.ANS 2:HARBOUR.ANS 3:ABOUT.ANS
