#include "WriterThreadChoice.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Clock = WriterThreadChoice::Clock;

constexpr std::uint64_t kSegment = 1000;

// Writes `segments` segments, each in pieces of a tenth, at the pace (bytes
// per second) of the way in use, from `paces(segment)`: {own thread, caller's
// thread}. Returns the way of each segment, T for the thread of its own and C
// for the caller's.
template <class Paces>
std::string Ways(WriterThreadChoice choice, int segments, Paces paces) {
    Clock::time_point now{};
    choice.Written(0, now);  // the first hand-over starts the clock
    std::string ways;
    for (int segment = 0; segment < segments; ++segment) {
        ways += choice.OwnThread() ? 'T' : 'C';
        const auto [own, caller] = paces(segment);
        const double pace = choice.OwnThread() ? own : caller;
        for (int piece = 0; piece < 10; ++piece) {
            now += std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(kSegment / 10 / pace));
            if (choice.Written(kSegment / 10, now)) choice.SegmentWritten(now);
        }
    }
    return ways;
}

struct Paces {
    double own;
    double caller;
};

TEST(WriterThreadChoiceTest, TriesBothWaysAndKeepsToTheFaster) {
    const struct {
        const char* name;
        Paces paces;
        const char* ways;
    } cases[] = {
        // The thread of its own first, the caller's once, then the faster,
        // with the other tried again after every four segments.
        {"own thread faster", {200, 100}, "TCTTTTCTTTTC"},
        {"caller's thread faster", {100, 200}, "TCCCCTCCCCTC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            Ways(WriterThreadChoice::WithSegments(kSegment), 12, [&](int) { return c.paces; }),
            c.ways);
    }
}

// A core that becomes busy slows the thread of its own: within two segments
// the run writes on the caller's thread, and goes back once the core is free.
TEST(WriterThreadChoiceTest, FollowsTheMachinesLoad) {
    const std::string ways = Ways(WriterThreadChoice::WithSegments(kSegment), 16, [](int segment) {
        const bool busy = segment >= 4 && segment < 10;
        return Paces{busy ? 50.0 : 200.0, 100.0};
    });
    EXPECT_EQ(ways.substr(0, 4), "TCTT");
    EXPECT_EQ(ways.substr(4, 2), "TT");  // a slow segment of the faster way moves it only half way
    EXPECT_EQ(ways.substr(6, 3), "CCC");
    EXPECT_NE(ways.substr(10).find('T'), std::string::npos);
}

TEST(WriterThreadChoiceTest, FixedNeverChanges) {
    for (bool own : {true, false}) {
        const std::string ways = Ways(WriterThreadChoice::Fixed(own), 8, [](int) {
            return Paces{100, 200};
        });
        EXPECT_EQ(ways, std::string(8, own ? 'T' : 'C'));
    }
}

}  // namespace
