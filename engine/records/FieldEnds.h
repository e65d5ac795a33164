#pragma once

#include <cstddef>
#include <cstdint>

// Where the fields and records of converted text end: in the text a quoted
// conversion writes, every TAB ends a field and every LF a record, since the
// TABs and LFs of data go out as \t and \n. Every kernel writes what the
// scalar one writes; the others look at 32 or 64 bytes at a time.

// Writes to `tabs` the place of every TAB among the `size` bytes at `in`, in
// order, as its offset from `in` plus `offset`, and returns how many. `tabs`
// has room for `size` + 64 places: the wide kernels store whole blocks.
using TabKernel = std::size_t (*)(const char* in, std::size_t size, std::uint32_t* tabs,
                                  std::uint32_t offset);

std::size_t FindTabsScalar(const char* in, std::size_t size, std::uint32_t* tabs,
                           std::uint32_t offset);

// Writes to `ends` the place of every LF among the `size` bytes at `in` (its
// offset from `in` plus `offset`), and to `tabs` the number of TABs between it
// and the LF before it (for the first, since `in`); returns how many LFs, and
// adds the TABs after the last one to `tabsAfter`. Both have room for `size`
// + 64 entries.
using RecordEndKernel = std::size_t (*)(const char* in, std::size_t size, std::uint32_t* ends,
                                        std::uint32_t* tabs, std::uint32_t offset,
                                        std::size_t& tabsAfter);

std::size_t FindRecordEndsScalar(const char* in, std::size_t size, std::uint32_t* ends,
                                 std::uint32_t* tabs, std::uint32_t offset, std::size_t& tabsAfter);

#if defined(__x86_64__) || defined(__i386__)
#define KESTROVA_X86_FIELD_END_KERNELS 1
// Only where the processor has AVX2 and BMI1, or AVX-512 F and BW with POPCNT.
std::size_t FindTabsAvx2(const char* in, std::size_t size, std::uint32_t* tabs,
                         std::uint32_t offset);
std::size_t FindTabsAvx512(const char* in, std::size_t size, std::uint32_t* tabs,
                           std::uint32_t offset);
std::size_t FindRecordEndsAvx2(const char* in, std::size_t size, std::uint32_t* ends,
                               std::uint32_t* tabs, std::uint32_t offset, std::size_t& tabsAfter);
std::size_t FindRecordEndsAvx512(const char* in, std::size_t size, std::uint32_t* ends,
                                 std::uint32_t* tabs, std::uint32_t offset, std::size_t& tabsAfter);
#endif
