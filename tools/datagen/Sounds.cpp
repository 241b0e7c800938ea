// Sound effects: synthesised voices, munches, chimes, jingles, weather and two seamless loops.
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "Authors.h"
#include "Synth.h"
#include "Tables.h"

namespace datagen {

namespace {

// Converts a MIDI note number to hertz in equal temperament, with note 69 at 440 Hz and each step
// of 12 doubling the frequency; note(81) is 880 Hz and note(60) is about 261.6 Hz.
double note(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Sets only timing, pitch, wave and gain, so attack, release, vibrato and FM keep the Tone
// defaults; a zero fmIndex leaves FM off in addTone.
Tone tone(double start, double length, double f0, double f1, Wave w, double gain) {
    Tone t;
    t.start = start;
    t.length = length;
    t.f0 = f0;
    t.f1 = f1;
    t.wave = w;
    t.gain = gain;
    return t;
}

// Adds an FM modulator at 3.5 times the carrier with index 2; addTone scales the index by (1 - k),
// so the bright sidebands fade away over the tone. A release of 80% of the length makes most of
// the bell a decay.
Tone bell(double start, double length, double f, double gain) {
    Tone t = tone(start, length, f, f, Wave::Sine, gain);
    t.fmRatio = 3.5;
    t.fmIndex = 2.0;
    t.release = length * 0.8;
    return t;
}

// Each note starts step seconds after the previous one and lasts length, so notes overlap whenever
// length > step. In bonus_appear, notes at 0, 0.06, 0.12 and 0.18 s each last 0.3 s, so all four
// sound together from 0.18 to 0.3 s.
void arpeggio(Samples& s, double start, double step, std::initializer_list<int> notes, Wave w, double gain,
              double length) {
    double t = start;
    for (int n : notes) {
        Tone x = tone(t, length, note(n), note(n), w, gain);
        x.release = length * 0.6;
        addTone(s, x);
        t += step;
    }
}

// Bites start every 0.11 s. Each bite is a 0.07 s noise band gliding from 2200 to 900 Hz plus a
// 0.06 s sine thump falling from 160 to 90 Hz, so about 0.04 s of silence separates bites. The
// pitch factor scales both; at 1.2 the band runs from 2640 to 1080 Hz.
void munch(Samples& s, Random& rnd, double start, int bites, double pitch) {
    for (int i = 0; i < bites; ++i) {
        const double t = start + i * 0.11;
        addNoise(s, rnd, t, 0.07, 2200 * pitch, 900 * pitch, 1.5, 0.6, 0.002, 0.04);
        addTone(s, tone(t, 0.06, 160 * pitch, 90 * pitch, Wave::Sine, 0.5));
    }
}

// A loop whose end meets its start: the tail is cross-faded into the head.
Samples seamless(const Samples& s, double loopSeconds) {
    // The loop length in samples; 2.0 s gives 44100.
    const size_t n = static_cast<size_t>(loopSeconds * kSampleRate);
    // Keeps at most the first n source samples; resize then pads with silence when the source is
    // shorter than the loop.
    Samples out(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(std::min(n, s.size())));
    out.resize(n, 0.0f);
    // The cross-fade covers 22050 / 5 = 4410 samples, which is 0.2 s.
    const size_t fade = kSampleRate / 5;
    // The blend weights the tail heavily at first, so out[0] equals s[n], the sample that followed
    // out[n-1] in the source, and playback wraps without a jump. The fade then shifts linearly to
    // the head. If the source has fewer than fade samples past n, the blend stops early and the
    // rest of the head is left as it was.
    for (size_t i = 0; i < fade && n + i < s.size(); ++i) {
        const float k = static_cast<float>(i) / fade;
        out[i] = out[i] * k + s[n + i] * (1 - k);
    }
    return out;
}

using Recipe = std::function<Samples(Random&)>;

// Maps each sound name to a lambda that renders it from an empty buffer, using the Random it is
// given. The add* calls grow the buffer to fit. Recipes that use no noise still take the Random so
// that all recipes share one signature.
std::map<std::string, Recipe> recipes() {
    std::map<std::string, Recipe> r;
    r["belch"] = [](Random& rnd) {
        Samples s;
        Tone t = tone(0, 0.7, 95, 70, Wave::Saw, 0.6);
        t.vibratoHz = 23;
        t.vibratoDepth = 0.12;
        addTone(s, t);
        addNoise(s, rnd, 0, 0.7, 300, 200, 2, 0.3, 0.02, 0.2);
        // Syllable fields in order: vowel, length, start pitch, end pitch, gain and an optional
        // onset.
        addVoice(s, rnd, 0.02, {{'o', 0.6, 90, 75, 0.6}});
        return s;
    };
    r["bonus_appear"] = [](Random&) {
        Samples s;
        arpeggio(s, 0, 0.06, {84, 88, 91, 96}, Wave::Sine, 0.4, 0.3);
        addTone(s, bell(0.24, 0.5, note(100), 0.2));
        return s;
    };
    r["button_down"] = [](Random& rnd) {
        Samples s;
        addNoise(s, rnd, 0, 0.025, 3000, 2000, 1, 0.4, 0.001, 0.015);
        addTone(s, tone(0, 0.05, 900, 700, Wave::Sine, 0.5));
        return s;
    };
    r["button_up"] = [](Random& rnd) {
        Samples s;
        addNoise(s, rnd, 0, 0.02, 4000, 3000, 1, 0.3, 0.001, 0.01);
        addTone(s, tone(0, 0.07, 1200, 1500, Wave::Sine, 0.5));
        return s;
    };
    r["celebrate"] = [](Random& rnd) {
        Samples s;
        arpeggio(s, 0, 0.1, {72, 76, 79}, Wave::Square, 0.18, 0.25);
        for (int n : {72, 76, 79, 84}) addTone(s, tone(0.3, 0.9, note(n), note(n), Wave::Square, 0.12));
        // The 'y' onset makes addVoice glide the formants in from those of 'i' during the first
        // fifth of each syllable.
        addVoice(s, rnd, 0.35, {{'e', 0.25, 420, 520, 0.5, 'y'}, {'a', 0.5, 560, 620, 0.6, 'y'}});
        return s;
    };
    r["chomper_bounce"] = [](Random&) {
        Samples s;
        Tone t = tone(0, 0.5, 120, 420, Wave::Sine, 0.7);
        t.vibratoHz = 14;
        t.vibratoDepth = 0.15;
        addTone(s, t);
        addTone(s, tone(0.25, 0.25, 420, 160, Wave::Triangle, 0.4));
        return s;
    };
    r["chomper_loop"] = [](Random& rnd) {
        Samples s;
        // Growl: low tones whose cycles fit the loop, swelling with the chomper's stride.
        for (int i = 0; i < 5; ++i) {
            // Growls start every 0.5 s and last 0.6 s, so they overlap. The fifth growl starts at
            // 2.0 s, past the 2.0 s loop. seamless blends its first 0.2 s into the head, and the
            // source runs to 2.6 s, which leaves enough tail for the full fade.
            Tone t = tone(i * 0.5, 0.6, 62, 56, Wave::Saw, 0.35);
            t.vibratoHz = 9;
            t.vibratoDepth = 0.05;
            t.attack = 0.08;
            t.release = 0.25;
            addTone(s, t);
            addNoise(s, rnd, i * 0.5, 0.45, 250, 180, 3, 0.15, 0.05, 0.2);
        }
        return seamless(s, 2.0);
    };
    r["female_ouch"] = [](Random& rnd) {
        Samples s;
        addVoice(s, rnd, 0, {{'a', 0.18, 720, 760, 0.9}, {'u', 0.22, 700, 460, 0.8}});
        return s;
    };
    r["male_ouch"] = [](Random& rnd) {
        Samples s;
        addVoice(s, rnd, 0, {{'a', 0.2, 330, 350, 0.9}, {'u', 0.25, 330, 210, 0.8}});
        return s;
    };
    r["food_pop"] = [](Random& rnd) {
        Samples s;
        addTone(s, tone(0, 0.12, 700, 180, Wave::Sine, 0.8));
        addNoise(s, rnd, 0, 0.03, 3000, 1500, 1, 0.3, 0.001, 0.02);
        return s;
    };
    r["mmm"] = [](Random& rnd) {
        Samples s;
        addVoice(s, rnd, 0, {{'m', 0.55, 300, 360, 1.0}});
        return s;
    };
    r["tasty"] = [](Random& rnd) {
        Samples s;
        // The 't' and 's' onsets each add a noise burst before their vowel, and the vowel starts
        // at 80% of that burst.
        addVoice(s, rnd, 0, {{'e', 0.18, 420, 470, 0.9, 't'}, {'i', 0.26, 520, 380, 0.8, 's'}});
        return s;
    };
    r["yumm"] = [](Random& rnd) {
        Samples s;
        addVoice(s, rnd, 0, {{'u', 0.22, 380, 460, 0.9, 'y'}, {'m', 0.3, 460, 380, 0.9}});
        return s;
    };
    r["yummy"] = [](Random& rnd) {
        Samples s;
        addVoice(s, rnd, 0, {{'u', 0.18, 420, 480, 0.9, 'y'}, {'m', 0.08, 480, 480, 0.7}, {'i', 0.25, 560, 640, 0.9}});
        return s;
    };
    r["glorper_oof"] = [](Random& rnd) {
        Samples s;
        // The 'b' onset glides the formants in from those of 'u'.
        addVoice(s, rnd, 0, {{'u', 0.2, 300, 230, 0.9, 'b'}});
        // Uses the default attack of 0.005 s and release of 0.05 s.
        addNoise(s, rnd, 0.18, 0.1, 1400, 1000, 1.2, 0.2);
        return s;
    };
    r["glorper_eat1"] = [](Random& rnd) {
        Samples s;
        munch(s, rnd, 0, 2, 1.0);
        return s;
    };
    r["glorper_eat2"] = [](Random& rnd) {
        Samples s;
        munch(s, rnd, 0, 3, 1.2);
        return s;
    };
    r["glorper_eat3"] = [](Random& rnd) {
        Samples s;
        munch(s, rnd, 0, 2, 0.85);
        addTone(s, tone(0.2, 0.12, 500, 800, Wave::Sine, 0.3));
        return s;
    };
    r["speedy_start"] = [](Random& rnd) {
        Samples s;
        addTone(s, tone(0, 0.2, 300, 1800, Wave::Triangle, 0.5));
        addNoise(s, rnd, 0, 0.2, 1000, 6000, 1.5, 0.3);
        return s;
    };
    r["speedy_shoes"] = [](Random& rnd) {
        Samples s;
        // Three square sweeps run back to back, each starting and ending higher than the last; the
        // third sweeps from 800 to 2400 Hz.
        for (int i = 0; i < 3; ++i) addTone(s, tone(i * 0.12, 0.12, 400 + 200 * i, 1600 + 400 * i, Wave::Square, 0.2));
        addNoise(s, rnd, 0, 0.5, 800, 7000, 1.5, 0.25);
        arpeggio(s, 0.4, 0.06, {79, 83, 86, 91}, Wave::Square, 0.15, 0.2);
        return s;
    };
    r["water_walls"] = [](Random& rnd) {
        Samples s;
        addNoise(s, rnd, 0, 0.6, 600, 2500, 0.8, 0.4, 0.01, 0.4);
        for (int i = 0; i < 10; ++i) {
            const double t = 0.1 + i * 0.07;
            // Ten droplets start every 0.07 s from 0.1 to 0.73 s with random start and end
            // pitches, so the last droplets sound after the 0.6 s noise has ended.
            addTone(s, tone(t, 0.06, 500 + rnd.range(0, 600), 1400 + rnd.range(0, 600), Wave::Sine, 0.25));
        }
        return s;
    };
    r["water_loop"] = [](Random& rnd) {
        Samples s;
        // The noise runs 2.3 s, giving 0.3 s of tail past the 2.0 s loop for the 0.2 s cross-fade
        // in seamless.
        addNoise(s, rnd, 0, 2.3, 500, 500, 0.7, 0.12, 0.1, 0.1);
        for (int i = 0; i < 16; ++i) {
            // Droplets start anywhere up to 2.1 s and last 0.05 s. A droplet that starts after 2.0
            // s falls in the tail and reaches the loop only through the cross-fade, at reduced
            // weight.
            const double t = rnd.range(0.0f, 2.1f);
            addTone(s, tone(t, 0.05, 400 + rnd.range(0, 500), 1000 + rnd.range(0, 700), Wave::Sine, 0.15));
        }
        return seamless(s, 2.0);
    };
    r["frozen_foe"] = [](Random&) {
        Samples s;
        // Six bells descend three semitones each, from note 96 down to 81, every 0.08 s.
        for (int i = 0; i < 6; ++i) addTone(s, bell(i * 0.08, 0.6, note(96 - 3 * i), 0.2));
        addTone(s, tone(0, 0.9, 2200, 600, Wave::Sine, 0.1));
        return s;
    };
    r["pizza_party"] = [](Random&) {
        Samples s;
        arpeggio(s, 0, 0.09, {67, 71, 74, 79, 74, 79, 83}, Wave::Square, 0.18, 0.16);
        return s;
    };
    r["burger_blast"] = [](Random& rnd) {
        Samples s;
        addTone(s, tone(0, 0.35, 160, 40, Wave::Sine, 0.8));
        addNoise(s, rnd, 0, 0.35, 900, 200, 0.8, 0.4, 0.002, 0.3);
        arpeggio(s, 0.25, 0.08, {65, 69, 72, 77}, Wave::Square, 0.16, 0.18);
        return s;
    };
    r["turkey_time"] = [](Random& rnd) {
        Samples s;
        addVoice(s, rnd, 0, {{'o', 0.09, 500, 650, 0.8, 'b'}, {'o', 0.09, 650, 480, 0.8, 'b'},
                             {'o', 0.09, 520, 700, 0.8, 'b'}, {'u', 0.2, 700, 420, 0.8, 'b'}});
        arpeggio(s, 0.5, 0.08, {60, 64, 67, 72}, Wave::Square, 0.16, 0.18);
        return s;
    };
    r["feeding_frenzy"] = [](Random&) {
        Samples s;
        // Twelve square blips start every 0.05 s on notes 60, 62 and so on up to 82. Each slides
        // up one semitone over 0.08 s, so neighbouring blips overlap. A held note 84 then starts
        // at 0.6 s.
        for (int i = 0; i < 12; ++i) addTone(s, tone(i * 0.05, 0.08, note(60 + 2 * i), note(61 + 2 * i), Wave::Square, 0.15));
        addTone(s, tone(0.6, 0.4, note(84), note(84), Wave::Square, 0.15));
        return s;
    };
    // Effect sounds.
    r["speedyshoeslightning"] = [](Random& rnd) {
        Samples s;
        addNoise(s, rnd, 0, 0.15, 5000, 2000, 0.6, 0.9, 0.001, 0.1);
        addNoise(s, rnd, 0.05, 1.6, 400, 60, 0.7, 0.8, 0.01, 1.2);
        // Eight short high crackles land at random times between 0 and 0.5 s.
        for (int i = 0; i < 8; ++i) addNoise(s, rnd, rnd.range(0, 0.5f), 0.03, 6000, 3000, 1, 0.4, 0.001, 0.02);
        return s;
    };
    r["frozenfoestorm"] = [](Random& rnd) {
        Samples s;
        addNoise(s, rnd, 0, 2.6, 400, 1600, 2.5, 0.5, 0.4, 0.8);
        addNoise(s, rnd, 0.3, 2.2, 1500, 500, 3, 0.3, 0.4, 0.8);
        // The bell notes cycle through 91, 95 and 99 as i % 3 steps through 0, 1 and 2.
        for (int i = 0; i < 7; ++i) addTone(s, bell(0.3 + i * 0.3, 0.5, note(91 + (i % 3) * 4), 0.08));
        return s;
    };
    r["feedingfrenzypowerup"] = [](Random&) {
        Samples s;
        Tone t = tone(0, 1.2, 110, 880, Wave::Square, 0.25);
        t.vibratoHz = 12;
        t.vibratoDepth = 0.03;
        addTone(s, t);
        arpeggio(s, 0.6, 0.05, {72, 76, 79, 84, 88, 91}, Wave::Triangle, 0.2, 0.2);
        return s;
    };
    r["drip"] = [](Random&) {
        Samples s;
        addTone(s, tone(0, 0.12, 900, 2600, Wave::Sine, 0.7));
        return s;
    };
    r["cloudwhoosh"] = [](Random& rnd) {
        Samples s;
        addNoise(s, rnd, 0, 1.1, 300, 1800, 1.8, 0.7, 0.4, 0.6);
        return s;
    };
    r["foodtransform"] = [](Random&) {
        Samples s;
        arpeggio(s, 0, 0.035, {88, 91, 95, 100}, Wave::Sine, 0.3, 0.2);
        return s;
    };
    r["foodbonus"] = [](Random&) {
        Samples s;
        // The extra semitone for i > 2 gives notes 79, 81, 83, 86 and 88.
        for (int i = 0; i < 5; ++i) addTone(s, bell(i * 0.1, 0.5, note(79 + 2 * i + (i > 2 ? 1 : 0)), 0.25));
        return s;
    };
    r["openlogo"] = [](Random&) {
        Samples s;
        // Five triangle notes all start at 0, with a 0.5 s attack and a 1.2 s release, so the
        // chord swells and fades.
        for (int n : {48, 55, 60, 64, 67}) {
            Tone t = tone(0, 2.2, note(n), note(n), Wave::Triangle, 0.15);
            t.attack = 0.5;
            t.release = 1.2;
            addTone(s, t);
        }
        addTone(s, bell(0.6, 1.4, note(84), 0.3));
        addTone(s, bell(0.8, 1.3, note(91), 0.2));
        return s;
    };
    return r;
}

}  // namespace

// Builds the recipe table once, then renders each name in kPlaySounds, then kEffectSounds, then
// openlogo, with seeds counting up from 11: 11–37, 38–44 and 45. Seeds follow list position, so
// reordering a list changes the noise in later sounds. A name with no recipe is skipped, but it
// still uses up a seed.
void authorSounds(DataSet& data) {
    const auto book = recipes();
    auto make = [&](const char* name, uint32_t seed) {
        const auto it = book.find(name);
        if (it == book.end()) return;
        Random rnd(seed);
        Samples s = it->second(rnd);
        // Names containing "_loop" (chomper_loop and water_loop) get no trailing silence, which
        // would break the loop length, and a lower peak.
        const bool loop = std::string(name).find("_loop") != std::string::npos;
        // kSampleRate / 50 is 441 samples, which is 20 ms.
        if (!loop) s.resize(s.size() + kSampleRate / 50, 0.0f);  // a short silence so the end never clicks
        normalise(s, loop ? 0.55 : 0.85);
        data.addFile(std::string("sounds/") + name + ".wav", encodeWav(s));
        // Records the length and peak after normalising, so the peak equals the target unless the
        // sound is silent.
        data.noteSound({name, seconds(s), peakOf(s)});
    };
    uint32_t seed = 11;
    for (const char* n : kPlaySounds) make(n, seed++);
    for (const char* n : kEffectSounds) make(n, seed++);
    make("openlogo", seed++);
}

}  // namespace datagen
