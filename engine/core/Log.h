// The engine log: plain diagnostic lines on stderr, and to an optional sink that tests read.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

namespace Log {
void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Write(LogLevel level, std::string_view message);

// Receives every line; returns the previous sink. Pass {} to remove.
using Sink = std::function<void(LogLevel, std::string_view)>;
Sink SetSink(Sink sink);
// When false, lines only go to the sink (tests keep their output quiet).
void SetEcho(bool echo);
} // namespace Log

} // namespace engine
