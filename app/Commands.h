// The app's command line: `sarnevo` alone starts the app; `sarnevo <command> ...` runs a tool command.
// Each command lives in its own file and registers itself with a static SARNEVO_COMMAND.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace sarnevo::app {

using Args = std::vector<std::string>; // arguments after the command's words

struct Command {
    std::string words; // "findings check", "render"
    std::string usage; // one line
    std::function<int(const Args&)> run;
};

bool RegisterCommand(Command c);
const std::vector<Command>& Commands();

// "--name value" from args, or fallback.
std::string Option(const Args& args, const std::string& name, const std::string& fallback = "");
bool Flag(const Args& args, const std::string& name);

// The executable path (for finding the asset root).
const std::string& ExecutablePath();

} // namespace sarnevo::app

#define SARNEVO_CONCAT2(a, b) a##b
#define SARNEVO_CONCAT(a, b) SARNEVO_CONCAT2(a, b)
#define SARNEVO_COMMAND(...)                                                                                 \
    static const bool SARNEVO_CONCAT(sarnevo_command_, __LINE__) =                                           \
        ::sarnevo::app::RegisterCommand(__VA_ARGS__)
