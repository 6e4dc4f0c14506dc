/*
 * A seeded xoshiro256** generator: every draw comes from next(), so one seed repeats the same
 * stream.
 */
#include "rng.h"

#include <cmath>

namespace {

quint64 splitmix(quint64 &x)
{
    quint64 z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

quint64 rotl(quint64 x, int k)
{
    return (x << k) | (x >> (64 - k));
}

} // namespace

// The state is four successive splitmix64 outputs of the seed; m_seed is kept only for fork().
Rng::Rng(quint64 seed) : m_seed(seed)
{
    quint64 x = seed;
    for (quint64 &s : m_s)
        s = splitmix(x);
}

quint64 Rng::next()
{
    const quint64 result = rotl(m_s[1] * 5, 7) * 9;
    const quint64 t = m_s[1] << 17;
    m_s[2] ^= m_s[0];
    m_s[3] ^= m_s[1];
    m_s[1] ^= m_s[2];
    m_s[0] ^= m_s[3];
    m_s[2] ^= t;
    m_s[3] = rotl(m_s[3], 45);
    return result;
}

double Rng::uniform()
{
    // The top 53 bits over 2^53 give a double in [0, 1).
    return double(next() >> 11) * (1.0 / 9007199254740992.0);
}

double Rng::uniform(double lo, double hi)
{
    return lo + (hi - lo) * uniform();
}

int Rng::range(int lo, int hi)
{
    // range(3, 5) returns 3 + next() % 3; hi <= lo gives lo.
    if (hi <= lo)
        return lo;
    return lo + int(next() % quint64(hi - lo + 1));
}

double Rng::normal()
{
    if (m_hasSpare) {
        m_hasSpare = false;
        return m_spare;
    }
    double u = 0;
    // Box–Muller needs u above zero for the log; the sine half is kept for the next call.
    do {
        u = uniform();
    } while (u <= 0);
    const double v = uniform();
    const double r = std::sqrt(-2.0 * std::log(u));
    m_spare = r * std::sin(2 * M_PI * v);
    m_hasSpare = true;
    return r * std::cos(2 * M_PI * v);
}

Rng Rng::fork(quint64 salt) const
{
    // Only m_seed and salt count, not how many numbers this generator has drawn.
    quint64 x = m_seed ^ (salt * 0xd1b54a32d192ed03ULL);
    return Rng(splitmix(x));
}
