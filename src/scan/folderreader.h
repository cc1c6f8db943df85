#pragma once

#include <cerrno>
#include <cstddef>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace tessa {

// The one directory reader of the scan: the folder walk and the file listing both read
// folders through it, one getdents64 call per buffer (readdir would copy every entry once more).

// Opens a folder for reading; -1 with errno set when it cannot be.
inline int openFolderToRead(const char *path)
{
    int fd;
    do
        fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

inline constexpr size_t kFolderBufferSize = 64 * 1024;

// One buffer per thread for every read on it (a function of its own, so that each reader does
// not get a copy of its own).
inline char *folderBuffer()
{
    alignas(struct dirent64) static thread_local char buffer[kFolderBufferSize];
    return buffer;
}

// Calls onEntry(name, length, d_type) for every entry of an open folder but "." and "..".
// Returns 0, or the errno of a failed read (the entries before it have been delivered).
// onEntry must not read a folder itself, as the buffer is shared.
template <typename OnEntry>
int readFolderEntries(int fd, OnEntry &&onEntry)
{
    char *const buffer = folderBuffer();
    for (;;) {
        const ssize_t got = ::getdents64(fd, buffer, kFolderBufferSize);
        if (got == 0)
            return 0;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        for (ssize_t offset = 0; offset < got;) {
            const auto *entry = reinterpret_cast<const struct dirent64 *>(buffer + offset);
            offset += entry->d_reclen;
            const char *name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            onEntry(name, std::strlen(name), entry->d_type);
        }
    }
}

} // namespace tessa
