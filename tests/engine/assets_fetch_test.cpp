// Files a platform brings on demand (a page fetches them): what Request says with and without a
// fetcher, and scene loads that wait behind a gate while their files are on their way.
#include "engine/assets/Resources.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

using namespace engine;
namespace fs = std::filesystem;

namespace {
class FetchDir : public ::testing::Test {
protected:
    void SetUp() override {
        previous = Resources::root();
        dir = fs::temp_directory_path() / ("sarnevo-fetch-" + std::to_string(::getpid()));
        fs::create_directories(dir / "Gallery");
        std::ofstream(dir / "Gallery" / "here.jpg") << "x";
        Resources::SetRoot(dir);
    }
    void TearDown() override {
        Resources::SetFetcher({});
        SceneManager::SetLoadGate({});
        SceneManager::UnloadAll();
        Resources::SetRoot(previous);
        fs::remove_all(dir);
    }
    fs::path dir, previous;
};
} // namespace

TEST_F(FetchDir, RequestSaysWhereAFileStandsAndAsksTheFetcherOnlyForWhatIsNotHere) {
    using A = Resources::Availability;
    // No fetcher: a file is here or missing.
    EXPECT_EQ(Resources::Request("Gallery/here", {".jpg"}), A::Ready);
    EXPECT_EQ(Resources::Request("Gallery/away", {".jpg"}), A::Missing);

    std::vector<fs::path> asked;
    Resources::SetFetcher([&](const fs::path& file) {
        asked.push_back(file);
        return file.filename() == "away.jpg" ? A::Pending : A::Missing;
    });
    const struct {
        const char* path;
        A expected;
        bool asks;
    } cases[] = {
        {"Gallery/here", A::Ready, false},      // found locally: the fetcher is not asked
        {"Gallery/away", A::Pending, true},     // on its way, asked by its full file name
        {"Gallery/gone", A::Missing, true},     // the fetcher knows no such file
        {"../Gallery/away", A::Missing, false}, // an unsafe path never reaches the fetcher
        {"/etc/passwd", A::Missing, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        asked.clear();
        EXPECT_EQ(Resources::Request(c.path, {".jpg", ".png"}), c.expected);
        ASSERT_EQ(asked.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(asked.front(), dir / (std::string(c.path) + ".jpg"));
        }
    }
}

TEST_F(FetchDir, ASceneLoadWaitsBehindTheGateAndTheActiveSceneStays) {
    SceneManager::RegisterScene("fetch-first", [](Scene&) {});
    SceneManager::RegisterScene("fetch-later", [](Scene&) {});
    bool here = false;
    SceneManager::SetLoadGate([&](std::string_view name) { return name != "fetch-later" || here; });
    SceneManager::LoadScene("fetch-first"); // not gated: at once
    ASSERT_NE(SceneManager::GetActiveScene(), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "fetch-first");

    SceneManager::LoadScene("fetch-later"); // gated, outside a frame too
    for (int frame = 0; frame < 3; ++frame)
        SceneManager::ApplyPendingLoad();
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "fetch-first");

    here = true;
    SceneManager::ApplyPendingLoad();
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "fetch-later");
}
