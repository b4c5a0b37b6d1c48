/*
 * Sends each message, shortened if it is too long, to stderr with a prefix for its level and then
 * to the sink if one is set. The sink and the echo flag are function-local statics, created on
 * first use, so logging also works while other static objects are being initialised.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <string>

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
} // namespace

void Write(LogLevel level, std::string_view message) {
    // One line never floods the log: a longer message is cut at a character boundary and says so.
    std::string cut;
    if (message.size() > kMaxLine) {
        size_t keep = kMaxLine;
        // message[keep] is the first byte left out; if it continues a character, the cut moves
        // back to that character's start. A three-byte character at bytes 1022 to 1024 gives keep
        // = 1022.
        while (keep > 0 && (static_cast<unsigned char>(message[keep]) & 0xC0) == 0x80)
            --keep; // not inside a UTF-8 sequence
        cut.reserve(keep + 48);
        cut.append(message.substr(0, keep));
        cut += "… [cut: " + std::to_string(message.size() - keep) + " more bytes]";
        // cut is declared outside this block so that the view into it stays valid for stderr and
        // the sink.
        message = cut;
    }
    if (echo()) {
        const char* prefix = level == LogLevel::Error     ? "error: "
                             : level == LogLevel::Warning ? "warning: "
                                                          : "";
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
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

} // namespace engine::Log
