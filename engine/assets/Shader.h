// Shaders are a fixed registry found by name. A shader here is a description of a look (lit or not,
// transparent or not, depth write, normal map); the renderer turns it into GPU programs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Shader {
    std::string name;
    bool lit = true;
    bool transparent = false; // alpha-blended, drawn back to front after the opaque queue
    bool writesDepth = true;
    bool bumped = false; // uses "_BumpMap"
    bool vertexLit = false;
    int renderQueue = 2000; // 2000 opaque, 3000 transparent, 4000 overlay

    // nullptr for names that are not registered.
    static const Shader* Find(std::string_view name);
    // Adds a shader description (GUI and overlay shaders); returns the registered one.
    static const Shader* Register(Shader s);
    static std::vector<std::string> Names();
};

} // namespace engine
