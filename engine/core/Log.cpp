#include "engine/core/Log.h"

#include <cstdio>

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

} // namespace engine::Log
