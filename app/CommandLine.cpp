/*
 * Sorts a command's arguments into values and flags in one pass, then converts single values when
 * a getter asks for them. Both stages share one error string that keeps the first message, so a
 * caller checks ok() after construction and again after its last getter. A getter that fails still
 * returns its fallback, so its result means nothing until that second check.
 */
#include "app/CommandLine.h"

#include "engine/core/CharConv.h"
#include "engine/platform/Screen.h"
#include "engine/platform/headless/InputScript.h"

#include <charconv>
#include <cmath>

namespace sarnevo::app {

CommandLine::CommandLine(const Args& args, std::set<std::string> valued, std::set<std::string> flags) {
    for (size_t i = 0; i < args.size() && error_.empty(); ++i) {
        const std::string& a = args[i];
        if (flags.count(a)) {
            flags_.insert(a);
        } else if (valued.count(a)) {
            if (i + 1 >= args.size()) {
                error_ = a + " needs a value";
            } else {
                // Takes the next argument whatever it looks like: "--size --headless" stores
                // "--headless" as the size. A repeated option keeps its last value.
                values_[a] = args[++i];
            }
        } else {
            error_ = "unknown option '" + a + "'";
        }
    }
}

std::string CommandLine::Get(const std::string& name, const std::string& fallback) const {
    auto it = values_.find(name);
    return it == values_.end() ? fallback : it->second;
}

int CommandLine::GetInt(const std::string& name, int fallback, int lo, int hi) {
    auto it = values_.find(name);
    // The fallback skips the range check, so it may lie outside lo..hi to mark an absent option,
    // as 0 does for --screenshot-every with its minimum of 1.
    if (it == values_.end()) return fallback;
    int v = 0;
    const std::string& s = it->second;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character that does not fit, so "12px" gives 12 without an
    // error; comparing p with the end rejects it.
    if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) {
        if (error_.empty())
            error_ = name + " must be a whole number from " + std::to_string(lo) + " to " +
                     std::to_string(hi) + ", got '" + s + "'";
        return fallback;
    }
    return v;
}

float CommandLine::GetFloat(const std::string& name, float fallback, float lo, float hi) {
    auto it = values_.find(name);
    if (it == values_.end()) return fallback;
    float v = 0;
    const std::string& s = it->second;
    auto [p, ec] = engine::FromChars(s.data(), s.data() + s.size(), v);
    // NaN is neither below lo nor above hi, so isfinite has to turn it away.
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v) || v < lo || v > hi) {
        if (error_.empty())
            error_ = name + " must be a number from " + std::to_string(static_cast<int>(lo)) + " to " +
                     std::to_string(static_cast<int>(hi)) + ", got '" + s + "'";
        return fallback;
    }
    return v;
}

void CommandLine::GetSize(const std::string& name, int& width, int& height) {
    auto it = values_.find(name);
    // Leaves width and height untouched, so the caller sets its defaults in them first.
    if (it == values_.end()) return;
    if (!engine::ParseSize(it->second, width, height) && error_.empty())
        error_ = name + " must look like 1248x780 (1.." + std::to_string(engine::Screen::kMaxSide) +
                 " each), got '" + it->second + "'";
}

} // namespace sarnevo::app
