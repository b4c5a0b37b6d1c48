// Runs the app itself headless, as a person or CI would, and reads what it showed: the GUI dump (one
// JSON line per dumped frame), the scene dump and the exit code. Screen tests press controls by the
// text, accessible name or picture the dump reports, never by coordinates of their own.
//
//   AppRun run;                                  // the main edition, a throwaway preference file
//   auto first = run.Run(10);                    // 10 frames, dump of the last
//   auto ok = first.Find("continue to the App");
//   run.script.Tap(12, ok->tap);                 // press it in the next run's frame 12
//   auto second = run.Run(20, 5);                // dumps of frames 5, 10, 15, 20
#pragma once

#include "engine/core/Math.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sarnevo::test {

// One drawn control of a dumped frame.
struct DumpedControl {
    std::string kind, text, name, image; // name: the accessible name
    engine::Rect rect;                   // pixels, origin top left
    engine::Vector2 tap;                 // input coordinates, origin bottom left
    bool on = false, focused = false, enabled = true;
};

struct DumpedFrame {
    int frame = 0;
    std::string page;
    std::vector<DumpedControl> controls;
    // The first control with this exact text (and kind, if given); nullptr if none.
    const DumpedControl* Find(std::string_view text, std::string_view kind = "") const;
    const DumpedControl* FindImage(std::string_view image) const;
    // The first control with this accessible name (and kind, if given); nullptr if none.
    const DumpedControl* FindName(std::string_view name, std::string_view kind = "") const;
    bool Has(std::string_view text) const { return Find(text) != nullptr; }
};

// Lines of an input script, built up by frame.
struct Script {
    std::string text;
    void Tap(int frame, engine::Vector2 at, int finger = 0); // began in frame, ended in frame + 1
    void Drag(int frame, engine::Vector2 from, engine::Vector2 to, int steps = 6, int finger = 0);
    void Key(int frame, std::string_view key = "escape");
    void Line(const std::string& line) { text += line + "\n"; }
};

struct AppResult {
    int exitCode = -1;
    std::vector<DumpedFrame> frames;
    nlohmann::json scene;                  // the scene dump
    std::vector<nlohmann::json> rawFrames; // the dumped frames as the app wrote them
    std::string output;                    // what the app wrote to stdout and stderr
    const DumpedFrame& last() const;
};

class AppRun {
public:
    // app: the executable's name in the build's bin folder ("sarnevo", "sarnevo-tolmira").
    explicit AppRun(std::string app = "sarnevo");
    ~AppRun();
    AppRun(const AppRun&) = delete;
    AppRun& operator=(const AppRun&) = delete;

    Script script; // input for the next run (kept; clear it yourself)
    std::string size = "1248x780";
    float dpi = 160;
    std::string lang = "en";
    std::vector<std::string> extraArgs;

    // Runs frames frames; dumps every `every`-th frame and the last (every 0: the last only).
    AppResult Run(int frames, int every = 0);
    const std::string& prefsFile() const { return prefs_; }

private:
    std::string app_, dir_, prefs_;
};

} // namespace sarnevo::test
