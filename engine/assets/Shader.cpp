/*
 * Holds the shader descriptions, filled with the built-in ones on first use, and finds them by
 * exact name. Entries are added at the end and never removed, so a Material can keep a plain
 * pointer to one.
 */
#include "engine/assets/Shader.h"

#include <deque>

namespace engine {
namespace {
std::deque<Shader>& registry() {
    // deque: pointers handed out stay valid when more shaders are registered.
    static std::deque<Shader> r = [] {
        // The values follow the field order of Shader: name, lit, transparent, writesDepth,
        // bumped, vertexLit, renderQueue. Reordering the bool fields there would silently change
        // these looks.
        std::deque<Shader> d;
        d.push_back({"Diffuse", true, false, true, false, false, 2000});
        d.push_back({"Mobile/Diffuse", true, false, true, false, false, 2000});
        d.push_back({"Bumped Diffuse", true, false, true, true, false, 2000});
        d.push_back({"Transparent/Diffuse", true, true, false, false, false, 3000});
        d.push_back({"Transparent/VertexLit with Z", true, true, true, false, true, 3000});
        d.push_back({"Unlit/Texture", false, false, true, false, false, 2000});
        d.push_back({"Unlit/Transparent", false, true, false, false, false, 3000});
        d.push_back({"GUI/Overlay", false, true, false, false, false, 4000});
        return d;
    }();
    return r;
}
} // namespace

const Shader* Shader::Find(std::string_view name) {
    for (const Shader& s : registry())
        if (s.name == name) return &s;
    return nullptr;
}

const Shader* Shader::Register(Shader s) {
    // The first description under a name stays; a later one is ignored, even if it differs.
    if (const Shader* existing = Find(s.name)) return existing;
    registry().push_back(std::move(s));
    return &registry().back();
}

std::vector<std::string> Shader::Names() {
    std::vector<std::string> out;
    for (const Shader& s : registry())
        out.push_back(s.name);
    return out;
}

} // namespace engine
