#!/usr/bin/env bash
# Makes the audio test fixtures with sox and lame. Run from this folder; the results are
# committed so the tests need neither tool.
set -euo pipefail
cd "$(dirname "$0")"

# 440 Hz tones at 22050 Hz. The MP3 bit rates leave room for the gapless-playback header.
sox -n -r 22050 -c 1 -b 16 -e signed-integer tone_mono16.wav synth 0.25 sine 440 vol 0.5
sox -n -r 22050 -c 2 -b 16 -e signed-integer tone_stereo16.wav synth 0.1 sine 440 vol 0.5
sox -n -r 22050 -c 1 -b 8 -e unsigned-integer tone_mono8.wav synth 0.1 sine 440 vol 0.5
# Refused as WAV: 24-bit samples, three channels, big-endian (RIFX) data.
sox -n -r 22050 -c 1 -b 24 tone_24bit.wav synth 0.05 sine 440 vol 0.5
sox -n -r 22050 -c 3 -b 16 tone_3ch.wav synth 0.05 sine 440 vol 0.5
sox -n -r 22050 -c 1 -b 16 -B tone_rifx.wav synth 0.05 sine 440 vol 0.5
# Other formats go through the 16-bit path.
sox -n -r 22050 -c 1 -b 24 tone_24bit.aiff synth 0.05 sine 440 vol 0.5
sox -n -r 22050 -c 1 -b 16 tmp_mp3_src.wav synth 0.5 sine 440 vol 0.5
lame --quiet -b 64 tmp_mp3_src.wav tone_mono.mp3
sox -n -r 22050 -c 2 -b 16 tmp_mp3_src.wav synth 1.0 sine 330 vol 0.5
lame --quiet -b 96 tmp_mp3_src.wav music_stereo.mp3
rm -f tmp_mp3_src.wav
# A header that promises more data than the file holds, cut inside a frame.
head -c 5001 tone_mono16.wav > truncated.wav
# Ogg Vorbis cut inside its setup header (the second page): refused.
sox -n -r 22050 -c 1 tmp_vorbis.ogg synth 0.3 sine 440 vol 0.5
head -c 1775 tmp_vorbis.ogg > cut_vorbis.ogg
rm -f tmp_vorbis.ogg
printf 'this is not a sound file at all, just text\n' > not_audio.wav
cp not_audio.wav not_audio.mp3
