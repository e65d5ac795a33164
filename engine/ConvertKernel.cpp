#include "ConvertKernel.h"

#include <cstdlib>
#include <cstring>

namespace {

bool Known(const char* name) {
    for (const char* known : {"scalar", "sse2", "avx2", "avx512"}) {
        if (std::strcmp(name, known) == 0) return true;
    }
    return false;
}

}  // namespace

bool ProcessorRuns(const char* name) {
    if (std::strcmp(name, "scalar") == 0) return true;
#ifdef KESTROVA_X86_KERNELS
    __builtin_cpu_init();
    if (std::strcmp(name, "sse2") == 0) return __builtin_cpu_supports("sse2");
    // The wide kernels also use carry-less multiplication and bit manipulation.
    // Processors with AVX2 have these too, but nothing promises it.
    const bool bitInstructions = __builtin_cpu_supports("pclmul") &&
                                 __builtin_cpu_supports("popcnt") &&
                                 __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
    if (std::strcmp(name, "avx2") == 0) return bitInstructions && __builtin_cpu_supports("avx2");
    if (std::strcmp(name, "avx512") == 0) {
        return bitInstructions && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vbmi2");
    }
#endif
    return false;
}

KernelChoice ChooseConvertKernel(const char* forced) {
    if (forced) {
        if (const ConvertKernel kernel = ConvertKernelNamed(forced)) return {kernel, ""};
        return {nullptr, KernelRefusal(forced)};
    }
#ifdef __x86_64__
    const char* const widestFirst[] = {"avx512", "avx2", "sse2"};
#else
    // With 32-bit registers the AVX-512 kernel's 64-bit masks go in halves:
    // measured slower there than AVX2, it runs only when asked for.
    const char* const widestFirst[] = {"avx2", "sse2"};
#endif
    for (const char* name : widestFirst) {
        if (const ConvertKernel kernel = ConvertKernelNamed(name)) return {kernel, ""};
    }
    return {ConvertScalar, ""};
}

ConvertKernel ConvertKernelNamed(const char* name) {
    if (!ProcessorRuns(name)) return nullptr;
    if (std::strcmp(name, "scalar") == 0) return ConvertScalar;
#ifdef KESTROVA_X86_KERNELS
    if (std::strcmp(name, "sse2") == 0) return ConvertSse2;
    if (std::strcmp(name, "avx2") == 0) return ConvertAvx2;
    if (std::strcmp(name, "avx512") == 0) return ConvertAvx512;
#endif
    return nullptr;
}

std::string KernelRefusal(const char* forced) {
    std::string refusal = "KESTROVA_KERNEL ";
    refusal += Known(forced) ? "asks for the \"" : "names no conversion kernel: \"";
    refusal += forced;
    refusal += Known(forced) ? "\" conversion kernel, which this processor cannot run."
                             : "\" (known: scalar, sse2, avx2, avx512).";
    return refusal;
}

const KernelChoice& ChosenConvertKernel() {
    static const KernelChoice chosen = ChooseConvertKernel(std::getenv("KESTROVA_KERNEL"));
    return chosen;
}
