// A material: a shader, a colour, a main texture with scale and offset, and further textures, colours
// and floats by property name ("_BumpMap"). Library materials are shared; whoever changes a look makes
// its own copy (Copy) and is never handed a shared one by accident.
#pragma once

#include "engine/assets/Shader.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Math.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Material {
public:
    explicit Material(const Shader* shader = nullptr);
    // A new material with the same settings (textures are shared, as they are not changed by copies).
    static std::shared_ptr<Material> Copy(const Material& source);

    std::string name;
    const Shader* shader = nullptr;
    Color color = Color::white();
    std::shared_ptr<Texture2D> mainTexture;
    Vector2 mainTextureScale{1, 1};
    Vector2 mainTextureOffset{0, 0};
    int renderQueue() const {
        return renderQueue_ >= 0 ? renderQueue_ : (shader ? shader->renderQueue : 2000);
    }
    void SetRenderQueue(int q) { renderQueue_ = q; }

    // Property access; "_MainTex" and "_Color" are the main texture and colour.
    void SetTexture(std::string_view property, std::shared_ptr<Texture2D> tex);
    std::shared_ptr<Texture2D> GetTexture(std::string_view property) const;
    bool HasTexture(std::string_view property) const;
    void SetColor(std::string_view property, Color c);
    Color GetColor(std::string_view property) const;
    void SetFloat(std::string_view property, float v);
    float GetFloat(std::string_view property, float fallback = 0) const;
    const std::map<std::string, std::shared_ptr<Texture2D>, std::less<>>& textures() const {
        return textures_;
    }

private:
    Material(const Material&) = default;
    int renderQueue_ = -1;
    std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> textures_;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
};

} // namespace engine
