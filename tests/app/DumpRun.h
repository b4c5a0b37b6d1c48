// Runs the built app headless with an input script and reads what it reports as raw JSON: the GUI dump (one
// JSON line per dumped frame), the scene dump and the log. Controls are found by their text or picture in a
// dump and pressed at their tap point in a later script; nothing is placed by hand.
#pragma once

#include "tests/support/AppRun.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace sarnevo::apptest {

using nlohmann::json;

struct DumpedRun {
    int status = -1;
    std::vector<json> frames; // dumped frames, in order
    json scene;               // the scene dump at the end
    std::string log;          // what the app wrote to stdout and stderr
    const json& last() const { return frames.back(); }
    // The first dumped frame whose page is page, or nullptr.
    const json* FirstOnPage(const std::string& page) const {
        for (const json& f : frames)
            if (f["page"] == page) return &f;
        return nullptr;
    }
};

// A control of a dumped frame whose text (and kind, when given) matches; nullptr if none.
inline const json* FindControl(const json& frame, const std::string& text, const std::string& kind = "") {
    for (const json& c : frame["controls"])
        if (c["text"] == text && (kind.empty() || c["kind"] == kind)) return &c;
    return nullptr;
}
// A control of a dumped frame by its accessible name (and kind, when given); nullptr if none.
inline const json* FindNamed(const json& frame, const std::string& name, const std::string& kind = "") {
    for (const json& c : frame["controls"])
        if (c.value("name", "") == name && (kind.empty() || c["kind"] == kind)) return &c;
    return nullptr;
}
inline std::vector<const json*> Controls(const json& frame, const std::function<bool(const json&)>& pred) {
    std::vector<const json*> out;
    for (const json& c : frame["controls"])
        if (pred(c)) out.push_back(&c);
    return out;
}

// Script lines that press a control: down in one frame, up in the next.
inline std::string Press(const json& control, int frame) {
    std::ostringstream s;
    const float x = control["tap"][0], y = control["tap"][1];
    s << frame << " touch 0 began " << x << " " << y << "\n"
      << frame + 1 << " touch 0 ended " << x << " " << y << "\n";
    return s.str();
}
// Holds a control from frame to frame + frames.
inline std::string Hold(const json& control, int frame, int frames) {
    std::ostringstream s;
    const float x = control["tap"][0], y = control["tap"][1];
    s << frame << " touch 0 began " << x << " " << y << "\n"
      << frame + frames << " touch 0 ended " << x << " " << y << "\n";
    return s.str();
}

// Runs `sarnevo --headless` (German) with the options and script; every frame is dumped.
inline DumpedRun RunApp(const std::vector<std::string>& options, const std::string& script = "",
                        int frames = 12) {
    test::AppRun app;
    app.lang = "de";
    app.extraArgs = options;
    app.script.text = script;
    test::AppResult r = app.Run(frames, 1);
    DumpedRun d;
    d.status = r.exitCode;
    d.frames = std::move(r.rawFrames);
    d.scene = std::move(r.scene);
    d.log = std::move(r.output);
    return d;
}

// One step of a walk through the app: press the control with this accessible name, or type text into
// the field that has the focus.
struct Step {
    std::string press;
    std::string type;
};

// Runs the app and takes the steps one after another, each control found by its name in the dump of
// the run before (the last control of that name: a page's own control comes after its header and
// toolbar). settle frames follow each press. Stops with a failed assertion at a name it cannot find
// and returns what it has so far.
inline DumpedRun Walk(const std::vector<std::string>& options, const std::vector<Step>& steps, int settle = 6,
                      int start = 8) {
    std::string script;
    int frame = start;
    DumpedRun r = RunApp(options, script, frame);
    for (const Step& s : steps) {
        if (r.frames.empty()) {
            ADD_FAILURE() << "the app dumped nothing: " << r.log;
            return r;
        }
        if (!s.type.empty()) {
            script += std::to_string(frame + 1) + " text " + s.type + "\n";
            frame += 2;
        } else {
            const json* found = nullptr;
            for (const json& c : r.last()["controls"])
                if (c.value("name", "") == s.press) found = &c;
            if (!found) {
                ADD_FAILURE() << "no control named \"" << s.press << "\" on page " << r.last()["page"];
                return r;
            }
            script += Press(*found, frame + 1);
            frame += 2 + settle;
        }
        r = RunApp(options, script, frame);
    }
    return r;
}

// Scene-dump objects whose name passes pred.
inline std::vector<const json*> Objects(const json& scene,
                                        const std::function<bool(const std::string&)>& pred) {
    std::vector<const json*> out;
    for (const json& o : scene["objects"])
        if (pred(o["name"].get<std::string>())) out.push_back(&o);
    return out;
}
inline bool Shown(const json& scene, const std::string& name) {
    return !Objects(scene, [&](const std::string& n) { return n == name; }).empty();
}

} // namespace sarnevo::apptest
