#!/usr/bin/env bash
# Synthesises the menu music loop with sox and encodes it to assets/audio/intro.mp3.
#
# The loop is 16 bars of 4/4 at 120 BPM (exactly 32 s). Every voice is built
# from notes whose lengths are whole numbers of samples, each with a short
# fade in and out, so there are no clicks and nothing rings past the loop
# point. sox runs with -R (fixed seeds) and -D (no dither) so the output is
# the same on every run.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/assets/audio/intro.mp3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

rate=44100
eighth=0.25   # one eighth note at 120 BPM, exactly 11025 samples
sox_quiet=(sox -R -D -q)

# note VOICE SEMITONES_FROM_A4|r BEATS_IN_EIGHTHS -> prints the file of one note
note() {
    local voice=$1 pitch=$2 length=$3
    local file="$work/${voice}_${pitch}_${length}.wav"
    if [[ ! -f $file ]]; then
        local seconds
        seconds=$(awk -v n="$length" -v e="$eighth" 'BEGIN { printf "%.4f", n * e }')
        if [[ $pitch == r ]]; then
            "${sox_quiet[@]}" -n -r $rate -c 1 -b 16 "$file" trim 0 "$seconds"
        else
            case $voice in
            lead) "${sox_quiet[@]}" -n -r $rate -c 1 -b 16 "$file" synth "$seconds" square "%$pitch" \
                      square "%$((pitch + 12))" vol 0.18 fade q 0.006 "$seconds" 0.05 ;;
            bass) "${sox_quiet[@]}" -n -r $rate -c 1 -b 16 "$file" synth "$seconds" triangle "%$pitch" \
                      vol 0.42 fade q 0.006 "$seconds" 0.04 ;;
            arp) "${sox_quiet[@]}" -n -r $rate -c 1 -b 16 "$file" synth "$seconds" sine "%$pitch" \
                     vol 0.16 fade q 0.004 "$seconds" 0.12 ;;
            esac
        fi
    fi
    printf '%s\n' "$file"
}

# voice VOICE "pitch:len pitch:len ..." -> writes $work/VOICE.wav
voice() {
    local name=$1 score=$2 files=()
    for token in $score; do
        files+=("$(note "$name" "${token%%:*}" "${token##*:}")")
    done
    "${sox_quiet[@]}" "${files[@]}" "$work/$name.wav"
}

# Pitches are semitones from A4 (0 = A4, 3 = C5, -9 = C4). The chords run
# C - Am - F - G once every four bars; the melody makes four four-bar phrases
# and rests at the very end so the loop restarts cleanly on the C chord.
phraseA="3:2 7:2 10:2 7:2  12:3 10:1 7:4  8:2 12:2 15:2 12:2  14:2 12:2 10:4"
phraseB="15:2 14:2 12:2 10:2  12:2 7:2 3:4  5:2 8:2 12:2 8:2  7:2 5:2 2:4"
phraseC="10:2 15:2 14:2 15:2  12:2 10:2 7:4  8:2 7:2 5:2 3:2  2:2 5:2 10:2 r:2"
lead="$phraseA $phraseB $phraseA $phraseC"

bar_bass() { printf '%s:2 %s:2 %s:2 %s:2 ' "$1" "$(($1 + 12))" "$(($1 + 7))" "$(($1 + 12))"; }
bar_arp() { printf '%s:1 %s:1 %s:1 %s:1 %s:1 %s:1 %s:1 %s:1 ' "$1" "$2" "$3" "$2" "$1" "$2" "$3" "$2"; }
bass=""
arp=""
for _ in 1 2 3 4; do
    bass+="$(bar_bass -21)$(bar_bass -24)$(bar_bass -28)$(bar_bass -26)"
    arp+="$(bar_arp -9 -5 -2)$(bar_arp -12 -9 -5)$(bar_arp -16 -12 -9)$(bar_arp -14 -10 -7)"
done

voice lead "$lead"
voice bass "$bass"
voice arp "$arp"

# Percussion, one second (half a bar) at a time: a soft kick on the beat and
# a short tick on both off-beats. The tick is a sine burst, not noise, so it
# needs no random source.
sox_make() { "${sox_quiet[@]}" -n -r $rate -c 1 -b 16 "$@"; }
sox_make "$work/kick.wav" synth 0.12 sine 160:45 vol 0.6 fade q 0.002 0.12 0.08
sox_make "$work/tick.wav" synth 0.03 sine 6200 vol 0.10 fade q 0.001 0.03 0.025
"${sox_quiet[@]}" "$work/kick.wav" "$work/kick_at_0.wav" pad 0 0.88
"${sox_quiet[@]}" "$work/tick.wav" "$work/tick_at_1.wav" pad 0.25 0.72
"${sox_quiet[@]}" "$work/tick.wav" "$work/tick_at_3.wav" pad 0.75 0.22
"${sox_quiet[@]}" -m "$work/kick_at_0.wav" "$work/tick_at_1.wav" "$work/tick_at_3.wav" "$work/half_bar.wav"
"${sox_quiet[@]}" "$work/half_bar.wav" "$work/drums.wav" repeat 31

"${sox_quiet[@]}" -m "$work/lead.wav" "$work/bass.wav" "$work/arp.wav" "$work/drums.wav" \
    "$work/mix.wav" trim 0 32 gain -n -3
mkdir -p "$(dirname "$out")"
lame --quiet -b 112 -m m --noreplaygain "$work/mix.wav" "$out"
echo "make_music: wrote $out ($(stat -c %s "$out") bytes, $(soxi -D "$work/mix.wav") s)"
