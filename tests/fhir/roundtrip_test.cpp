// Findings string -> bundle -> findings string shows the same denture.
#include "tests/fhir/FhirFixture.h"

#include "fhir/FhirCodes.h"

#include <fstream>
#include <iterator>
#include <set>

namespace sarnevo {
namespace {

using nlohmann::ordered_json;

// Everything a string can leave behind for the next show (mode, roots, mouth, camera, gums) set alike,
// so that two shows compare only what their own strings do.
constexpr const char* kNeutral = "6|0||9|0||11|0||10|0|0|60|0||7|0|1||";

class FhirRoundTrip : public test::HeadSceneTest {
protected:
    ordered_json Scene(const std::string& findings, const engine::NumberFormat& fmt) {
        test::SceneOf(itf(), kNeutral, test::kDot);
        return test::SceneOf(itf(), findings, fmt);
    }

    // The string and what came back as findings, standard-care plan and alternative show alike.
    void ExpectSameDenture(const test::NamedFindings& s, const engine::NumberFormat& fmt, bool plans) {
        SCOPED_TRACE(s.name + ": " + s.findings.substr(0, 200));
        const auto rt = test::Through(s.findings, plans);
        ASSERT_TRUE(rt.exported.ok) << rt.exported.error;
        ASSERT_TRUE(rt.imported.ok) << rt.imported.error;
        EXPECT_TRUE(rt.exported.warnings.empty()) << rt.exported.warnings.front();
        EXPECT_TRUE(rt.imported.log.empty()) << rt.imported.log.front();
        const ordered_json want = Scene(s.findings, fmt);
        ASSERT_TRUE(want["stoppedAt"].is_null()) << "the state itself does not run to its end";
        for (size_t i = 0; i < (plans ? 3u : 1u); ++i) {
            const ordered_json got = Scene(rt.imported.strings[i], fmt);
            EXPECT_EQ(got, want) << "string " << i << " came back as "
                                 << rt.imported.strings[i].substr(0, 300) << "\n"
                                 << test::Differences(want, got);
        }
    }
};

TEST_F(FhirRoundTrip, EveryStateOfTheTableShowsTheSameDenture) {
    const auto states = test::ReadStates();
    ASSERT_GT(states.size(), 100u) << "tests/fhir/states.txt not found or cut short";
    for (const auto& s : states)
        ExpectSameDenture(s, test::kComma, true);
}

TEST_F(FhirRoundTrip, EveryCatalogueExampleShowsTheSameDenture) {
    // The catalogue writes reals with the decimal comma; an English device reads them the same.
    const auto catalogue = test::ReadCatalogue();
    ASSERT_EQ(catalogue.size(), 258u);
    for (const auto& s : catalogue)
        ExpectSameDenture(s, test::kDot, false);
}

// Every code is used by a state of the table and documented in docs/fhir.md.
TEST_F(FhirRoundTrip, TheTableAndTheDocumentationHoldEveryCode) {
    std::ifstream docIn(std::string(SARNEVO_SOURCE_DIR) + "/docs/fhir.md");
    const std::string doc((std::istreambuf_iterator<char>(docIn)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(doc.empty()) << "docs/fhir.md not found";
    std::set<std::string> used;
    for (const auto& s : test::ReadStates()) {
        const auto bundle = test::Through(s.findings).exported.bundle.dump();
        for (size_t p = bundle.find("\"code\":\""); p != std::string::npos;
             p = bundle.find("\"code\":\"", p + 1))
            used.insert(bundle.substr(p + 8, bundle.find('"', p + 8) - p - 8));
    }
    auto check = [&](std::string_view code) {
        EXPECT_TRUE(used.count(std::string(code))) << "no state of the table uses " << code;
        EXPECT_NE(doc.find("`" + std::string(code) + "`"), std::string::npos) << code << " is not documented";
    };
    for (const auto& t : fhir::AllToothStates())
        check(t.code.code);
    for (int m = 0; m < 40; ++m)
        check(fhir::MaterialCode(m)->code);
    for (int command : {5, 6, 7, 9, 10, 11, 18, 19, 20})
        check(fhir::ViewSettingCode(command)->code);
}

// What a bundle does not carry is named in a warning; records without effect leave the scene alone.
TEST_F(FhirRoundTrip, WhatABundleCannotCarryIsWarnedAbout) {
    struct Case {
        std::string findings;
        std::string warning;
        bool sameScene;
    };
    const std::vector<Case> cases = {
        {"6|0||99|1||-1||14|11|0|4|9|-1|-1|-1||",
         "findings record 1 (99) is not in the bundle: command 99 has no effect", true},
        {"6|0||14|11|0|4|9|-1|-1|-1||14|12|0|x||6|1||", "findings record 2 stops the string (field 3", true},
        // The scene model stops at a kind it does not know, and so does the check the export goes by.
        {"6|0||14|11|0|4|9|-1|-1|-1||14|12|0|99|9|-1|-1|-1||6|1||",
         "findings record 2 stops the string (field 3: 99 is not a tooth object kind)", true},
        {"6|0||14|11|0|4|9|-1|-1|-1||14|12", "the text after the last record separator", true},
        {"6|0||14|11|0|4|9|-1|-1|-1||||9|2||", "an empty record ends the string", true},
        {"6|0||14|11|0|4|77|-1|-1|-1||", "material 77 has no code", false},
        {"6|0||15|11|118|9|0|-1|-1|-1||", "root action 9 has no code", false},
        {"6|0||0|13|15|8|9|-1|-1|-1||", "connection kind 8 has no code", true},
        {"6|0||1|5||", "gum colouring 5 has no code", true},
        {"6|0||8|55|0.5||", "'55' is not a tooth number 11–48", false},
        {"14|11|0|4|9|-1|-1|-1||", "does not begin with the patient's head record", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.findings);
        const auto rt = test::Through(c.findings, false);
        ASSERT_TRUE(rt.exported.ok);
        bool found = false;
        for (const auto& w : rt.exported.warnings)
            found |= w.find(c.warning) != std::string::npos;
        EXPECT_TRUE(found) << "warnings: "
                           << (rt.exported.warnings.empty() ? "none" : rt.exported.warnings[0]);
        if (c.sameScene) {
            // Where the string stopped is no part of the denture.
            ordered_json want = Scene(c.findings, test::kDot),
                         got = Scene(rt.imported.strings[0], test::kDot);
            want.erase("stoppedAt");
            got.erase("stoppedAt");
            EXPECT_EQ(got, want) << test::Differences(want, got);
        }
    }
}

} // namespace
} // namespace sarnevo
