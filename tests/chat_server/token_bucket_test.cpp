/*
 * Runs a token bucket through a table of timed take attempts and compares how many pass at each
 * moment with a worked-out count. Each row gets a fresh bucket, and its takes run in order on that
 * one bucket, so later counts depend on earlier ones.
 */
#include "token_bucket.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Take {
    qint64 atMs;
    int tries;
    int expectedPassing;
};

struct BucketCase {
    const char* name;
    std::vector<Take> takes;
};

// Names the row in test listings.
void PrintTo(const BucketCase& row, std::ostream* out)
{
    *out << row.name;
}

class TokenBucketTest : public ::testing::TestWithParam<BucketCase> { };

// 20 lines a second, 40 at once, as the server's defaults.
TEST_P(TokenBucketTest, PassesTheBurstThenTheRate)
{
    TokenBucket bucket(20.0, 40, 1000);
    for (const Take& take : GetParam().takes) {
        int passing = 0;
        for (int i = 0; i < take.tries; ++i)
            passing += bucket.take(take.atMs) ? 1 : 0;
        EXPECT_EQ(passing, take.expectedPassing) << "at " << take.atMs << " ms";
    }
}

// One token takes 50 ms at this rate: the bucket emptied at 1050 holds 9 by 1500. In the backward
// row time still counts from 1000, so 1100 brings 2 tokens, where counting from 500 would bring
// 12.
const BucketCase bucketCases[] = {
    { "BurstThenNothing", { { 1000, 100, 40 }, { 1000, 5, 0 } } },
    { "OneTokenPerFiftyMs", { { 1000, 40, 40 }, { 1049, 1, 0 }, { 1050, 2, 1 }, { 1500, 100, 9 } } },
    { "IdleNeverStoresMoreThanTheBurst", { { 1000, 1, 1 }, { 600000, 100, 40 } } },
    { "ClockGoingBackGivesNothing", { { 1000, 40, 40 }, { 500, 5, 0 }, { 1100, 5, 2 } } },
    { "SteadySenderWithinTheRateIsNeverRefused",
        { { 1000, 1, 1 }, { 1050, 1, 1 }, { 1100, 1, 1 }, { 1150, 1, 1 }, { 1200, 1, 1 } } },
};

INSTANTIATE_TEST_SUITE_P(Table, TokenBucketTest, ::testing::ValuesIn(bucketCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
