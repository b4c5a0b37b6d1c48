#include "app/Commands.h"
#include "engine/core/Log.h"
#include "engine/platform/Screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace sarnevo::app {
namespace {
std::vector<Command>& registry() {
    static std::vector<Command> r;
    return r;
}
std::string& exePath() {
    static std::string p;
    return p;
}
} // namespace

bool RegisterCommand(Command c) {
    registry().push_back(std::move(c));
    return true;
}
const std::vector<Command>& Commands() {
    return registry();
}
const std::string& ExecutablePath() {
    return exePath();
}

std::string Option(const Args& args, const std::string& name, const std::string& fallback) {
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == name) return args[i + 1];
    return fallback;
}
bool Flag(const Args& args, const std::string& name) {
    return std::find(args.begin(), args.end(), name) != args.end();
}

namespace {
void Usage() {
    std::fprintf(stderr, "usage: sarnevo [app options]\n");
    for (auto& c : registry())
        std::fprintf(stderr, "       sarnevo %s %s\n", c.words.c_str(), c.usage.c_str());
    std::fprintf(stderr, "       sarnevo [--verbose] ...   every diagnostic line on the terminal, also with "
                         "SARNEVO_VERBOSE=1 (otherwise only warnings and errors)\n");
    std::fprintf(stderr,
                 "--size WxH: %d at most each way, enough for any screen and for a print page at 600 dpi\n",
                 engine::Screen::kMaxSide);
}

// The terminal shows what a user can act on; the diagnostic lines in between (what a support call
// asks for) only when asked, from any command.
bool Verbose(std::vector<std::string>& args) {
    const auto at = std::remove(args.begin(), args.end(), std::string("--verbose"));
    bool verbose = at != args.end();
    args.erase(at, args.end());
    if (const char* env = std::getenv("SARNEVO_VERBOSE"); env && *env && std::string(env) != "0")
        verbose = true;
    return verbose;
}
} // namespace

} // namespace sarnevo::app

int main(int argc, char** argv) {
    using namespace sarnevo::app;
    // The running file itself: argv[0] is only a name when the app was found through PATH, and the
    // asset folder next to it must not be looked up in the working folder.
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    exePath() = ec ? std::string(argv[0]) : self.string();
    std::vector<std::string> args(argv + 1, argv + argc);
    engine::Log::SetEchoLevel(Verbose(args) ? engine::LogLevel::Info : engine::LogLevel::Warning);
    // The longest command whose words open the argument list wins ("findings check" over "findings").
    const Command* best = nullptr;
    size_t bestWords = 0;
    for (auto& c : Commands()) {
        std::istringstream ws(c.words);
        std::vector<std::string> words;
        for (std::string w; ws >> w;)
            words.push_back(w);
        if (words.size() <= args.size() && std::equal(words.begin(), words.end(), args.begin()) &&
            words.size() > bestWords) {
            best = &c;
            bestWords = words.size();
        }
    }
    if (!best) {
        if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
            Usage();
            return 0;
        }
        for (auto& c : Commands())
            if (c.words == "app") return c.run(args);
        Usage();
        return 2;
    }
    return best->run(Args(args.begin() + static_cast<long>(bestWords), args.end()));
}
