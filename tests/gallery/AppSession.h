// Plays a growing input script on the app (tests/support/AppRun.h) and keeps count of its frames, so
// that a test says what the user does next (tap, drag, pinch, back key) and reads the frame after.
// Controls are pressed by their text or picture at the tap point the dump gives, never at fixed
// coordinates. Each Run starts the app again and plays the whole script so far: frames have a fixed
// length, so a run repeats the earlier ones and then goes on.
#pragma once

#include "engine/core/Math.h"
#include "tests/support/AppRun.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sarnevo::test {

using Control = DumpedControl;

// A dumped frame with the look-ups the gallery pages need.
struct Dump : DumpedFrame {
    const Control* StartingWith(std::string_view prefix, std::string_view kind = "") const {
        for (const Control& c : controls)
            if (c.text.starts_with(prefix) && (kind.empty() || c.kind == kind)) return &c;
        return nullptr;
    }
    const Control* WithImage(std::string_view image, std::string_view kind = "") const {
        for (const Control& c : controls)
            if (c.image == image && (kind.empty() || c.kind == kind)) return &c;
        return nullptr;
    }
    std::vector<const Control*> OfKind(std::string_view kind) const {
        std::vector<const Control*> out;
        for (const Control& c : controls)
            if (c.kind == kind) out.push_back(&c);
        return out;
    }
    // The viewer's picture: the drawn texture of a file below "Gallery/".
    const Control* Picture() const {
        for (const Control& c : controls)
            if (c.kind == "image" && c.image.starts_with("Gallery/")) return &c;
        return nullptr;
    }
};

class AppSession {
public:
    AppSession(std::string lang, int width, int height, std::filesystem::path assets = {}, float dpi = 160)
        : width_(width), height_(height) {
        run_.lang = std::move(lang);
        run_.size = std::to_string(width) + "x" + std::to_string(height);
        run_.dpi = dpi;
        if (!assets.empty()) run_.extraArgs = {"--assets", assets.string()};
    }

    // Plays the script and `extra` frames more; the dump of the last frame.
    const Dump& Run(int extra = 4) {
        frame_ += extra;
        AppResult r = run_.Run(frame_);
        exitCode = r.exitCode;
        log = std::move(r.output);
        scene_ = std::move(r.scene);
        dump_ = Dump{};
        if (!r.frames.empty()) static_cast<DumpedFrame&>(dump_) = r.frames.back();
        return dump_;
    }
    // Runs until pred holds on the dump, a few frames more each time, within a bound of frames.
    template <class Pred> bool RunUntil(Pred pred, int maxFrames = 240) {
        for (int step = 2, spent = 0; spent < maxFrames; spent += step, step *= 2)
            if (pred(Run(step))) return true;
        return false;
    }
    const Dump& dump() const { return dump_; }
    const nlohmann::json& scene() const { return scene_; }

    // --- input, queued after the frames played so far ---
    void Touch(int finger, const char* phase, engine::Vector2 p, int atFrame) {
        run_.script.Line(std::to_string(atFrame) + " touch " + std::to_string(finger) + " " + phase + " " +
                         std::to_string(p.x) + " " + std::to_string(p.y));
    }
    void Tap(engine::Vector2 p) {
        run_.script.Tap(++frame_, p);
        ++frame_;
    }
    // Presses a control of the last dump (a test that asks for a missing one has already failed).
    void Press(const Control* c) {
        if (c) Tap(c->tap);
    }
    // Down, held for `frames`, up at the same place.
    void Hold(engine::Vector2 p, int frames) {
        Touch(0, "began", p, ++frame_);
        frame_ += frames;
        Touch(0, "ended", p, frame_);
    }
    void Drag(engine::Vector2 from, engine::Vector2 to, int steps = 6) {
        run_.script.Drag(++frame_, from, to, steps);
        frame_ += steps + 1;
    }
    // Two fingers on a horizontal line through c, from a gap of g0 to g1 pixels, `framesPerStep`
    // frames per step (slow steps test the speed rule).
    void Pinch(engine::Vector2 c, float g0, float g1, int steps = 6, int framesPerStep = 1) {
        ++frame_;
        Touch(0, "began", {c.x - g0 / 2, c.y}, frame_);
        Touch(1, "began", {c.x + g0 / 2, c.y}, frame_);
        for (int i = 1; i <= steps; ++i) {
            frame_ += framesPerStep;
            const float g = g0 + (g1 - g0) * (static_cast<float>(i) / steps);
            Touch(0, "moved", {c.x - g / 2, c.y}, frame_);
            Touch(1, "moved", {c.x + g / 2, c.y}, frame_);
        }
        ++frame_;
        Touch(0, "ended", {c.x - g1 / 2, c.y}, frame_);
        Touch(1, "ended", {c.x + g1 / 2, c.y}, frame_);
    }
    void BackKey() { run_.script.Key(++frame_); }

    // Starts the app and closes the banner window offered over the first page.
    const Dump& Start() {
        Run(4);
        Press(dump_.Find(run_.lang == "de" ? "weiter zur App" : "continue to the App"));
        return Run(3);
    }

    int exitCode = 0;
    std::string log; // what the app wrote in the last run

    int width() const { return width_; }
    int height() const { return height_; }

private:
    AppRun run_;
    int width_, height_;
    int frame_ = 0;
    Dump dump_;
    nlohmann::json scene_;
};

} // namespace sarnevo::test
