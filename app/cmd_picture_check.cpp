// sarnevo picture check FILE [--min-colours N]: says whether a screenshot shows something. Exit 1 when
// the file does not decode or holds fewer than N different colours (default 8): a blank frame, a frame
// of one clear colour, a window that never drew. CI looks at the app's first screenshot this way.
#include "app/CommandLine.h"
#include "app/Commands.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/InputFile.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <unordered_set>
#include <vector>

namespace {
// Far above any screenshot or picture of ours.
constexpr size_t kMaxFileBytes = size_t(256) << 20;

int Run(const sarnevo::app::Args& args) {
    if (args.empty() || args[0].rfind("--", 0) == 0) {
        std::fprintf(stderr, "usage: sarnevo picture check FILE [--min-colours N]\n");
        return 2;
    }
    const std::string file = args[0];
    sarnevo::app::CommandLine cl(sarnevo::app::Args(args.begin() + 1, args.end()), {"--min-colours"}, {});
    const int minColours = cl.GetInt("--min-colours", 8, 1, 1 << 24);
    if (!cl.ok()) {
        std::fprintf(stderr, "sarnevo picture check: %s\n", cl.error().c_str());
        return 2;
    }
    std::string bytes, why;
    if (!engine::ReadInputFile(file, kMaxFileBytes, bytes, &why)) {
        std::fprintf(stderr, "sarnevo picture check: cannot read %s: %s\n", file.c_str(), why.c_str());
        return 1;
    }
    auto tex = engine::DecodeImage(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), &why);
    if (!tex) {
        std::fprintf(stderr, "sarnevo picture check: %s: %s\n", file.c_str(),
                     why.empty() ? "not a picture" : why.c_str());
        return 1;
    }
    std::unordered_set<uint32_t> colours;
    for (int y = 0; y < tex->height(); ++y)
        for (int x = 0; x < tex->width(); ++x) {
            const engine::Color32 c = tex->GetPixel32(x, y);
            colours.insert(uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a);
        }
    const bool ok = static_cast<int>(colours.size()) >= minColours;
    std::printf("%s: %s: %dx%d, %zu colours (at least %d wanted)\n", ok ? "ok" : "blank", file.c_str(),
                tex->width(), tex->height(), colours.size(), minColours);
    return ok ? 0 : 1;
}
} // namespace

SARNEVO_COMMAND({"picture check", "FILE [--min-colours N]", Run});
