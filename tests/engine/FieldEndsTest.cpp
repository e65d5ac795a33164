#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "FieldEnds.h"
#include "Kernels.h"

namespace {

// The places of every TAB and LF, written from the rule itself.
std::vector<std::uint32_t> Expected(const std::string& text, std::uint32_t offset) {
    std::vector<std::uint32_t> places;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto place = offset + static_cast<std::uint32_t>(i);
        if (text[i] == '\t') places.push_back(place);
        if (text[i] == '\n') places.push_back(place | 0x80000000u);
    }
    return places;
}

std::vector<std::uint32_t> Found(FieldEndKernel kernel, const std::string& text,
                                 std::uint32_t offset) {
    std::vector<std::uint32_t> places(text.size() + 64, 0xDEADBEEFu);
    places.resize(kernel(text.data(), text.size(), places.data(), offset));
    return places;
}

// Every kernel this processor runs finds what the rule says on generated
// converted text (runs without a TAB or LF, blocks full of them, bytes that
// differ from them in one bit, bytes from 0x80 up), at every length and start
// in the block, the scalar kernel included.
TEST(FieldEndsTest, EveryKernelFindsEveryTabAndLineFeed) {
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
                ASSERT_EQ(Found(set->fieldEnds, slice, offset), Expected(slice, offset))
                    << "start " << start << ", length " << length;
            }
        }
    }
    EXPECT_GE(kernels, 1);
}

}  // namespace
