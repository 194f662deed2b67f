#!/usr/bin/env bash
# Makes the short clips the local server's video stand-in serves, and the app's own clip (played
# when the stream lookup is switched off), from ffmpeg's test sources. The outputs are committed;
# run this again only to change them.
#   tools/video/make_clips.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
clips="$root/server/video"
mkdir -p "$clips" "$root/assets/video"
enc=(-c:v libx264 -preset veryslow -crf 36 -pix_fmt yuv420p -profile:v main -movflags +faststart
     -map_metadata -1 -fflags +bitexact -flags:v +bitexact)
clip() {  # name width height seconds
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=${2}x${3}:rate=30:duration=${4}" \
    "${enc[@]}" "$clips/$1.mp4"
}
clip challenge_256 256 144 2
clip challenge_426 426 240 2
clip challenge_640 640 360 2
# The same picture in WebM: a format entry the app must pass over.
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc2=size=320x180:rate=30:duration=2" \
  -c:v libvpx-vp9 -crf 50 -b:v 0 -deadline good -map_metadata -1 "$clips/challenge_320.webm"
# The app's own clip: colour bars, 3 s.
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "smptehdbars=size=640x360:rate=30:duration=3" \
  "${enc[@]}" "$root/assets/video/intro.mp4"
