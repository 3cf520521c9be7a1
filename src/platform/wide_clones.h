#pragma once
// BB_WIDE_CLONES before a function builds it for plain x86-64 and again for AVX2,
// and the loader picks the one the machine runs. AVX2 brings no fused multiply-add
// (the build never asks for it), so both versions round every value alike.
// Vectors passed between such functions must stay inside always-inlined helpers.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__linux__) && \
    !defined(BB_NO_WIDE_CLONES)
#define BB_WIDE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define BB_WIDE_CLONES
#endif
