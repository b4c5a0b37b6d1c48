// Bundles from elsewhere: findings we can read are placed per tooth, everything else is skipped with
// one log line naming the resource, and a document that is no FHIR R4 Bundle is refused.
#include "fhir/FhirBundle.h"
#include "fhir/FhirCodes.h"
#include "shell/Global.h"
#include "tests/support/LogCapture.h"
#include "viewer/FhirHandOver.h"
#include "viewer/TransferParams.h"

#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace sarnevo {
namespace {

using J = nlohmann::json;

// The first identifier belongs to another system, so a title with #4711 shows that the patient
// number is picked by its system and not by its position in the list.
J Patient() {
    return J::parse(R"({"resourceType": "Patient", "id": "p1", "gender": "male",
        "name": [{"family": "Berger", "given": ["Anna", "Maria"]}], "birthDate": "1971-03-09",
        "identifier": [{"system": "urn:other", "value": "x-7"},
                       {"system": "https://sarnevo.example/fhir/patient-number", "value": "4711"}]})");
}

// A finding as another system writes it: SNOMED CT code, ISO 3950 or HL7 tooth code, maybe a surface.
J Finding(const std::string& type, const std::string& id, const std::string& sct, const std::string& tooth,
          const std::string& surface = "") {
    // The subject has to match the id given in Patient(), as the findings are that patient's.
    J r = {{"resourceType", type}, {"id", id}, {"subject", {{"reference", "Patient/p1"}}}};
    // J::array is spelled out because nlohmann's braced lists turn into objects when every element
    // is a pair starting with a string; coding has to stay a list, even with one entry.
    r["code"] = {{"coding", J::array({{{"system", "http://snomed.info/sct"}, {"code", sct}}})}};
    // R4 requires a status on an Observation; the other types are built without one, and a case
    // that needs one adds it itself.
    if (type == "Observation") r["status"] = "final";
    const J site = {{"coding", J::array({{{"system", "urn:iso:std:iso:3950"}, {"code", tooth}}})}};
    // In R4 an Observation has a single bodySite, while a Condition or ServiceRequest has a list
    // of them. An empty tooth leaves the field out, which is how the "no bodySite" case is made.
    if (!tooth.empty()) r["bodySite"] = type == "Observation" ? site : J::array({site});
    if (!surface.empty())
        r["extension"] = J::array(
            {{{"url", "https://sarnevo.example/fhir/StructureDefinition/surface"},
              {"valueCoding",
               {{"system", "http://terminology.hl7.org/CodeSystem/FDI-surface"}, {"code", surface}}}}});
    return r;
}

// The Patient takes entry 0 and the resources follow from entry 1 in the order given. Tests rely
// on both: one replaces entry 0 to try other patients, another expects an entry number in a log
// line.
J Bundle(std::vector<J> resources) {
    J b = {{"resourceType", "Bundle"}, {"type", "collection"}, {"entry", J::array()}};
    b["entry"].push_back({{"resource", Patient()}});
    for (auto& r : resources)
        b["entry"].push_back({{"resource", std::move(r)}});
    return b;
}

// Shared baseline of six findings that agree with each other. They are deliberately out of tooth
// order (36, 16, 11, 46, 31, 26), so the expected string also proves the sorting. The duplicate
// and contradiction cases refer to these ids and teeth, so a change here has to be carried over to
// them.
std::vector<J> GoodFindings() {
    return {Finding("Observation", "absent36", "234948008", "36"),
            Finding("Condition", "caries16", "80967001", "16", "O"),
            Finding("Observation", "crown11", "278552004", "11"),
            Finding("Observation", "root46", "66569006", "46"),
            Finding("Condition", "gums31", "4356008", "31"),
            Finding("Observation", "filling26", "109727004", "26", "MOD")};
}

// One value for each of the 256 cells of a painted surface. Every value brings its own leading
// "|", so the result is appended straight after a field, and the caller adds the closing "||":
// Cells(3) starts "|3|3|3".
std::string Cells(int v) {
    std::string s;
    for (int i = 0; i < 256; ++i)
        s += "|" + std::to_string(v);
    return s;
}

TEST(FhirImport, FindingsFromElsewhereArePlacedPerTooth) {
    const auto r = fhir::ImportBundle(Bundle(GoodFindings()).dump());
    ASSERT_TRUE(r.ok) << r.error;
    // The message after << is evaluated only when the check fails, that is when the log has an
    // entry, so front() is not called on an empty log.
    EXPECT_TRUE(r.log.empty()) << r.log.front();
    // Per tooth in slot order; a tooth absent is cleared first; the whole occlusal surface carious; a
    // filling of three surfaces paints each.
    const std::string findings = "6|0||14|11|0|4|0|-1|-1|-1||4|16|111|0" + Cells(3) + "||4|26|118|0" +
                                 Cells(27) + "||4|26|111|0" + Cells(27) + "||4|26|104|0" + Cells(27) +
                                 "||8|31|0.5||21|36||14|36|0|1|0|-1|-1|-1||15|46|0|4|0|-1|-1|-1||";
    // The surface letters become surface numbers here: O on tooth 16 gives one record with 111,
    // while MOD on tooth 26 gives three, with 118, 111 and 104. The absent tooth 36 gets its 21|36
    // ahead of its 14 record.
    EXPECT_EQ(r.strings[0], findings);
    // The bundle holds no plan, so both plan strings consist of the head record alone, with the
    // same 0 for male as the findings.
    EXPECT_EQ(r.strings[1], "6|0||");
    EXPECT_EQ(r.strings[2], "6|0||");
    EXPECT_EQ(r.title, "Anna Maria Berger, *09.03.1971, #4711");

    // What the Patient lacks stays out of the title; without a gender the head is female, as the
    // practice link does for any sex but "m".
    struct Case {
        J patient;
        std::string title, head;
    };
    const std::vector<Case> cases = {
        {J::parse(R"({"resourceType": "Patient", "name": [{"family": "Berger"}]})"), "Berger", "6|1||"},
        {J::parse(R"({"resourceType": "Patient", "gender": "unknown", "birthDate": "1971"})"), "*1971",
         "6|1||"},
        {J::parse(
             R"({"resourceType": "Patient", "name": [{"text": "Dr. A. Berger"}], "identifier": [{"value": "9"}]})"),
         "Dr. A. Berger, #9", "6|1||"},
        {J::parse(R"({"resourceType": "Patient", "gender": "male", "name": [{"family": "A\u0007B"}]})"), "",
         "6|0||"},
    };
    for (const auto& c : cases) {
        J b = Bundle({});
        // Only the Patient is swapped. With no findings in the bundle, strings[0] is nothing but
        // the head record.
        b["entry"][0]["resource"] = c.patient;
        const auto p = fhir::ImportBundle(b.dump());
        EXPECT_EQ(p.title, c.title);
        EXPECT_EQ(p.strings[0], c.head);
    }
    J none = Bundle({});
    // Bundle() adds a Patient by itself, so the list has to be emptied to get a bundle without
    // one.
    none["entry"] = J::array();
    const auto p = fhir::ImportBundle(none.dump());
    EXPECT_EQ(p.title, "");
    EXPECT_EQ(p.strings[0], "6|1||");
    EXPECT_EQ(p.log, std::vector<std::string>{
                         "the bundle has no Patient: the title is empty and the head is female"});
}

// The good findings are imported once as a baseline. Each case then adds a single resource and
// expects exactly one log line and the same three strings, so a bad resource can neither vanish
// silently nor disturb its neighbours.
TEST(FhirImport, EachBadResourceIsSkippedWithOneLineNamingIt) {
    const auto good = fhir::ImportBundle(Bundle(GoodFindings()).dump());
    ASSERT_TRUE(good.ok);
    struct Case {
        std::string name;
        J resource;
        // Left empty when the added resource is acceptable and nothing should be logged.
        std::string line; // the one log line expected
    };
    // Takes the resource by value, so each case changes a copy of its own. The key is replaced if
    // present and added if not, and calls can be nested to change several fields.
    auto with = [](J r, const std::string& key, J value) {
        r[key] = std::move(value);
        return r;
    };
    // Code and tooth are valid and tooth 12 is free in the baseline, so the depth is the one
    // reason left to skip this finding.
    J deep = Finding("Observation", "deep", "278552004", "12");
    {
        // p points at the innermost object; each round puts an empty "x" into it and steps down.
        // Thirty rounds go clearly past the limit of 24 levels.
        J* p = &deep;
        for (int i = 0; i < 30; ++i) {
            (*p)["x"] = J::object();
            p = &(*p)["x"];
        }
    }
    // Resources whose fault lies elsewhere mostly sit on tooth 21, which the baseline leaves free,
    // so no contradiction can hide the expected reason. Duplicates and contradictions use baseline
    // teeth on purpose: a crown on 11 repeats crown11, a crown on 36 clashes with absent36, and a
    // filling on 16 O meets the caries already there.
    const std::vector<Case> cases = {
        {"unknown SNOMED code", Finding("Observation", "bad", "12345678", "21"),
         "Observation/bad: skipped: unknown code http://snomed.info/sct|12345678"},
        {"unknown product code",
         with(Finding("Observation", "bad", "1", "21"), "code",
              {{"coding", J::array({{{"system", "https://sarnevo.example/fhir/CodeSystem/tooth-state"},
                                     {"code", "gold-tooth"}}})}}),
         "Observation/bad: skipped: unknown code "
         "https://sarnevo.example/fhir/CodeSystem/tooth-state|gold-tooth"},
        {"code without coding", with(Finding("Observation", "bad", "1", "21"), "code", "crown"),
         "Observation/bad: skipped: no coded code"},
        {"deciduous tooth", Finding("Observation", "bad", "278552004", "51"),
         "Observation/bad: skipped: tooth '51' is outside 11–48"},
        {"tooth 19", Finding("Condition", "bad", "80967001", "19"),
         "Condition/bad: skipped: tooth '19' is outside 11–48"},
        {"no bodySite", Finding("Observation", "bad", "278552004", ""),
         "Observation/bad: skipped: no bodySite"},
        {"bodySite of another system",
         with(Finding("Observation", "bad", "278552004", "21"), "bodySite",
              {{"coding", J::array({{{"system", "http://snomed.info/sct"}, {"code", "245575003"}}})}}),
         "Observation/bad: skipped: the bodySite names no tooth"},
        {"two teeth",
         with(Finding("Condition", "bad", "80967001", "21"), "bodySite",
              J::array({Finding("Observation", "a", "1", "21")["bodySite"],
                        Finding("Observation", "b", "1", "22")["bodySite"]})),
         "Condition/bad: skipped: names more than one tooth"},
        {"duplicate", Finding("Observation", "bad", "278552004", "11"),
         "Observation/bad: skipped: duplicate of Observation/crown11"},
        {"contradiction: crown on a missing tooth", Finding("Observation", "bad", "278552004", "36"),
         "Observation/bad: skipped: contradicts Observation/absent36"},
        {"contradiction: two root remnants differ",
         with(Finding("Observation", "bad", "66569006", "46"), "extension",
              J::array({{{"url", "https://sarnevo.example/fhir/StructureDefinition/surface"},
                         {"valueCoding", {{"code", "D"}}}}})),
         ""},
        {"contradiction: surface painted twice", Finding("Condition", "bad", "109727004", "16", "O"),
         "Condition/bad: skipped: contradicts Condition/caries16"},
        {"a restoration without surface", Finding("Observation", "bad", "109727004", "26"),
         "Observation/bad: skipped: a restoration needs a surface"},
        {"unknown surface", Finding("Observation", "bad", "109727004", "26", "X"),
         "Observation/bad: skipped: surface is not an FDI surface M, O, I, D, B, V or L or a combination"},
        {"a surface letter twice", Finding("Observation", "bad", "109727004", "27", "MOM"),
         "Observation/bad: skipped: surface is not an FDI surface M, O, I, D, B, V or L or a combination"},
        {"nested deeply", deep, "Observation/deep: skipped: nested more than 24 levels deep"},
        {"huge", with(Finding("Observation", "bad", "278552004", "21"), "note", std::string(100000, 'x')),
         "Observation/bad: skipped: larger than 64 KiB"},
        {"wrong types",
         with(Finding("Observation", "bad", "278552004", "21"), "extension",
              J::array({{{"url", "https://sarnevo.example/fhir/StructureDefinition/record-order"},
                         {"valueInteger", "3"}}})),
         "Observation/bad: skipped: record-order is not a whole number 0–1000000"},
        {"label with a separator",
         with(with(Finding("Observation", "bad", "1", "21"), "code",
                   {{"coding", J::array({{{"system", "https://sarnevo.example/fhir/CodeSystem/tooth-state"},
                                          {"code", "tooth-label"}}})}}),
              "valueString", "a||9|2"),
         "Observation/bad: skipped: the label holds '|', control characters or is too long"},
        {"entered in error",
         with(Finding("Observation", "bad", "278552004", "21"), "status", "entered-in-error"),
         "Observation/bad: skipped: status entered-in-error"},
        {"a device no finding refers to", J{{"resourceType", "Device"}, {"id", "bad"}},
         "Device/bad: skipped: no finding at a tooth refers to this Device"},
        {"a request in no plan", with(Finding("ServiceRequest", "bad", "278552004", "21"), "intent", "order"),
         "ServiceRequest/bad: skipped: a ServiceRequest in no plan"},
        {"no id", with(Finding("Observation", "", "12345678", "21"), "id", 5),
         "Observation (entry 7): skipped: unknown code http://snomed.info/sct|12345678"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto resources = GoodFindings();
        // The added resource goes last, so duplicates and contradictions are judged against
        // findings already read, and the log names the earlier one. After the Patient at entry 0
        // and six good findings it is entry 7, the number used when it has no usable id.
        resources.push_back(c.resource);
        const auto r = fhir::ImportBundle(Bundle(resources).dump());
        ASSERT_TRUE(r.ok) << r.error;
        if (c.line.empty()) {
            // Not a fault: the second remnant is another finding at another place of the root.
            EXPECT_TRUE(r.log.empty());
            continue;
        }
        // Stops the test here because the next line reads log[0]. The message has to cope with an
        // empty log itself, as that is one way to fail.
        ASSERT_EQ(r.log.size(), 1u) << (r.log.empty() ? "" : r.log[0] + " / " + r.log.back());
        EXPECT_EQ(r.log[0], c.line);
        EXPECT_EQ(r.strings, good.strings) << "the good findings stay as they were";
    }

    // A resource nested a million levels deep is read without recursion and skipped.
    std::string text = Bundle(GoodFindings()).dump();
    // Keys are dumped in alphabetical order, so nothing after "entry" contains a bracket and the
    // last ']' closes the entry list; the new entry goes in just before it. The nesting is written
    // as text because dump() is recursive and would need a million calls on a value this deep.
    text.insert(text.rfind(']'), R"(,{"resource": {"resourceType": "Observation", "id": "abyss", "x": )" +
                                     std::string(1'000'000, '[') + std::string(1'000'000, ']') + "}}");
    const auto r = fhir::ImportBundle(text);
    ASSERT_TRUE(r.ok) << r.error;
    // The resource is still named by its id, although its content was too deep to be used.
    EXPECT_EQ(r.log, std::vector<std::string>{"Observation/abyss: skipped: nested more than 24 levels deep"});
    EXPECT_EQ(r.strings, good.strings);
}

TEST(FhirImport, ADocumentThatIsNoR4BundleIsRefused) {
    struct Case {
        std::string text;
        std::string error;
    };
    // The oversized text is only spaces, which is not JSON either, so its error shows that the
    // size is checked first. The million nested brackets are a valid JSON array and get the same
    // answer as [1, 2], which shows that the depth alone does not upset the reading.
    const std::vector<Case> cases = {
        {"", "not a FHIR R4 Bundle: the file is not JSON"},
        {"{\"resourceType\": \"Bundle\", ", "not a FHIR R4 Bundle: the file is not JSON"},
        {"[1, 2]", "not a FHIR R4 Bundle: no resourceType"},
        {Patient().dump(), "not a FHIR R4 Bundle: the resource is a Patient"},
        {R"({"resourceType": "Bundle", "type": "subscription-notification"})",
         "not a FHIR R4 Bundle: type 'subscription-notification' is not an R4 Bundle type"},
        {R"({"resourceType": "Bundle"})", "not a FHIR R4 Bundle: type '' is not an R4 Bundle type"},
        {R"({"resourceType": "Bundle", "type": "collection", "entry": {}})",
         "not a FHIR R4 Bundle: entry is not a list"},
        {std::string(fhir::kMaxBundleBytes + 1, ' '), "the file is larger than 16 MiB"},
        {std::string(1'000'000, '[') + std::string(1'000'000, ']'), "not a FHIR R4 Bundle: no resourceType"},
    };
    for (const auto& c : cases) {
        const auto r = fhir::ImportBundle(c.text);
        // Some of these texts run to megabytes, so a failure message shows their first 60
        // characters.
        EXPECT_FALSE(r.ok) << c.text.substr(0, 60);
        EXPECT_EQ(r.error, c.error) << c.text.substr(0, 60);
    }
}

// The hand-over fills the record the 3D screen reads, as the practice link does, and switches to 3D.
TEST(FhirHandOver, FillsTransferParamsAsThePracticeLinkDoes) {
    bool headLoaded = false;
    // The registered loader builds nothing and just notes that it ran, which is enough to see that
    // the hand-over asked for the head scene.
    engine::SceneManager::RegisterScene(Global::LvlHead, [&](engine::Scene&) { headLoaded = true; });
    TransferParams::Clear();
    // The starting state is the opposite of what is expected later, so the checks cannot pass on
    // values that were there before.
    TransferParams::param1 = "left over";
    Global::b3dMode = false;

    fhir::ExportInput in;
    // Findings and plan differ only in the material, 9 against 13, so strings handed to the wrong
    // parameter would show up. The third is not given at all, unlike an empty string.
    in.strings = {"6|1||14|11|0|4|9|-1|-1|-1||", "6|1||14|11|0|4|13|-1|-1|-1||", std::nullopt};
    in.patient = {"Maria Müller", "27.09.1950", "1002"};
    const auto exported = fhir::ExportBundle(in);
    ASSERT_TRUE(exported.ok);
    const std::string path = ::testing::TempDir() + "fhir_handover.json";
    std::ofstream(path) << exported.bundle.dump(2);

    std::string error;
    // Stops on failure, as the checks below read the state that only a successful hand-over fills.
    ASSERT_TRUE(OpenFhirBundle(path, &error)) << error;
    EXPECT_EQ(TransferParams::param1, "6|1||14|11|0|4|9|-1|-1|-1||");
    EXPECT_EQ(TransferParams::param2, "6|1||14|11|0|4|13|-1|-1|-1||");
    EXPECT_EQ(TransferParams::param3, "6|1||") << "no alternative plan: only the head";
    EXPECT_EQ(TransferParams::paramWindowTitle, "Maria Müller, *27.09.1950, #1002");
    EXPECT_TRUE(TransferParams::bPatMode);
    EXPECT_EQ(TransferParams::patImg, nullptr);
    EXPECT_TRUE(Global::b3dMode);
    EXPECT_TRUE(headLoaded) << "the head scene is loaded as for a patient from the practice";

    // A file that is no bundle leaves the hand-over alone and says why.
    std::ofstream(path) << R"({"resourceType": "Patient"})";
    // A marker value: if the refused file touched the parameters at all, this text would be
    // overwritten.
    TransferParams::param1 = "kept";
    test::LogCapture log;
    EXPECT_FALSE(OpenFhirBundle(path, &error));
    EXPECT_EQ(error, "not a FHIR R4 Bundle: the resource is a Patient");
    EXPECT_EQ(TransferParams::param1, "kept");
    EXPECT_TRUE(log.Contains("fhir_handover.json: not a FHIR R4 Bundle"));
    // A file that does not exist takes another path than one with the wrong content, and error is
    // reused, so it must now hold the new reason.
    EXPECT_FALSE(OpenFhirBundle(path + ".absent", &error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
    std::remove(path.c_str());
    // The scenes belong to global state, so what this test loaded is unloaded before another test
    // runs.
    engine::SceneManager::UnloadAll();
}

} // namespace
} // namespace sarnevo
