#!/usr/bin/env python3
"""A file system of one file, eio.txt (4 MiB of text), whose reads past its first MiB fail
with EIO, as a failing disk or a broken network file system's would. Usage: eio-fuse.py MOUNT;
it serves in the foreground until unmounted."""
import errno
import stat
import sys

from fusepy import FUSE, FuseOSError, Operations

SIZE = 4 << 20
GOOD = 1 << 20
LINE = b"Gruesse aus Koeln, eine Zeile Text.\n"


class Failing(Operations):
    def getattr(self, path, fh=None):
        if path == "/":
            return {"st_mode": stat.S_IFDIR | 0o755, "st_nlink": 2}
        if path == "/eio.txt":
            return {"st_mode": stat.S_IFREG | 0o644, "st_nlink": 1, "st_size": SIZE}
        raise FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        return [".", "..", "eio.txt"]

    def read(self, path, size, offset, fh):
        if offset + size > GOOD:
            raise FuseOSError(errno.EIO)
        whole = LINE * (SIZE // len(LINE) + 1)
        return whole[offset:offset + size]


if __name__ == "__main__":
    FUSE(Failing(), sys.argv[1], foreground=True, ro=True, direct_io=False)
