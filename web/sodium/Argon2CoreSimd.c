/* libsodium's Argon2 core, with its SSSE3 fill code picked: in WebAssembly's SIMD lanes. */
#include "sodium/runtime.h"

#define HAVE_EMMINTRIN_H 1
#define HAVE_TMMINTRIN_H 1
#define sodium_runtime_has_ssse3() 1
#include "argon2-core.c"
