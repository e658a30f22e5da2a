#include "cpu/CpuFeatures.h"

namespace cpu {

namespace {

TFeatures detect() {
    TFeatures f;
#if defined(__x86_64__)
    __builtin_cpu_init();
    f.ssse3 = __builtin_cpu_supports("ssse3");
    f.popcnt = __builtin_cpu_supports("popcnt");
    f.avx2 = __builtin_cpu_supports("avx2");
    f.pclmul = __builtin_cpu_supports("pclmul");
    f.vpclmulqdq = __builtin_cpu_supports("vpclmulqdq");
    f.bmi2 = __builtin_cpu_supports("bmi2");
    f.avx512Bytes = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                    __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2");
#endif
    return f;
}

}  // namespace

const TFeatures& Features() {
    static const TFeatures features = detect();
    return features;
}

}  // namespace cpu
