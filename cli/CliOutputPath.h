// The output's path walked one component at a time, each opened relative to the folder opened
// before it: what --out names, judged by what was opened. Only the output's own files include
// this.
#pragma once

#include "cli/CliFd.h"

#include <sys/stat.h>

#include <string>

namespace tarnwort::cli {

[[noreturn]] void OutputError(const std::string& path, int error);

// Whether a folder lets others put entries into it that the user's programs might then open:
// sticky and writable by everyone or by a group (/tmp, a team's shared folder), and the entry
// belongs neither to the user nor to the folder's owner.
bool ForeignInStickyFolder(int folderFd, const struct stat& entry, const std::string& path);

// What path names: the folder that holds it, opened, and the last component's name in it; the
// object there, opened without following it and without its open taking effect (O_PATH), or
// none where the name is new. Every component is opened relative to the folder opened before
// it and judged by what was opened, never by a second lookup of its name, so that nobody can
// swap an entry between a check and its use. Symbolic links are followed here, as many as the
// kernel follows (40), under the kernel's rule for links (fs.protected_symlinks), which
// following them here would bypass: in a sticky folder that others may write to, a link is
// followed only where it belongs to the user or to the folder's owner. Otherwise another user
// could plant one there, or make a folder of the path one, and make the output land where that
// user reads it.
struct TTarget {
    TFd folder{-1};
    std::string folderPath;  // for the signal handler's removal of a named temporary
    std::string name;
    TFd object{-1};
    struct stat info {};
};
TTarget ResolveOutput(const std::string& path);

}  // namespace tarnwort::cli
