// tollvane_soak [actions]: plays seeded random games through the engine, a million actions by
// default, and checks the game state after every action against a model of its own and
// against the state invariants. Prints the actions per second; exits 1 at the first violation
// with the seed, the action and the state.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/common/soak_session.h"

int main(int argc, char** argv) {
    using namespace tollvane;
    long long total = 1'000'000;
    if (argc > 2 || (argc == 2 && (total = std::atoll(argv[1])) <= 0)) {
        std::fprintf(stderr, "usage: tollvane_soak [actions]\n");
        return 2;
    }
    SoakStats stats;
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t seed = 1; stats.actions < total; ++seed) {
        SoakSession session(seed, seed % 4 == 0, stats);
        const long long length = 50 + static_cast<long long>(seed % 100);
        for (long long i = 0; i < length && stats.actions < total; ++i) {
            try {
                session.Act();
            } catch (const SoakViolation& violation) {
                std::fprintf(stderr, "tollvane_soak: seed %llu, action %lld: %s\nafter %s\n",
                             static_cast<unsigned long long>(seed), i, violation.what(),
                             session.Describe().c_str());
                return 1;
            }
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "tollvane_soak: %lld actions in %.2f s, %.0f actions/s (deals %lld, moves %lld, refused "
        "%lld, stock %lld, undos %lld, wins %lld, clicks during a deal %lld)\n",
        stats.actions, seconds, static_cast<double>(stats.actions) / seconds, stats.deals,
        stats.moves, stats.refused, stats.stock, stats.undos, stats.wins, stats.during_deal);
    // A run long enough to mean anything must have reached every path it checks.
    if (stats.actions >= 10'000 &&
        (stats.moves == 0 || stats.refused == 0 || stats.stock == 0 || stats.undos == 0 ||
         stats.wins == 0 || stats.during_deal == 0)) {
        std::fprintf(stderr, "tollvane_soak: some paths were never reached\n");
        return 1;
    }
    return 0;
}
