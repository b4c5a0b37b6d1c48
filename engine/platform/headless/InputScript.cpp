/*
 * Turns a hand-written text of timed input events into a sorted list and feeds that list to the
 * input queue one frame at a time. Load reads a file and hands its bytes to Parse, which splits
 * each line into words, checks them by event kind and stops at the first line it cannot read, so a
 * script is either complete or absent. The small readers above Parse return nothing on bad input,
 * and Parse turns that into a message with the line number. The run loop then calls QueueFrame
 * with its frame number before the frame runs; this relies on the order Parse leaves the events
 * in.
 */
#include "engine/platform/headless/InputScript.h"

#include "engine/assets/Resources.h"
#include "engine/core/CharConv.h"
#include "engine/core/InputFile.h"
#include "engine/platform/Screen.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace engine {

namespace {
// The whole word must be a number: "1.5x" stops before the end and is refused, as are infinities
// and NaN, which would otherwise reach positions and scroll deltas.
std::optional<float> ReadFloat(std::string_view s) {
    float v = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = FromChars(s.data(), end, v);
    if (ec != std::errc() || p != end || !std::isfinite(v)) return std::nullopt;
    return v;
}
// Same whole-word rule as ReadFloat. An empty word, a leading plus sign, "12a" or a value too
// large for int gives nothing.
std::optional<int> ReadInt(std::string_view s) {
    int v = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    if (ec != std::errc() || p != end) return std::nullopt;
    return v;
}
std::optional<TouchPhase> PhaseFromName(std::string_view n) {
    if (n == "began") return TouchPhase::Began;
    if (n == "moved") return TouchPhase::Moved;
    if (n == "stationary") return TouchPhase::Stationary;
    if (n == "ended") return TouchPhase::Ended;
    if (n == "canceled" || n == "cancelled") return TouchPhase::Canceled;
    return std::nullopt;
}
// Splits at runs of spaces and tabs, so extra blanks never make empty words. The results are views
// into the line and are valid only as long as its text is.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t')
            ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}
} // namespace

std::optional<KeyCode> KeyFromName(std::string_view n) {
    static const std::pair<const char*, KeyCode> names[] = {{"escape", KeyCode::Escape},
                                                            {"back", KeyCode::Escape},
                                                            {"return", KeyCode::Return},
                                                            {"enter", KeyCode::Return},
                                                            {"backspace", KeyCode::Backspace},
                                                            {"delete", KeyCode::Delete},
                                                            {"left", KeyCode::Left},
                                                            {"right", KeyCode::Right},
                                                            {"home", KeyCode::Home},
                                                            {"end", KeyCode::End},
                                                            {"tab", KeyCode::Tab},
                                                            {"up", KeyCode::Up},
                                                            {"down", KeyCode::Down}};
    // The match is exact and case-sensitive; "back" and "enter" are second names for Escape and
    // Return.
    for (auto& [name, key] : names)
        if (n == name) return key;
    return std::nullopt;
}

bool ParseSize(std::string_view text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    // Splits at the first x only, so "1x2x3" fails because "2x3" is not a whole number, and "780x"
    // fails on its empty second half. The outputs are written only after both halves pass.
    auto w = ReadInt(text.substr(0, x)), h = ReadInt(text.substr(x + 1));
    if (!w || !h || *w <= 0 || *h <= 0 || *w > Screen::kMaxSide || *h > Screen::kMaxSide) return false;
    width = *w;
    height = *h;
    return true;
}

std::optional<InputScript> InputScript::Parse(std::string_view text, std::string* error) {
    InputScript script;
    int lineNo = 0;
    size_t pos = 0;
    // Captures lineNo by reference, so the message names the line being read when it is called.
    auto fail = [&](const std::string& why) -> std::optional<InputScript> {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    // With nl set to the text's size on the last line, pos ends one past the size and stops the
    // loop. For "a\nb" (size 3) pos goes 0, 2, 4.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        // Words does not split at a carriage return, so with Windows line ends "press" would keep
        // one and not be recognised.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t hash = line.find('#');
        // Without a '#', hash is npos and the whole line is kept. The cut comes before the kind is
        // known, so typed text cannot contain '#'.
        std::string_view content = line.substr(0, hash);
        const auto w = Words(content);
        if (w.empty()) continue;
        ScriptEvent e;
        const auto frame = ReadInt(w[0]);
        // Bounded far above any run's length, so that "press" (its release a frame later) stays a number.
        if (!frame || *frame < 1 || *frame > InputScript::kMaxFrame)
            return fail("frame number expected (1 to " + std::to_string(InputScript::kMaxFrame) + "), got '" +
                        std::string(w[0]) + "'");
        e.frame = *frame;
        if (w.size() < 2) return fail("event kind missing (touch, key, text, scroll, resize)");
        const std::string_view kind = w[1];
        if (kind == "touch") {
            if (w.size() != 6) return fail("touch needs: <frame> touch <finger> <phase> <x> <y>");
            const auto finger = ReadInt(w[2]);
            if (!finger || *finger < 0 || *finger > 31)
                return fail("finger must be 0..31, got '" + std::string(w[2]) + "'");
            const auto phase = PhaseFromName(w[3]);
            if (!phase) return fail("unknown phase '" + std::string(w[3]) + "'");
            const auto x = ReadFloat(w[4]), y = ReadFloat(w[5]);
            if (!x || !y) return fail("position must be two numbers");
            e.kind = ScriptEvent::Kind::Touch;
            e.finger = *finger;
            e.phase = *phase;
            e.position = {*x, *y};
            script.events_.push_back(e);
        } else if (kind == "key") {
            if (w.size() != 4) return fail("key needs: <frame> key <name> down|up|press");
            const auto key = KeyFromName(w[2]);
            if (!key) return fail("unknown key '" + std::string(w[2]) + "'");
            e.kind = ScriptEvent::Kind::Key;
            e.key = *key;
            if (w[3] == "down" || w[3] == "up") {
                e.down = w[3] == "down";
                script.events_.push_back(e);
            } else if (w[3] == "press") {
                // The down flag is still true from the event's default, so this is the key going
                // down; the same event is then changed into its release. "20 key escape press"
                // gives down at 20 and up at 21.
                script.events_.push_back(e);
                e.down = false;
                e.frame += 1;
                script.events_.push_back(e);
            } else {
                return fail("key action must be down, up or press");
            }
        } else if (kind == "text") {
            // The rest of the line after "text ", spaces kept.
            const size_t at = content.find("text") + 4;
            std::string_view rest = at < content.size() ? content.substr(at + 1) : std::string_view{};
            if (rest.empty()) return fail("text needs something to type");
            e.kind = ScriptEvent::Kind::Text;
            e.text = std::string(rest);
            script.events_.push_back(e);
        } else if (kind == "scroll" || kind == "resize") {
            if (w.size() != 4) return fail(std::string(kind) + " needs two numbers");
            const auto a = ReadFloat(w[2]), b = ReadFloat(w[3]);
            if (!a || !b) return fail(std::string(kind) + " needs two numbers");
            if (kind == "resize") {
                // The numbers were read as floats, which scroll needs, so a fraction such as 780.5
                // has to be refused here.
                if (*a < 1 || *b < 1 || *a > Screen::kMaxSide || *b > Screen::kMaxSide ||
                    *a != std::floor(*a) || *b != std::floor(*b))
                    return fail("resize needs whole sizes 1.." + std::to_string(Screen::kMaxSide));
                e.kind = ScriptEvent::Kind::Resize;
            } else {
                e.kind = ScriptEvent::Kind::Scroll;
            }
            e.position = {*a, *b};
            script.events_.push_back(e);
        } else {
            return fail("unknown event kind '" + std::string(kind) + "'");
        }
    }
    // Lines may come in any frame order. The sort must be stable so that events of one frame keep
    // their script order, such as a touch's began before its moved.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return script;
}

std::optional<InputScript> InputScript::Load(const std::string& path, std::string* error) {
    std::string bytes, why;
    // A script is typed by hand: a few MiB is far more than any run needs.
    if (!ReadInputFile(path, size_t(16) << 20, bytes, &why)) {
        if (error) *error = "cannot read the input script " + path + ": " + why;
        return std::nullopt;
    }
    // The events own their strings, so the script may outlive bytes. A failure reads as path, line
    // number, reason.
    auto s = Parse(bytes, &why);
    if (!s && error) *error = path + ": " + why;
    return s;
}

std::vector<ScriptEvent> InputScript::QueueFrame(int frame) const {
    std::vector<ScriptEvent> resizes;
    // Binary search for the frame's first event, which needs the order made by Parse. No position
    // is remembered, so frames may be asked for in any order, and asking twice queues the events
    // twice.
    auto it = std::lower_bound(events_.begin(), events_.end(), frame,
                               [](const ScriptEvent& e, int f) { return e.frame < f; });
    for (; it != events_.end() && it->frame == frame; ++it) {
        switch (it->kind) {
        case ScriptEvent::Kind::Touch:
            Input::QueueTouch(it->finger, it->phase, it->position);
            break;
        case ScriptEvent::Kind::Key:
            Input::QueueKey(it->key, it->down);
            break;
        case ScriptEvent::Kind::Text:
            Input::QueueText(it->text);
            break;
        case ScriptEvent::Kind::Scroll:
            Input::QueueScroll(it->position);
            break;
        case ScriptEvent::Kind::Resize:
            // Handed back in script order instead of queued, because only the caller knows what a
            // new size applies to; the window's loop ignores them.
            resizes.push_back(*it);
            break;
        }
    }
    return resizes;
}

} // namespace engine
