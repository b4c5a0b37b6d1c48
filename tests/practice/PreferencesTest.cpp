// The practice link's stored preferences.
#include "engine/platform/PlayerPrefs.h"
#include "practice/ESConnect.h"
#include "shell/Global.h"

#include <gtest/gtest.h>

namespace sarnevo {
namespace {

// Checks the settings of Global against the PlayerPrefs store beneath them: values go in through
// the setters and come back through the getters or directly by key, which also pins down the
// stored text. Each test starts with DeleteAll because the store is shared by the whole process
// and values of an earlier test would otherwise show through.
TEST(PracticePreferences, FreshInstallationHasNoNumberAndTheLinkOff) {
    engine::PlayerPrefs::DeleteAll();
    EXPECT_EQ(Global::GetKalteroVesmiraID(), "");
    EXPECT_FALSE(Global::GetShowQorvelConnect());
    EXPECT_FALSE(Global::GetQorvelLoginOk());
}

TEST(PracticePreferences, ValuesAreStoredAsTheyAreAndReadStrictly) {
    engine::PlayerPrefs::DeleteAll();
    Global::SetKalteroVesmiraID(" 920001 ");
    EXPECT_EQ(Global::GetKalteroVesmiraID(), " 920001 ");
    EXPECT_EQ(engine::PlayerPrefs::GetString("kalterovesmiraid"), " 920001 ");

    Global::SetShowQorvelConnect(true);
    EXPECT_EQ(engine::PlayerPrefs::GetString("showQorvelConnect"), "1");
    EXPECT_TRUE(Global::GetShowQorvelConnect());
    Global::SetShowQorvelConnect(false);
    EXPECT_EQ(engine::PlayerPrefs::GetString("showQorvelConnect"), "0");
    // Written past the setter to show how strictly the getter reads: the text "true" counts as
    // off, while the setter's "1" counts as on.
    engine::PlayerPrefs::SetString("showQorvelConnect", "true");
    EXPECT_FALSE(Global::GetShowQorvelConnect());
}

TEST(PracticePreferences, LoginRecordSurvivesLogoutAndSaving) {
    engine::PlayerPrefs::DeleteAll();
    Global::SetQorvelLoginOk();
    EXPECT_EQ(engine::PlayerPrefs::GetString("qorvelok"), "1");
    // The reset ends the conversation but must leave the stored login record alone.
    ESConnect::Reset();
    Global::SetKalteroVesmiraID("920001");
    Global::SetShowQorvelConnect(true);
    EXPECT_TRUE(Global::GetQorvelLoginOk());
    // Written through to the file at once.
    engine::PlayerPrefs::SetPath(engine::PlayerPrefs::path());
    EXPECT_TRUE(Global::GetQorvelLoginOk());
    EXPECT_EQ(Global::GetKalteroVesmiraID(), "920001");
}

TEST(PracticePreferences, RelayHostsFallBackToTheBuildsDefaults) {
    engine::PlayerPrefs::DeleteAll();
    EXPECT_EQ(ESConnect::RelayHost(RelayInstallation::Demo), SARNEVO_RELAY_HOST_DEMO);
    Global::SetRelayHost("demo", "127.0.0.1:8443");
    EXPECT_EQ(ESConnect::RelayHost(RelayInstallation::Demo), "127.0.0.1:8443");
    // Overrides are kept per installation, so the one for demo leaves production at its default.
    EXPECT_EQ(ESConnect::RelayHost(RelayInstallation::Production), SARNEVO_RELAY_HOST_PRODUCTION);
    // Keeps the override from reaching tests that run later in this process.
    engine::PlayerPrefs::DeleteAll();
}

} // namespace
} // namespace sarnevo
