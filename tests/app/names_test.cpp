// The GUI dump names every control: walked through every page as a user goes, each control a user can
// press, type into or look at carries a name that says what it does, and the controls that show only
// an icon are found and pressed by that name.
#include "tests/app/DumpRun.h"

#include "engine/assets/Texture2D.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sarnevo::apptest {
namespace {

// Kinds a user presses, types into or reads a picture of; labels and boxes are known by their text,
// and an empty label is only space between rows.
bool NeedsName(const json& c) {
    for (const char* k : {"button", "toggle", "field", "password", "slider", "window", "image"})
        if (c["kind"] == k) return true;
    return false;
}

std::string Unnamed(const json& frame) {
    std::string out;
    for (const json& c : frame["controls"])
        if (NeedsName(c) && c.value("name", "").empty())
            out += "\n  " + c["kind"].get<std::string>() + " text \"" + c["text"].get<std::string>() +
                   "\" image " + c["image"].dump();
    return out;
}

TEST(GuiDumpNames, EveryControlOnEveryPageHasAName) {
    const Step toApp{"weiter zur App", ""};
    const Step prophylaxis{"Prophylaxe", ""};
    const std::vector<std::string> demo = {"--demo-practice", "--wait-network"};
    const std::vector<Step> login = {toApp,          {"Suchen", ""},   {"Name oder Nummer", ""},
                                     {"", "Müller"}, {"Suchen", ""},   {"Benutzername", ""},
                                     {"", "demo"},   {"Passwort", ""}, {"", "zahn2026"}};
    std::vector<Step> patient = login;
    patient.insert(patient.end(), {{"Bestätigen", ""}, {"Müller, Anna\n#1004, *03.07.1991", ""}});
    const struct Walked {
        const char* what;
        std::vector<std::string> options;
        std::vector<Step> steps;
        const char* page;
    } walks[] = {
        {"the banner over the start page", {}, {}, "banner"},
        {"home with a category open", {}, {toApp, prophylaxis}, "home"},
        {"index", {}, {toApp, {"Index", ""}}, "index"},
        {"settings", {}, {toApp, {"Einstellungen", ""}}, "settings"},
        {"info", {}, {toApp, {"Info", ""}}, "info"},
        {"help", {}, {toApp, {"Hilfe", ""}}, "help"},
        // The gallery button is named without the squares that count its pictures.
        {"viewer, second picture", {}, {toApp, prophylaxis, {"Plaqueindex", ""}, {"next", ""}}, "viewer"},
        {"3D screen of a picture", {}, {toApp, prophylaxis, {"Plaqueindex", ""}, {"3D", ""}}, "3d"},
        {"login dialog over the search page", demo, login, "search"},
        {"3D screen of a patient with photo", demo, patient, "3d"},
    };
    for (const Walked& w : walks) {
        const DumpedRun r = Walk(w.options, w.steps, 8);
        ASSERT_FALSE(r.frames.empty()) << w.what;
        const json& f = r.last();
        EXPECT_EQ(f["page"], w.page) << w.what;
        EXPECT_EQ(Unnamed(f), "") << w.what << ": controls without a name";
        if (std::string(w.page) == "viewer") {
            EXPECT_NE(FindNamed(f, "previous", "button"), nullptr)
                << "the back arrow, from the second picture";
            EXPECT_NE(FindNamed(f, "next", "button"), nullptr);
            EXPECT_NE(FindNamed(f, "3D", "button"), nullptr);
        }
        if (std::string(w.what).find("patient") != std::string::npos) {
            EXPECT_NE(FindNamed(f, "patient photo", "image"), nullptr);
            EXPECT_NE(FindNamed(f, "handout", "button"), nullptr);
        }
        if (std::string(w.what).find("login") != std::string::npos) {
            const json* pw = FindNamed(f, "Passwort", "password");
            ASSERT_NE(pw, nullptr);
            EXPECT_EQ((*pw)["text"], "********") << "the name names the field; the text stays masked";
        }
    }
}

// The names do not change with the language of the texts: a script written against them runs in both.
TEST(GuiDumpNames, IconNamesAreTheSameInBothLanguages) {
    for (const char* lang : {"de", "en"}) {
        const DumpedRun r = RunApp({"--findings", "6|0||14|11|0|4|9|-1|-1|-1||", "--lang", lang}, "", 10);
        ASSERT_FALSE(r.frames.empty()) << lang;
        for (const char* name :
             {"denture", "denture opened 180 degrees", "solid head", "transparent head", "roots", "handout"})
            EXPECT_NE(FindNamed(r.last(), name), nullptr) << lang << ": " << name;
    }
}

} // namespace
} // namespace sarnevo::apptest
