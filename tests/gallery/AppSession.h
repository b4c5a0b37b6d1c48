// Runs the app headless with a generated input script and reads its GUI dump, so that tests press
// controls by their text (or picture) at the tap point the dump gives, never at fixed coordinates.
// Each Run starts the app again and plays the whole script so far: frames have a fixed length, so a
// run repeats the earlier ones and then goes on.
#pragma once

#include "engine/core/Math.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace sarnevo::test {

struct Control {
    std::string kind, text, image;
    engine::Rect rect;   // screen pixels, origin top left
    engine::Vector2 tap; // input coordinates, origin bottom left
    bool on = false;
};

struct Dump {
    int frame = 0;
    std::string page;
    std::vector<Control> controls;

    const Control* Find(std::string_view text, std::string_view kind = "") const {
        for (const Control& c : controls)
            if (c.text == text && (kind.empty() || c.kind == kind)) return &c;
        return nullptr;
    }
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
    // The picture of the viewer: the drawn texture, or the placeholder box under the title bar.
    const Control* Picture() const {
        for (const Control& c : controls)
            if (c.kind == "image" && c.image.starts_with("Gallery/")) return &c;
        return nullptr;
    }
};

class AppSession {
public:
    AppSession(std::string lang, int width, int height, std::filesystem::path assets = {}, float dpi = 160)
        : lang_(std::move(lang)), width_(width), height_(height), dpi_(dpi), assets_(std::move(assets)) {
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("sarnevo-session-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(dir_);
    }
    ~AppSession() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    // Plays the script and `extra` frames more; the dump of the last frame.
    const Dump& Run(int extra = 4) {
        frame_ += extra;
        {
            std::ofstream s(dir_ / "input.txt", std::ios::trunc);
            for (const std::string& l : script_)
                s << l << "\n";
        }
        std::ostringstream cmd;
        cmd << '"' << SARNEVO_APP << "\" --headless --size " << width_ << "x" << height_ << " --dpi " << dpi_
            << " --frames " << frame_ << " --lang " << lang_ << " --prefs \""
            << (dir_ / "prefs.json").string() << "\" --input \"" << (dir_ / "input.txt").string()
            << "\" --gui-dump \"" << (dir_ / "gui.jsonl").string() << "\" --scene-dump \""
            << (dir_ / "scene.json").string() << '"';
        if (!assets_.empty()) cmd << " --assets \"" << assets_.string() << '"';
        cmd << " 2> \"" << (dir_ / "log.txt").string() << '"';
        exitCode = std::system(cmd.str().c_str());
        log = Slurp(dir_ / "log.txt");
        dump_ = Dump{};
        std::istringstream lines(Slurp(dir_ / "gui.jsonl"));
        std::string line, last;
        while (std::getline(lines, line))
            if (!line.empty()) last = line;
        if (!last.empty()) {
            const auto j = nlohmann::json::parse(last);
            dump_.frame = j.at("frame").get<int>();
            dump_.page = j.at("page").get<std::string>();
            for (const auto& c : j.at("controls")) {
                Control k;
                k.kind = c.at("kind").get<std::string>();
                k.text = c.at("text").get<std::string>();
                k.image = c.at("image").is_string() ? c.at("image").get<std::string>() : "";
                const auto& r = c.at("rect");
                k.rect =
                    engine::Rect(r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>());
                k.tap = {c.at("tap")[0].get<float>(), c.at("tap")[1].get<float>()};
                k.on = c.at("on").get<bool>();
                dump_.controls.push_back(std::move(k));
            }
        }
        return dump_;
    }
    // Runs until pred holds on the dump, a few frames more each time, within a bound of frames.
    template <class Pred> bool RunUntil(Pred pred, int maxFrames = 240) {
        for (int step = 2, spent = 0; spent < maxFrames; spent += step, step *= 2)
            if (pred(Run(step))) return true;
        return false;
    }
    const Dump& dump() const { return dump_; }
    std::string SceneDump() const { return Slurp(dir_ / "scene.json"); }

    // --- input, queued after the frames played so far ---
    void Touch(int finger, const char* phase, engine::Vector2 p, int atFrame) {
        script_.push_back(std::to_string(atFrame) + " touch " + std::to_string(finger) + " " + phase + " " +
                          std::to_string(p.x) + " " + std::to_string(p.y));
    }
    void Tap(engine::Vector2 p) {
        Touch(0, "began", p, ++frame_);
        Touch(0, "ended", p, ++frame_);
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
        Touch(0, "began", from, ++frame_);
        for (int i = 1; i <= steps; ++i)
            Touch(0, "moved", from + (to - from) * (static_cast<float>(i) / steps), ++frame_);
        Touch(0, "ended", to, ++frame_);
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
    void BackKey() { script_.push_back(std::to_string(++frame_) + " key escape press"); }
    void Wait(int frames) { frame_ += frames; }

    // Starts the app and closes the banner window offered over the first page.
    const Dump& Start() {
        Run(4);
        Press(dump_.Find(lang_ == "de" ? "weiter zur App" : "continue to the App"));
        return Run(3);
    }

    int exitCode = 0;
    std::string log; // the app's log of the last run

    int width() const { return width_; }
    int height() const { return height_; }

private:
    static std::string Slurp(const std::filesystem::path& f) {
        std::ifstream in(f, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string lang_;
    int width_, height_;
    float dpi_;
    std::filesystem::path assets_, dir_;
    std::vector<std::string> script_;
    int frame_ = 0;
    Dump dump_;
};

} // namespace sarnevo::test
