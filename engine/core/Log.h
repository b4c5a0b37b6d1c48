// The engine log: plain diagnostic lines on stderr, and to an optional sink that tests read.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

namespace Log {
// Longest line written, in bytes; a longer message keeps its first kMaxLine bytes and a note that it
// was cut (with the number of bytes left out).
inline constexpr size_t kMaxLine = 1024;

void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Write(LogLevel level, std::string_view message);

// Receives every line; returns the previous sink. Pass {} to remove.
using Sink = std::function<void(LogLevel, std::string_view)>;
Sink SetSink(Sink sink);
// When false, lines only go to the sink (tests keep their output quiet).
void SetEcho(bool echo);
bool Echo();
} // namespace Log

} // namespace engine
