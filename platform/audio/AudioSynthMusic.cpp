// The menus' theme: 30 seconds that loop, in C major at 96 beats a minute. Twelve bars of
// C Am F G | C Em F G | Am F Dm7 G under a simple tune, played by a soft pad, a mallet
// arpeggio, a round bass, a flute-like lead and light drums, with a little echo.
//
// Notes are written into the loop with wrap-round, so the tails of the last bar sound over
// the first as they would when the theme repeats; the echo runs twice round the loop.

#include <algorithm>
#include <cmath>
#include <vector>

#include "SynthDsp.h"

namespace sky::synth {

namespace {

constexpr float kBeat = 60.0f / 96.0f;
constexpr int kBeatsPerBar = 4;
constexpr int kBars = 12;
static_assert(kBeat * kBeatsPerBar * kBars == kMusicSeconds);

float Hz(int midi) { return 440.0f * std::exp2(float(midi - 69) / 12.0f); }

// The loop being written: two channels, with writes that wrap past the end.
struct Mix {
    explicit Mix(size_t frames) : left(frames), right(frames) {}
    size_t Frames() const { return left.size(); }
    /// Adds a mono sound at `pan` (-1 left .. 1 right), `value(k)` for k = 0 .. count-1.
    template <class Value>
    void Add(size_t frame, size_t count, float pan, Value&& value) {
        const float gl = 0.7071f * (1 - pan), gr = 0.7071f * (1 + pan);
        size_t i = frame % Frames();
        for (size_t k = 0; k < count; ++k) {
            const float v = value(k);
            left[i] += gl * v;
            right[i] += gr * v;
            if (++i == Frames()) i = 0;
        }
    }
    std::vector<float> left, right;
};

struct Voice {
    const Wavetable* wave;
    float attack;   ///< seconds to full level
    float decay;    ///< time constant of the fall while held (0: held level)
    float release;  ///< time constant of the fall after the note's end
    float level;
};

// One note of a voice: `beats` long from `beat`, its tail released after that.
void Note(Mix& mix, const Voice& v, float beat, float beats, int midi, float pan, float detune = 0,
          float vibrato = 0) {
    static const Wavetable kSine({1});
    const size_t held = FramesOf(beats * kBeat), tail = FramesOf(v.release * 4);
    const float attackStep = 1.0f / std::max(1.0f, v.attack * kRate);
    const float holdFall = v.decay > 0 ? std::exp(-1.0f / (v.decay * kRate)) : 1.0f;
    const float releaseFall = std::exp(-1.0f / (v.release * kRate));
    const float increment = Hz(midi) * (1.0f + detune) / kRate;
    float phase = 0, step = increment, lfo = 0, rise = 0, level = v.level;
    mix.Add(FramesOf(beat * kBeat), held + tail, pan, [&](size_t k) {
        rise = std::min(1.0f, rise + attackStep);
        level *= k < held ? holdFall : releaseFall;
        if (vibrato > 0 && k % kControlFrames == 0) {
            // A slow wobble of pitch that sets in over the first 0.4 s of the note.
            const float depth = vibrato * std::min(1.0f, float(k) / (0.4f * kRate));
            step = increment * (1.0f + depth * kSine.At(lfo));
            lfo = Advance(lfo, 5.2f * float(kControlFrames) / kRate);
        }
        const float out = rise * level * v.wave->At(phase);
        phase = Advance(phase, step);
        return out;
    });
}

struct Chord {
    int bass;
    std::vector<int> pad, arpeggio;
};

struct Tune {
    float beat, beats;
    int midi;
};

// The echo on the lead and arpeggio: a ping-pong delay of three eighths, run twice round the
// loop so the second pass starts with the echoes of the loop's end.
void Echo(Mix& dry, Mix& out, float seconds, float feedback, float wet) {
    const size_t frames = dry.left.size(), delay = FramesOf(seconds);
    std::vector<float> l(frames), r(frames);
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0, back = frames - delay; i < frames; ++i) {
            l[i] = dry.left[i] + feedback * r[back];
            r[i] = dry.right[i] + feedback * l[back];
            if (++back == frames) back = 0;
        }
    for (size_t i = 0; i < frames; ++i) {
        out.left[i] += dry.left[i] + wet * (l[i] - dry.left[i]);
        out.right[i] += dry.right[i] + wet * (r[i] - dry.right[i]);
    }
}

}  // namespace

std::unique_ptr<AudioClip> MenuTheme() {
    const size_t frames = FramesOf(kMusicSeconds);
    const Chord c{36, {60, 64, 67}, {60, 64, 67, 72}}, am{45, {57, 60, 64}, {57, 60, 64, 69}},
        f{41, {57, 60, 65}, {53, 57, 60, 65}}, g{43, {55, 59, 62}, {55, 59, 62, 67}},
        em{40, {55, 59, 64}, {52, 55, 59, 64}}, dm7{38, {53, 57, 60, 62}, {50, 53, 57, 60}};
    const Chord* bars[kBars] = {&c, &am, &f, &g, &c, &em, &f, &g, &am, &f, &dm7, &g};
    // The tune, bar by bar: (beat in the bar, beats, note).
    const std::vector<std::vector<Tune>> tune = {
        {{0, 1, 76}, {1, 1, 79}, {2, 0.5f, 76}, {2.5f, 0.5f, 74}, {3, 1, 72}},
        {{0, 1.5f, 69}, {1.5f, 0.5f, 72}, {2, 2, 76}},
        {{0, 1, 77}, {1, 0.5f, 76}, {1.5f, 0.5f, 74}, {2, 1, 72}, {3, 1, 69}},
        {{0, 1.5f, 74}, {1.5f, 0.5f, 76}, {2, 2, 74}},
        {{0, 1, 76}, {1, 1, 79}, {2, 1.5f, 84}, {3.5f, 0.5f, 83}},
        {{0, 2, 79}, {2, 1, 76}, {3, 1, 79}},
        {{0, 1, 81}, {1, 0.5f, 79}, {1.5f, 0.5f, 77}, {2, 1, 76}, {3, 1, 72}},
        {{0, 3, 74}},
        {{0, 1, 72}, {1, 1, 76}, {2, 2, 81}},
        {{0, 1, 81}, {1, 0.5f, 79}, {1.5f, 0.5f, 77}, {2, 2, 72}},
        {{0, 1, 77}, {1, 1, 76}, {2, 1, 74}, {3, 1, 72}},
        {{0, 1, 71}, {1, 1, 74}, {2, 2, 79}},
    };

    const Wavetable soft({1, 0.5f, 0.3f, 0.18f, 0.1f, 0.06f});
    const Wavetable mallet({1, 0, 0.12f, 0.3f, 0, 0.05f});
    const Wavetable round({1, 0.3f, 0.1f});
    const Wavetable flute({1, 0.22f, 0.1f, 0.04f});
    const Voice pad{&soft, 0.35f, 0, 0.45f, 0.065f};
    const Voice arp{&mallet, 0.003f, 0.3f, 0.12f, 0.11f};
    const Voice bass{&round, 0.01f, 0.9f, 0.08f, 0.22f};
    const Voice lead{&flute, 0.04f, 2.5f, 0.14f, 0.17f};

    Mix out(frames), sends(frames);
    const int arpPattern[8] = {0, 1, 2, 3, 2, 1, 2, 1};
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = *bars[bar];
        const float at = float(bar * kBeatsPerBar);
        // The chord's notes spread across the stereo field, a little out of tune with each other.
        for (size_t n = 0; n < chord.pad.size(); ++n) {
            const float side = n % 2 ? 1.0f : -1.0f;
            Note(out, pad, at, kBeatsPerBar, chord.pad[n], 0.5f * side, 0.003f * side);
        }
        for (int step = 0; step < 8; ++step) {
            const size_t which = size_t(arpPattern[step]) % chord.arpeggio.size();
            Note(sends, arp, at + 0.5f * float(step), 0.5f, chord.arpeggio[which], step % 2 ? 0.35f : -0.35f);
        }
        Note(out, bass, at, 1.5f, chord.bass, 0);
        Note(out, bass, at + 1.5f, 0.5f, chord.bass + 12, 0);
        Note(out, bass, at + 2, 1, chord.bass, 0);
        Note(out, bass, at + 3, 1, chord.bass + 7, 0);
        for (const Tune& n : tune[size_t(bar)])
            Note(sends, lead, at + n.beat, n.beats, n.midi, 0.1f, 0, 0.004f);
    }
    // The pad's edge softened.
    for (std::vector<float>* channel : {&out.left, &out.right}) {
        LowPass low(2600);
        FilterLoop(*channel, [&](float x, size_t) { return low(x); });
    }

    // Drums: a soft kick on one and three, a brush on two and four, a shaker on the eighths.
    static const Wavetable kSine({1});
    Noise noise(0x90a1u);
    for (int beat = 0; beat < kBars * kBeatsPerBar; ++beat) {
        const size_t at = FramesOf(float(beat) * kBeat);
        if (beat % 2 == 0) {
            // A low thump whose pitch drops from about 120 Hz to 48 Hz.
            float phase = 0, sweep = 70, level = 0.32f, rise = 0;
            const float sweepFall = std::exp(-1.0f / (0.03f * kRate)),
                        fall = std::exp(-1.0f / (0.11f * kRate));
            out.Add(at, FramesOf(0.35f), 0, [&](size_t) {
                rise = std::min(1.0f, rise + 1.0f / (0.002f * kRate));
                const float v = rise * level * kSine.At(phase);
                phase = Advance(phase, (48.0f + sweep) / kRate);
                sweep *= sweepFall;
                level *= fall;
                return v;
            });
        } else {
            BandPass band(2200, 0.9f);
            float level = 0.10f;
            const float fall = std::exp(-1.0f / (0.06f * kRate));
            out.Add(at, FramesOf(0.3f), -0.1f, [&](size_t) { return (level *= fall) * band(noise.Next()); });
        }
        for (int half = 0; half < 2; ++half) {
            HighPass high(6000);
            float level = half ? 0.05f : 0.03f, rise = 0;
            const float fall = std::exp(-1.0f / (0.018f * kRate));
            out.Add(at + FramesOf(float(half) * kBeat / 2), FramesOf(0.09f), 0.3f, [&](size_t) {
                rise = std::min(1.0f, rise + 1.0f / (0.004f * kRate));
                return rise * (level *= fall) * high(noise.Next());
            });
        }
    }
    Echo(sends, out, 3 * kBeat / 2, 0.32f, 0.55f);
    return StereoClip("synth:music", out.left, out.right, 0.85f);
}

}  // namespace sky::synth
