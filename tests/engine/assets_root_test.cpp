// Where the app finds its assets: --assets, else $SARNEVO_ASSETS, else a build tree's folder next to
// the executable, else the installed data folder the build was configured with.
#include "engine/assets/Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// $SARNEVO_ASSETS for the length of one case; the test run's own value comes back afterwards.
class ScopedAssetsEnv {
public:
    explicit ScopedAssetsEnv(const std::optional<std::string>& value) {
        if (const char* v = std::getenv("SARNEVO_ASSETS")) saved_ = v;
        if (value)
            ::setenv("SARNEVO_ASSETS", value->c_str(), 1);
        else
            ::unsetenv("SARNEVO_ASSETS");
    }
    ~ScopedAssetsEnv() {
        if (saved_)
            ::setenv("SARNEVO_ASSETS", saved_->c_str(), 1);
        else
            ::unsetenv("SARNEVO_ASSETS");
    }

private:
    std::optional<std::string> saved_;
};

TEST(AssetRoot, GivenWinsThenEnvironmentThenBuildTreeThenInstalledFolder) {
    const fs::path top = fs::temp_directory_path() / ("sarnevo-assetroot-" + std::to_string(::getpid()));
    const fs::path exe = top / "bin" / "sarnevo";
    const fs::path installed = SARNEVO_EXPECTED_INSTALLED_ASSETS;
    struct Case {
        const char* what;
        std::vector<const char*> folders; // below top
        const char* given;                // below top, or nothing
        const char* env;                  // below top, or nothing
        const char* root;                 // the expected root below top
        std::vector<fs::path> candidates;
    };
    const Case cases[] = {
        {"--assets wins over everything, even when it does not exist",
         {"bin/assets", "assets", "env"},
         "elsewhere",
         "env",
         "elsewhere",
         {top / "elsewhere"}},
        {"$SARNEVO_ASSETS wins over the build tree",
         {"bin/assets", "env"},
         nullptr,
         "env",
         "env",
         {top / "env"}},
        {"assets in the executable's folder first",
         {"bin/assets", "assets"},
         nullptr,
         nullptr,
         "bin/assets",
         {top / "bin/assets", top / "assets", installed}},
        {"a build tree: bin/ beside assets/",
         {"assets"},
         nullptr,
         nullptr,
         "assets",
         {top / "bin/assets", top / "assets", installed}},
        {"nothing found: the first place looked, so that loading fails and names it",
         {},
         nullptr,
         nullptr,
         "bin/assets",
         {top / "bin/assets", top / "assets", installed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(top);
        fs::create_directories(top / "bin");
        for (const char* f : c.folders)
            fs::create_directories(top / f);
        ScopedAssetsEnv env(c.env ? std::optional<std::string>((top / c.env).string()) : std::nullopt);
        const std::string given = c.given ? (top / c.given).string() : "";
        EXPECT_EQ(engine::AssetRootCandidates(exe, given), c.candidates);
        EXPECT_EQ(engine::FindAssetRoot(exe, given), top / c.root);
    }
    fs::remove_all(top);
}

} // namespace
