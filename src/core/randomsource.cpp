/*
 * Keeps one process-wide Mersenne Twister behind RandomSource, which tests can replace;
 * randomSource() prefers an installed replacement. The engine starts from seed 0 until the time of
 * day reseeds it.
 */
#include "randomsource.h"

#include <QTime>

#include <random>

namespace tessa {

namespace {

class RealRandomSource final : public RandomSource
{
public:
    double next() override { return std::uniform_real_distribution<double>(0.0, 1.0)(m_engine); }
    void seed(unsigned long value) { m_engine.seed(value); }

private:
    std::mt19937_64 m_engine{0};
};

RealRandomSource &realSource()
{
    static RealRandomSource source;
    return source;
}

RandomSource *installed = nullptr;

} // namespace

RandomSource &randomSource()
{
    return installed ? *installed : realSource();
}

void setRandomSource(RandomSource *source)
{
    installed = source;
}

void seedRandomSourceFromTimeOfDay()
{
    realSource().seed(static_cast<unsigned long>(QTime::currentTime().msecsSinceStartOfDay()));
}

int RandomIndex(int count)
{
    // Example: r = 0.74 and count 4 give 2.96, truncated to 2, plus 1 is 3.
    return static_cast<int>(randomSource().next() * count) + 1;
}

double RandomPosition(double length)
{
    return randomSource().next() * length + 1;
}

} // namespace tessa
