#pragma once

#include <QtGlobal>

// Deterministic pseudo-random numbers (xoshiro256** seeded through splitmix64)
// with our own distributions, so that a seed gives the same data everywhere.
class Rng
{
public:
    explicit Rng(quint64 seed);

    quint64 next();
    double uniform();                      // [0, 1)
    double uniform(double lo, double hi);  // [lo, hi)
    int range(int lo, int hi);             // lo..hi inclusive
    double normal();                       // mean 0, deviation 1
    double normal(double mean, double sd) { return mean + sd * normal(); }
    bool chance(double p) { return uniform() < p; }
    // A new generator whose stream depends on this seed and `salt` only.
    Rng fork(quint64 salt) const;

private:
    quint64 m_seed;
    quint64 m_s[4];
    bool m_hasSpare = false;
    double m_spare = 0;
};
