// Runs the built app headless with an input script and reads what it reports as raw JSON: the GUI dump (one
// JSON line per dumped frame), the scene dump and the log. Controls are found by their text or picture in a
// dump and pressed at their tap point in a later script; nothing is placed by hand.
#pragma once

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace sarnevo::apptest {

using nlohmann::json;

struct AppResult {
    int status = -1;
    std::vector<json> frames; // dumped frames, in order
    json scene;               // the scene dump at the end
    std::string log;          // what the app wrote to stderr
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

// Runs `sarnevo --headless` with the options and script; every frame is dumped.
inline AppResult RunApp(const std::vector<std::string>& options, const std::string& script = "",
                        int frames = 12) {
    static int runs = 0;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("sarnevo-app-test-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
    std::filesystem::create_directories(dir);
    const std::string scriptFile = (dir / "input.txt").string(), gui = (dir / "gui.jsonl").string(),
                      sceneFile = (dir / "scene.json").string(), log = (dir / "log.txt").string();
    std::ofstream(scriptFile) << script;
    // Every diagnostic line on stderr, which the result keeps as its log.
    std::vector<std::string> args = {SARNEVO_APP_EXE,
                                     "--verbose",
                                     "--headless",
                                     "--frames",
                                     std::to_string(frames),
                                     "--input",
                                     scriptFile,
                                     "--gui-dump",
                                     gui,
                                     "--scene-dump",
                                     sceneFile,
                                     "--screenshot-every",
                                     "1",
                                     "--prefs",
                                     (dir / "prefs.json").string(),
                                     "--lang",
                                     "de"};
    args.insert(args.end(), options.begin(), options.end());
    AppResult r;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 2);
        ::dup2(fd, 1);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(gui);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) r.frames.push_back(json::parse(line));
    std::ifstream sc(sceneFile);
    if (sc) r.scene = json::parse(sc, nullptr, false);
    std::ifstream lg(log);
    r.log.assign(std::istreambuf_iterator<char>(lg), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(dir);
    return r;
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
inline AppResult Walk(const std::vector<std::string>& options, const std::vector<Step>& steps, int settle = 6,
                      int start = 8) {
    std::string script;
    int frame = start;
    AppResult r = RunApp(options, script, frame);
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
