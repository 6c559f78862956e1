#!/usr/bin/env bash
# Makes the small media files in this folder from generated signals (sine tones, sweeps and the
# test pattern), so no outside recording is needed. The files are committed; the tests read them
# and never run this script. Run it again only to change the set, and commit the new files with
# the script. Made with ffmpeg 5.1 (Debian 12) and LAME 3.100; other versions give other bytes.
#
#   tests/data/make-media.sh [output-folder]     (default: the folder of this script)
set -euo pipefail

out=${1:-$(cd "$(dirname "$0")" && pwd)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Bit-exact output: no encoder version strings, no creation times, one thread.
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
exact=(-map_metadata -1 -fflags +bitexact -flags:v +bitexact -flags:a +bitexact -threads 1)

# --- sources -----------------------------------------------------------------------------------
# 3 s of a 440 Hz tone, stereo and mono, 44.1 kHz 16-bit.
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=3" -ac 2 "$work/tone-stereo.wav"
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=3" -ac 1 "$work/tone-mono.wav"
# 3 s that the encoder finds easy, then hard: near-silence, a tone, then a fast sweep with its
# mirror image in the other channel. A VBR encoder picks very different frame bit rates here.
ff -f lavfi -i "aevalsrc=exprs='if(lt(t,1),0.001*sin(2*PI*100*t),if(lt(t,2),0.3*sin(2*PI*440*t),0.5*sin(2*PI*(300+3000*(t-2))*t)))|if(lt(t,2),0.3*sin(2*PI*660*t),0.5*sin(2*PI*(5000-3000*(t-2))*t))':s=44100:d=3" \
  "$work/varied.wav"

# --- MP3 (lame) --------------------------------------------------------------------------------
# CBR 128 kbit/s, plain stereo, MPEG-1 at 44.1 kHz, with the Info frame and an ID3v1 tag at the end.
lame --quiet --nohist -b 128 --cbr -m s --id3v1-only --tt "Tone" --ta "Halyard" \
  "$work/tone-stereo.wav" "$out/cbr128-stereo-id3v1.mp3"
# CBR 128 kbit/s stereo without the Info frame and without tags: every frame is audio.
lame --quiet --nohist -b 128 --cbr -m s -t --noreplaygain \
  "$work/tone-stereo.wav" "$out/cbr128-stereo-plain.mp3"
# VBR, joint stereo, with an ID3v2 tag in front (and the Xing frame).
lame --quiet --nohist -V 4 -m j --id3v2-only --tt "Varied" --ta "Halyard" \
  "$work/varied.wav" "$out/vbr-joint-id3v2.mp3"
# Mono CBR 64 kbit/s.
lame --quiet --nohist -b 64 --cbr -m m "$work/tone-mono.wav" "$out/cbr64-mono.mp3"
# MPEG-2 Layer III at 22.05 kHz, CBR 64 kbit/s stereo.
lame --quiet --nohist --resample 22.05 -b 64 --cbr -m s \
  "$work/tone-stereo.wav" "$out/mpeg2-22050.mp3"

# --- MP4 (ffmpeg) ------------------------------------------------------------------------------
aac=(-c:a aac -b:a 64k)
x264=(-c:v libx264 -preset veryfast -crf 36 -pix_fmt yuv420p -x264-params threads=1)
pattern() { echo "testsrc=size=$1:rate=$2:duration=$3"; }

# AAC in an M4A, moov after mdat (the muxer's default order).
ff -i "$work/tone-stereo.wav" "${aac[@]}" "${exact[@]}" -f ipod "$out/aac-stereo.m4a"
# Mono AAC, moov first.
ff -i "$work/tone-mono.wav" "${aac[@]}" "${exact[@]}" -movflags +faststart -f ipod \
  "$out/aac-mono-faststart.m4a"
# H.264 + AAC, 25 frame/s, moov first (faststart).
ff -f lavfi -i "$(pattern 160x120 25 2)" -i "$work/tone-stereo.wav" -shortest \
  "${x264[@]}" "${aac[@]}" "${exact[@]}" -movflags +faststart -f mp4 "$out/h264-aac-faststart.mp4"
# H.264 + AAC at 30000/1001 frame/s, mdat before moov, an iods box and a movie time scale of 600.
ff -f lavfi -i "$(pattern 176x144 30000/1001 2)" -i "$work/tone-stereo.wav" -shortest \
  "${x264[@]}" "${aac[@]}" "${exact[@]}" -skip_iods 0 -movie_timescale 600 -f mp4 \
  "$out/h264-aac-ntsc-moov-last.mp4"
# MPEG-4 Visual video + AAC in an M4V, 15 frame/s, moov first.
ff -f lavfi -i "$(pattern 128x96 15 2)" -i "$work/tone-stereo.wav" -shortest \
  -c:v mpeg4 -q:v 10 "${aac[@]}" "${exact[@]}" -movflags +faststart -f mp4 "$out/mpeg4-aac.m4v"

ls -l "$out"/*.mp3 "$out"/*.m4a "$out"/*.mp4 "$out"/*.m4v
