#include "engine/core/OutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace fs = std::filesystem;

namespace {
// The file a path finally names: links followed one by one (a dangling one too, so that writing
// through it creates the file it points at). A loop of links is left to fail at open.
fs::path FollowLinks(fs::path p) {
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) return p;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p;
}

fs::path Folder(const fs::path& p) {
    return p.has_parent_path() ? p.parent_path() : fs::path(".");
}
} // namespace

OutputFile::OutputFile(fs::path target, mode_t mode) : target_(std::move(target)) {
    if (target_.empty()) {
        Fail("no file name");
        return;
    }
    final_ = FollowLinks(target_);
    std::error_code ec;
    if (fs::is_directory(final_, ec)) {
        Fail("it is a folder", EISDIR);
        return;
    }
    // A name nobody can guess, made here and nowhere else: a link planted at a predictable name is
    // never written through.
    std::random_device rd;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".tmp-%ld-%08x%08x", static_cast<long>(::getpid()), rd(), rd());
        temp_ = Folder(final_) / (final_.filename().string() + suffix);
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd_ >= 0 || errno != EEXIST) break;
    }
    if (fd_ < 0) {
        const int e = errno;
        temp_.clear();
        Fail(std::strerror(e), e);
    }
}

OutputFile::~OutputFile() {
    Discard();
}

void OutputFile::Fail(std::string cause, int errorNumber) {
    if (!error_.empty()) return; // the first cause is the one that matters
    cause_ = std::move(cause);
    errorNumber_ = errorNumber;
    error_ = "cannot write " + target_.string() + ": " + cause_;
    Discard();
}

void OutputFile::Discard() {
    if (committed_) return;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool OutputFile::Write(const void* data, size_t size) {
    if (!ok()) return false;
    if (fd_ < 0) {
        Fail("already finished");
        return false;
    }
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(std::strerror(errno), errno);
            return false;
        }
        if (n == 0) { // never seen, but a loop on it would never end
            Fail(std::strerror(EIO), EIO);
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool OutputFile::Commit() {
    if (!ok()) return false;
    if (fd_ < 0) {
        Fail("already finished");
        return false;
    }
    if (::fsync(fd_) != 0) {
        Fail(std::strerror(errno), errno);
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        Fail(std::strerror(errno), errno);
        return false;
    }
    if (::rename(temp_.c_str(), final_.c_str()) != 0) {
        Fail(std::strerror(errno), errno);
        return false;
    }
    committed_ = true;
    temp_.clear();
    // The rename itself reaches the disk with the folder (some file systems cannot flush a folder;
    // the file is in place either way).
    if (const int d = ::open(Folder(final_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
        ::fsync(d);
        ::close(d);
    }
    return true;
}

bool WriteFileAtomically(const fs::path& target, std::string_view bytes, std::string* error, mode_t mode) {
    OutputFile f(target, mode);
    f.Write(bytes);
    if (f.Commit()) return true;
    if (error) *error = f.error();
    return false;
}

} // namespace engine
