// The engine log: plain diagnostic lines. Every line goes to the log file (when one is open) and to an
// optional sink that tests read; the terminal (stderr) shows the lines from a level up, by default
// the warnings and errors a user can act on, every line when asked to be verbose.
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
// When false, lines only go to the sink and the file (tests keep their output quiet).
void SetEcho(bool echo);
bool Echo();
// The lowest level shown on the terminal (Warning unless changed).
void SetEchoLevel(LogLevel minimum);
LogLevel EchoLevel();
// Appends every line from now on to this file, made with its folder when missing; a file grown past
// kMaxFileBytes is first moved aside to path + ".1" (one older run's lines are kept). Empty path: no
// file. A run writes at most kMaxFileBytes to it. False, and the log goes on without a file, when it
// cannot be opened.
inline constexpr long kMaxFileBytes = 4L << 20;
bool SetFile(const std::string& path);
} // namespace Log

} // namespace engine
