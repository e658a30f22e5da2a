/* libsodium's Argon2 SSSE3 fill code, through emscripten's SSE headers. */
#define HAVE_EMMINTRIN_H 1
#define HAVE_TMMINTRIN_H 1
#include "argon2-fill-block-ssse3.c"
