#pragma once

namespace tessa {

// The program's one source of uniform numbers in [0, 1), seeded once from the time of day.
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    virtual double next() = 0;
};

RandomSource &randomSource();
// Installs a replacement (not owned), e.g. a fixed sequence in tests; nullptr restores the real one.
void setRandomSource(RandomSource *source);
// Seeds the real source from the time of day. Called once, at start-up.
void seedRandomSourceFromTimeOfDay();

// 1..n: the whole part of r * n, plus 1.
int RandomIndex(int count);
// r * x + 1, not truncated.
double RandomPosition(double length);

} // namespace tessa
