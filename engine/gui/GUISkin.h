// A set of named styles that controls use when no style is given, plus the font of the set.
#pragma once

#include "engine/gui/GUIStyle.h"

#include <memory>
#include <string_view>
#include <vector>

namespace engine {

class GUISkin {
public:
    std::string name;
    std::shared_ptr<Font> font; // for styles without a font of their own

    GUIStyle box{"box"}, button{"button"}, label{"label"}, textField{"textField"}, textArea{"textArea"},
        toggle{"toggle"}, window{"window"}, horizontalSlider{"horizontalSlider"},
        horizontalSliderThumb{"horizontalSliderThumb"}, horizontalScrollbar{"horizontalScrollbar"},
        horizontalScrollbarThumb{"horizontalScrollbarThumb"}, verticalScrollbar{"verticalScrollbar"},
        verticalScrollbarThumb{"verticalScrollbarThumb"}, scrollView{"scrollView"};
    std::vector<GUIStyle> customStyles;

    // The style of that name (built-in or custom); nullptr when there is none.
    GUIStyle* FindStyle(std::string_view styleName);
    const GUIStyle* FindStyle(std::string_view styleName) const;
    // As FindStyle, but GUIStyle::none() (and a warning) when missing.
    const GUIStyle& GetStyle(std::string_view styleName) const;

    // The skin of the product: dark grey surfaces, light text, rounded controls, blue accents.
    static std::shared_ptr<GUISkin> CreateDefault();
};

} // namespace engine
