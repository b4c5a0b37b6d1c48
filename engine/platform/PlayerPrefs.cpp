#include "engine/platform/PlayerPrefs.h"

#include "engine/core/Log.h"
#include "engine/core/OutputFile.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <random>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine::PlayerPrefs {
namespace {
struct Store {
    std::filesystem::path file;
    std::map<std::string, std::string, std::less<>> values;
    bool loaded = false;
    // The file on disk holds something that was not read (it could not be read, or a corrupt file
    // could not be moved aside): Save must not replace it.
    std::string keepFile;
    std::string lastError; // why the last Save failed
    int lastErrno = 0;
};
Store& st() {
    static Store s;
    return s;
}

std::filesystem::path DefaultPath() {
    if (const char* p = std::getenv("SARNEVO_PREFS"); p && *p) return p;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        return std::filesystem::path(x) / "sarnevo" / "prefs.json";
    if (const char* h = std::getenv("HOME"); h && *h)
        return std::filesystem::path(h) / ".config" / "sarnevo" / "prefs.json";
    return "sarnevo-prefs.json";
}

std::string Errno(int e) {
    return std::strerror(e);
}

// A rename that never replaces the target; fails with ENOSYS where the system has none (the browser's
// file system), and the caller falls back to a hard link.
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
#if defined(RENAME_NOREPLACE)
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
#else
    (void)from;
    (void)to;
    errno = ENOSYS;
    return -1;
#endif
}

// Moves f to a name of its own without replacing anything there: set-asides within one second each
// keep their file. Returns the new name, or empty with why set.
std::filesystem::path MoveAside(const std::filesystem::path& f, std::string& why) {
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    for (int n = 0; n < 1000; ++n) {
        std::filesystem::path aside = f;
        aside += ".corrupt-" + std::to_string(stamp) + (n ? "-" + std::to_string(n) : "");
        if (RenameNoReplace(f, aside) == 0) return aside;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) {
            why = Errno(errno);
            return {};
        }
        // A file system without no-replace renames: a hard link never replaces either.
        if (::link(f.c_str(), aside.c_str()) == 0) {
            if (::unlink(f.c_str()) == 0) return aside;
            why = Errno(errno);
            ::unlink(aside.c_str());
            return {};
        }
        if (errno == EEXIST) continue;
        why = Errno(errno);
        return {};
    }
    why = "no free name beside it";
    return {};
}

void SetAside(Store& s, const std::string& what) {
    std::string why;
    const std::filesystem::path aside = MoveAside(s.file, why);
    if (!aside.empty()) {
        Log::Error("preferences " + s.file.string() + " unreadable (" + what + "); kept as " +
                   aside.string() + ", starting with empty preferences");
        return;
    }
    s.keepFile = "it is unreadable (" + what + ") and could not be moved aside (" + why + ")";
    Log::Error("preferences " + s.file.string() + " unreadable (" + what +
               ") and could not be moved aside (" + why +
               "); left as it is, starting with empty preferences that are not saved over it");
}

// Temporary files of saves that never finished ("<file>.tmp-<pid>…" of a process that is gone).
void RemoveStaleTemporaries(const std::filesystem::path& f) {
    std::error_code ec;
    const std::filesystem::path dir = f.has_parent_path() ? f.parent_path() : std::filesystem::path(".");
    const std::string prefix = f.filename().string() + ".tmp-";
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        char* rest = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &rest, 10);
        if (rest == name.c_str() + prefix.size() || pid <= 0 || (*rest != 0 && *rest != '-')) continue;
        if (pid != ::getpid() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH))
            continue; // a running process may be saving right now
        std::error_code rm;
        std::filesystem::remove(it->path(), rm); // a symlink goes, not what it points at
    }
}

bool ReadAll(int fd, std::string& out, int& err) {
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<size_t>(n));
        } else if (n == 0) {
            return true;
        } else if (errno != EINTR) {
            err = errno;
            return false;
        }
    }
}

void EnsureLoaded() {
    Store& s = st();
    if (s.loaded) return;
    s.loaded = true;
    if (s.file.empty()) s.file = DefaultPath();
    s.values.clear();
    s.keepFile.clear();
    RemoveStaleTemporaries(s.file);
    const int fd = ::open(s.file.c_str(), O_RDONLY | O_CLOEXEC);
    std::string text;
    int err = 0;
    if (fd < 0) {
        // A first start (a folder on the way that is a file holds no store either; Save says why).
        if (errno == ENOENT || errno == ENOTDIR) return;
        err = errno;
    } else {
        ReadAll(fd, text, err);
        ::close(fd);
    }
    if (err != 0) {
        // Not ours to judge: the file may be fine and only out of reach (permissions, a directory).
        s.keepFile = "it could not be read (" + Errno(err) + ")";
        Log::Error("preferences " + s.file.string() + " cannot be read (" + Errno(err) +
                   "); left as it is, starting with empty preferences that are not saved over it");
        return;
    }
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        SetAside(s, j.is_discarded() ? "not JSON" : "not a JSON object");
        return;
    }
    for (auto& [k, v] : j.items()) {
        if (v.is_string())
            s.values[k] = v.get<std::string>();
        else
            Log::Warning("preferences " + s.file.string() + ": value of '" + k + "' is not a text; ignored");
    }
}
} // namespace

void SetPath(std::filesystem::path file) {
    st().file = std::move(file);
    st().loaded = false;
    EnsureLoaded();
}

const std::filesystem::path& path() {
    EnsureLoaded();
    return st().file;
}

bool HasKey(std::string_view key) {
    EnsureLoaded();
    return st().values.find(key) != st().values.end();
}

std::string GetString(std::string_view key, std::string_view fallback) {
    EnsureLoaded();
    auto it = st().values.find(key);
    return it == st().values.end() ? std::string(fallback) : it->second;
}

void SetString(std::string_view key, std::string_view value) {
    EnsureLoaded();
    st().values[std::string(key)] = std::string(value);
}

int GetInt(std::string_view key, int fallback) {
    const std::string v = GetString(key, "");
    if (v.empty()) return fallback;
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    return end && *end == 0 ? static_cast<int>(n) : fallback;
}

void SetInt(std::string_view key, int value) {
    SetString(key, std::to_string(value));
}

void DeleteKey(std::string_view key) {
    EnsureLoaded();
    auto it = st().values.find(key);
    if (it != st().values.end()) st().values.erase(it);
}

void DeleteAll() {
    EnsureLoaded();
    st().values.clear();
}

const std::string& LastSaveError() {
    return st().lastError;
}
int LastSaveErrno() {
    return st().lastErrno;
}

bool Save() {
    EnsureLoaded();
    Store& s = st();
    const auto& f = s.file;
    s.lastError.clear();
    s.lastErrno = 0;
    if (!s.keepFile.empty()) {
        s.lastError = f.string() + " is kept as it is, as " + s.keepFile;
        Log::Error("preferences not saved: " + s.lastError);
        return false;
    }
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : s.values)
        j[k] = v;
    // Invalid UTF-8 in a value is replaced rather than aborting the save.
    const std::string text = j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
    std::error_code ec;
    if (f.has_parent_path() && !std::filesystem::is_directory(f.parent_path(), ec)) {
        std::filesystem::create_directories(f.parent_path(), ec);
        if (ec) {
            s.lastError = "the folder " + f.parent_path().string() + " cannot be made: " + ec.message();
            s.lastErrno = ec.value();
            Log::Error("preferences not saved: " + s.lastError);
            return false;
        }
    }
    // Readable by the owner only; a crash leaves the old file or the new one. A store that is a link
    // (kept in a synced folder, say) is written through and stays a link.
    OutputFile out(f, 0600);
    out.Write(text);
    if (!out.Commit()) {
        s.lastError = out.error();
        s.lastErrno = out.errorNumber();
        Log::Error("preferences not saved: " + s.lastError);
        return false;
    }
    return true;
}

} // namespace engine::PlayerPrefs
