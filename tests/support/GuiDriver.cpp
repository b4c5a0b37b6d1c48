/*
 * Runs a test's GUI function inside the real frame loop and feeds it synthetic input. The
 * constructor sets up screen, input, GUI passes and a scene whose single component calls that
 * function; the destructor takes them down again. Pointer, key and text methods queue an event and
 * run a frame, so its effect is visible when they return. Lookups read the records of the last
 * repaint, and Press and Type use them to find where to tap.
 */
#include "tests/support/GuiDriver.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/gui/DrawListRaster.h"
#include "engine/gui/GUIPasses.h"
#include "engine/platform/Screen.h"
#include "engine/platform/headless/Headless.h"

#include <algorithm>

namespace sarnevo::test {

using namespace engine;

namespace {
class OnGUIComponent : public Component {
public:
    // Points at the driver's own onGUI_, so the scene has to be gone before the driver's members
    // are destroyed.
    std::function<void()>* fn = nullptr;
    void OnGUI() override {
        if (fn && *fn) (*fn)();
    }
};
constexpr float kDt = 1.0f / 60.0f;
// One id for every phase, so that began, moved and ended belong to the same touch.
constexpr int kFinger = 7;
} // namespace

// The old metrics are saved in the initialiser list, before the body can change the screen.
GuiDriver::GuiDriver(std::function<void()> onGUI, int width, int height, float dpi)
    : onGUI_(std::move(onGUI)), width_(width), height_(height), savedWidth_(Screen::width()),
      savedHeight_(Screen::height()), savedDpi_(Screen::dpi()) {
    Input::Reset();
    Time::Reset();
    // With the headless backend open the screen is its framebuffer; otherwise the driver sets it.
    if (!Headless::IsOpen()) Screen::SetMetrics(width, height, dpi);
    // Read back because an open headless framebuffer may differ from the size asked for; ToInput
    // and Pixels rely on the real one.
    width_ = Screen::width();
    height_ = Screen::height();
    Screen::SetKeyboardRequested(false);
    GUIPasses::Reset();
    // The headless backend has its own input stage; a second one would swallow touch phases.
    if (!Headless::IsOpen()) inputHook_ = Engine::AddHook(Engine::Stage::Input, [] { Input::BeginFrame(); });
    GUI::Install();
    // Recording has to be on before the first frame, since Controls() reads what it collects.
    GUIDebug::SetRecording(true);
    SceneManager::CreateEmptyScene("gui-test");
    GameObject::Create("gui")->AddComponent<OnGUIComponent>()->fn = &onGUI_;
    // One frame up front, so a test can look up controls straight after construction.
    Frame();
}

GuiDriver::~GuiDriver() {
    // The scene goes first, while onGUI_ still exists for its component.
    SceneManager::UnloadAll();
    GUI::Uninstall();
    // Zero means that the constructor added no hook.
    if (inputHook_ != 0) Engine::RemoveHook(inputHook_);
    GUIPasses::Reset();
    Input::Reset();
    GUIDebug::SetRecording(false);
    if (!Headless::IsOpen()) Screen::SetMetrics(savedWidth_, savedHeight_, savedDpi_);
    Screen::SetKeyboardRequested(false);
}

void GuiDriver::Frame(int n) {
    for (int i = 0; i < n; ++i)
        Engine::Frame(kDt);
}

// Input has its origin at the bottom left: on a screen 780 high, y 25 becomes 755.
Vector2 GuiDriver::ToInput(Vector2 p) const {
    return {p.x, static_cast<float>(height_) - p.y};
}

void GuiDriver::Down(Vector2 px) {
    Input::QueueTouch(kFinger, TouchPhase::Began, ToInput(px));
    Frame();
}
void GuiDriver::Move(Vector2 px) {
    Input::QueueTouch(kFinger, TouchPhase::Moved, ToInput(px));
    Frame();
}
void GuiDriver::Up(Vector2 px) {
    Input::QueueTouch(kFinger, TouchPhase::Ended, ToInput(px));
    Frame();
}
void GuiDriver::Tap(Vector2 px) {
    Down(px);
    Up(px);
}

void GuiDriver::Drag(Vector2 from, Vector2 to, int steps) {
    Down(from);
    // At least one step avoids dividing by zero. Dragging from x 0 to 100 in 4 steps moves to 25,
    // 50, 75 and 100, in 6 frames with down and up.
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i)
        Move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    Up(to);
}

bool GuiDriver::Press(std::string_view text, std::string_view kind) {
    const ControlRecord* r = Find(text, kind);
    if (!r) return false;
    // The centre is computed before Tap runs its frames, so the record is not needed once a new
    // repaint replaces it.
    Tap(r->screenRect.center());
    return true;
}

bool GuiDriver::Type(std::string_view fieldText, std::string_view typed) {
    const ControlRecord* field = nullptr;
    for (const ControlRecord& r : Controls())
        if ((r.kind == "TextField" || r.kind == "PasswordField") &&
            (fieldText.empty() || r.text == fieldText)) {
            field = &r;
            break;
        }
    if (!field) return false;
    // The tap comes first to give the field the focus; the text follows in a frame of its own.
    Tap(field->screenRect.center());
    TypeText(typed);
    return true;
}

void GuiDriver::TypeText(std::string_view utf8) {
    Input::QueueText(std::string(utf8));
    Frame();
}

// Press and release take a frame each, two in all.
void GuiDriver::Key(KeyCode key) {
    Input::QueueKey(key, true);
    Frame();
    Input::QueueKey(key, false);
    Frame();
}

// The first match in the list wins. The pointer refers to the last repaint's records, so look the
// control up again after running a frame.
const ControlRecord* GuiDriver::Find(std::string_view text, std::string_view kind) const {
    for (const ControlRecord& r : Controls())
        if (r.text == text && (kind.empty() || r.kind == kind)) return &r;
    return nullptr;
}

Rect GuiDriver::RectOf(std::string_view text, std::string_view kind) const {
    const ControlRecord* r = Find(text, kind);
    return r ? r->rect : Rect();
}

// Unlike in Find, an empty kind is no wildcard here.
std::vector<std::string> GuiDriver::Texts(std::string_view kind) const {
    std::vector<std::string> out;
    for (const ControlRecord& r : Controls())
        if (r.kind == kind) out.push_back(r.text);
    return out;
}

const std::vector<ControlRecord>& GuiDriver::Controls() const {
    return GUIDebug::LastRepaint();
}
const DrawList& GuiDriver::Drawn() const {
    return CurrentDrawList();
}

std::vector<Color32> GuiDriver::Pixels(Color background) const {
    return RasterizeDrawList(CurrentDrawList(), width_, height_, background);
}

// Points outside are clamped to the nearest edge pixel. The pixels must come from a screen of this
// size, as the index is row times width plus column: (10, 2) at width 1248 is 2506.
Color32 GuiDriver::PixelAt(const std::vector<Color32>& pixels, Vector2 px) const {
    const int x = std::clamp(static_cast<int>(px.x), 0, width_ - 1),
              y = std::clamp(static_cast<int>(px.y), 0, height_ - 1);
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

} // namespace sarnevo::test
