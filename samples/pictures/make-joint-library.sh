#!/bin/sh
# Makes the sample resource library host/Tavrina/Bin/JointLibrary.dll: a resource-only Windows
# library (no code) with two joint pictures, bitmap 101 (a beam on a column by an angle cleat)
# and bitmap JOINT_A (a beam splice with cover plates), 120 x 80 pixels like the pictures kept
# in MirelBitmaps. Made once and kept as a binary; the build never runs this.
# Needs ImageMagick and binutils-mingw-w64-x86-64.
#   make-joint-library.sh [out]
set -eu
out=${1:-$(dirname "$0")/../host/Tavrina/Bin/JointLibrary.dll}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert -size 120x80 xc:white -stroke black -fill gray50 -draw "rectangle 8,4 24,76" \
  -fill white -draw "rectangle 44,30 114,50" \
  -fill gray80 -draw "polygon 25,24 43,24 43,27 28,27 28,56 25,56" \
  -fill black -draw "circle 35,40 37,40" -draw "circle 26,33 28,33" -draw "circle 26,47 28,47" \
  -type TrueColor "BMP3:$work/cleat.bmp"
convert -size 120x80 xc:white -stroke black -fill white -draw "rectangle 4,30 58,50" -draw "rectangle 62,30 116,50" \
  -fill gray80 -draw "rectangle 38,24 82,29" -draw "rectangle 38,51 82,56" \
  -fill black -draw "circle 46,26 47,26" -draw "circle 54,26 55,26" -draw "circle 66,26 67,26" -draw "circle 74,26 75,26" \
  -draw "circle 46,53 47,53" -draw "circle 54,53 55,53" -draw "circle 66,53 67,53" -draw "circle 74,53 75,53" \
  -type TrueColor "BMP3:$work/splice.bmp"

printf '101 BITMAP "cleat.bmp"\nJOINT_A BITMAP "splice.bmp"\n' > "$work/module.rc"
# The script has nothing to preprocess: the preprocessor only hands the file on.
printf '#!/bin/sh\nfor a; do last=$a; done\ncat "$last"\n' > "$work/pass.sh"
chmod +x "$work/pass.sh"
(cd "$work" && x86_64-w64-mingw32-windres --preprocessor=./pass.sh -F pe-x86-64 module.rc -O coff -o module.o)
x86_64-w64-mingw32-ld -shared -e 0 -o "$out" "$work/module.o"
x86_64-w64-mingw32-strip "$out"
chmod 644 "$out"
