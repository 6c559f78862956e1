#!/usr/bin/env bash
# Makes the small JPEG files in this folder from ffmpeg's test pattern: a baseline picture with
# 4:2:0 chroma, the same made progressive by jpegtran, and a grey one of one component made by
# cjpeg (both from libjpeg-turbo-progs). The files are committed; the tests read them and never
# run this script. Made with ffmpeg 5.1 and libjpeg-turbo 2.1.5 (Debian 12); other versions give
# other bytes. Three files are not made here: the fuzz target found them, and they are kept as
# they were found: overflowing-coefficients.jpg (a JPEG whose coefficients overflow the decoder's
# integer transform), bit-reader-overrun.jpg (one whose codes run the decoder's bit count below
# zero) and empty-chunk.png (a PNG with an empty chunk before its data).
#
#   tests/data/pictures/make-pictures.sh [output-folder]     (default: the folder of this script)
set -euo pipefail

out=${1:-$(cd "$(dirname "$0")" && pwd)}
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y -fflags +bitexact -flags:v +bitexact "$@"; }

ff -f lavfi -i testsrc2=size=40x30:rate=1 -frames:v 1 -pix_fmt yuvj420p -q:v 3 "$out/baseline-420.jpg"
jpegtran -progressive -copy none -outfile "$out/progressive-420.jpg" "$out/baseline-420.jpg"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ff -f lavfi -i testsrc2=size=24x16:rate=1 -frames:v 1 "$work/grey.ppm"
cjpeg -grayscale -quality 90 -outfile "$out/grey.jpg" "$work/grey.ppm"
