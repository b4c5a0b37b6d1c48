// The commands and the app option as a person types them.
#include "fhir/FhirBundle.h"
#include "tests/support/AppRun.h"
#include "tests/support/Process.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>

namespace sarnevo {
namespace {

// Both streams end up in one string, so a check can look for a message whichever stream carried
// it. An exact comparison of out also shows that nothing else was printed on either stream.
struct Ran {
    int exitCode = -1;
    std::string out; // stdout and stderr, in that order
};

// Runs `sarnevo <args>` with a time bound.
Ran Sarnevo(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {std::string(SARNEVO_APP_DIR) + "/sarnevo"};
    argv.insert(argv.end(), args.begin(), args.end());
    const sarnevo::test::Output o = sarnevo::test::RunProgram(argv);
    return {o.exitCode, o.out + o.err};
}

// Records end with "||" and fields within them with "|". The leading 6|1 is the head record, here
// for a female head, and both strings start with the same one.
const std::string kFindings = "6|1||9|0||10|0|0|45|1||21|36||14|36|0|1|0|-1|-1|-1||14|11|0|4|9|-1|-1|-1||";
const std::string kPlan = "6|1||21|36||14|36|0|27|11|-1|-1|-1||";

TEST(FhirCommands, ExportAndImportAsTyped) {
    const std::string bundle = ::testing::TempDir() + "fhir_cli.json";
    const Ran ex =
        Sarnevo({"fhir", "export", "--findings", kFindings + "99|1||", "--plan", kPlan, "--patient-name",
                 "Maria Müller", "--birth-date", "1950-09-27", "--patient-id", "1002", "-o", bundle});
    EXPECT_EQ(ex.exitCode, 0) << ex.out;
    // Records count from 0: kFindings holds six, 0 to 5, so the appended 99|1 is record 6.
    EXPECT_NE(ex.out.find("warning: findings record 6 (99) is not in the bundle: command 99 has no effect"),
              std::string::npos)
        << ex.out;
    const Ran im = Sarnevo({"fhir", "import", bundle});
    EXPECT_EQ(im.exitCode, 0) << im.out;
    // The unknown record 99 is gone, and without an alternative plan the third line holds just the
    // head record.
    EXPECT_EQ(im.out, kFindings + "\n" + kPlan + "\n6|1||\n");

    struct Case {
        std::vector<std::string> args;
        // 1 when the bundle file cannot be read or is refused, 2 when the command line itself is
        // wrong.
        int exitCode;
        std::string message;
    };
    // Replaces the exported bundle. The unnamed stream is closed at the end of this statement, so
    // the text is on disk before the program reads it.
    std::ofstream(bundle) << R"({"resourceType": "Bundle", "type": "bundle"})";
    const std::vector<Case> cases = {
        {{"fhir", "import", bundle}, 1, "not a FHIR R4 Bundle: type 'bundle' is not an R4 Bundle type"},
        {{"fhir", "import", bundle + ".absent"}, 1, "No such file or directory"},
        {{"fhir", "import"}, 2, "the bundle file comes first"},
        {{"fhir", "export", "--findings", kFindings}, 2, "-o is required"},
        {{"fhir", "export", "--findings", kFindings, "--birth-date", "27/09/1950", "-o", bundle},
         2,
         "birth date '27/09/1950' is neither YYYY-MM-DD nor DD.MM.YYYY"},
        {{"fhir", "export", "--findings", kFindings, "--lang", "fr", "-o", bundle},
         2,
         "--lang must be de or en"},
    };
    for (const auto& c : cases) {
        const Ran r = Sarnevo(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.message;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
    std::remove(bundle.c_str());
}

// `sarnevo --fhir` opens the 3D screen as a patient from the practice link: the patient's title, the
// head of the Patient's gender, the findings on the denture.
TEST(FhirCommands, TheAppOpensABundleAsAPatient) {
    fhir::ExportInput in;
    in.strings = {kFindings, kPlan, std::nullopt};
    in.patient = {"Maria Müller", "1950-09-27", "1002"};
    const std::string bundle = ::testing::TempDir() + "fhir_app.json";
    std::ofstream(bundle) << fhir::ExportBundle(in).bundle.dump(2);

    test::AppRun run;
    run.extraArgs = {"--fhir", bundle};
    const auto r = run.Run(60);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.last().page, "3d");
    EXPECT_TRUE(r.last().Has("Maria Müller, *27.09.1950, #1002"));
    // No gender is set on in.patient; the 1 comes from the head record 6|1 that opens kFindings.
    EXPECT_EQ(r.scene["gender"], 1);
    std::set<std::string> shown;
    for (const auto& o : r.scene["objects"])
        shown.insert(o["name"].get<std::string>());
    // Tooth 36 is recorded as absent by 21|36 and 14|36|0|1, so its ordinary object must be gone;
    // 14|11|0|4 puts the crown on 11.
    EXPECT_TRUE(shown.count("36_Missing") && shown.count("11_Crown") && !shown.count("36_Master"))
        << r.scene["objects"].dump().substr(0, 300);
    std::remove(bundle.c_str());
}

} // namespace
} // namespace sarnevo
