#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "FieldEnds.h"
#include "Kernels.h"

namespace {

// The places of every TAB, written from the rule itself.
std::vector<std::uint32_t> Expected(const std::string& text, std::uint32_t offset) {
    std::vector<std::uint32_t> places;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\t') places.push_back(offset + static_cast<std::uint32_t>(i));
    }
    return places;
}

std::vector<std::uint32_t> Found(TabKernel kernel, const std::string& text, std::uint32_t offset) {
    std::vector<std::uint32_t> places(text.size() + 64, 0xDEADBEEFu);
    places.resize(kernel(text.data(), text.size(), places.data(), offset));
    return places;
}

// Every kernel this processor runs finds what the rule says on generated
// converted text (runs without a TAB, blocks full of them, bytes that differ
// from a TAB or LF in one bit, bytes from 0x80 up), at every length and start
// in the block, the scalar kernel included.
TEST(FieldEndsTest, EveryKernelFindsEveryTab) {
    std::mt19937 random(1213);
    const std::string pieces[] = {"\t",
                                  "\n",
                                  "\r\n",
                                  "abc",
                                  "\x09\x0A\x0B\x08",
                                  "\x89\x8A",
                                  std::string(70, 'x'),
                                  std::string(40, '\t'),
                                  "\\t\\n",
                                  "\xFF"};
    std::string text;
    while (text.size() < 4096) text += pieces[random() % std::size(pieces)];
    int kernels = 0;
    for (const char* name : {"scalar", "avx2", "avx512"}) {
        const Kernels* set = KernelsNamed(name);
        if (set == nullptr) continue;
        ++kernels;
        SCOPED_TRACE(name);
        for (std::size_t start = 0; start < 70; ++start) {
            for (std::size_t length :
                 {std::size_t{0}, std::size_t{1}, std::size_t{31}, std::size_t{64}, std::size_t{65},
                  std::size_t{200}, text.size() - start}) {
                const std::string slice = text.substr(start, length);
                const auto offset = static_cast<std::uint32_t>(start * 1000);
                ASSERT_EQ(Found(set->tabs, slice, offset), Expected(slice, offset))
                    << "start " << start << ", length " << length;
            }
        }
    }
    EXPECT_GE(kernels, 1);
}

// The record ends and the TABs before each, written from the rule itself.
struct RecordEnds {
    std::vector<std::uint32_t> ends;
    std::vector<std::uint32_t> tabs;
    std::size_t tabsAfter = 0;
    bool operator==(const RecordEnds&) const = default;
};

RecordEnds ExpectedRecords(const std::string& text, std::uint32_t offset) {
    RecordEnds expected;
    std::uint32_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\t') ++count;
        if (text[i] == '\n') {
            expected.ends.push_back(offset + static_cast<std::uint32_t>(i));
            expected.tabs.push_back(count);
            count = 0;
        }
    }
    expected.tabsAfter = count;
    return expected;
}

RecordEnds FoundRecords(RecordEndKernel kernel, const std::string& text, std::uint32_t offset) {
    RecordEnds found;
    found.ends.assign(text.size() + 64, 0xDEADBEEFu);
    found.tabs.assign(text.size() + 64, 0xDEADBEEFu);
    const std::size_t records = kernel(text.data(), text.size(), found.ends.data(),
                                       found.tabs.data(), offset, found.tabsAfter);
    found.ends.resize(records);
    found.tabs.resize(records);
    return found;
}

void PrintTo(const RecordEnds& records, std::ostream* os) {
    *os << records.ends.size() << " records, " << records.tabsAfter << " TABs after";
}

// The same for the kernels that count each record's TABs.
TEST(FieldEndsTest, EveryKernelCountsTheTabsOfEveryRecord) {
    std::mt19937 random(1214);
    const std::string pieces[] = {
        "\t",           "\n",  "\t\t\n", "abc", std::string(70, 'x'), std::string(40, '\t'),
        "\x09\x0A\x0B", "\x89"};
    std::string text;
    while (text.size() < 4096) text += pieces[random() % std::size(pieces)];
    for (const char* name : {"scalar", "avx2", "avx512"}) {
        const Kernels* set = KernelsNamed(name);
        if (set == nullptr) continue;
        SCOPED_TRACE(name);
        for (std::size_t start = 0; start < 70; ++start) {
            for (std::size_t length : {std::size_t{0}, std::size_t{5}, std::size_t{33},
                                       std::size_t{64}, std::size_t{129}, text.size() - start}) {
                const std::string slice = text.substr(start, length);
                ASSERT_EQ(FoundRecords(set->recordEnds, slice, 7), ExpectedRecords(slice, 7))
                    << "start " << start << ", length " << length;
            }
        }
    }
}

}  // namespace
