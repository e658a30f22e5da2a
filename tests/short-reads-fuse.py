#!/usr/bin/env python3
"""A file system whose files are named by what their reads do: SIZE-CHUNK.txt holds SIZE bytes
of text, and each read gives at most CHUNK of them (a short read, as FUSE and network file
systems give); SIZE-CHUNK-eioOFFSET.txt fails with EIO from OFFSET on. Reads reach the program
as they are (direct I/O). Usage: short-reads-fuse.py MOUNT; it serves until unmounted."""
import errno
import re
import stat
import sys

from fusepy import FUSE, FuseOSError, Operations

NAME = re.compile(r"^/(\d+)-(\d+)(?:-eio(\d+))?\.txt$")


def text(size):
    letters = b"abcdefghijklmnopqrstuvwxyz"
    return (letters * (size // len(letters) + 1))[:size]


class ShortReads(Operations):
    def getattr(self, path, fh=None):
        if path == "/":
            return {"st_mode": stat.S_IFDIR | 0o755, "st_nlink": 2}
        m = NAME.match(path)
        if not m:
            raise FuseOSError(errno.ENOENT)
        return {"st_mode": stat.S_IFREG | 0o644, "st_nlink": 1, "st_size": int(m.group(1))}

    def open(self, path, flags):
        if not NAME.match(path):
            raise FuseOSError(errno.ENOENT)
        return 0

    def read(self, path, size, offset, fh):
        m = NAME.match(path)
        whole, chunk = int(m.group(1)), int(m.group(2))
        if m.group(3) is not None and offset + min(size, chunk) > int(m.group(3)):
            raise FuseOSError(errno.EIO)
        return text(whole)[offset:offset + min(size, chunk)]


if __name__ == "__main__":
    FUSE(ShortReads(), sys.argv[1], foreground=True, ro=True, direct_io=True)
