// What a control shows: a text, an image, or both; and its accessible name, which says what the control
// does for a reader that cannot see it (the GUI dump, screen tests, assistive technology). Without a
// name a control is known by its text, so only controls that show no text (an icon, a picture) need one.
//
// GUIContent owns its text and image (keep it in fields, e.g. toolbar items). Controls take a
// GUIContentRef, a cheap view of the text (plus a reference to the image) that converts from a
// string, a string literal, a texture or a GUIContent, so a call with unchanged text allocates nothing.
#pragma once

#include "engine/assets/Texture2D.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

struct GUIContent {
    std::string text;
    std::shared_ptr<Texture2D> image;
    std::string name; // accessible name; empty: the text
    GUIContent() = default;
    GUIContent(std::string t) : text(std::move(t)) {}
    GUIContent(const char* t) : text(t ? t : "") {}
    GUIContent(std::shared_ptr<Texture2D> img) : image(std::move(img)) {}
    GUIContent(std::string t, std::shared_ptr<Texture2D> img) : text(std::move(t)), image(std::move(img)) {}
    GUIContent Named(std::string n) && {
        name = std::move(n);
        return std::move(*this);
    }
};

struct GUIContentRef {
    std::string_view text;
    std::shared_ptr<Texture2D> image; // held for the call, so a texture loaded in the argument is safe
    std::string_view name;            // accessible name; empty: the text

    GUIContentRef() = default;
    GUIContentRef(const char* t) : text(t ? t : "") {}
    GUIContentRef(std::string_view t) : text(t) {}
    GUIContentRef(const std::string& t) : text(t) {}
    GUIContentRef(std::shared_ptr<Texture2D> img) : image(std::move(img)) {}
    GUIContentRef(std::string_view t, std::shared_ptr<Texture2D> img) : text(t), image(std::move(img)) {}
    GUIContentRef(const GUIContent& c) : text(c.text), image(c.image), name(c.name) {}

    // The same content with an accessible name: GUIContentRef(icon).Named("solid head"). The name is a
    // view: pass a literal or a string that outlives the call.
    GUIContentRef Named(std::string_view n) const {
        GUIContentRef r = *this;
        r.name = n;
        return r;
    }

    Texture2D* imagePtr() const { return image.get(); }
    bool hasImage() const { return image != nullptr; }
};

} // namespace engine
