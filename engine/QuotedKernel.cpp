#include "QuotedKernel.h"

#include <cstdlib>
#include <cstring>

#include "ConvertKernel.h"

namespace {

bool ProcessorHas([[maybe_unused]] const char* name) {
#ifdef KESTROVA_X86_QUOTED_KERNELS
    __builtin_cpu_init();
    // Processors with AVX2 have these too, but nothing promises it.
    if (!__builtin_cpu_supports("pclmul") || !__builtin_cpu_supports("popcnt") ||
        !__builtin_cpu_supports("bmi") || !__builtin_cpu_supports("bmi2"))
        return false;
    if (std::strcmp(name, "avx512") == 0) {
        return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi2");
    }
    if (std::strcmp(name, "avx2") == 0) return __builtin_cpu_supports("avx2");
#endif
    return false;
}

}  // namespace

QuotedKernelChoice ChooseQuotedKernel(const char* forced) {
    if (forced) {
        if (const QuotedKernel kernel = QuotedKernelNamed(forced)) return {kernel, ""};
        return {nullptr, KernelRefusal(forced)};
    }
#ifdef __x86_64__
    const char* const widestFirst[] = {"avx512", "avx2"};
#else
    // With 32-bit registers the AVX-512 kernel's 64-bit masks go in halves, as
    // in the plain conversion: it runs only when asked for.
    const char* const widestFirst[] = {"avx2"};
#endif
    for (const char* name : widestFirst) {
        if (const QuotedKernel kernel = QuotedKernelNamed(name)) return {kernel, ""};
    }
    return {ConvertQuotedScalar, ""};
}

QuotedKernel QuotedKernelNamed(const char* name) {
    if (std::strcmp(name, "scalar") == 0 || std::strcmp(name, "sse2") == 0) {
        return ConvertQuotedScalar;
    }
#ifdef KESTROVA_X86_QUOTED_KERNELS
    if (std::strcmp(name, "avx2") == 0 && ProcessorHas("avx2")) return ConvertQuotedAvx2;
    if (std::strcmp(name, "avx512") == 0 && ProcessorHas("avx512")) return ConvertQuotedAvx512;
#endif
    return nullptr;
}

const QuotedKernelChoice& ChosenQuotedKernel() {
    static const QuotedKernelChoice chosen = ChooseQuotedKernel(std::getenv("KESTROVA_KERNEL"));
    return chosen;
}
