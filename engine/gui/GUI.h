// The immediate-mode GUI: controls at absolute rectangles. Screens call these in OnGUI in every
// pass; a control lays itself out, reacts to the pass's event and draws in the Repaint pass, and
// reports a press in the same call.
//
//   Contents: state (matrix, skin, colour) · Label, Box, DrawTexture · Button, RepeatButton, Toggle,
//   Toolbar · TextField, PasswordField · HorizontalSlider · BeginGroup, BeginScrollView · Window ·
//   GUIUtility (control ids, hot and keyboard control, coordinates) · GUIDebug (records for tests)
//
// Coordinates are GUI units with the origin at the top left; GUI::matrix maps them to screen pixels,
// for drawing and for input. Control ids follow the order of calls inside their group, so a control
// keeps its id when something changes in another group.
#pragma once

#include "engine/gui/Event.h"
#include "engine/gui/GUIContent.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/GUIStyle.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

namespace GUI {
// Maps GUI units to screen pixels; reset to identity at the start of every pass.
extern Matrix4x4 matrix;
// Tint of everything drawn; reset to white every pass.
extern Color color;
// Controls react to input only while enabled (and draw dimmed otherwise); reset every pass.
extern bool enabled;
// Set by a control whose value the user changed in this pass.
extern bool changed;
// The skin controls use when no style is given; reset to the default skin every pass.
extern std::shared_ptr<GUISkin> skin;
GUISkin& CurrentSkin();
std::shared_ptr<GUISkin> DefaultSkin();

// Names the next control drawn in this pass (its accessible name, see GUIContent): for controls that
// take no content, such as text fields, sliders and pictures. The next control takes it, named or not.
void SetNextControlName(std::string_view name);

// Runs the GUI passes in the frame loop's GUI stage (call once at start-up; again is harmless).
void Install();
void Uninstall();
bool installed();

void Label(const Rect& position, GUIContentRef content);
void Label(const Rect& position, GUIContentRef content, const GUIStyle& style);
void Box(const Rect& position, GUIContentRef content);
void Box(const Rect& position, GUIContentRef content, const GUIStyle& style);
void DrawTexture(const Rect& position, const std::shared_ptr<Texture2D>& image,
                 ScaleMode mode = ScaleMode::StretchToFill, bool alphaBlend = true);

// True in the pass that sees the release inside the control that received the press.
bool Button(const Rect& position, GUIContentRef content);
bool Button(const Rect& position, GUIContentRef content, const GUIStyle& style);
// True in every Repaint pass (once per frame) while the control is held and the pointer is inside.
bool RepeatButton(const Rect& position, GUIContentRef content);
bool RepeatButton(const Rect& position, GUIContentRef content, const GUIStyle& style);
bool Toggle(const Rect& position, bool value, GUIContentRef content);
bool Toggle(const Rect& position, bool value, GUIContentRef content, const GUIStyle& style);
// A row of buttons of which one is selected; returns the selection after this pass.
int Toolbar(const Rect& position, int selected, std::span<const GUIContent> contents);
int Toolbar(const Rect& position, int selected, std::span<const GUIContent> contents, const GUIStyle& style);

// Edits text in place; returns true when it changed. maxLength counts characters (code points),
// < 0 for no limit. Focus asks the platform for the on-screen keyboard.
bool TextField(const Rect& position, std::string& text, int maxLength = -1);
bool TextField(const Rect& position, std::string& text, int maxLength, const GUIStyle& style);
bool PasswordField(const Rect& position, std::string& password, char32_t maskChar = U'*', int maxLength = -1);
bool PasswordField(const Rect& position, std::string& password, char32_t maskChar, int maxLength,
                   const GUIStyle& style);

float HorizontalSlider(const Rect& position, float value, float leftValue, float rightValue);
float HorizontalSlider(const Rect& position, float value, float leftValue, float rightValue,
                       const GUIStyle& slider, const GUIStyle& thumb);

// Groups translate and clip what is drawn inside them.
void BeginGroup(const Rect& position);
void BeginGroup(const Rect& position, GUIContentRef content, const GUIStyle& style);
void EndGroup();

// A scrolled view of viewRect shown in position. Scroll bars appear only when the view is larger
// than the position (or always when asked); the offset returned is kept inside the content.
Vector2 BeginScrollView(const Rect& position, Vector2 scrollPosition, const Rect& viewRect,
                        bool alwaysShowHorizontal = false, bool alwaysShowVertical = false);
Vector2 BeginScrollView(const Rect& position, Vector2 scrollPosition, const Rect& viewRect,
                        bool alwaysShowHorizontal, bool alwaysShowVertical,
                        const GUIStyle& horizontalScrollbar, const GUIStyle& verticalScrollbar);
void EndScrollView();

// A window drawn over the screen's other controls. func draws its contents in coordinates of the
// window (origin at its top left); it runs after the screen's own controls, with the matrix and skin
// of this call, and windows get the pointer before the controls they cover. Returns the rectangle.
using WindowFunction = std::function<void(int)>;
Rect Window(int id, const Rect& clientRect, WindowFunction func, GUIContentRef title);
Rect Window(int id, const Rect& clientRect, WindowFunction func, GUIContentRef title, const GUIStyle& style);
} // namespace GUI

namespace GUIUtility {
int GetControlID(FocusType focus = FocusType::Passive);
// The control being pressed (0: none) and the control with keyboard focus (0: none).
extern int hotControl;
extern int keyboardControl;
Vector2 GUIToScreenPoint(Vector2 guiPoint); // pixels, origin top left
Vector2 ScreenToGUIPoint(Vector2 screenPoint);
} // namespace GUIUtility

// What the last Repaint drew, control by control; the test driver reads it.
struct ControlRecord {
    std::string kind; // "Label", "Button", "TextField", ...
    std::string text;
    std::string name; // accessible name: the one given, else the text (fields and pictures: only given)
    int id = 0;
    Rect rect;       // GUI root coordinates
    Rect screenRect; // pixels, origin top left
    bool on = false;
    int window = -1;
    std::string image;    // resource path of the control's picture ("Controls/ic_home"), or empty
    bool enabled = true;  // GUI::enabled when it was drawn
    bool focused = false; // it has keyboard focus
};

namespace GUIDebug {
void SetRecording(bool on);
const std::vector<ControlRecord>& LastRepaint();
} // namespace GUIDebug

} // namespace engine
