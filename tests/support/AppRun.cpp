/*
 * Writes the input script to a file and the settings to a command line, waits for the app to end,
 * then parses the dump files it left into an AppResult. An AppRun owns one temporary directory for
 * its lifetime. Successive Run calls share its preference file, so a later run sees what an
 * earlier one saved there, while the dumps are deleted before each run. The control pointers that
 * the Find methods return point into the result's frames, so the result must outlive them.
 */
#include "tests/support/AppRun.h"
#include "tests/support/Process.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace sarnevo::test {

namespace {
// A file that can't be opened gives an empty string, which Run then reads as a dump without
// frames.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
// Rounds to one decimal: 12.34 becomes 12.3, and a dpi of 160 becomes 160.0.
std::string Num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", static_cast<double>(v));
    return b;
}
} // namespace

const DumpedControl* DumpedFrame::Find(std::string_view text, std::string_view kind) const {
    for (const auto& c : controls)
        if (c.text == text && (kind.empty() || c.kind == kind)) return &c;
    return nullptr;
}
const DumpedControl* DumpedFrame::FindName(std::string_view name, std::string_view kind) const {
    for (const auto& c : controls)
        if (c.name == name && (kind.empty() || c.kind == kind)) return &c;
    return nullptr;
}
// Controls dumped without a picture keep an empty image, so an empty argument finds the first of
// those.
const DumpedControl* DumpedFrame::FindImage(std::string_view image) const {
    for (const auto& c : controls)
        if (c.image == image) return &c;
    return nullptr;
}

void Script::Tap(int frame, engine::Vector2 at, int finger) {
    Line(std::to_string(frame) + " touch " + std::to_string(finger) + " began " + Num(at.x) + " " +
         Num(at.y));
    Line(std::to_string(frame + 1) + " touch " + std::to_string(finger) + " ended " + Num(at.x) + " " +
         Num(at.y));
}
// With frame 10 and 6 steps the touch begins in frame 10, moves in frames 11 to 16 and ends in
// frame 17.
void Script::Drag(int frame, engine::Vector2 from, engine::Vector2 to, int steps, int finger) {
    const std::string f = " touch " + std::to_string(finger) + " ";
    Line(std::to_string(frame) + f + "began " + Num(from.x) + " " + Num(from.y));
    for (int i = 1; i <= steps; ++i) {
        // The last step has the factor 1 and so reaches the target before the release. With 0
        // steps the loop is skipped and nothing is divided by zero.
        const engine::Vector2 p = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
        Line(std::to_string(frame + i) + f + "moved " + Num(p.x) + " " + Num(p.y));
    }
    Line(std::to_string(frame + steps + 1) + f + "ended " + Num(to.x) + " " + Num(to.y));
}
void Script::Key(int frame, std::string_view key) {
    Line(std::to_string(frame) + " key " + std::string(key) + " press");
}

// The static empty frame lets a test search the result of a run that dumped nothing and get
// nullptr, where back() on an empty vector would be undefined.
const DumpedFrame& AppResult::last() const {
    static const DumpedFrame none;
    return frames.empty() ? none : frames.back();
}

AppRun::AppRun(std::string app) : app_(std::move(app)) {
    // mkdtemp replaces the X's in place, so this has to be a writable array, not a pointer to a
    // literal.
    char tmpl[] = "/tmp/sarnevo-apprun-XXXXXX";
    const char* d = ::mkdtemp(tmpl);
    dir_ = d ? d : "/tmp";
    prefs_ = dir_ + "/prefs.json";
}

AppRun::~AppRun() {
    std::error_code ec;
    // If mkdtemp failed, dir_ is the shared /tmp itself, which must not be deleted.
    if (dir_ != "/tmp") std::filesystem::remove_all(dir_, ec);
}

AppResult AppRun::Run(int frames, int every) {
    const std::string exe = std::string(SARNEVO_APP_DIR) + "/" + app_;
    const std::string scriptFile = dir_ + "/input.txt", dump = dir_ + "/gui.jsonl",
                      scene = dir_ + "/scene.json";
    // The temporary stream is flushed and closed at the end of this statement, so the script is
    // complete on disk before the app starts.
    std::ofstream(scriptFile, std::ios::binary | std::ios::trunc) << script.text;
    std::error_code ec;
    // If the app ended before writing its dumps, those of an earlier Run would be taken for this
    // one's. The error code overload doesn't throw on failure.
    std::filesystem::remove(dump, ec);
    std::filesystem::remove(scene, ec);
    // Every diagnostic line, so that a test sees what the log file would hold.
    std::vector<std::string> argv = {exe,
                                     "--verbose",
                                     "--headless",
                                     "--size",
                                     size,
                                     "--dpi",
                                     Num(dpi),
                                     "--lang",
                                     lang,
                                     "--frames",
                                     std::to_string(frames),
                                     "--prefs",
                                     prefs_,
                                     "--input",
                                     scriptFile,
                                     "--gui-dump",
                                     dump,
                                     "--scene-dump",
                                     scene};
    if (every > 0) argv.insert(argv.end(), {"--screenshot-every", std::to_string(every)});
    argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
    AppResult r;
    // The leak checker's own tracer now and then crashes at exit (its "fatal error", never a leak
    // report) while the sanitizer build runs many apps side by side. That says nothing about the app:
    // such a run is made again from the same preferences, up to three times (on a loaded machine it
    // happens more often). A leak report still fails the run.
    const bool hadPrefs = std::filesystem::exists(prefs_);
    // Read before the first attempt, because the app may have changed the file by the time it
    // crashes.
    const std::string prefsBefore = hadPrefs ? ReadFile(prefs_) : "";
    // Attempts 0 to 3, so at most four runs. The last one's exit code and output stand, even if
    // the checker crashed again.
    for (int attempt = 0;; ++attempt) {
        const Output o = RunProgram(argv, {}, "", std::chrono::minutes(10));
        r.exitCode = o.exitCode;
        r.output = o.out + o.err;
        if (attempt >= 3 || r.output.find("LeakSanitizer has encountered a fatal error") == std::string::npos)
            break;
        std::fprintf(stderr, "apprun: the leak checker crashed at the app's exit; running it once more\n");
        if (hadPrefs)
            std::ofstream(prefs_, std::ios::binary | std::ios::trunc) << prefsBefore;
        else
            std::filesystem::remove(prefs_, ec);
        std::filesystem::remove(dump, ec);
        std::filesystem::remove(scene, ec);
    }
    std::istringstream lines(ReadFile(dump));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        // With exceptions off, a malformed line, such as one cut short when the app was killed,
        // comes back as discarded and is skipped.
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded()) continue;
        DumpedFrame f;
        f.frame = j.value("frame", 0);
        f.page = j.value("page", "");
        for (const auto& c : j.value("controls", nlohmann::json::array())) {
            DumpedControl d;
            d.kind = c.value("kind", "");
            d.text = c.value("text", "");
            d.name = c.value("name", "");
            // value() would throw on an image that is present but null, so the type is checked
            // first.
            if (c.contains("image") && c["image"].is_string()) d.image = c["image"].get<std::string>();
            const auto& rc = c["rect"];
            d.rect =
                engine::Rect(rc[0].get<float>(), rc[1].get<float>(), rc[2].get<float>(), rc[3].get<float>());
            d.tap = {c["tap"][0].get<float>(), c["tap"][1].get<float>()};
            d.on = c.value("on", false);
            d.focused = c.value("focused", false);
            d.enabled = c.value("enabled", true);
            f.controls.push_back(std::move(d));
        }
        r.frames.push_back(std::move(f));
        r.rawFrames.push_back(j);
    }
    // A missing or malformed scene dump gives a discarded value here, not an exception.
    r.scene = nlohmann::json::parse(ReadFile(scene), nullptr, false);
    return r;
}

} // namespace sarnevo::test
