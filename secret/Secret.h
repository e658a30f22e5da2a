// Keys and other secrets, wiped from memory when they are no longer needed.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace secret {

// A BLAKE2b-256 digest of the bytes: tells whether a text is still the one seen before without
// keeping a copy of it.
using TFingerprint = std::array<unsigned char, 32>;
TFingerprint Fingerprint(std::string_view bytes);

// Fills the memory with the system's random bytes (libsodium's); throws where libsodium cannot
// start.
void RandomBytes(void* data, std::size_t size);

// Overwrites memory that held a secret, so that it cannot be read later.
void WipeBytes(void* data, std::size_t size);
// The whole of the string's storage, then empties it.
void Wipe(std::string& s);
// Appends without leaving a copy behind where the string has to grow.
void AppendWiping(std::string& s, std::string_view more);

class TSecret {
  public:
    TSecret() = default;
    explicit TSecret(std::string value) : m_value(std::move(value)) {}
    TSecret(TSecret&& other) noexcept : m_value(std::move(other.m_value)) { Wipe(other.m_value); }
    TSecret& operator=(TSecret&& other) noexcept {
        Wipe(m_value);
        m_value = std::move(other.m_value);
        Wipe(other.m_value);
        return *this;
    }
    TSecret(const TSecret&) = delete;
    TSecret& operator=(const TSecret&) = delete;
    ~TSecret() { Wipe(m_value); }

    std::string& value() { return m_value; }
    std::string_view view() const { return m_value; }

  private:
    std::string m_value;
};

}  // namespace secret
