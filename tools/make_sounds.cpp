// make_sounds.cpp - synthesises the game's three sounds (music, engine loop, explosion) as WAV files.
//
// Usage: make_sounds <output directory>
// Writes music.wav, travel.wav and explosion.wav, 44.1 kHz 16-bit PCM. Both loops are
// rendered circularly (every tail that runs past the end lands at the start), so they
// repeat without a seam.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// Deterministic noise, so every build produces the same files.
struct noise_source {
    uint32_t state = 0x2545F491u;
    double next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (double)state / 2147483648.0 - 1.0;
    }
};

// A buffer of samples that wraps: writing past the end lands at the start.
struct loop_buffer {
    std::vector<double> left, right;
    explicit loop_buffer(size_t n) : left(n, 0.0), right(n, 0.0) {}
    size_t size() const { return left.size(); }
    void add(size_t pos, double value, double pan)
    {
        // Constant-power panning, pan -1 (left) .. +1 (right).
        double a = (pan + 1.0) * 0.25 * kPi;
        size_t i = pos % size();
        left[i] += value * std::cos(a);
        right[i] += value * std::sin(a);
    }
};

double note_hz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Band-limited single-cycle waves, built once per pitch by adding harmonics and then read
// back by phase, which keeps them free of aliasing and fast.
constexpr int kTableSize = 4096;

struct wave_table {
    double hz;
    bool square;
    double ceiling;
    std::vector<double> cycle;
};

const std::vector<double>& wave_cycle(double hz, bool square, double ceiling)
{
    static std::vector<wave_table> cache;
    for (const auto& w : cache)
        if (w.hz == hz && w.square == square && w.ceiling == ceiling)
            return w.cycle;
    wave_table w{hz, square, ceiling, std::vector<double>(kTableSize + 1, 0.0)};
    for (int k = 1; k * hz <= ceiling || k == 1; k += square ? 2 : 1) {
        double amp = 1.0 / k;
        for (int i = 0; i <= kTableSize; i++)
            w.cycle[i] += amp * std::sin(kTwoPi * k * i / kTableSize);
    }
    double norm = square ? 4.0 / kPi : 2.0 / kPi;
    for (double& v : w.cycle)
        v *= norm;
    cache.push_back(std::move(w));
    return cache.back().cycle;
}

// cycles is the phase in whole periods; only its fractional part matters.
double wave_at(double cycles, double hz, bool square, double ceiling)
{
    const std::vector<double>& c = wave_cycle(hz, square, ceiling);
    double f = (cycles - std::floor(cycles)) * kTableSize;
    int i = (int)f;
    double frac = f - i;
    return c[i] + (c[i + 1] - c[i]) * frac;
}

double saw(double cycles, double hz, double ceiling = 9000.0) { return wave_at(cycles, hz, false, ceiling); }
double square(double cycles, double hz, double ceiling = 7000.0) { return wave_at(cycles, hz, true, ceiling); }

// Attack-decay-release envelope; time in seconds since the note start.
double envelope(double t, double attack, double hold, double release)
{
    if (t < 0.0)
        return 0.0;
    if (t < attack)
        return t / attack;
    if (t < attack + hold)
        return 1.0;
    double r = t - attack - hold;
    return r < release ? 1.0 - r / release : 0.0;
}

// One-pole low-pass coefficient for a cut-off frequency.
double lowpass_coef(double hz) { return 1.0 - std::exp(-kTwoPi * hz / kRate); }

// ---- music -------------------------------------------------------------------------------

constexpr double kBpm = 120.0;
constexpr int kBeat = (int)(kRate * 60.0 / kBpm); // 22050 samples
constexpr int kBars = 16;
constexpr int kStep = kBeat / 4;                  // sixteenth note

// A minor: Am, F, C, G, two bars each, twice.
const int kChordRoots[4] = {45, 41, 48, 43};           // A2 F2 C3 G2
const int kChordThirds[4] = {3, 4, 4, 4};              // minor third on A, major elsewhere

void kick(loop_buffer& b, size_t at, double gain)
{
    double phase = 0.0;
    int n = (int)(0.42 * kRate);
    for (int i = 0; i < n; i++) {
        double t = (double)i / kRate;
        double hz = 42.0 + 110.0 * std::exp(-t * 28.0);
        phase += kTwoPi * hz / kRate;
        double amp = std::exp(-t * 9.0) * std::min(1.0, t / 0.002);
        double click = std::exp(-t * 400.0) * 0.25;
        b.add(at + i, gain * (std::sin(phase) * amp + click * std::sin(phase * 7.0)), 0.0);
    }
}

void hat(loop_buffer& b, noise_source& rng, size_t at, double gain, double decay, double pan)
{
    int n = (int)(decay * 6.0 * kRate);
    double prev = 0.0;
    for (int i = 0; i < n; i++) {
        double t = (double)i / kRate;
        double w = rng.next();
        double high = w - prev; // first difference keeps the bright part of the noise
        prev = w;
        double amp = std::exp(-t / decay) * std::min(1.0, t / 0.001);
        b.add(at + i, gain * high * amp, pan);
    }
}

void snare(loop_buffer& b, noise_source& rng, size_t at, double gain)
{
    int n = (int)(0.3 * kRate);
    double lp = 0.0, c = lowpass_coef(5000.0);
    for (int i = 0; i < n; i++) {
        double t = (double)i / kRate;
        lp += c * (rng.next() - lp);
        double body = std::sin(kTwoPi * 185.0 * t) * std::exp(-t * 30.0);
        double amp = std::exp(-t * 14.0) * std::min(1.0, t / 0.0015);
        b.add(at + i, gain * (lp * 0.9 * amp + body * 0.5), 0.05);
    }
}

// A filtered sawtooth note with its own filter state, so notes never depend on each other.
void synth_note(loop_buffer& b, size_t at, double seconds, int midi, double gain, double pan,
                double cutoff_start, double cutoff_end, double attack, double release, bool use_square,
                double detune_cents = 0.0)
{
    double hz = note_hz(midi) * std::pow(2.0, detune_cents / 1200.0);
    int n = (int)((seconds + release) * kRate);
    double lp1 = 0.0, lp2 = 0.0;
    for (int i = 0; i < n; i++) {
        double t = (double)i / kRate;
        double cycles = hz * t;
        double osc = use_square ? square(cycles, hz) : saw(cycles, hz);
        double k = t / (seconds + release);
        double c = lowpass_coef(cutoff_start + (cutoff_end - cutoff_start) * k);
        lp1 += c * (osc - lp1);
        lp2 += c * (lp1 - lp2);
        b.add(at + i, gain * lp2 * envelope(t, attack, seconds - attack, release), pan);
    }
}

std::vector<int16_t> finish(const loop_buffer& b, bool stereo, double peak_target)
{
    double peak = 1e-9;
    for (size_t i = 0; i < b.size(); i++)
        peak = std::max(peak, std::max(std::fabs(b.left[i]), std::fabs(b.right[i])));
    double scale = peak_target / peak;
    std::vector<int16_t> out;
    out.reserve(b.size() * (stereo ? 2 : 1));
    for (size_t i = 0; i < b.size(); i++) {
        if (stereo) {
            out.push_back((int16_t)std::lround(b.left[i] * scale * 32767.0));
            out.push_back((int16_t)std::lround(b.right[i] * scale * 32767.0));
        } else {
            out.push_back((int16_t)std::lround((b.left[i] + b.right[i]) * 0.5 * scale * 32767.0));
        }
    }
    return out;
}

// Circular feedback echo: taps read from earlier in the loop, wrapping at the start.
void echo(loop_buffer& b, size_t delay, double feedback, int taps)
{
    loop_buffer dry = b;
    size_t n = b.size();
    double g = 1.0;
    for (int k = 1; k <= taps; k++) {
        g *= feedback;
        size_t d = (delay * k) % n;
        for (size_t i = 0; i < n; i++) {
            size_t from = (i + n - d) % n;
            // Ping-pong: odd taps swap sides.
            if (k % 2) {
                b.left[i] += g * dry.right[from];
                b.right[i] += g * dry.left[from];
            } else {
                b.left[i] += g * dry.left[from];
                b.right[i] += g * dry.right[from];
            }
        }
    }
}

std::vector<int16_t> make_music()
{
    const size_t bar = (size_t)kBeat * 4;
    loop_buffer drums(bar * kBars), lead(bar * kBars), tonal(bar * kBars);
    noise_source rng;

    for (int barno = 0; barno < kBars; barno++) {
        int chord = (barno / 2) % 4;
        int root = kChordRoots[chord];
        int third = kChordThirds[chord];
        size_t bar_start = bar * barno;
        bool full = barno >= 4 && barno < 14;
        bool breakdown = barno >= 14;

        // Pad: the chord held over two bars, three detuned voices per tone.
        if (barno % 2 == 0) {
            const int tones[3] = {root + 12, root + 12 + third, root + 19};
            for (int v = 0; v < 3; v++)
                for (int d = -1; d <= 1; d++)
                    synth_note(tonal, bar_start, 2.0 * bar / kRate, tones[v], 0.05, d * 0.6, 900.0, 1400.0,
                               0.6, 0.9, false, d * 9.0);
        }

        for (int beat = 0; beat < 4; beat++) {
            size_t at = bar_start + (size_t)beat * kBeat;
            if (!breakdown || beat < 2)
                kick(drums, at, 0.9);
            if (full && (beat == 1 || beat == 3))
                snare(drums, rng, at, 0.45);
            if (barno >= 2)
                hat(drums, rng, at + kBeat / 2, 0.22, 0.035, 0.35);
            if (full) {
                hat(drums, rng, at + kStep, 0.07, 0.018, -0.4);
                hat(drums, rng, at + 3 * kStep, 0.07, 0.018, -0.4);
            }
        }

        // Bass: off-beat eighths with an octave bounce.
        for (int e = 0; e < 8; e++) {
            size_t at = bar_start + (size_t)e * (kBeat / 2);
            int note = root - 12 + ((e % 4 == 3) ? 12 : 0);
            double gain = (e % 2) ? 0.34 : 0.24;
            synth_note(tonal, at, 0.2, note, gain, 0.0, 1400.0, 250.0, 0.004, 0.04, false);
        }

        // Arpeggio: sixteenths over the chord, from bar 4, with an echo added later.
        if (barno >= 4) {
            const int pattern[8] = {0, 7, 12, third, 7, 12 + third, 19, 12};
            for (int s = 0; s < 16; s++) {
                int note = root + 24 + pattern[(s + barno) % 8];
                if (breakdown && s % 4 == 3)
                    continue;
                double pan = (s % 2) ? 0.3 : -0.3;
                synth_note(lead, bar_start + (size_t)s * kStep, 0.09, note, 0.075, pan, 3200.0, 1200.0, 0.003,
                           0.05, true);
            }
        }
    }

    echo(lead, (size_t)kStep * 3, 0.38, 6);
    // The pad and bass duck under every kick and swell back, the pulse of the track.
    for (size_t i = 0; i < tonal.size(); i++) {
        double since_kick = (double)(i % kBeat) / kRate;
        double duck = 1.0 - 0.45 * std::exp(-since_kick * 7.0);
        tonal.left[i] *= duck;
        tonal.right[i] *= duck;
    }
    loop_buffer mix(bar * kBars);
    double peak = 1e-9;
    for (size_t i = 0; i < mix.size(); i++) {
        mix.left[i] = drums.left[i] + lead.left[i] + tonal.left[i];
        mix.right[i] = drums.right[i] + lead.right[i] + tonal.right[i];
        peak = std::max(peak, std::max(std::fabs(mix.left[i]), std::fabs(mix.right[i])));
    }
    // Gentle saturation on the normalised mix glues the parts together and tames the kick peaks.
    for (size_t i = 0; i < mix.size(); i++) {
        mix.left[i] = std::tanh(mix.left[i] / peak * 1.5);
        mix.right[i] = std::tanh(mix.right[i] / peak * 1.5);
    }
    // Music sits under the engine and the explosions, so it leaves them headroom.
    return finish(mix, true, 0.7);
}

// ---- engine loop -------------------------------------------------------------------------

// Two seconds; every frequency is a multiple of 0.5 Hz so each partial ends where it began.
std::vector<int16_t> make_travel()
{
    const size_t n = (size_t)kRate * 2;
    loop_buffer b(n);
    noise_source rng;

    // Filtered noise for the rumble, run twice round the loop so the filter state meets itself.
    std::vector<double> rumble(n, 0.0);
    std::vector<double> white(n);
    for (auto& w : white)
        w = rng.next();
    double lp = 0.0, c = lowpass_coef(380.0);
    for (int pass = 0; pass < 2; pass++)
        for (size_t i = 0; i < n; i++) {
            lp += c * (white[i] - lp);
            rumble[i] = lp;
        }

    for (size_t i = 0; i < n; i++) {
        double t = (double)i / kRate;
        // Core hum: two saws half a hertz apart give a slow throb.
        double hum = saw(82.0 * t + 0.25, 82.0, 3000.0) + 0.8 * saw(82.5 * t + 0.6, 82.5, 3000.0);
        // Sub octave for weight.
        double sub = std::sin(kTwoPi * 41.0 * t);
        // Electric whine with a little vibrato.
        double whine = std::sin(kTwoPi * 656.0 * t + 0.8 * std::sin(kTwoPi * 5.0 * t));
        double wobble = 1.0 + 0.12 * std::sin(kTwoPi * 8.0 * t);
        double v = 0.42 * hum * wobble + 0.35 * sub + 0.09 * whine + 0.9 * rumble[i];
        b.add(i, v, 0.0);
    }
    return finish(b, false, 0.55);
}

// ---- explosion ---------------------------------------------------------------------------

std::vector<int16_t> make_explosion()
{
    const double seconds = 1.8;
    const size_t n = (size_t)(kRate * seconds);
    loop_buffer b(n);
    noise_source rng;
    double lp1 = 0.0, lp2 = 0.0, rumble = 0.0, phase = 0.0;
    for (size_t i = 0; i < n; i++) {
        double t = (double)i / kRate;
        double w = rng.next();
        // The noise darkens as it fades: the cut-off falls from 7 kHz towards 150 Hz.
        double cutoff = 150.0 + 6900.0 * std::exp(-t * 5.0);
        double c = lowpass_coef(cutoff);
        lp1 += c * (w - lp1);
        lp2 += c * (lp1 - lp2);
        rumble += lowpass_coef(90.0) * (w - rumble);
        double hz = 30.0 + 70.0 * std::exp(-t * 12.0);
        phase += kTwoPi * hz / kRate;
        double thump = std::sin(phase) * std::exp(-t * 6.0);
        double crackle = (t < 0.5 && rng.next() > 0.985) ? rng.next() * std::exp(-t * 8.0) : 0.0;
        double body = lp2 * std::exp(-t * 3.2) + 3.0 * rumble * std::exp(-t * 2.2);
        double attack = std::min(1.0, t / 0.003);
        // The tail is shaped to reach silence exactly at the end.
        double tail = 1.0 - std::pow(t / seconds, 4.0);
        b.add(i, attack * tail * (body + 0.8 * thump + 0.6 * crackle), 0.0);
    }
    return finish(b, false, 0.95);
}

// ---- files -------------------------------------------------------------------------------

void put_u32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out.push_back((uint8_t)(v >> (8 * i)));
}

void put_u16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back((uint8_t)v);
    out.push_back((uint8_t)(v >> 8));
}

bool write_wav(const std::string& path, const std::vector<int16_t>& samples, int channels)
{
    std::vector<uint8_t> out;
    uint32_t data_bytes = (uint32_t)(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put_u32(out, 36 + data_bytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put_u32(out, 16);
    put_u16(out, 1); // PCM
    put_u16(out, (uint16_t)channels);
    put_u32(out, kRate);
    put_u32(out, kRate * channels * 2);
    put_u16(out, (uint16_t)(channels * 2));
    put_u16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put_u32(out, data_bytes);
    for (int16_t s : samples)
        put_u16(out, (uint16_t)s);

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "make_sounds: cannot open %s for writing\n", path.c_str());
        return false;
    }
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok)
        std::fprintf(stderr, "make_sounds: failed to write %s\n", path.c_str());
    return ok;
}

// The same sound on both sides. Every file is written in the format the game
// opens the audio device with (44100 Hz, 16 bits, stereo): SDL_mixer then keeps
// the file's samples as they are instead of converting a mono file into a
// buffer four times its size, and plays them exactly as made here.
std::vector<int16_t> both_sides(const std::vector<int16_t>& mono)
{
    std::vector<int16_t> out;
    out.reserve(mono.size() * 2);
    for (int16_t s : mono) {
        out.push_back(s);
        out.push_back(s);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds <output directory>\n");
        return 1;
    }
    std::string dir = argv[1];
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    bool ok = write_wav(dir + "music.wav", make_music(), 2);
    ok = write_wav(dir + "travel.wav", both_sides(make_travel()), 2) && ok;
    ok = write_wav(dir + "explosion.wav", both_sides(make_explosion()), 2) && ok;
    return ok ? 0 : 1;
}
