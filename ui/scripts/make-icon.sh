#!/usr/bin/env bash
# Regenerates src/assets/tavrena-icon-256.png: a slanted "T" with speed lines
# in a yellow-to-orange gradient on a near-white rounded square whose corners
# stay transparent. Needs ImageMagick 6 (`convert`). The shapes are plain
# vector primitives, so no system font is involved and the output is the same
# on every machine with the same ImageMagick.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-$here/../src/assets/tavrena-icon-256.png}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

size=256

# The glyph, drawn white on black around the centre and leaned forward.
glyph='translate 128,128 skewX -13
  roundrectangle -64,-78 92,-38 12,12
  roundrectangle -6,-78 38,86 12,12
  roundrectangle -104,-20 -22,-4 8,8
  roundrectangle -90,12 -22,28 8,8
  roundrectangle -72,44 -22,60 8,8'

convert -size ${size}x${size} xc:black -fill white -draw "$glyph" \
  "$tmp/mask.png"

# Lettering: yellow at the top left running into orange at the bottom right.
convert -size ${size}x${size} -define gradient:angle=135 \
  gradient:'#fde047-#f76b0f' "$tmp/fill.png"
convert "$tmp/fill.png" "$tmp/mask.png" -alpha off -compose CopyOpacity \
  -composite "$tmp/glyph.png"

# A soft purple shadow under the lettering keeps it readable on the light tile.
convert "$tmp/mask.png" -background '#3b0764' -alpha shape \
  -channel A -evaluate multiply 0.30 +channel -blur 0x5 \
  -page +0+5 -background none -flatten "$tmp/shadow.png"

# Tile: near-white rounded square, a faint lilac edge, transparent corners.
convert -size ${size}x${size} xc:none \
  -fill '#fcfbff' -stroke '#e9e3f5' -strokewidth 3 \
  -draw 'roundrectangle 2,2 253,253 56,56' "$tmp/tile.png"

convert "$tmp/tile.png" "$tmp/shadow.png" -compose over -composite \
  "$tmp/glyph.png" -compose over -composite \
  -units PixelsPerCentimeter -density 10 \
  -define png:exclude-chunks=bKGD,cHRM,EXIF,gAMA,iCCP,iTXt,sRGB,tEXt,zTXt,date,tIME \
  -define png:bit-depth=8 -define png:color-type=6 -interlace none \
  "PNG32:$out"

echo "wrote $out"
