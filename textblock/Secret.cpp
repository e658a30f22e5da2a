/*
 * Hashes bytes and clears memory through libsodium, whose sodium_memzero is not optimized away as
 * a plain memset before a free may be.
 */
#include "textblock/Secret.h"

#include <sodium.h>

#include <algorithm>

namespace textblock {

TFingerprint Fingerprint(std::string_view bytes) {
    TFingerprint digest{};
    crypto_generichash(digest.data(), digest.size(),
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr,
                       0);
    return digest;
}

void WipeBytes(void* data, std::size_t size) {
    sodium_memzero(data, size);
}

void Wipe(std::string& s) {
    // Takes in the bytes between size and capacity too, where longer earlier contents may remain.
    s.resize(s.capacity());
    sodium_memzero(s.data(), s.size());
    s.clear();
}

void AppendWiping(std::string& s, std::string_view more) {
    // Growing by hand, since the string's own reallocation would free the old buffer unwiped. At
    // least doubling keeps copies rare. more must not point into s, which is wiped before more is
    // read.
    if (s.size() + more.size() > s.capacity()) {
        std::string grown;
        grown.reserve(std::max(2 * s.capacity(), s.size() + more.size()));
        grown.append(s);
        Wipe(s);
        s.swap(grown);
    }
    s.append(more);
}

}  // namespace textblock
