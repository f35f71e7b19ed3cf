#!/usr/bin/env bash
# Synthesises the game's short sound effects with sox into assets/audio/*.wav.
#
# Every effect is 44.1 kHz mono 16-bit PCM, which Qt's QSoundEffect plays
# with low latency. Each one is normalised to a peak level chosen so that,
# played at the game's effect volume (0.8), its loudest 60 ms sit under the
# music (intro.mp3 at volume 0.5, about -20 dB RMS): the hit, the tick and
# the click 6 to 8 dB under it, the breaks and boxes 1 to 2 dB under, and
# the group break and the two endings (success, time-out) level with it.
# sox runs with -R (fixed seeds) and -D (no dither), so every run writes the
# same bytes.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/assets/audio"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

rate=44100
sox_quiet=(sox -R -D -q)
# make FILE EFFECTS... : synthesises from nothing into $work/FILE
make() {
    local file=$1
    shift
    "${sox_quiet[@]}" -n -r $rate -c 1 -b 16 "$work/$file" "$@"
}
# finish NAME PEAK_DB INPUTS... : mixes the inputs (one input is copied),
# trims silence off the end, normalises and writes assets/audio/NAME.wav
finish() {
    local name=$1 peak=$2
    shift 2
    local mixed="$work/$name.mix.wav"
    if (($# > 1)); then
        "${sox_quiet[@]}" -m "$@" "$mixed"
    else
        cp "$1" "$mixed"
    fi
    "${sox_quiet[@]}" "$mixed" -b 16 "$out/$name.wav" gain -n "$peak"
    printf 'make_sounds: %-16s %5.3f s %6d bytes\n' "$name.wav" "$(soxi -D "$out/$name.wav")" \
        "$(stat -c %s "$out/$name.wav")"
}

# A hit that leaves the block standing: a dull knock, a falling sine with a
# tick of filtered noise on top. Short enough that fifty a second stay apart.
make hit_body.wav synth 0.07 sine 260/90 fade l 0 0.07 0.065
make hit_tick.wav synth 0.02 pinknoise lowpass 2500 fade l 0 0.02 0.019
finish hit -12 "$work/hit_body.wav" "$work/hit_tick.wav"

# One block breaking: a thump and a crumble of brown noise that dies away.
make break_thump.wav synth 0.12 sine 180/55 fade l 0 0.12 0.11
make break_crumble.wav synth 0.26 brownnoise tremolo 23 60 lowpass 2200 fade l 0.005 0.26 0.24
finish break -10 "$work/break_thump.wav" "$work/break_crumble.wav"

# A group breaking: the same, lower, longer and with a little room around it.
make group_thump.wav synth 0.3 sine 130/38 fade l 0 0.3 0.28
make group_crumble.wav synth 0.5 brownnoise tremolo 17 70 lowpass 1600 fade l 0.01 0.5 0.46
make group_rattle.wav synth 0.35 pinknoise tremolo 31 80 highpass 900 lowpass 4000 fade l 0.02 0.35 0.3 pad 0.05
"${sox_quiet[@]}" -m "$work/group_thump.wav" "$work/group_crumble.wav" "$work/group_rattle.wav" \
    "$work/group_dry.wav"
"${sox_quiet[@]}" "$work/group_dry.wav" "$work/group_room.wav" pad 0 0.25 reverb 40 50 60
finish group_break -13 "$work/group_room.wav"

# The time box: three bell notes rising (C6, E6, G6), like a small clock chiming.
bell() { make "$1" synth "$2" sine "$3" sine "$4" fade l 0.002 "$2" "$2"; }
bell chime1.wav 0.16 C6 C7
bell chime2.wav 0.16 E6 E7
bell chime3.wav 0.42 G6 G7
"${sox_quiet[@]}" "$work/chime1.wav" "$work/chime2.wav" "$work/chime3.wav" "$work/chimes.wav"
finish time_box -4 "$work/chimes.wav"

# The power box: a quick rising zap with an octave on top.
make zap_low.wav synth 0.26 square 220/880 lowpass 3000 fade q 0.005 0.26 0.09
make zap_high.wav synth 0.26 sine 440/1760 fade q 0.005 0.26 0.09
finish power_box -14 "$work/zap_low.wav" "$work/zap_high.wav"

# One second of the last ten ticking away: a dry wood-block tick.
make tick_hi.wav synth 0.035 sine 1900 fade l 0 0.035 0.034
make tick_lo.wav synth 0.035 sine 950 fade l 0 0.035 0.03
finish tick -10 "$work/tick_hi.wav" "$work/tick_lo.wav"

# Depth 100: a bright arpeggio up to a held major chord.
fanfare_note() { make "$1" synth "$2" square "$3" lowpass 2600 fade q 0.005 "$2" 0.04; }
fanfare_note fan1.wav 0.1 C5
fanfare_note fan2.wav 0.1 E5
fanfare_note fan3.wav 0.1 G5
make fan_chord.wav synth 0.7 square C6 square E5 square G5 lowpass 2600 fade q 0.005 0.7 0.45
"${sox_quiet[@]}" "$work/fan1.wav" "$work/fan2.wav" "$work/fan3.wav" "$work/fan_chord.wav" "$work/fanfare.wav"
finish success -16.5 "$work/fanfare.wav"

# Out of time: a sad trombone falling by half steps, the last note wobbling.
sad_note() { make "$1" synth "$2" sawtooth "$3" lowpass 1400 fade q 0.02 "$2" 0.05; }
sad_note sad1.wav 0.26 G4
sad_note sad2.wav 0.26 F#4
sad_note sad3.wav 0.26 F4
make sad4.wav synth 0.7 sawtooth E4 lowpass 1400 tremolo 6 40 fade q 0.02 0.7 0.35
"${sox_quiet[@]}" "$work/sad1.wav" "$work/sad2.wav" "$work/sad3.wav" "$work/sad4.wav" "$work/sad.wav"
finish time_out -12.5 "$work/sad.wav"

# A button released: a soft, short click.
make click_body.wav synth 0.03 sine 1500/700 fade l 0 0.03 0.028
finish click -13 "$work/click_body.wav"
