// The keys that every copy of Tarnwort ships with: the key box's presets and default key.
// They protect nothing, since everyone who has Tarnwort knows them.
#pragma once

#include <array>
#include <string_view>

namespace tarnwort {

inline constexpr std::string_view kShippedDefaultKey = "Sonnenblumenfeld7";
inline constexpr std::array<std::string_view, 4> kShippedPresetKeys = {"Wolke", "Gärtnerei",
                                                                       "Wiesen", "Tau"};

// Whether the key (8-bit text, Windows-1252) is one of them.
bool IsShippedKey(std::string_view key);

}  // namespace tarnwort
