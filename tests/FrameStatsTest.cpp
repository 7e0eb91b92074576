/*
 * Pins down the statistics of frame times with small samples worked out by hand: the median, the
 * nearest-rank percentile, and the summary with its one-line text. Unsorted samples are accepted,
 * and empty ones give zeros.
 */
#include "app/FrameStats.h"

#include <gtest/gtest.h>

namespace rovedaru {
namespace {

TEST(FrameStats, MedianIsTheMiddleOrTheMeanOfTheTwoMiddleValues) {
    EXPECT_EQ(Median({}), 0);
    EXPECT_EQ(Median({4}), 4);
    EXPECT_EQ(Median({9, 1, 5}), 5);
    EXPECT_EQ(Median({8, 2, 6, 4}), 5);
}

TEST(FrameStats, PercentileTakesTheNearestRank) {
    std::vector<double> hundred;
    for (int i = 100; i >= 1; --i) hundred.push_back(i);
    EXPECT_EQ(Percentile(hundred, 95), 95);
    EXPECT_EQ(Percentile(hundred, 100), 100);
    EXPECT_EQ(Percentile(hundred, 0), 1);
    std::vector<double> twenty(hundred.end() - 20, hundred.end());
    // The slice holds 20 down to 1; rank 0.95 * 20 = 19 falls on the value 19.
    EXPECT_EQ(Percentile(twenty, 95), 19);
    EXPECT_EQ(Percentile({3, 1, 2}, 95), 3);  // rank 2.85 rounds up to the last
    EXPECT_EQ(Percentile({7}, 95), 7);
    EXPECT_EQ(Percentile({}, 95), 0);
}

TEST(FrameStats, SummaryGivesCountMedianP95AndMaximum) {
    std::vector<double> millis;
    for (int i = 1; i <= 40; ++i) millis.push_back(i * 0.5);
    const FrameSummary s = Summarize(millis);
    EXPECT_EQ(s.count, 40u);
    // The middle values of 0.5 to 20 are 10 and 10.5; rank 38 of 40 is 19.
    EXPECT_DOUBLE_EQ(s.median, 10.25);
    EXPECT_DOUBLE_EQ(s.p95, 19);
    EXPECT_DOUBLE_EQ(s.max, 20);
    EXPECT_EQ(FrameSummaryText(s),
              "frame stats: 40 frames, median 10.25 ms, p95 19.00 ms, max 20.00 ms");
    EXPECT_EQ(FrameSummaryText(Summarize({})),
              "frame stats: 0 frames, median 0.00 ms, p95 0.00 ms, max 0.00 ms");
}

}  // namespace
}  // namespace rovedaru
