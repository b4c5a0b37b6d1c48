// sarnevo findings check "<string>": which records a findings string would execute, and where and why
// its execution would stop.
#include "app/Commands.h"
#include "engine/core/InputFile.h"
#include "scene/FindingsCheck.h"

#include <cstdio>
#include <unistd.h>

namespace {
constexpr size_t kMaxInput = size_t(16) << 20;

int Run(const sarnevo::app::Args& args) {
    std::string text;
    if (args.empty() || args[0] == "-") {
        // The longest findings strings are a few KiB; an endless source is cut off long before memory is.
        if (std::string why; !engine::ReadInputFd(STDIN_FILENO, kMaxInput, text, &why)) {
            std::fprintf(stderr, "sarnevo findings check: standard input: %s\n", why.c_str());
            return 2;
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
    } else {
        text = args[0];
    }
    const auto r = sarnevo::CheckFindings(text);
    for (const auto& line : r.report)
        std::printf("%s\n", line.c_str());
    return r.ok ? 0 : 1;
}
} // namespace

SARNEVO_COMMAND({"findings check", "\"<findings string>\" | -   (read from standard input)", Run});
