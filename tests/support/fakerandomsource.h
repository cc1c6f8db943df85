#pragma once

#include "randomsource.h"

#include <QList>

namespace tessa::testing {

// Hands out a fixed sequence of numbers in [0, 1), cycling; installs itself for its lifetime.
class FakeRandomSource final : public RandomSource
{
public:
    explicit FakeRandomSource(QList<double> values) : m_values(std::move(values)) { setRandomSource(this); }
    ~FakeRandomSource() override { setRandomSource(nullptr); }

    double next() override
    {
        const double value = m_values.isEmpty() ? 0.0 : m_values.at(m_next % m_values.size());
        ++m_next;
        return value;
    }
    int drawn() const { return m_next; }

private:
    QList<double> m_values;
    int m_next = 0;
};

} // namespace tessa::testing
