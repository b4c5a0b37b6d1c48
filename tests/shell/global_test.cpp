// Global's language choice and lookups: the locale rule, trimming of trailing tabs only, absent keys
// (no text, an error, or an empty part), the edition's application name, and MakeTexture.
#include "engine/assets/Resources.h"
#include "engine/platform/Application.h"
#include "shell/Global.h"
#include "shell/Lang.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace sarnevo {
namespace {

// Selects a device language and edition for one test and puts both back afterwards.
class GlobalLang : public ::testing::Test {
protected:
    // The device language is process-wide, so the value found here is kept for TearDown.
    void SetUp() override { savedLanguage_ = engine::Application::systemLanguage(); }
    void TearDown() override {
        engine::Application::SetSystemLanguage(savedLanguage_);
        // The edition flag is not saved but set to true, the value the other tests in this suite
        // rely on.
        Global::bGermanVersion = true;
    }
    // The language is set before the tables are handed over, so whatever setLang derives from it
    // already sees the new value. A test that changes the edition has to do so before calling
    // this.
    void Use(const std::string& language, const Lang& lang) {
        engine::Application::SetSystemLanguage(language);
        Global::setLang(lang);
    }
    // The shipped tables, with an image table of our own: the lookups' rules, not the content.
    static Lang Fixture() {
        Lang lang;
        // Assigning replaces the whole image table, so only these keys exist in it, while the
        // message table further down merely gains one entry. The tabs are deliberate: t5Mitte has
        // one inside the text and one after a final space.
        lang.languageImageDE = {{"t124Probe.Title", "Titel\t"},
                                {"t124Probe.Descr", "Beschreibung\t\t"},
                                {"t5Mitte.Title", "A\tB \t"},
                                {"t6Nur.Title", "Nur Titel"}};
        lang.languageImageEN = {{"t124Probe.Title", "Title"}, {"t124Probe.Descr", "Description"}};
        lang.languageMessageDE["mitTab"] = "Zeile 1\nZeile 2 \t\t";
        return lang;
    }
    std::string savedLanguage_;
};

TEST_F(GlobalLang, LocaleRuleChoosesGermanOnlyForDeOrGerman) {
    const Lang lang;
    const struct {
        const char* language;
        bool german;
    } cases[] = {{"de", true},  {"German", true},  {"en", false}, {"fr", false},
                 {"DE", false}, {"german", false}, {"", false}};
    // The comparison is exact and case-sensitive: "de" and "German" select German, while "DE" and
    // "german" fall through to English like any other value. The application name is the same in
    // both languages.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Use(c.language, lang);
        EXPECT_EQ(Global::GetLStr("navHome"), c.german ? "Übersicht" : "Home");
        EXPECT_EQ(Global::GetLGStr("162Lueckenhalter"), c.german ? "Lückenhalter" : "Spacers");
        EXPECT_EQ(Global::GetLCStr("001Prophylaxe"), c.german ? "Prophylaxe" : "Prophylaxis");
        EXPECT_EQ(Global::GetLMStr("settingsSaved"),
                  c.german ? "Einstellungen gespeichert." : "Settings saved.");
        EXPECT_EQ(Global::sAppName, "Kaltero Sarnevo 3D App");
    }
}

TEST_F(GlobalLang, SecondEditionTakesItsOwnTitle) {
    // The flag goes first because the title is read after Use has run. TearDown switches it back.
    Global::bGermanVersion = false;
    for (const char* language : {"de", "en"}) {
        Use(language, Lang());
        EXPECT_EQ(Global::sAppName, "Kaltero Tolmira");
    }
}

TEST_F(GlobalLang, OnlyTrailingTabsAreTrimmedAndOnlyWhereTheLookupSaysSo) {
    Use("de", Fixture());
    // Untrimmed lookups keep text exactly, line break included.
    EXPECT_EQ(Global::GetLStr("gumOpacity"), "Zahnfleisch-\nsichtbarkeit");
    EXPECT_EQ(Global::GetLGStr("085Freiendbruecke"), "Freiend");
    EXPECT_EQ(Global::GetLITitle("t124Probe"), "Titel");
    // Trimming stops at the first character from the end that is not a tab. "A\tB \t" loses its
    // last tab but keeps the space before it and the tab in the middle.
    EXPECT_EQ(Global::GetLITitle("t5Mitte"), "A\tB ");
    EXPECT_EQ(Global::GetLMStr("mitTab"), "Zeile 1\nZeile 2 ");
    // The joined text keeps the title's tab before " - " and loses the description's.
    EXPECT_EQ(Global::GetLIStr("t124Probe"), "Titel\t - Beschreibung");
    // An absent description becomes an empty part and the separator stays. An unknown image
    // therefore yields just " - ", although GetLITitle throws for the same key.
    EXPECT_EQ(Global::GetLIStr("t6Nur"), "Nur Titel - ");
    EXPECT_EQ(Global::GetLIStr("t999Fehlt"), " - ");
    Use("en", Fixture());
    EXPECT_EQ(Global::GetLIStr("t124Probe"), "Title - Description");
    EXPECT_EQ(Global::GetLGStr("085Freiendbruecke"), "Cantilever");
}

TEST_F(GlobalLang, AbsentKeys) {
    Use("de", Fixture());
    // Lookups differ in how they treat an absent key: GetLStr and GetLCStr return no text, while
    // GetLGStr, GetLITitle and GetLMStr throw std::out_of_range. Callers of the second group need
    // a key that exists.
    EXPECT_EQ(Global::GetLStr(""), "");
    EXPECT_EQ(Global::GetLStr("noSuchKey"), "");
    EXPECT_EQ(Global::GetLCStr("000Fehlt"), "");
    EXPECT_THROW(Global::GetLGStr("000Fehlt"), std::out_of_range);
    EXPECT_THROW(Global::GetLITitle("t999Fehlt"), std::out_of_range);
    EXPECT_THROW(Global::GetLMStr("noSuchMessage"), std::out_of_range);
    // This block checks only that the message names the key. If nothing were thrown here it would
    // pass silently, but the expectation above has already demanded the exception.
    try {
        Global::GetLGStr("000Fehlt");
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("000Fehlt"), std::string::npos);
    }
}

TEST_F(GlobalLang, MakeTextureIsOnePixelOfTheColour) {
    const auto tex = Global::MakeTexture(Global::bgColorGallery);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width(), 1);
    EXPECT_EQ(tex->height(), 1);
    EXPECT_EQ(tex->GetPixel32(0, 0), (engine::Color32{46, 46, 46, 255}));
    // The 3D background's alpha of 255 acts as opaque.
    EXPECT_EQ(Global::MakeTexture(Global::bgColor3D)->GetPixel32(0, 0),
              (engine::Color32{202, 202, 202, 255}));
    // The first texture is still held by tex, so a different pointer means that a second one was
    // made and the first was not repainted.
    EXPECT_NE(Global::MakeTexture(engine::Color::red()), tex);
}

// A broken table is named with its position, the others still load, and nothing throws.
TEST(LangLoad, BrokenTableIsReportedAndTheRestLoads) {
    const auto saved = engine::Resources::root();
    // The process id in the folder name keeps test processes that run at the same time from
    // sharing files.
    const auto dir =
        std::filesystem::temp_directory_path() / ("sarnevo-lang-broken-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "lang");
    std::ofstream(dir / "lang" / "main_de.json")
        << "{\n  \"navHome\": \"Übersicht\",\n  \"back\" \"Zurück\"\n}";
    std::ofstream(dir / "lang" / "main_en.json") << R"({"navHome": "Home", "count": 3, "back": "Back"})";
    std::ofstream(dir / "lang" / "category_de.json") << R"({"001Prophylaxe": "Prophylaxe"})";
    // Clearing before each change of root keeps resources loaded from one folder from being used
    // under the other. The old root returns before the checks, since at() may throw and end the
    // test early.
    engine::Resources::Clear();
    engine::Resources::SetRoot(dir);
    const Lang lang;
    engine::Resources::Clear();
    engine::Resources::SetRoot(saved);
    std::filesystem::remove_all(dir);

    auto has = [&](const std::string& needle) {
        for (const auto& e : lang.errors)
            if (e.find(needle) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("lang/main_de.json, line 3, column 18")) << ::testing::PrintToString(lang.errors);
    EXPECT_TRUE(has("lang/main_en.json, member \"count\": expected a string, found number"));
    EXPECT_TRUE(has("lang/category_en.json is missing"));
    EXPECT_EQ(lang.languageCategoryDE.at("001Prophylaxe"), "Prophylaxe");
    // The members around the bad one are kept.
    EXPECT_EQ(lang.languageMainEN.at("back"), "Back");
    // Two of the three members remain: navHome and back are strings, while the number under count
    // is reported and left out.
    EXPECT_EQ(lang.languageMainEN.size(), 2u);
}

TEST(LangParse, ANumberNoDoubleHoldsIsAnErrorNotACrash) {
    Lang::Table t;
    std::string error;
    // 1e999 is far above the largest double, about 1.8e308. ParseTable must turn this into a false
    // result with a text in error rather than let an exception escape.
    EXPECT_FALSE(Lang::ParseTable(R"({"a": "1", "b": 1e999})", t, error));
    EXPECT_NE(error.find("number overflow"), std::string::npos) << error;
}

TEST(LangParse, ReportsRepeatedKeys) {
    Lang::Table t;
    std::string error;
    std::vector<std::string> dups;
    // A repeated key is no failure: the call returns true, the later value wins and the key is
    // listed once. The last argument is optional, as the test above shows by leaving it out.
    EXPECT_TRUE(Lang::ParseTable(R"({"a": "1", "b": "2", "a": "3", "nested": "x"})", t, error, &dups));
    EXPECT_EQ(dups, std::vector<std::string>{"a"});
    EXPECT_EQ(t.at("a"), "3");
}

} // namespace
} // namespace sarnevo
