/*
 * Reads everything from a path or an open descriptor into a string, up to a byte limit. The path
 * version opens the file, restores blocking reads, hands the descriptor to the other function and
 * closes it. Regular files are checked against the limit before reading, and the bytes gathered
 * are checked again during the read. On failure out is left empty.
 */
#include "engine/core/InputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

// Picks the largest unit that divides the value exactly, so the limit is never rounded: 16777216
// gives "16 MiB", 1536 gives "1536 bytes".
std::string Size(size_t bytes) {
    if (bytes >= (size_t(1) << 20) && bytes % (size_t(1) << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}
} // namespace

bool ReadInputFd(int fd, size_t maxBytes, std::string& out, std::string* error) {
    out.clear();
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Fail(error, std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return Fail(error, "it is a folder");
    // st_size is a content length only for regular files, so pipes and devices are left to the
    // check in the loop.
    if (S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) > maxBytes)
        return Fail(error, "larger than " + Size(maxBytes));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            out.clear();
            return Fail(error, e == EISDIR ? "it is a folder" : std::strerror(e));
        }
        if (n == 0) return true;
        // A pipe or a device says its size only by ending: stop as soon as it is too much.
        if (out.size() + static_cast<size_t>(n) > maxBytes) {
            out.clear();
            out.shrink_to_fit();
            return Fail(error, "larger than " + Size(maxBytes));
        }
        out.append(buf, static_cast<size_t>(n));
    }
}

bool ReadInputFile(const std::filesystem::path& path, size_t maxBytes, std::string& out, std::string* error) {
    out.clear();
    // O_NONBLOCK: opening a FIFO nobody writes to must not hang; reads are made blocking again below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Fail(error, std::strerror(errno));
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    const bool ok = ReadInputFd(fd, maxBytes, out, error);
    ::close(fd);
    return ok;
}

} // namespace engine
