#include "secret/Secret.h"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

// Tests define these to watch every wipe: what is about to be wiped, and that it then holds
// only zeros. The programs define neither, and nothing is called.
extern "C" {
__attribute__((weak)) void TarnwortWiping(const void* data, std::size_t size);
__attribute__((weak)) void TarnwortWiped(const void* data, std::size_t size);
}

namespace secret {

TFingerprint Fingerprint(std::string_view bytes) {
    TFingerprint digest{};
    crypto_generichash(digest.data(), digest.size(),
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr,
                       0);
    return digest;
}

void RandomBytes(void* data, std::size_t size) {
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium lässt sich nicht starten");
    }
    randombytes_buf(data, size);
}

void WipeBytes(void* data, std::size_t size) {
    if (TarnwortWiping != nullptr) {
        TarnwortWiping(data, size);
    }
    sodium_memzero(data, size);
    if (TarnwortWiped != nullptr) {
        TarnwortWiped(data, size);
    }
}

void Wipe(std::string& s) {
    s.resize(s.capacity());
    WipeBytes(s.data(), s.size());
    s.clear();
}

void AppendWiping(std::string& s, std::string_view more) {
    if (s.size() + more.size() > s.capacity()) {
        std::string grown;
        grown.reserve(std::max(2 * s.capacity(), s.size() + more.size()));
        grown.append(s);
        Wipe(s);
        s.swap(grown);
    }
    s.append(more);
}

}  // namespace secret
