// Automatic layout: controls placed one after another in vertical and horizontal groups.
//
// In the Layout pass every call records what it needs (sizes from its style and content, options);
// at the end of that pass the groups are solved, and the later passes of the frame hand each call
// its rectangle in the same order. Groups add their style's padding; children keep their margins
// (adjacent margins overlap: the larger one counts); a group without a style passes the margins of
// its first and last child on to its own parent.
#pragma once

#include "engine/gui/GUI.h"

#include <initializer_list>

namespace engine {

struct GUILayoutOption {
    enum class Type {
        FixedWidth,
        FixedHeight,
        MinWidth,
        MaxWidth,
        MinHeight,
        MaxHeight,
        StretchWidth,
        StretchHeight
    };
    Type type;
    float value;
};

using GUILayoutOptions = std::initializer_list<GUILayoutOption>;

namespace GUILayout {
GUILayoutOption Width(float w);
GUILayoutOption Height(float h);
GUILayoutOption MinWidth(float w);
GUILayoutOption MaxWidth(float w);
GUILayoutOption MinHeight(float h);
GUILayoutOption MaxHeight(float h);
GUILayoutOption ExpandWidth(bool expand);
GUILayoutOption ExpandHeight(bool expand);

void Label(GUIContentRef content, GUILayoutOptions options = {});
void Label(GUIContentRef content, const GUIStyle& style, GUILayoutOptions options = {});
void Box(GUIContentRef content, GUILayoutOptions options = {});
void Box(GUIContentRef content, const GUIStyle& style, GUILayoutOptions options = {});
bool Button(GUIContentRef content, GUILayoutOptions options = {});
bool Button(GUIContentRef content, const GUIStyle& style, GUILayoutOptions options = {});
bool RepeatButton(GUIContentRef content, GUILayoutOptions options = {});
bool RepeatButton(GUIContentRef content, const GUIStyle& style, GUILayoutOptions options = {});
bool Toggle(bool value, GUIContentRef content, GUILayoutOptions options = {});
bool Toggle(bool value, GUIContentRef content, const GUIStyle& style, GUILayoutOptions options = {});
int Toolbar(int selected, std::span<const GUIContent> contents, GUILayoutOptions options = {});
int Toolbar(int selected, std::span<const GUIContent> contents, const GUIStyle& style,
            GUILayoutOptions options = {});
bool TextField(std::string& text, int maxLength = -1, GUILayoutOptions options = {});
bool TextField(std::string& text, int maxLength, const GUIStyle& style, GUILayoutOptions options = {});
bool PasswordField(std::string& password, char32_t maskChar = U'*', int maxLength = -1,
                   GUILayoutOptions options = {});
bool PasswordField(std::string& password, char32_t maskChar, int maxLength, const GUIStyle& style,
                   GUILayoutOptions options = {});
float HorizontalSlider(float value, float leftValue, float rightValue, GUILayoutOptions options = {});

void Space(float pixels);
void FlexibleSpace();

void BeginVertical(GUILayoutOptions options = {});
void BeginVertical(const GUIStyle& style, GUILayoutOptions options = {});
void BeginVertical(GUIContentRef content, const GUIStyle& style, GUILayoutOptions options = {});
void EndVertical();
void BeginHorizontal(GUILayoutOptions options = {});
void BeginHorizontal(const GUIStyle& style, GUILayoutOptions options = {});
void BeginHorizontal(GUIContentRef content, const GUIStyle& style, GUILayoutOptions options = {});
void EndHorizontal();

// A fixed area (in the current group's coordinates) whose contents are laid out top to bottom.
void BeginArea(const Rect& screenRect);
void BeginArea(const Rect& screenRect, GUIContentRef content, const GUIStyle& style);
void EndArea();

// A scroll view that takes the space the layout gives it; its content is laid out inside.
Vector2 BeginScrollView(Vector2 scrollPosition, GUILayoutOptions options = {});
Vector2 BeginScrollView(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                        GUILayoutOptions options = {});
void EndScrollView();

// A window whose contents are laid out automatically inside its padding. It keeps the rectangle
// given (screens size their windows themselves); the options are accepted and not used.
Rect Window(int id, const Rect& screenRect, GUI::WindowFunction func, GUIContentRef title,
            GUILayoutOptions options = {});
Rect Window(int id, const Rect& screenRect, GUI::WindowFunction func, GUIContentRef title,
            const GUIStyle& style, GUILayoutOptions options = {});
} // namespace GUILayout

namespace GUILayoutUtility {
// Reserves a rectangle for content in a style; in Layout passes the result is a placeholder.
Rect GetRect(GUIContentRef content, const GUIStyle& style, GUILayoutOptions options = {});
Rect GetRect(float width, float height, GUILayoutOptions options = {});
Rect GetRect(float width, float height, const GUIStyle& style, GUILayoutOptions options = {});
// The rectangle of the last element laid out in the current group (placeholder in Layout passes).
Rect GetLastRect();
} // namespace GUILayoutUtility

} // namespace engine
