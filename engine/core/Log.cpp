#include "engine/core/Log.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace engine::Log {
namespace {
Sink& sink() {
    static Sink s;
    return s;
}
bool& echo() {
    static bool e = true;
    return e;
}
LogLevel& echoLevel() {
    static LogLevel l = LogLevel::Warning;
    return l;
}
struct File {
    std::FILE* f = nullptr;
    long written = 0; // bytes of this run
    ~File() {
        if (f) std::fclose(f);
    }
};
File& file() {
    static File f;
    return f;
}
const char* Prefix(LogLevel level) {
    return level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
}
} // namespace

void Write(LogLevel level, std::string_view message) {
    // One line never floods the log: a longer message is cut at a character boundary and says so.
    std::string cut;
    if (message.size() > kMaxLine) {
        size_t keep = kMaxLine;
        while (keep > 0 && (static_cast<unsigned char>(message[keep]) & 0xC0) == 0x80)
            --keep; // not inside a UTF-8 sequence
        cut.reserve(keep + 48);
        cut.append(message.substr(0, keep));
        cut += "… [cut: " + std::to_string(message.size() - keep) + " more bytes]";
        message = cut;
    }
    if (echo() && level >= echoLevel())
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(message.size()), message.data());
    if (File& lf = file(); lf.f && lf.written < kMaxFileBytes) {
        const int n =
            std::fprintf(lf.f, "%s%.*s\n", Prefix(level), static_cast<int>(message.size()), message.data());
        lf.written += n > 0 ? n : 0;
        // A run that keeps logging stops filling the disk, and says so in the file.
        if (lf.written >= kMaxFileBytes)
            std::fputs("[log full: the rest of this run is not written]\n", lf.f);
        std::fflush(lf.f); // a crash right after must not lose the line that explains it
    }
    if (sink()) sink()(level, message);
}
void Info(std::string_view m) {
    Write(LogLevel::Info, m);
}
void Warning(std::string_view m) {
    Write(LogLevel::Warning, m);
}
void Error(std::string_view m) {
    Write(LogLevel::Error, m);
}
Sink SetSink(Sink s) {
    Sink old = std::move(sink());
    sink() = std::move(s);
    return old;
}
void SetEcho(bool e) {
    echo() = e;
}
bool Echo() {
    return echo();
}
void SetEchoLevel(LogLevel minimum) {
    echoLevel() = minimum;
}
LogLevel EchoLevel() {
    return echoLevel();
}
bool SetFile(const std::string& path) {
    File& lf = file();
    if (lf.f) {
        std::fclose(lf.f);
        lf.f = nullptr;
    }
    if (path.empty()) return true;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p(path);
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    if (const auto size = fs::file_size(p, ec); !ec && size > static_cast<std::uintmax_t>(kMaxFileBytes))
        fs::rename(p, fs::path(path + ".1"), ec);
    lf.f = std::fopen(path.c_str(), "a");
    lf.written = 0;
    return lf.f != nullptr;
}

} // namespace engine::Log
