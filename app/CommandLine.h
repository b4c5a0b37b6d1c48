// Strict reading of a command's options: every option known, every value present and in range, so
// that a typo gives a clear message instead of a silently ignored setting.
#pragma once

#include "app/Commands.h"

#include <map>
#include <optional>
#include <set>
#include <string>

namespace sarnevo::app {

class CommandLine {
public:
    // valued: options that take a value ("--size"); flags: options without ("--headless").
    CommandLine(const Args& args, std::set<std::string> valued, std::set<std::string> flags);

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    bool Has(const std::string& name) const { return values_.count(name) || flags_.count(name); }
    std::string Get(const std::string& name, const std::string& fallback = "") const;
    // The value as a whole number in [lo, hi]; records an error otherwise.
    int GetInt(const std::string& name, int fallback, int lo, int hi);
    float GetFloat(const std::string& name, float fallback, float lo, float hi);
    // "WxH"; records an error for anything else.
    void GetSize(const std::string& name, int& width, int& height);

private:
    std::map<std::string, std::string> values_;
    std::set<std::string> flags_;
    std::string error_;
};

} // namespace sarnevo::app
