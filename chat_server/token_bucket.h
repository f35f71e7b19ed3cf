#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cmath>

// A token bucket: it holds up to `burst` tokens, gains `ratePerSecond` of them every second,
// and a line may pass only by taking one. Times are the caller's milliseconds on a monotonic
// clock, so tests can drive it without waiting. Tokens are counted in millionths, in whole
// numbers, so that a token is whole exactly when the rate says it is.
class TokenBucket {
public:
    TokenBucket(double ratePerSecond, int burst, qint64 nowMs)
        : m_gainPerMs(std::max<qint64>(1, std::llround(ratePerSecond * double(unit) / 1000.0)))
        , m_capacity(qint64(burst) * unit)
        , m_stock(m_capacity)
        , m_lastMs(nowMs)
    {
    }

    // Takes one token when there is one; false means the line is over the rate.
    bool take(qint64 nowMs)
    {
        if (nowMs > m_lastMs) {
            const qint64 elapsed = std::min(nowMs - m_lastMs, m_capacity / m_gainPerMs + 1);
            m_stock = std::min(m_capacity, m_stock + elapsed * m_gainPerMs);
            m_lastMs = nowMs;
        }
        if (m_stock < unit)
            return false;
        m_stock -= unit;
        return true;
    }

private:
    static constexpr qint64 unit = 1000000;

    qint64 m_gainPerMs;
    qint64 m_capacity;
    qint64 m_stock;
    qint64 m_lastMs;
};
