// Oscillators, filters, noise, the formant voice and the WAV encoder.
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

constexpr double kPi = 3.14159265358979323846;

void ensure(Samples& out, double end) {
    // Rounds the end up and adds one sample so that index first + count - 1 always fits; an end of
    // 0.1 s needs 2206 samples. The buffer never shrinks.
    const size_t n = static_cast<size_t>(std::ceil(end * kSampleRate)) + 1;
    if (out.size() < n) out.resize(n, 0.0f);
}

// Applies a linear rise over attack and a linear fall over the last release seconds, taking the
// smaller when they overlap, and returns 0 outside [0, length]. For a 0.05 s tone with the default
// release of 0.1, the peak is only 0.45, at t = 0.005.
double envelope(double t, double length, double attack, double release) {
    if (t < 0 || t > length) return 0;
    double e = 1;
    if (t < attack) e = t / attack;
    const double tail = length - t;
    if (tail < release) e = std::min(e, tail / release);
    return e;
}

// Phase is in cycles, and only its fractional part is used. Square is held to ±0.7 and saw to
// ±0.8, while sine and triangle reach ±1.
double waveAt(Wave w, double phase) {
    const double p = phase - std::floor(phase);
    switch (w) {
    case Wave::Sine: return std::sin(2 * kPi * p);
    case Wave::Square: return p < 0.5 ? 0.7 : -0.7;
    case Wave::Saw: return (2 * p - 1) * 0.8;
    case Wave::Triangle: return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    }
    return 0;
}

}  // namespace

Biquad Biquad::bandPass(double hz, double q) {
    Biquad f;
    // Clamps the centre to 0.45 of the sample rate (9922.5 Hz), below the 11025 Hz Nyquist limit.
    // All coefficients are divided by a0, so run needs no a0 term.
    const double w = 2 * kPi * std::min(hz, kSampleRate * 0.45) / kSampleRate;
    const double alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
    f.b0 = alpha / a0;
    f.b1 = 0;
    f.b2 = -alpha / a0;
    f.a1 = -2 * c / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
}

void Biquad::retune(const Biquad& other) {
    b0 = other.b0;
    b1 = other.b1;
    b2 = other.b2;
    a1 = other.a1;
    a2 = other.a2;
}

// Works in direct form with double-precision history; each call shifts the last two inputs and
// outputs along.
float Biquad::run(float x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return static_cast<float>(y);
}

// Phase accumulates sample by sample, so pitch glides and vibrato stay continuous. The pitch
// glides exponentially from f0 to f1; for 120 to 420 Hz over 0.5 s, the pitch at 0.25 s is
// 120·√3.5 ≈ 224.5 Hz. The sample count is truncated, never rounded up.
void addTone(Samples& out, const Tone& t) {
    ensure(out, t.start + t.length);
    const size_t first = static_cast<size_t>(t.start * kSampleRate);
    const size_t count = static_cast<size_t>(t.length * kSampleRate);
    double phase = 0, modPhase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double time = static_cast<double>(i) / kSampleRate;
        const double k = t.length > 0 ? time / t.length : 0;
        double f = t.f0 * std::pow(t.f1 / t.f0, k);
        // Multiplies the pitch by 1 ± depth; a depth of 0.12 swings it by ±12%.
        if (t.vibratoDepth > 0) f *= 1 + t.vibratoDepth * std::sin(2 * kPi * t.vibratoHz * time);
        double p = phase;
        if (t.fmIndex > 0) {
            modPhase += f * t.fmRatio / kSampleRate;
            // fmIndex is in radians, so the division by 2π converts it to a phase offset in
            // cycles; the (1 - k) factor fades it to nothing by the tone's end.
            p += t.fmIndex * (1 - k) * std::sin(2 * kPi * modPhase) / (2 * kPi);
        }
        // Adds into the buffer, so overlapping tones sum and may exceed 1 until normalise runs.
        out[first + i] += static_cast<float>(waveAt(t.wave, p) * t.gain * envelope(time, t.length, t.attack, t.release));
        phase += f / kSampleRate;
    }
}

void addNoise(Samples& out, Random& rnd, double start, double length, double hz0, double hz1, double q, double gain,
              double attack, double release) {
    ensure(out, start + length);
    const size_t first = static_cast<size_t>(start * kSampleRate);
    const size_t count = static_cast<size_t>(length * kSampleRate);
    // The filter is built once and retuned every 64 samples (about 2.9 ms). Its history is kept,
    // so the band can glide without restarting the filter.
    Biquad f = Biquad::bandPass(hz0, q);
    for (size_t i = 0; i < count; ++i) {
        const double time = static_cast<double>(i) / kSampleRate;
        if (i % 64 == 0) {
            // The band centre glides exponentially from hz0 to hz1, in the same way as the pitch
            // in addTone.
            f.retune(Biquad::bandPass(hz0 * std::pow(hz1 / hz0, time / length), q));
        }
        const float x = rnd.range(-1.0f, 1.0f);
        // The factor of 3 lifts the level of the narrow filtered band before the gain is applied.
        out[first + i] += static_cast<float>(f.run(x) * gain * envelope(time, length, attack, release) * 3.0);
    }
}

// Syllables play one after another from start. Each is a rising sawtooth through three band-passes
// at the vowel's formants, with Q 6, 8 and 10 and weights 1, 0.6 and 0.25. Any vowel not in the
// table gets the hum set.
void addVoice(Samples& out, Random& rnd, double start, const std::vector<Syllable>& syllables) {
    struct Formants {
        double f1, f2, f3;
    };
    auto formants = [](char v) -> Formants {
        switch (v) {
        case 'a': return {800, 1200, 2800};
        case 'e': return {500, 1800, 2600};
        case 'i': return {300, 2200, 3000};
        case 'o': return {480, 850, 2700};
        case 'u': return {330, 750, 2500};
        default: return {260, 1100, 2400};  // a closed-mouth hum
        }
    };
    double t = start;
    for (const Syllable& s : syllables) {
        // A burst of noise for the onset comes first: 0.03 s for 't', 0.09 s for 's' or 0.12 s for
        // 'f'. The 'f' band runs 1500 to 1200 Hz at gain 0.25, and the others run 4500 to 5000 Hz
        // at gain 0.3. The vowel starts at 80% of the burst, so the two overlap.
        if (s.onset == 't' || s.onset == 's' || s.onset == 'f') {
            const double len = s.onset == 's' ? 0.09 : (s.onset == 'f' ? 0.12 : 0.03);
            addNoise(out, rnd, t, len, s.onset == 'f' ? 1500 : 4500, s.onset == 'f' ? 1200 : 5000, 1.2,
                     s.onset == 'f' ? 0.25 : 0.3, 0.005, 0.02);
            t += len * 0.8;
        }
        ensure(out, t + s.length);
        const size_t first = static_cast<size_t>(t * kSampleRate);
        const size_t count = static_cast<size_t>(s.length * kSampleRate);
        const Formants to = formants(s.vowel);
        // 'y' starts from the 'i' formants and 'b' from the 'u' formants; any other onset starts
        // at the target formants, and no retuning happens.
        const Formants from = s.onset == 'y' ? formants('i') : (s.onset == 'b' ? formants('u') : to);
        Biquad b1 = Biquad::bandPass(from.f1, 6), b2 = Biquad::bandPass(from.f2, 8), b3 = Biquad::bandPass(from.f3, 10);
        double phase = 0;
        for (size_t i = 0; i < count; ++i) {
            const double time = static_cast<double>(i) / kSampleRate;
            const double k = time / s.length;
            // g reaches 1 at k = 0.2, so the formant glide ends one fifth into the syllable; for a
            // 0.25 s syllable that is 0.05 s. Retuning happens every 32 samples.
            if (i % 32 == 0 && (s.onset == 'y' || s.onset == 'b')) {
                const double g = std::min(1.0, k * 5);
                b1.retune(Biquad::bandPass(from.f1 + (to.f1 - from.f1) * g, 6));
                b2.retune(Biquad::bandPass(from.f2 + (to.f2 - from.f2) * g, 8));
                b3.retune(Biquad::bandPass(from.f3 + (to.f3 - from.f3) * g, 10));
            }
            // The pitch glides exponentially from pitch0 to pitch1, with a 2% vibrato at 5.5 Hz.
            // The phase starts again at 0 for each syllable.
            const double f = s.pitch0 * std::pow(s.pitch1 / s.pitch0, k) * (1 + 0.02 * std::sin(2 * kPi * 5.5 * time));
            phase += f / kSampleRate;
            const float pulse = static_cast<float>(2 * (phase - std::floor(phase)) - 1);
            const float voiced = b1.run(pulse) * 1.0f + b2.run(pulse) * 0.6f + b3.run(pulse) * 0.25f;
            // 'm' adds a sine at the fundamental on top of the filtered pulse.
            const float hum = s.vowel == 'm' ? static_cast<float>(std::sin(2 * kPi * phase)) * 0.25f : 0.0f;
            out[first + i] += (voiced + hum) * static_cast<float>(s.gain * envelope(time, s.length, 0.02, 0.06));
        }
        // The next syllable starts where this one ends; an onset burst moves that start only by
        // 80% of its own length.
        t += s.length;
    }
}

// Scales every sample so the loudest magnitude equals peak. A silent buffer is left unchanged,
// which avoids a division by zero.
void normalise(Samples& s, double peak) {
    const double have = peakOf(s);
    if (have <= 0) return;
    const float k = static_cast<float>(peak / have);
    for (float& v : s) v *= k;
}

double seconds(const Samples& s) { return static_cast<double>(s.size()) / kSampleRate; }

double peakOf(const Samples& s) {
    double p = 0;
    for (float v : s) p = std::max(p, static_cast<double>(std::fabs(v)));
    return p;
}

// Writes 16-bit mono PCM at kSampleRate; put emits the low byte first, giving little-endian
// fields.
std::vector<uint8_t> encodeWav(const Samples& s) {
    std::vector<uint8_t> out;
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
    };
    const uint32_t dataBytes = static_cast<uint32_t>(s.size() * 2);
    tag("RIFF");
    // The RIFF size counts "WAVE" (4), the fmt header and body (8 + 18 = 26), the data header (8)
    // and the data.
    put(4 + 26 + 8 + dataBytes, 4);
    tag("WAVE");
    // An 18-byte format (with its extra-size word), first, as the loader reads 38 bytes in one go.
    tag("fmt ");
    put(18, 4);
    put(1, 2);                // PCM
    put(1, 2);                // mono
    put(kSampleRate, 4);
    put(kSampleRate * 2, 4);  // bytes a second
    put(2, 2);                // block align
    put(16, 2);               // bits a sample
    put(0, 2);                // no extra bytes
    tag("data");
    put(dataBytes, 4);
    for (float v : s) {
        // Clamps to ±1, scales by 32767 and rounds half away from zero, so -0.5 becomes -16384,
        // stored as 0xC000 after the int16 cast and the 16-bit mask.
        const long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        put(static_cast<uint32_t>(static_cast<int16_t>(q)) & 0xFFFFu, 2);
    }
    return out;
}

}  // namespace datagen
