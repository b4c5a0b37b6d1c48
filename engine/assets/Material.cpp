/*
 * Keeps a material's settings by property name. "_MainTex" and "_Color" go to the public fields
 * mainTexture and color instead of the maps, so code using the field and code using the name see
 * the same value.
 */
#include "engine/assets/Material.h"

namespace engine {

Material::Material(const Shader* s) : shader(s ? s : Shader::Find("Diffuse")) {}

std::shared_ptr<Material> Material::Copy(const Material& source) {
    // The copy constructor is private, which make_shared could not call.
    return std::shared_ptr<Material>(new Material(source));
}

void Material::SetTexture(std::string_view p, std::shared_ptr<Texture2D> tex) {
    if (p == "_MainTex")
        mainTexture = std::move(tex);
    else if (tex)
        textures_[std::string(p)] = std::move(tex);
    else
        textures_.erase(std::string(p));
}

std::shared_ptr<Texture2D> Material::GetTexture(std::string_view p) const {
    if (p == "_MainTex") return mainTexture;
    auto it = textures_.find(p);
    return it == textures_.end() ? nullptr : it->second;
}

bool Material::HasTexture(std::string_view p) const {
    return GetTexture(p) != nullptr;
}

void Material::SetColor(std::string_view p, Color c) {
    if (p == "_Color")
        color = c;
    else
        colors_[std::string(p)] = c;
}

Color Material::GetColor(std::string_view p) const {
    if (p == "_Color") return color;
    auto it = colors_.find(p);
    // A colour that was never set reads as white.
    return it == colors_.end() ? Color::white() : it->second;
}

void Material::SetFloat(std::string_view p, float v) {
    floats_[std::string(p)] = v;
}

float Material::GetFloat(std::string_view p, float fallback) const {
    auto it = floats_.find(p);
    return it == floats_.end() ? fallback : it->second;
}

} // namespace engine
