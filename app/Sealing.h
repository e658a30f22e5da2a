// The sealing step of every front: the cipher bytes sealed under the key, with its refusal and
// the rule for the keys that every Tarnwort has built in.
#pragma once

#include "text/Reason.h"
#include "textblock/SealedBlock.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarnwort {

// The sealed bytes; refuses an empty key also for an empty text, since nothing could open it.
std::string SealedBytes(std::string_view cipherBytes, std::string_view key,
                        textblock::TSealCosts costs = textblock::kDefaultCosts);
// The same as a sealed text block.
std::string SealedTextBlock(std::string_view cipherBytes, std::string_view key,
                            textblock::TSealCosts costs = textblock::kDefaultCosts,
                            std::string_view lineEnd = "\n");

// The warning for a key that every Tarnwort has built in, which every front gives where it
// seals, and only there (the window asks before it copies the block, the others warn): a sealed
// block is what protects a text, and such a key makes it protect nothing. The cipher text and
// the simple block protect nothing with any key, and say so themselves. None for every other
// key.
std::optional<TMessage> ShippedKeyWarning(std::string_view key);

}  // namespace tarnwort
