// Sound synthesis helpers: oscillators, noise, filters, envelopes and a formant voice.
#pragma once

#include <cstdint>
#include <vector>

#include "Canvas.h"

namespace datagen {

inline constexpr int kSampleRate = 22050;

using Samples = std::vector<float>;

enum class Wave { Sine, Square, Saw, Triangle };

// One voice of a sound: a pitch glide with an attack-decay envelope, added at a start time.
struct Tone {
    double start = 0, length = 0.2;
    double f0 = 440, f1 = 440;  // pitch at start and end (exponential glide)
    Wave wave = Wave::Sine;
    double gain = 0.5;
    double attack = 0.005, release = 0.1;  // seconds
    double vibratoHz = 0, vibratoDepth = 0;  // depth as a pitch ratio
    double fmRatio = 0, fmIndex = 0;         // bell-like sidebands
};

class Biquad {
public:
    static Biquad bandPass(double hz, double q);
    float run(float x);
    // Takes another filter's coefficients and keeps this one's history, so a glide does not click.
    void retune(const Biquad& other);

private:
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

void addTone(Samples& out, const Tone& t);
// Noise burst through a band that glides from one centre to another.
void addNoise(Samples& out, Random& rnd, double start, double length, double hz0, double hz1, double q, double gain,
              double attack = 0.005, double release = 0.05);

// A cartoon voice: syllables of vowels with a pitch contour, sung by a pulse through formants.
struct Syllable {
    char vowel;      // a, e, i, o, u, m (hum)
    double length;
    double pitch0, pitch1;
    double gain = 0.8;
    char onset = 0;  // 't', 's', 'f', 'y', 'b' or 0
};
void addVoice(Samples& out, Random& rnd, double start, const std::vector<Syllable>& syllables);

void normalise(Samples& s, double peak);
double seconds(const Samples& s);
double peakOf(const Samples& s);
std::vector<uint8_t> encodeWav(const Samples& s);

}  // namespace datagen
