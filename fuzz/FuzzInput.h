// Splits a fuzzer's input into the pieces a target needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzzinput {

class TReader {
  public:
    TReader(const std::uint8_t* data, std::size_t size)
        : m_rest(reinterpret_cast<const char*>(data), size) {}

    std::uint8_t byte() {
        if (m_rest.empty()) {
            return 0;
        }
        const auto b = static_cast<std::uint8_t>(m_rest.front());
        m_rest.remove_prefix(1);
        return b;
    }

    // A piece whose length the next byte gives (at most what is left).
    std::string piece() {
        const std::size_t length = std::min<std::size_t>(byte(), m_rest.size());
        std::string s(m_rest.substr(0, length));
        m_rest.remove_prefix(length);
        return s;
    }

    std::string rest() {
        std::string s(m_rest);
        m_rest = {};
        return s;
    }

  private:
    std::string_view m_rest;
};

}  // namespace fuzzinput
