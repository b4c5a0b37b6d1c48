// The frame every 2D page draws in, in this order: BeginScroll, ShowBanner, the page header,
// Global::ShowToolbar(Top), the page's content, EndScroll, Global::ShowToolbar(Bottom).
//
// The page area scrolls vertically; a finger dragging over it scrolls it, and a drag of more than 3
// canvas units clears bTapped so that the press that ends the drag does not act (PageButton).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/gui/GUIStyle.h"

#include <optional>
#include <string_view>

namespace sarnevo {

class Gui;
struct Cat;
struct Img;
template <class T> class OrderedDict;

class TolmiraDialog : public engine::Component {
public:
    // Room kept free at the right of the page content for the vertical scrollbar.
    inline static int tbSpace = 40;

    Gui* gui = nullptr; // the main screen; set by the page's Show
    engine::Vector2 scrollpos{0, 0};
    // The last element laid out in the page area in the last repaint: the page's content height.
    engine::Rect latestListRect;
    float msgAlpha = 0; // opacity of a fading message
    std::optional<engine::GUIStyle> adStyle;
    bool bTapped = true;
    // The catalogue, as the page was created.
    const OrderedDict<Cat>* datacat = nullptr;
    const OrderedDict<Img>* dataimg = nullptr;

    void Awake() override;

    void BeginScroll();
    void EndScroll();
    // The product banner at the top of the page (while Global::bShowKalteroAd).
    void ShowBanner();
    // The page title in the header style; pressing it does nothing.
    void ShowHeader(std::string_view title);
    // "Please wait" over the whole canvas.
    void ShowWaitMsg();
    // Lowers msgAlpha so that a message started at 1 is gone after 15 seconds; once per frame.
    void FadeMessage();

    // A page button's press counts only when no drag has swallowed it; every press re-arms.
    bool PageButton(bool pressed);

    // The whole frame around a page's content (for pages whose content is laid out in between).
    template <class Content> void ShowPage(std::string_view title, Content&& content);
};

} // namespace sarnevo

#include "shell/Global.h"

template <class Content> void sarnevo::TolmiraDialog::ShowPage(std::string_view title, Content&& content) {
    BeginScroll();
    ShowBanner();
    ShowHeader(title);
    Global::ShowToolbar(Global::Top);
    content();
    EndScroll();
    Global::ShowToolbar(Global::Bottom);
}
