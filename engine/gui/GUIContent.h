// What a control shows: a text, an image, or both.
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
    GUIContent() = default;
    GUIContent(std::string t) : text(std::move(t)) {}
    GUIContent(const char* t) : text(t ? t : "") {}
    GUIContent(std::shared_ptr<Texture2D> img) : image(std::move(img)) {}
    GUIContent(std::string t, std::shared_ptr<Texture2D> img) : text(std::move(t)), image(std::move(img)) {}
};

struct GUIContentRef {
    std::string_view text;
    std::shared_ptr<Texture2D> image; // held for the call, so a texture loaded in the argument is safe

    GUIContentRef() = default;
    GUIContentRef(const char* t) : text(t ? t : "") {}
    GUIContentRef(std::string_view t) : text(t) {}
    GUIContentRef(const std::string& t) : text(t) {}
    GUIContentRef(std::shared_ptr<Texture2D> img) : image(std::move(img)) {}
    GUIContentRef(std::string_view t, std::shared_ptr<Texture2D> img) : text(t), image(std::move(img)) {}
    GUIContentRef(const GUIContent& c) : text(c.text), image(c.image) {}

    Texture2D* imagePtr() const { return image.get(); }
    bool hasImage() const { return image != nullptr; }
};

} // namespace engine
