/*
 * Picks the kernel for the quoted-fields conversion. A forced name gives that kernel or a refusal.
 * Otherwise the widest vector kernel that the processor runs is chosen, falling back to the scalar
 * loop. The choice is made once per process and cached.
 */
#include "QuotedKernel.h"

#include <cstdlib>
#include <cstring>

#include "ConvertKernel.h"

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
    // Tried widest first, so the first kernel the processor runs wins.
    for (const char* name : widestFirst) {
        if (const QuotedKernel kernel = QuotedKernelNamed(name)) return {kernel, ""};
    }
    // Reached when no wide kernel is built or runnable here.
    return {ConvertQuotedScalar, ""};
}

QuotedKernel QuotedKernelNamed(const char* name) {
    if (!ProcessorRuns(name)) return nullptr;
    if (std::strcmp(name, "scalar") == 0 || std::strcmp(name, "sse2") == 0) {
        return ConvertQuotedScalar;
    }
#ifdef KESTROVA_X86_QUOTED_KERNELS
    if (std::strcmp(name, "avx2") == 0) return ConvertQuotedAvx2;
    if (std::strcmp(name, "avx512") == 0) return ConvertQuotedAvx512;
#endif
    return nullptr;
}

const QuotedKernelChoice& ChosenQuotedKernel() {
    // Function-local static: the environment is read only on the first call, and C++ makes that
    // initialization thread-safe.
    static const QuotedKernelChoice chosen = ChooseQuotedKernel(std::getenv("KESTROVA_KERNEL"));
    return chosen;
}
