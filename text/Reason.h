// Why a run was refused, and what a result or a notice says: a reason and its arguments, never
// a sentence taken for its identity. Each reason has its words in German (as the programs say
// it) and in English, and the kind of step that helps the user on; the fronts render it through
// the catalogue of app/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwort {

enum class TReason : std::uint8_t {
    // The page's results.
    EncryptedSealed,
    EncryptedSimple,
    DecryptedSealed,
    Decrypted,
    // The notices.
    SimpleBlockNotice,
    NoBlockNotice,
    MoreBlocks,  // count
    ShippedKey,
    NothingToEncrypt,
    NothingToDecrypt,
    BlockMoved,
    BlockInPlainField,
    KeyLineBreak,
    // The refusals of every front.
    EmptyKey,
    TooLong,         // the most characters
    NotInCp1252,     // character, line, column
    LossyCharacter,  // character, line, column
    LossyByte,       // offset, value
    InputNotUtf8,    // offset
    KeyNotUtf8,
    KeyFileNotUtf8,
    KeyNotInCp1252,
    InputChanged,
    ChecksumMissing,
    ChecksumUnreadable,
    ChecksumWrong,
    WrongPadding,
    NotBase64,         // line
    BlockIncomplete,   // END line
    BeginLineMissing,  // BEGIN line
    BeginLineAltered,  // both BEGIN lines
    NoBlock,           // BEGIN line
    OnlySimpleBlock,
    NotOurs,
    MemoryForBlock,  // MiB
    WrongKey,
    // The failures that no rule names.
    OutOfMemory,
    TooLongForMemory,
    OutOfRange,
    InvalidArgument,
    SystemError,  // code
    BadCast,
    Unexpected,
    Unknown,
    // The command line's files and terminal.
    RawCipherToTerminal,
    RawPlainToTerminal,
    Unreadable,                 // subject, reason
    KeyTooLarge,                // subject, the most bytes
    InputArgumentUnopenable,    // argument, reason
    Unopenable,                 // path, reason
    Unwritable,                 // path, reason
    StandardOutputUnwritable,   // reason
    KeyNotOpen,                 // subject
    KeyFileIsText,              // subject
    KeyIsStandardInput,         // subject
    KeyDescriptorIsText,        // subject
    KeyEmpty,                   // subject
    KeyFileUnopenable,          // path, reason
    KeyFileArgumentUnopenable,  // argument, reason
    KeyDescriptorTerminal,      // subject
    OutputReplaced,             // path
    OutputNameEmpty,
    OutputOfOther,      // path
    OutputLinkOfOther,  // path
    KeysDiffer,
    Count
};

// What helps the user on after a message: each front words it for what it has (the page's
// field and its reload, the window's right field and its restart, the command's files).
enum class TNextStep : std::uint8_t {
    None,
    CheckKey,
    PasteAgain,
    AskSender,
    ReplaceCharacter,
    OtherKey,
    KeyCharacter,
    FreeMemory,
    Unchecked,
    Reload,
    Count
};

// A part of a message that varies, in both languages; a number or a name is the same in both.
struct TWords {
    TWords(std::string both) : german(both), english(std::move(both)) {}
    TWords(const char* both) : TWords(std::string(both)) {}
    TWords(std::string inGerman, std::string inEnglish)
        : german(std::move(inGerman)), english(std::move(inEnglish)) {}
    std::string german;
    std::string english;
};

struct TMessage {
    TMessage(TReason why = TReason::Unknown, std::vector<TWords> parts = {})
        : reason(why), args(std::move(parts)) {}
    TReason reason;
    std::vector<TWords> args;
};

// A reason's words; {} stands for each argument in turn.
struct TReasonWords {
    TReason reason;
    std::string_view german;
    std::string_view english;
    TNextStep next = TNextStep::None;
    bool aboutKey = false;  // the key is what to mend, not the text
};
const TReasonWords& WordsOf(TReason reason);

// Whether a table of words has one row for each value of its enum below count, each at the
// place of its value (`key` names the row's value), as the tables of words are checked.
template <class Row, std::size_t N, class Key>
constexpr bool InOrderOf(const Row (&rows)[N], Key Row::*key, Key count) {
    for (std::size_t i = 0; i < N; ++i) {
        if (static_cast<std::size_t>(rows[i].*key) != i) {
            return false;
        }
    }
    return N == static_cast<std::size_t>(count);
}

std::string GermanOf(const TMessage& message);
std::string EnglishOf(const TMessage& message);

}  // namespace tarnwort
