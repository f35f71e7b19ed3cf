#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

// Order statistics of a set of samples, taken by value because they sort their copy.
namespace Stats {

// The nearest-rank percentile: the smallest sample that at least that share of samples (0 to 1)
// does not exceed. It is always one of the samples, so a p99 is a frame that really happened.
inline double percentile(std::vector<double> samples, double share)
{
    if (samples.empty())
        return 0.0;
    std::sort(samples.begin(), samples.end());
    const double rank = std::ceil(share * double(samples.size()));
    const size_t index = size_t(std::clamp(rank, 1.0, double(samples.size()))) - 1;
    return samples[index];
}

inline double median(const std::vector<double>& samples)
{
    if (samples.empty())
        return 0.0;
    std::vector<double> sorted = samples;
    std::sort(sorted.begin(), sorted.end());
    const size_t middle = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2.0;
}

inline double maximum(const std::vector<double>& samples)
{
    return samples.empty() ? 0.0 : *std::max_element(samples.begin(), samples.end());
}

}
