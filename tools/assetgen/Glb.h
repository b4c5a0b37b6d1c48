// A small glTF 2.0 binary writer for the generated scene: nodes with names, poses and extras,
// meshes with one primitive per sub-mesh, named materials, morph targets and node animations.
// Input is in the engine's left-handed space; output is glTF's right-handed space (Z negated,
// winding reversed). The output depends only on the input, so every build writes the same bytes.
#pragma once

#include "Geometry.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace assetgen {

using ojson = nlohmann::ordered_json;

struct GltfNode {
    std::string name;
    int parent = -1;
    Pose pose;
    vec3 scale{1, 1, 1};
    int mesh = -1;
    ojson extras = ojson::object();
};

struct GltfChannel {
    int node = -1;
    std::string path;              // "rotation" or "translation"
    std::vector<float> times;      // seconds
    std::vector<glm::vec4> values; // quaternion (x, y, z, w) or position (x, y, z, 0), engine space
};

class GlbWriter {
public:
    // Materials are referenced by name from the meshes; the first definition of a name wins.
    void AddMaterial(const std::string& name, ojson extras, glm::vec4 baseColor = {1, 1, 1, 1});
    bool HasMaterial(const std::string& name) const;
    int AddMesh(const MeshData& mesh);
    int AddNode(GltfNode node);
    GltfNode& node(int i) { return nodes_[i]; }
    void AddAnimation(const std::string& name, std::vector<GltfChannel> channels);
    // Writes the file; false with a reason on failure.
    bool Write(const std::string& path, std::string& error) const;

    size_t meshCount() const { return meshes_.size(); }
    size_t nodeCount() const { return nodes_.size(); }
    size_t triangleCount(int mesh) const { return meshTriangles_[mesh]; }

private:
    int Accessor(const void* data, size_t bytes, int componentType, int count, const char* type, bool indices,
                 const ojson& mn = nullptr, const ojson& mx = nullptr);
    std::vector<uint8_t> bin_;
    ojson accessors_ = ojson::array();
    ojson views_ = ojson::array();
    ojson meshes_ = ojson::array();
    ojson materials_ = ojson::array();
    std::vector<std::string> materialNames_;
    std::vector<GltfNode> nodes_;
    std::vector<size_t> meshTriangles_;
    ojson animations_ = ojson::array();
};

} // namespace assetgen
