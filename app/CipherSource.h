// What a field or a file holds, opened one way for every front: a text block of either kind, in
// the text as it stands or in the forms mail and chat make of it (a saved mail among them); a
// text with a block line that gives no whole block is refused; else the cipher text that the
// text is.
#pragma once

#include "text/Reason.h"
#include "textblock/TextBlock.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwort {

enum class TCipherOrigin { CipherText, SimpleBlock, SealedBlock };

// What the front looks for in its text.
enum class TLookFor {
    BlockOrCipherText,           // the window's Ausgabe
    BlockOrUncheckedCipherText,  // the page's fields: a cipher text is noted as unchecked
    BlockOnly,                   // the command line's input
    SealedBlockOnly,             // and with --sealed-only
    CipherTextOnly,  // its --raw and --shown, and Ausgabe holding the encrypt's own output
};

class TCipherSource {
  public:
    // The cipher text of a text without a block, read by the front's rule (the field rule, or
    // the bytes as they are); it may refuse the text.
    using TReadCipherText = std::function<std::string(std::string&& asItStands)>;

    // Takes the text; refuses a damaged block and a text without the block asked for.
    TCipherSource(std::string&& asItStands, TLookFor lookFor, const TReadCipherText& cipherTextOf);
    // The same for a large text that stays where it stands (a file as it is mapped), which must
    // outlive this, and a block looked for (BlockOnly or SealedBlockOnly): a simple block's bytes
    // are never held, but read from the text again as they are asked for.
    TCipherSource(std::string_view standing, TLookFor lookFor);
    ~TCipherSource();  // a sealed block's opened bytes are wiped
    TCipherSource(const TCipherSource&) = delete;
    TCipherSource& operator=(const TCipherSource&) = delete;

    // The cipher bytes; a sealed block is opened with the key the first time, which refuses an
    // empty key, a wrong key and any change. The bytes live as long as this.
    std::string_view open(std::string_view key);
    // The cipher bytes, after open(), also those of a simple block that stands in its text:
    // their number, and first..first + count - 1 handed to take in order, in pieces. Throws
    // TCommandError where the text no longer gives them.
    std::size_t size() const;
    using TTake = std::function<void(std::string_view)>;
    void read(std::size_t first, std::size_t count, const TTake& take) const;
    TCipherOrigin origin() const { return m_origin; }
    // The blocks that the text held (the first is the one opened); 0 for a cipher text.
    std::size_t blocks() const { return m_blocks; }
    // What the user is told of where the bytes came from, one sentence each; none for a cipher
    // text and for a text that held just one sealed block. notice() is them in one line.
    std::vector<TMessage> notices() const;
    std::string notice() const;

  private:
    void takeBlock(textblock::TBlock&& block, TLookFor lookFor);

    TCipherOrigin m_origin = TCipherOrigin::CipherText;
    bool m_noteUnchecked = false;
    std::string m_bytes;  // the cipher bytes, or a sealed block's sealed bytes until opened
    std::size_t m_blocks = 0;
    bool m_opened = false;
    std::optional<textblock::TStandingBlock> m_standing;  // a simple block read where it stands
};

// Whether a text holds a BEGIN or an END line of a block, in any form mail and chat make of it,
// also inside a saved mail: such a text is opened as a block or refused, never taken for
// anything else.
bool HoldsBlockLine(std::string_view text);

}  // namespace tarnwort
