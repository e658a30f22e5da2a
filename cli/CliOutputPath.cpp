#include "cli/CliOutputPath.h"

#include "cli/CliFileSupport.h"
#include "text/CommandError.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

namespace tarnwort::cli {

[[noreturn]] void OutputError(const std::string& path, int error) {
    FileError(TReason::Unwritable, path, error);
}

bool ForeignInStickyFolder(int folderFd, const struct stat& entry, const std::string& path) {
    struct stat folder {};
    if (::fstat(folderFd, &folder) != 0) {
        OutputError(path, errno);
    }
    const bool sticky = (folder.st_mode & S_ISVTX) != 0;
    const bool shared = (folder.st_mode & (S_IWOTH | S_IWGRP)) != 0;
    return sticky && shared && entry.st_uid != ::geteuid() && entry.st_uid != folder.st_uid;
}

namespace {

constexpr int kMaxLinks = 40;
constexpr int kWalk = O_PATH | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

TTarget ResolveOutput(const std::string& path) {
    std::vector<std::string> rest;  // the components still to walk, the next one last
    const auto push = [&rest](const std::string& part) {
        std::vector<std::string> parts;
        for (std::size_t from = 0; from <= part.size();) {
            const std::size_t slash = std::min(part.find('/', from), part.size());
            if (slash > from) {
                parts.push_back(part.substr(from, slash - from));
            }
            from = slash + 1;
        }
        rest.insert(rest.end(), parts.rbegin(), parts.rend());
    };
    TTarget t;
    const auto openRoot = [&t, &path](bool absolute) {
        t.folder.reset(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
        // (Not an assignment of a literal: GCC 12 at -O3 warns of one here, wrongly.)
        t.folderPath.assign(absolute ? 0 : 1, '.');
        if (t.folder.get() < 0) {
            OutputError(path, errno);
        }
    };
    openRoot(path.starts_with('/'));
    push(path);
    if (rest.empty()) {
        OutputError(path, EISDIR);  // "/" and the like
    }
    for (int hops = 0; !rest.empty();) {
        const std::string part = std::move(rest.back());
        rest.pop_back();
        const bool last = rest.empty();
        if (part == "." || part == "..") {
            if (last) {
                OutputError(path, EISDIR);
            }
            t.folder.reset(
                ::openat(t.folder.get(), part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (t.folder.get() < 0) {
                OutputError(path, errno);
            }
            t.folderPath += "/" + part;
            continue;
        }
        TFd entry(::openat(t.folder.get(), part.c_str(), kWalk));
        if (entry.get() < 0) {
            if (errno == ENOENT && last) {
                t.name = part;
                return t;
            }
            OutputError(path, errno);
        }
        struct stat info {};
        if (::fstat(entry.get(), &info) != 0) {
            OutputError(path, errno);
        }
        if (S_ISLNK(info.st_mode)) {
            if (++hops > kMaxLinks) {
                OutputError(path, ELOOP);
            }
            if (ForeignInStickyFolder(t.folder.get(), info, path)) {
                throw TCommandError(TReason::OutputLinkOfOther, {path});
            }
            std::string target(PATH_MAX, '\0');
            const ssize_t length = ::readlinkat(entry.get(), "", target.data(), target.size());
            if (length < 0) {
                OutputError(path, errno);
            }
            target.resize(static_cast<std::size_t>(length));
            if (target.starts_with('/')) {
                openRoot(true);
            }
            push(target);
            continue;
        }
        if (!last) {
            if (!S_ISDIR(info.st_mode)) {
                OutputError(path, ENOTDIR);
            }
            t.folder.reset(entry.release());
            t.folderPath += "/" + part;
            continue;
        }
        t.name = part;
        t.object.reset(entry.release());
        t.info = info;
    }
    return t;
}

}  // namespace tarnwort::cli
