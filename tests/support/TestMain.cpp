// Test entry point: quiet engine log, assets from the build tree, preferences in a throwaway file.
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/platform/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    engine::Log::SetEcho(std::getenv("SARNEVO_TEST_LOG") != nullptr);
    const char* env = std::getenv("SARNEVO_ASSETS");
    engine::Resources::SetRoot(env && *env ? env : SARNEVO_TEST_ASSETS);
    const auto prefs = std::filesystem::temp_directory_path() /
                       ("sarnevo-test-prefs-" + std::to_string(::getpid()) + ".json");
    engine::PlayerPrefs::SetPath(prefs);
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove(prefs, ec);
    return rc;
}
