#include "textblock/SealedBlock.h"

#include <sodium.h>

#include <charconv>
#include <cstdio>
#include <cstring>

namespace textblock {

namespace {

constexpr std::string_view kMagic = "TWV1";
constexpr std::size_t kKeySize = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;

// The arrays' sizes are passed on to libsodium unchecked, so they must equal its constants.
static_assert(std::tuple_size_v<TSalt> == crypto_pwhash_SALTBYTES);
static_assert(std::tuple_size_v<TNonce> == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
static_assert(kHeaderSize == 4 + 4 + 4 + 16 + 24);

const unsigned char* bytesOf(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Least significant byte first, whatever the machine's order: 262144 (0x00040000) goes out as 00
// 00 04 00.
void putLittleEndian(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

// Runs from the highest byte down. The cast to unsigned char keeps a byte from 0x80 on from being
// sign-extended into the higher bits. The caller makes sure that four bytes stand at the position.
std::uint32_t littleEndianAt(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

void init() {
    // A repeated call gives 1, not an error, so each entry point may call this.
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium lässt sich nicht starten");
    }
}

// The AEAD key, wiped when it goes.
class TDerivedKey {
  public:
    TDerivedKey(std::string_view key, const unsigned char* salt, TSealCosts costs) {
        // The memory is widened before it is multiplied, as 4194304 KiB times 1024 would already
        // wrap in 32 bits.
        if (crypto_pwhash(m_key, sizeof m_key, key.data(), key.size(), salt, costs.opslimit,
                          static_cast<std::size_t>(costs.memoryKiB) * 1024,
                          crypto_pwhash_ALG_ARGON2ID13) != 0) {
            throw std::bad_alloc();  // the only way it fails within the limits
        }
    }
    ~TDerivedKey() { secret::WipeBytes(m_key, sizeof m_key); }
    // Not copyable, so that the destructor wipes the one place that holds the key.
    TDerivedKey(const TDerivedKey&) = delete;
    TDerivedKey& operator=(const TDerivedKey&) = delete;
    const unsigned char* get() const { return m_key; }

  private:
    unsigned char m_key[kKeySize];
};

[[noreturn]] void notOurs() {
    throw TBlockError(tarnwort::TReason::NotOurs);
}

bool within(std::uint32_t value, std::uint32_t lowest, std::uint32_t highest) {
    return value >= lowest && value <= highest;
}

}  // namespace

// A fresh salt gives each block its own AEAD key, even for the same key and payload.
std::string Seal(std::string_view payload, std::string_view key, TSealCosts costs) {
    init();
    TSalt salt;
    TNonce nonce;
    randombytes_buf(salt.data(), salt.size());
    randombytes_buf(nonce.data(), nonce.size());
    return SealWith(payload, key, costs, salt, nonce);
}

std::string SealWith(std::string_view payload, std::string_view key, TSealCosts costs,
                     const TSalt& salt, const TNonce& nonce) {
    init();
    std::string sealed;
    // Room for everything at once: an empty payload takes 52 + 16 = 68 bytes.
    sealed.reserve(kHeaderSize + payload.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES);
    sealed.append(kMagic);
    putLittleEndian(sealed, costs.opslimit);
    putLittleEndian(sealed, costs.memoryKiB);
    sealed.append(reinterpret_cast<const char*>(salt.data()), salt.size());
    sealed.append(reinterpret_cast<const char*>(nonce.data()), nonce.size());
    const TDerivedKey aeadKey(key, salt.data(), costs);
    // Growing within the capacity moves nothing. The capacity may exceed what was reserved; the
    // resize after encryption cuts the string to its true length.
    sealed.resize(sealed.capacity());
    unsigned long long length = 0;
    // The header is read as associated data from the same buffer that receives the ciphertext,
    // which starts just behind it.
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        reinterpret_cast<unsigned char*>(sealed.data()) + kHeaderSize, &length, bytesOf(payload),
        payload.size(), bytesOf(sealed), kHeaderSize, nullptr, nonce.data(), aeadKey.get());
    sealed.resize(kHeaderSize + length);
    return sealed;
}

std::optional<std::uint64_t> AvailableMemoryKiBOf(std::string_view meminfo) {
    constexpr std::string_view kField = "MemAvailable:";
    for (std::size_t start = 0; start < meminfo.size();) {
        std::size_t end = meminfo.find('\n', start);
        end = end == std::string_view::npos ? meminfo.size() : end;
        std::string_view line = meminfo.substr(start, end - start);
        start = end + 1;
        if (!line.starts_with(kField)) {
            continue;
        }
        line.remove_prefix(kField.size());
        while (!line.empty() && line.front() == ' ') {
            line.remove_prefix(1);
        }
        std::uint64_t kib = 0;
        const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), kib);
        if (error != std::errc() ||
            line.substr(static_cast<std::size_t>(rest - line.data())) != " kB") {
            return std::nullopt;
        }
        return kib;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> AvailableMemoryKiB() {
#ifdef __EMSCRIPTEN__
    // A page cannot see the machine's memory (and its engine has no files): the browser
    // refuses an allocation it cannot give, which fails as std::bad_alloc.
    return std::nullopt;
#endif
    std::FILE* meminfo = std::fopen("/proc/meminfo", "re");
    if (meminfo == nullptr) {
        return std::nullopt;
    }
    std::string text;
    char piece[4096];
    for (std::size_t got; (got = std::fread(piece, 1, sizeof piece, meminfo)) > 0;) {
        text.append(piece, got);
    }
    std::fclose(meminfo);
    return AvailableMemoryKiBOf(text);
}

std::string Open(std::string_view sealed, std::string_view key, const TCostLimits& limits,
                 TAvailableMemory available) {
    init();
    if (sealed.size() < kHeaderSize + crypto_aead_xchacha20poly1305_ietf_ABYTES ||
        !sealed.starts_with(kMagic)) {
        notOurs();
    }
    const TSealCosts costs{littleEndianAt(sealed, 4), littleEndianAt(sealed, 8)};
    if (!within(costs.opslimit, limits.lowest.opslimit, limits.highest.opslimit) ||
        !within(costs.memoryKiB, limits.lowest.memoryKiB, limits.highest.memoryKiB)) {
        notOurs();
    }
    // Refused rather than swapping for minutes or being killed.
    if (const std::optional<std::uint64_t> free = available(); free && *free < costs.memoryKiB) {
        throw TBlockError(tarnwort::TReason::MemoryForBlock,
                          {std::to_string((costs.memoryKiB + 1023) / 1024)});
    }
    const auto* header = bytesOf(sealed);
    const TDerivedKey aeadKey(key, header + 12, costs);
    std::string payload(sealed.size() - kHeaderSize - crypto_aead_xchacha20poly1305_ietf_ABYTES,
                        '\0');
    unsigned long long length = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(payload.data()),
                                                   &length, nullptr, header + kHeaderSize,
                                                   sealed.size() - kHeaderSize, header, kHeaderSize,
                                                   header + 28, aeadKey.get()) != 0) {
        secret::Wipe(payload);
        throw TBlockError(tarnwort::TReason::WrongKey);
    }
    return payload;
}

std::string WriteSealed(std::string_view payload, std::string_view key, TSealCosts costs,
                        std::string_view lineEnd) {
    return WriteArmor(Seal(payload, key, costs), TKind::Sealed, lineEnd);
}

}  // namespace textblock
