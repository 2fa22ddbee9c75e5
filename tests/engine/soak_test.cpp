#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/common/soak_session.h"

namespace tollvane {
namespace {

TEST(Soak, RandomGamesKeepEveryRuleAfterEveryAction) {
    SoakStats stats;
    for (std::uint64_t seed = 1; seed <= 10000; ++seed) {
        SoakSession session(seed, seed % 3 == 0, stats);
        // A deal that can be cleared needs some 60 actions to get there.
        const int length = session.Winnable() ? 90 : 40 + static_cast<int>(seed % 30);
        for (int action = 0; action < length; ++action) {
            try {
                session.Act();
            } catch (const SoakViolation& violation) {
                FAIL() << "seed " << seed << ", action " << action << ": " << violation.what()
                       << "\nafter " << session.Describe();
            }
        }
    }
    EXPECT_GE(stats.deals, 10000);
    // The run reached every path it is meant to check.
    EXPECT_GT(stats.moves, 0);
    EXPECT_GT(stats.refused, 0);
    EXPECT_GT(stats.stock, 0);
    EXPECT_GT(stats.undos, 0);
    EXPECT_GT(stats.wins, 0);
    EXPECT_GT(stats.during_deal, 0);
    std::printf("deals %lld moves %lld refused %lld stock %lld undos %lld wins %lld ignored %lld\n",
                stats.deals, stats.moves, stats.refused, stats.stock, stats.undos, stats.wins,
                stats.during_deal);
}

}  // namespace
}  // namespace tollvane
