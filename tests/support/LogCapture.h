// Collects engine log lines for the lifetime of the object.
#pragma once

#include "engine/core/Log.h"

#include <string>
#include <vector>

namespace sarnevo::test {

// The sink holds this object's address, hence no copies. Nested captures must end in reverse
// order, so that each puts back the sink it replaced.
class LogCapture {
public:
    LogCapture() {
        // The previous sink is not called meanwhile; it is only kept for the destructor.
        previous_ = engine::Log::SetSink([this](engine::LogLevel l, std::string_view m) {
            lines.emplace_back(m);
            // An error stands in both lists.
            if (l == engine::LogLevel::Error) errors.emplace_back(m);
        });
    }
    ~LogCapture() { engine::Log::SetSink(std::move(previous_)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Contains(std::string_view needle) const {
        for (auto& l : lines)
            if (l.find(needle) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
    std::vector<std::string> errors;

private:
    engine::Log::Sink previous_;
};

} // namespace sarnevo::test
