// The click played when a card is turned: a short, soft wooden tick made of
// two damped resonances and a brief filtered noise burst.

#include "generators.h"
#include "paint.h"

#include <QDir>
#include <QFileInfo>
#include <sndfile.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace md {

bool writeClick(const QString &path)
{
    constexpr int rate = 44100;
    constexpr double seconds = 0.050;
    const int n = int(rate * seconds);

    const std::size_t count = static_cast<std::size_t>(n);
    std::vector<double> s(count, 0.0);
    Rng rng(2024);
    double lowpass = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        const double body = 0.70 * std::exp(-t / 0.0060) * std::sin(2 * M_PI * 1750 * t)
                          + 0.35 * std::exp(-t / 0.0035) * std::sin(2 * M_PI * 3150 * t + 0.6);
        // Noise, softened by a one-pole low-pass, only for the first moments.
        lowpass += 0.35 * ((rng.unit() * 2 - 1) - lowpass);
        const double snap = 0.45 * std::exp(-t / 0.0012) * lowpass;
        s[std::size_t(i)] = body + snap;
    }

    // Remove any DC with a gentle high-pass.
    double prevIn = 0, prevOut = 0;
    for (double &v : s) {
        const double out = v - prevIn + 0.995 * prevOut;
        prevIn = v;
        prevOut = out;
        v = out;
    }

    // Envelope: a 0.4 ms rise from zero and a cosine fade over the last 15 ms,
    // so the sound starts and ends exactly at silence.
    const int rise = int(0.0004 * rate);
    const int fall = int(0.015 * rate);
    for (int i = 0; i < n; ++i) {
        double g = 1.0;
        if (i < rise)
            g = double(i) / rise;
        if (i >= n - fall)
            g *= 0.5 * (1 + std::cos(M_PI * double(i - (n - fall)) / (fall - 1)));
        s[std::size_t(i)] *= g;
    }

    // Subtract what is left of the mean, shaped like the envelope, then
    // normalise the peak to -4 dBFS.
    double mean = 0, envSum = 0;
    std::vector<double> env(count);
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        env[std::size_t(i)] = std::exp(-t / 0.006) * (i == 0 || i == n - 1 ? 0.0 : 1.0);
        mean += s[std::size_t(i)];
        envSum += env[std::size_t(i)];
    }
    for (int i = 0; i < n; ++i)
        s[std::size_t(i)] -= mean * env[std::size_t(i)] / envSum;

    double peak = 0;
    for (double v : s)
        peak = std::max(peak, std::abs(v));
    const double gain = std::pow(10.0, -4.0 / 20.0) / peak;

    std::vector<short> pcm(count);
    for (int i = 0; i < n; ++i)
        pcm[std::size_t(i)] = short(std::lround(std::clamp(s[std::size_t(i)] * gain, -1.0, 1.0) * 32767));

    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const QByteArray file = path.toLocal8Bit();
    QDir().mkpath(QFileInfo(path).absolutePath());
    SNDFILE *f = sf_open(file.constData(), SFM_WRITE, &info);
    if (!f) {
        std::fprintf(stderr, "make-data: cannot write %s: %s\n", file.constData(), sf_strerror(nullptr));
        return false;
    }
    const sf_count_t written = sf_write_short(f, pcm.data(), n);
    sf_close(f);
    if (written != n) {
        std::fprintf(stderr, "make-data: short write to %s\n", file.constData());
        return false;
    }
    std::printf("  %s (%d samples)\n", file.constData(), n);
    return true;
}

} // namespace md
