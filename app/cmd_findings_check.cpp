// sarnevo findings check "<string>": which records a findings string would execute, and where and why
// its execution would stop.
#include "app/Commands.h"
#include "scene/FindingsCheck.h"

#include <cstdio>
#include <iostream>
#include <iterator>

namespace {
int Run(const sarnevo::app::Args& args) {
    std::string text;
    if (args.empty() || args[0] == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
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
