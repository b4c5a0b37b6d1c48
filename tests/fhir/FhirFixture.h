// Findings string -> bundle text -> findings strings, and the scene each string shows.
#pragma once

#include "tests/scene/HeadScene.h"

#include "fhir/FhirBundle.h"
#include "scene/SceneDump.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sarnevo::test {

inline const engine::NumberFormat kDot{".", ","};
inline const engine::NumberFormat kComma{",", "."};

struct NamedFindings {
    std::string name;
    std::string findings;
};

// tests/fhir/states.txt: one state a line, "name<TAB>findings".
inline std::vector<NamedFindings> ReadStates() {
    std::ifstream in(std::string(SARNEVO_SOURCE_DIR) + "/tests/fhir/states.txt");
    std::vector<NamedFindings> out;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        out.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return out;
}

// The gallery's findings as its 3D button hands them over: "6|0||" in front.
inline std::vector<NamedFindings> ReadCatalogue() {
    std::ifstream in(std::string(SARNEVO_SOURCE_DIR) + "/content/img.json");
    const auto doc = nlohmann::ordered_json::parse(in, nullptr, false);
    std::vector<NamedFindings> out;
    if (!doc.is_object()) return out;
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (auto p = it->find("Param3D"); p != it->end() && p->is_string() && !p->get<std::string>().empty())
            out.push_back({it.key(), "6|0||" + p->get<std::string>()});
    return out;
}

struct RoundTrip {
    fhir::ExportResult exported;
    fhir::ImportResult imported;
};

// The same string as findings and as both plans, through the bundle's text.
inline RoundTrip Through(const std::string& findings, bool plans = true) {
    fhir::ExportInput in;
    in.strings[0] = findings;
    if (plans) in.strings[1] = in.strings[2] = findings;
    in.patient = {"Hans Müller", "1960-02-01", "1001"};
    RoundTrip r;
    r.exported = fhir::ExportBundle(in);
    r.imported = fhir::ImportBundle(r.exported.bundle.dump());
    return r;
}

// The scene after a findings string read on a device with the given number format, as scene-dump
// prints it.
inline nlohmann::ordered_json SceneOf(Interface& itf, const std::string& findings,
                                      const engine::NumberFormat& fmt) {
    engine::Application::SetNumberFormat(fmt);
    Interface::SetBefund(findings, "", "");
    itf.ShowBefund(0);
    for (int i = 0; i < 30 && itf.runningRoutines() > 0; ++i)
        engine::Engine::Frame(1.0f / 60.0f);
    engine::Engine::Frame(1.0f / 60.0f); // morph routines switch their updaters off again
    return DumpScene(itf);
}

// The first few differences, for a failure message.
inline std::string Differences(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b) {
    const auto patch = nlohmann::json::diff(nlohmann::json(a), nlohmann::json(b));
    std::string out;
    for (size_t i = 0; i < patch.size() && i < 4; ++i)
        out += patch[i].dump().substr(0, 300) + "\n";
    return out;
}

} // namespace sarnevo::test
