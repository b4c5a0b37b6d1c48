// sarnevo content check [--assets DIR]: checks the language tables, the gallery catalogue, the findings
// strings of the images and their pictures and thumbnails, one line per problem; exit code 1 when there
// is any.
#include "app/Commands.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "gallery/ContentCheck.h"

#include <cstdio>

namespace {
int Run(const sarnevo::app::Args& args) {
    engine::Log::SetEcho(false); // the problems below say it all, once
    engine::Resources::SetRoot(
        engine::FindAssetRoot(sarnevo::app::ExecutablePath(), sarnevo::app::Option(args, "--assets")));
    const auto problems = sarnevo::CheckContent();
    for (const auto& p : problems)
        std::printf("%s\n", p.c_str());
    std::printf("%s: %zu problem%s in %s\n", problems.empty() ? "ok" : "failed", problems.size(),
                problems.size() == 1 ? "" : "s", engine::Resources::root().string().c_str());
    return problems.empty() ? 0 : 1;
}
} // namespace

SARNEVO_COMMAND({"content check", "[--assets DIR]", Run});
