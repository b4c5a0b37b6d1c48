// Contents: conversions and extras · accessors · materials and textures · meshes · the node tree
// (objects, colliders, cameras, animations) · the GLB container check · entry points
#include "engine/assets/GltfLoader.h"

#include "engine/platform/Application.h"

#include "engine/anim/Animation.h"
#include "engine/anim/Morph.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/FramePacer.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OverlayImage.h"
#include "engine/render/Physics.h"
#include "engine/render/Renderer.h"

#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include <glm/gtx/matrix_decompose.hpp>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace engine {

namespace {

using json = nlohmann::json;

// ==== Conversions and extras =====================================================================

// glTF (right-handed) to engine (left-handed).
Vector3 ConvPoint(Vector3 v) {
    // The z axis is mirrored, so (1, 2, 3) becomes (1, 2, -3). Positions, normals, morph deltas
    // and collider centres all pass through here. A mirror also turns triangles inside out, which
    // is why MakeMesh swaps two indices of each triangle.
    return {v.x, v.y, -v.z};
}
// Mirroring z reverses turns about x and y and leaves turns about z alone, hence the signs. The
// engine's constructor takes w first while glTF stores it last: a quarter turn about y, (0, 0.707,
// 0, 0.707) in the file, comes out with y = -0.707 and w = 0.707. Normalising absorbs the rounding
// of stored keys.
Quaternion ConvRotation(double x, double y, double z, double w) {
    return glm::normalize(Quaternion(static_cast<float>(w), static_cast<float>(-x), static_cast<float>(-y),
                                     static_cast<float>(z)));
}

// Thrown by Fail and caught inside this file, where it becomes an error string in ParsedGltf or
// GltfLoadResult. Callers of the entry points therefore see a message and not this exception.
struct LoadError {
    std::string message;
};

[[noreturn]] void Fail(std::string message) {
    throw LoadError{std::move(message)};
}

// Malformed extras count as no extras: the parse is told not to throw, and a discarded result
// becomes an empty object. Valid JSON that is not an object is passed on as it is, and the lookups
// below then find no key in it and give their fallbacks.
json Extras(const std::string& raw) {
    if (raw.empty()) return json::object();
    json j = json::parse(raw, nullptr, false);
    return j.is_discarded() ? json::object() : j;
}

// A value of the wrong type is treated like a missing key, so "0.5" in quotes gives the fallback.
// Flag and Str follow the same rule: the number 1 is not taken as true, and Str gives an empty
// string.
float Num(const json& j, const char* key, float fallback) {
    auto it = j.find(key);
    return (it != j.end() && it->is_number()) ? it->get<float>() : fallback;
}
bool Flag(const json& j, const char* key, bool fallback) {
    auto it = j.find(key);
    return (it != j.end() && it->is_boolean()) ? it->get<bool>() : fallback;
}
std::string Str(const json& j, const char* key) {
    auto it = j.find(key);
    return (it != j.end() && it->is_string()) ? it->get<std::string>() : std::string();
}
// Needs at least n numbers; further ones are ignored. On a false return out may already hold the
// leading elements, as with [1, "x"], so callers use it only when the result is true.
bool Vec(const json& j, const char* key, int n, float* out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array() || static_cast<int>(it->size()) < n) return false;
    for (int i = 0; i < n; ++i) {
        if (!(*it)[i].is_number()) return false;
        out[i] = (*it)[i].get<float>();
    }
    return true;
}

// ==== Accessors ==================================================================================

// Accessors read as floats ahead of the build, by (accessor, components per element).
using FloatsAhead = std::map<std::pair<int, int>, std::vector<float>>;

// Bounds-checked access to the model's accessors. It holds references to the model and to the map
// of values read ahead, so both have to outlive it. Problems are raised through Fail with the
// caller's description of the accessor and its index in the message.
class Reader {
public:
    Reader(const tinygltf::Model& m, std::string file, const FloatsAhead* ahead = nullptr)
        : m_(m), file_(std::move(file)), ahead_(ahead) {}

    // Reads an accessor as floats, comps per element; integers are converted (normalised if flagged).
    std::vector<float> Floats(int index, int comps, const char* what) const {
        // Values read ahead come first because the buffers may have been emptied since, in which
        // case Span would reject the accessor. The component count is part of the key, so a
        // request with another count misses the map and goes on to the checks below.
        if (ahead_)
            if (auto it = ahead_->find({index, comps}); it != ahead_->end()) return it->second;
        const tinygltf::Accessor& a = Acc(index, what);
        // The element type must match what the caller will index by: reading two components per
        // element as three would shift every vertex after the first.
        if (tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type)) != comps)
            Fail(Where(what, index) + " has " +
                 std::to_string(tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type))) +
                 " components per element, expected " + std::to_string(comps));
        const uint8_t* base;
        size_t stride;
        Span(a, index, what, base, stride); // checked against the buffer before anything is allocated
        std::vector<float> out(static_cast<size_t>(a.count) * comps);
        const int cs = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
        for (size_t e = 0; e < a.count; ++e)
            for (int c = 0; c < comps; ++c) {
                // The stride steps from element to element and the component size within one. Data
                // need not be aligned for its type, so wider components are copied out with memcpy
                // instead of being read through a cast pointer.
                const uint8_t* p = base + e * stride + static_cast<size_t>(c) * cs;
                float v;
                switch (a.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT:
                    std::memcpy(&v, p, 4);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    v = a.normalized ? *p / 255.0f : *p;
                    break;
                // Signed normalised values have one more step below zero than above: -128 / 127 is
                // about -1.008, so it is clamped to -1. The 16-bit case does the same with -32768
                // / 32767.
                case TINYGLTF_COMPONENT_TYPE_BYTE:
                    v = a.normalized ? std::max(-1.0f, static_cast<int8_t>(*p) / 127.0f)
                                     : static_cast<int8_t>(*p);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t s;
                    std::memcpy(&s, p, 2);
                    v = a.normalized ? s / 65535.0f : s;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_SHORT: {
                    int16_t s;
                    std::memcpy(&s, p, 2);
                    v = a.normalized ? std::max(-1.0f, s / 32767.0f) : s;
                    break;
                }
                default:
                    Fail(Where(what, index) + " has an unsupported component type");
                }
                // Integer components cannot get here as NaN or infinity, so this concerns float
                // data. One such value would spread into the bounds, the recalculated normals or a
                // pose.
                if (!std::isfinite(v))
                    Fail(Where(what, index) + " holds a value that is not a finite number");
                out[e * comps + c] = v;
            }
        return out;
    }

    // Widens 8, 16 and 32-bit indices to 32 bits. The values are relative to the primitive's own
    // vertices and are not checked here; MakeMesh compares them with the vertex count before it
    // uses them.
    std::vector<uint32_t> Indices(int index) const {
        const char* what = "index accessor";
        const tinygltf::Accessor& a = Acc(index, what);
        if (a.type != TINYGLTF_TYPE_SCALAR) Fail(Where(what, index) + " is not scalar");
        const uint8_t* base;
        size_t stride;
        Span(a, index, what, base, stride);
        std::vector<uint32_t> out(a.count);
        for (size_t e = 0; e < a.count; ++e) {
            const uint8_t* p = base + e * stride;
            switch (a.componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                out[e] = *p;
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t s;
                std::memcpy(&s, p, 2);
                out[e] = s;
                break;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
                std::memcpy(&out[e], p, 4);
                break;
            default:
                Fail(Where(what, index) + " has an unsupported component type");
            }
        }
        return out;
    }

    size_t Count(int index, const char* what) const { return Acc(index, what).count; }
    std::string Where(const char* what, int index) const {
        return std::string(what) + " " + std::to_string(index);
    }

private:
    // An absent or wrong reference ends the load here, before the vector is indexed. The negative
    // test matters because callers pass on indices straight from the file, where -1 means not set.
    const tinygltf::Accessor& Acc(int index, const char* what) const {
        if (index < 0 || index >= static_cast<int>(m_.accessors.size()))
            Fail(std::string(what) + " refers to missing accessor " + std::to_string(index));
        return m_.accessors[static_cast<size_t>(index)];
    }
    // Turns an accessor into a start pointer and a stride after proving that its last byte lies
    // inside the view, and the view inside the buffer. The loops in Floats and Indices do no
    // checks of their own and depend on this.
    void Span(const tinygltf::Accessor& a, int index, const char* what, const uint8_t*& base,
              size_t& stride) const {
        if (a.sparse.isSparse) Fail(Where(what, index) + " is sparse, which is not supported");
        if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m_.bufferViews.size()))
            Fail(Where(what, index) + " has no valid buffer view");
        const tinygltf::BufferView& v = m_.bufferViews[static_cast<size_t>(a.bufferView)];
        if (v.buffer < 0 || v.buffer >= static_cast<int>(m_.buffers.size()))
            Fail(Where(what, index) + " has no valid buffer");
        const tinygltf::Buffer& b = m_.buffers[static_cast<size_t>(v.buffer)];
        const int cs = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
        const int nc = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
        if (cs <= 0 || nc <= 0) Fail(Where(what, index) + " has an unknown element type");
        const size_t elem = static_cast<size_t>(cs) * nc;
        // A stride of zero means tightly packed, so elements follow each other at their own size:
        // 12 bytes for three floats.
        stride = v.byteStride ? v.byteStride : elem;
        if (stride < elem) Fail(Where(what, index) + " has a stride smaller than its elements");
        // Written as a subtraction after the first comparison, because offset plus length could
        // wrap around and look small.
        if (v.byteOffset > b.data.size() || v.byteLength > b.data.size() - v.byteOffset)
            Fail("buffer view " + std::to_string(a.bufferView) + " reaches past the end of its buffer");
        // A count larger than the view could ever hold would overflow the size computed below.
        if (a.count > v.byteLength / elem + 1)
            Fail(Where(what, index) + " reaches past the end of its buffer view");
        // The last element needs its own bytes but no padding after it. Three elements of 12 bytes
        // at a stride of 16 need 16 * 2 + 12 = 44 bytes, not 48. An empty accessor needs none,
        // which also keeps count - 1 from wrapping.
        const size_t need = a.count == 0 ? 0 : a.byteOffset + stride * (a.count - 1) + elem;
        // The offset is compared on its own as well, since a huge one could wrap the sum in need
        // and pass the second test.
        if (a.byteOffset > v.byteLength || need > v.byteLength)
            Fail(Where(what, index) + " reaches past the end of its buffer view");
        base = b.data.data() + v.byteOffset + a.byteOffset;
    }
    const tinygltf::Model& m_;
    std::string file_;
    const FloatsAhead* ahead_;
};

// ==== Materials and textures =====================================================================

Color ColorFrom(const json& j, const char* key, Color fallback) {
    // Starts from the fallback and overwrites what the array provides, so a colour of three
    // numbers keeps the fallback's alpha, and an element that is not a number keeps the fallback's
    // channel. An array of fewer than three is ignored as a whole.
    float c[4] = {fallback.r, fallback.g, fallback.b, fallback.a};
    auto it = j.find(key);
    if (it != j.end() && it->is_array() && it->size() >= 3) {
        for (size_t i = 0; i < std::min<size_t>(4, it->size()); ++i)
            if ((*it)[i].is_number()) c[i] = (*it)[i].get<float>();
    }
    return {c[0], c[1], c[2], c[3]};
}

// The pixels of an embedded image as a texture (any thread: touches nothing shared).
std::shared_ptr<Texture2D> ImageTexture(const tinygltf::Model& m, int src,
                                        std::vector<std::string>& warnings) {
    const tinygltf::Image& img = m.images[static_cast<size_t>(src)];
    // The size test guards the pixel loop, which indexes width * height * component bytes without
    // further checks. A refused image gives a warning and a null texture; the load itself goes on.
    if (img.bits != 8 || img.component < 1 || img.component > 4 || img.width <= 0 || img.height <= 0 ||
        img.image.size() < static_cast<size_t>(img.width) * img.height * img.component) {
        warnings.push_back("image " + std::to_string(src) + " is not 8-bit; ignored");
        return nullptr;
    }
    auto tex = std::make_shared<Texture2D>(img.width, img.height);
    tex->name = img.name;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = &img.image[(static_cast<size_t>(y) * img.width + x) * img.component];
            Color32 c;
            // One component is grey, two are grey with alpha, three are colour, four are colour
            // with alpha. A two-component pixel (80, 200) therefore becomes red, green and blue 80
            // with alpha 200; images without alpha become opaque.
            c.r = p[0];
            c.g = img.component >= 2 ? p[1] : p[0];
            c.b = img.component >= 3 ? p[2] : p[0];
            c.a = img.component == 4 ? p[3] : (img.component == 2 ? p[1] : 255);
            // In an image 4 rows high, file row 0 goes to texture row 3. This belongs together
            // with the 1 - v in MakeMesh: changing one without the other would turn textures
            // upside down.
            tex->SetPixel32(x, img.height - 1 - y, c); // glTF images are stored top row first
        }
    tex->Apply();
    return tex;
}

// What a file holds once read and parsed, before any object is made: the model, and its embedded
// images turned into textures. Made on any thread.
struct ParsedGltf {
    tinygltf::Model model;
    std::vector<std::string> warnings;
    std::string error;                              // why the file cannot be loaded; empty when it can
    std::vector<std::shared_ptr<Texture2D>> images; // by image index; the first material takes it
    // Marks the images whose texture a material already holds. EmbeddedTexture hands out the
    // original once and copies after that, including when the first holder has since let go of it.
    std::vector<bool> taken;
    // The resource textures the materials name, decoded ahead (a read-ahead fills it): path, texture.
    std::vector<std::pair<std::string, std::shared_ptr<Texture2D>>> textures;
    // The meshes with the material slot of each sub-mesh, and what they warned about (reported after
    // the materials' warnings, in the order of a load that makes both on the spot).
    std::vector<std::shared_ptr<Mesh>> meshes;
    // Parallel to meshes, and within a mesh parallel to its sub-meshes; -1 stands for a primitive
    // that names no material. The indices are checked against the material list in
    // Loader::Prepare.
    std::vector<std::vector<int>> meshSlots;
    std::vector<std::string> meshWarnings;
    // The animations' key times and values; with them and the meshes made, the buffers are let go.
    FloatsAhead animationFloats;
};

// The texture paths a material's extras (or a material file) name.
void NamedTextures(const json& ex, std::set<std::string>& paths) {
    // Collects the same two places that MakeMaterial loads from, mainTexture and the values of
    // textures. A new place for texture names there needs an entry here too, or that texture is
    // decoded during the load instead of ahead of it.
    if (std::string t = Str(ex, "mainTexture"); !t.empty()) paths.insert(t);
    if (auto it = ex.find("textures"); it != ex.end() && it->is_object())
        for (auto& [prop, path] : it->items())
            if (path.is_string()) paths.insert(path.get<std::string>());
}

// Decodes the resource textures the file's materials and overlays name, and those of the resources
// listed in also (textures, or material files whose textures are decoded). Any thread; the cache is
// not touched.
void DecodeNamedTextures(ParsedGltf& p, const std::vector<std::string>& also) {
    // A set, so that a texture named by several materials is decoded once.
    std::set<std::string> paths;
    for (const tinygltf::Material& gm : p.model.materials)
        NamedTextures(Extras(gm.extras_json_string), paths);
    for (const tinygltf::Node& n : p.model.nodes) {
        // A plain text search spares the JSON parse for nodes that cannot have an overlay. It may
        // hit on the word elsewhere in the extras, so the key is looked up properly afterwards.
        if (n.extras_json_string.find("overlay") == std::string::npos) continue;
        const json ex = Extras(n.extras_json_string);
        if (auto it = ex.find("overlay"); it != ex.end() && it->is_object())
            if (std::string t = Str(*it, "texture"); !t.empty()) paths.insert(t);
    }
    for (const std::string& path : also) {
        std::string text;
        // An entry that resolves to a readable JSON file is taken as a material file if it has a
        // shader key, and otherwise adds nothing. An entry that does not resolve that way is taken
        // to be the path of a texture.
        if (auto file = Resources::Locate(path, {".json"}); file && ReadFileBytes(*file, text)) {
            const json j = json::parse(text, nullptr, false);
            if (j.is_object() && j.contains("shader")) NamedTextures(j, paths);
        } else {
            paths.insert(path);
        }
    }
    // A texture that cannot be decoded is left out without a warning. MakeMaterial or Build asks
    // for it again during the load and reports it there, with the name of the material or node.
    for (const std::string& path : paths)
        if (Resources::IsSafePath(path))
            if (auto tex = Resources::DecodeTexture(path)) p.textures.emplace_back(path, std::move(tex));
}

// Finds the texture for a glTF texture index, going through the texture's source to the image.
// Null means there is none to use: the index or the source is out of range, or the image was
// refused.
std::shared_ptr<Texture2D> EmbeddedTexture(ParsedGltf& p, int textureIndex,
                                           std::vector<std::string>& warnings) {
    const tinygltf::Model& m = p.model;
    if (textureIndex < 0 || textureIndex >= static_cast<int>(m.textures.size())) return nullptr;
    int src = m.textures[static_cast<size_t>(textureIndex)].source;
    if (src < 0 || src >= static_cast<int>(m.images.size())) return nullptr;
    if (static_cast<size_t>(src) >= p.images.size() || !p.images[static_cast<size_t>(src)])
        return ImageTexture(m, src, warnings);
    // Each material has a texture of its own, as when every one was made from the image.
    std::shared_ptr<Texture2D>& made = p.images[static_cast<size_t>(src)];
    // With three materials on image 0, the first receives the texture itself and the other two get
    // copies of its pixels. Settings made on one material's texture thus do not show on the
    // others. The taken flag is needed besides the use count, which would drop back to 1 once the
    // first material is gone.
    if (made.use_count() == 1 && !p.taken[static_cast<size_t>(src)]) {
        p.taken[static_cast<size_t>(src)] = true;
        return made;
    }
    auto copy = std::make_shared<Texture2D>(made->width(), made->height(), made->pixels32());
    copy->name = made->name;
    copy->Apply();
    return copy;
}

// Builds a material from the glTF one, with its extras taking precedence over the standard fields.
// Nothing here fails the load: an unknown shader or a missing texture gives a warning and a
// material that still exists, so the indices of the materials list stay those of the file.
std::shared_ptr<Material> MakeMaterial(ParsedGltf& p, const tinygltf::Material& gm,
                                       std::vector<std::string>& warnings) {
    const json ex = Extras(gm.extras_json_string);
    std::string shaderName = Str(ex, "shader");
    // No shader in the extras means Diffuse without a warning; a name that is not found means
    // Diffuse with one.
    const Shader* shader = Shader::Find(shaderName.empty() ? "Diffuse" : shaderName);
    if (!shader) {
        warnings.push_back("material '" + gm.name + "': unknown shader '" + shaderName + "', using Diffuse");
        shader = Shader::Find("Diffuse");
    }
    auto mat = std::make_shared<Material>(shader);
    mat->name = gm.name;
    const auto& f = gm.pbrMetallicRoughness.baseColorFactor;
    // The glTF base colour serves as fallback for the extras' colour. With extras of [1, 0, 0] and
    // a base alpha of 0.5 the result is red at alpha 0.5.
    Color base = f.size() >= 4 ? Color(float(f[0]), float(f[1]), float(f[2]), float(f[3])) : Color::white();
    mat->color = ColorFrom(ex, "color", base);
    std::string mainTex = Str(ex, "mainTexture");
    // A texture named in the extras replaces the embedded one altogether: if it cannot be found,
    // the slot stays empty and the embedded texture is not tried.
    if (!mainTex.empty()) {
        mat->mainTexture = Resources::LoadTexture(mainTex);
        if (!mat->mainTexture)
            warnings.push_back("material '" + gm.name + "': texture '" + mainTex + "' not found");
    } else if (gm.pbrMetallicRoughness.baseColorTexture.index >= 0) {
        mat->mainTexture = EmbeddedTexture(p, gm.pbrMetallicRoughness.baseColorTexture.index, warnings);
    }
    float v2[2];
    if (Vec(ex, "mainTextureScale", 2, v2)) mat->mainTextureScale = {v2[0], v2[1]};
    if (Vec(ex, "mainTextureOffset", 2, v2)) mat->mainTextureOffset = {v2[0], v2[1]};
    if (auto it = ex.find("textures"); it != ex.end() && it->is_object())
        for (auto& [prop, path] : it->items()) {
            if (!path.is_string()) continue;
            auto tex = Resources::LoadTexture(path.get<std::string>());
            if (!tex)
                warnings.push_back("material '" + gm.name + "': texture '" + path.get<std::string>() +
                                   "' not found");
            else
                mat->SetTexture(prop, tex);
        }
    if (auto it = ex.find("floats"); it != ex.end() && it->is_object())
        for (auto& [prop, v] : it->items())
            if (v.is_number()) mat->SetFloat(prop, v.get<float>());
    return mat;
}

// ==== Meshes =====================================================================================

std::shared_ptr<Mesh> MakeMesh(const Reader& r, const tinygltf::Model& m, const tinygltf::Mesh& gm,
                               int meshIndex, std::vector<int>& materialSlots,
                               std::vector<std::string>& warnings) {
    // Joins the primitives into one mesh with a sub-mesh for each. The vertex arrays run in step:
    // normals and uv are filled for every vertex, while tangents and the normal deltas are either
    // empty or as long as the positions.
    auto mesh = std::make_shared<Mesh>();
    mesh->name = gm.name;
    const json ex = Extras(gm.extras_json_string);
    std::vector<std::string> targetNames;
    if (auto it = ex.find("targetNames"); it != ex.end() && it->is_array())
        for (auto& n : *it)
            targetNames.push_back(n.is_string() ? n.get<std::string>() : std::string());
    // Primitives may carry different numbers of morph targets. The mesh gets as many shapes as the
    // longest list, and a primitive without a given target contributes zero deltas for it.
    size_t targetCount = 0;
    for (auto& p : gm.primitives)
        targetCount = std::max(targetCount, p.targets.size());
    mesh->blendShapes.resize(targetCount);
    // Unnamed shapes get a name from their index, such as "target2", because MorphComponent
    // addresses its channels by name.
    for (size_t t = 0; t < targetCount; ++t)
        mesh->blendShapes[t].name =
            t < targetNames.size() && !targetNames[t].empty() ? targetNames[t] : "target" + std::to_string(t);
    bool missingNormals = false;
    // Primitives that share their vertex accessors share one block of vertices.
    std::map<std::vector<int>, uint32_t> blocks;
    const std::string where = "mesh " + std::to_string(meshIndex) + " ('" + gm.name + "')";
    for (size_t pi = 0; pi < gm.primitives.size(); ++pi) {
        const tinygltf::Primitive& p = gm.primitives[pi];
        // The slot and the sub-mesh are added before the primitive can be skipped, so a renderer's
        // material list and the mesh's sub-meshes keep the same length and order.
        materialSlots.push_back(p.material);
        std::vector<uint32_t>& sub = mesh->subMeshes.emplace_back();
        // The mode -1 is let through as unset, which glTF defines as triangles. Points, lines,
        // strips and fans end here with an empty sub-mesh.
        if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) {
            warnings.push_back(where + ": primitive " + std::to_string(pi) +
                               " is not a triangle list; left empty");
            continue;
        }
        auto attr = [&](const char* name) {
            auto it = p.attributes.find(name);
            return it == p.attributes.end() ? -1 : it->second;
        };
        const int aPos = attr("POSITION"), aNrm = attr("NORMAL"), aUv = attr("TEXCOORD_0"),
                  aTan = attr("TANGENT");
        if (aPos < 0) Fail(where + ": primitive " + std::to_string(pi) + " has no positions");
        // Identifies a block of vertices by all accessors that feed it, morph targets included.
        // Two primitives with the key {0, 1, 2, -1} share one block and differ only in their
        // indices; if one of them had tangents, the keys would differ and it would get a block of
        // its own.
        std::vector<int> key = {aPos, aNrm, aUv, aTan};
        for (auto& t : p.targets) {
            auto it = t.find("POSITION");
            key.push_back(it == t.end() ? -1 : it->second);
            auto nt = t.find("NORMAL");
            key.push_back(nt == t.end() ? -1 : nt->second);
        }
        uint32_t base;
        size_t count = r.Count(aPos, "position accessor");
        if (auto it = blocks.find(key); it != blocks.end()) {
            base = it->second;
        } else {
            // The position of the block's first vertex in the joined arrays. The padding below
            // brings optional arrays up to this point, and it is added to the primitive's indices
            // at the end.
            base = static_cast<uint32_t>(mesh->vertices.size());
            // Sub-meshes hold 32-bit indices, so a larger sum could not be addressed.
            if (mesh->vertices.size() + count > 0xffffffffu) Fail(where + " has too many vertices");
            blocks[key] = base;
            auto pos = r.Floats(aPos, 3, "position accessor");
            for (size_t i = 0; i < count; ++i)
                mesh->vertices.push_back(ConvPoint({pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]}));
            if (aNrm >= 0) {
                if (r.Count(aNrm, "normal accessor") != count)
                    Fail(where + ": normals and positions differ in count");
                auto n = r.Floats(aNrm, 3, "normal accessor");
                for (size_t i = 0; i < count; ++i)
                    mesh->normals.push_back(ConvPoint({n[i * 3], n[i * 3 + 1], n[i * 3 + 2]}));
            } else {
                // The upward vector is a placeholder that keeps the array in step. A single
                // primitive without normals sets the flag, and RecalculateNormals then runs on the
                // whole mesh after the loop, once the triangles are known.
                missingNormals = true;
                mesh->normals.resize(mesh->vertices.size(), Vector3(0, 1, 0));
            }
            if (aUv >= 0) {
                if (r.Count(aUv, "texture coordinate accessor") != count)
                    Fail(where + ": texture coordinates and positions differ in count");
                // glTF counts v from the top of the image, while ImageTexture stores the bottom
                // row first, so v is turned around: 0.25 becomes 0.75.
                auto uv = r.Floats(aUv, 2, "texture coordinate accessor");
                for (size_t i = 0; i < count; ++i)
                    mesh->uv.push_back({uv[i * 2], 1.0f - uv[i * 2 + 1]});
            } else {
                mesh->uv.resize(mesh->vertices.size(), Vector2(0));
            }
            // Tangents are optional here: a count that does not match is ignored instead of
            // failing the load as it does for normals.
            if (aTan >= 0 && r.Count(aTan, "tangent accessor") == count) {
                // Fills up for earlier primitives that had no tangents. If the first block has 24
                // vertices without them, the second block's must begin at index 24, not 0.
                mesh->tangents.resize(base);
                auto tg = r.Floats(aTan, 4, "tangent accessor");
                for (size_t i = 0; i < count; ++i)
                    mesh->tangents.push_back({tg[i * 4], tg[i * 4 + 1], -tg[i * 4 + 2], tg[i * 4 + 3]});
            } else if (!mesh->tangents.empty()) {
                // Applies once an earlier block brought tangents; if none did, the array stays
                // empty.
                mesh->tangents.resize(mesh->vertices.size(), Vector4(1, 0, 0, 1));
            }
            // Runs over all of the mesh's shapes, not just this primitive's targets, so that every
            // shape covers the new block.
            for (size_t t = 0; t < targetCount; ++t) {
                BlendShape& bs = mesh->blendShapes[t];
                bs.deltaVertices.resize(base, Vector3(0));
                int ap = -1, an = -1;
                if (t < p.targets.size()) {
                    if (auto it = p.targets[t].find("POSITION"); it != p.targets[t].end()) ap = it->second;
                    if (auto it = p.targets[t].find("NORMAL"); it != p.targets[t].end()) an = it->second;
                }
                // Deltas are differences of positions, so mirroring z is right for them as well.
                // Unlike the normal deltas further down, a wrong count is an error here.
                if (ap >= 0) {
                    if (r.Count(ap, "morph target accessor") != count)
                        Fail(where + ": a morph target and the positions differ in count");
                    auto d = r.Floats(ap, 3, "morph target accessor");
                    for (size_t i = 0; i < count; ++i)
                        bs.deltaVertices.push_back(ConvPoint({d[i * 3], d[i * 3 + 1], d[i * 3 + 2]}));
                } else {
                    bs.deltaVertices.resize(base + count, Vector3(0));
                }
                // Normal deltas appear once a primitive supplies them, with zeros for the vertices
                // before it. Blocks after that without any are filled with zeros too.
                if (an >= 0 && r.Count(an, "morph target accessor") == count) {
                    bs.deltaNormals.resize(base, Vector3(0));
                    auto d = r.Floats(an, 3, "morph target accessor");
                    for (size_t i = 0; i < count; ++i)
                        bs.deltaNormals.push_back(ConvPoint({d[i * 3], d[i * 3 + 1], d[i * 3 + 2]}));
                } else if (!bs.deltaNormals.empty()) {
                    bs.deltaNormals.resize(base + count, Vector3(0));
                }
            }
        }
        // Without an index accessor the vertices are used in order, 0, 1, 2 and so on.
        std::vector<uint32_t> idx;
        if (p.indices >= 0) {
            idx = r.Indices(p.indices);
        } else {
            idx.resize(count);
            for (size_t i = 0; i < count; ++i)
                idx[i] = static_cast<uint32_t>(i);
        }
        if (idx.size() % 3)
            Fail(where + ": primitive " + std::to_string(pi) +
                 " has an index count that is no multiple of 3");
        // Compared with this primitive's count, not the mesh's total. An index that is too high
        // would otherwise land in another primitive's block and draw a wrong triangle without an
        // error.
        for (uint32_t v : idx)
            if (v >= count)
                Fail(where + ": primitive " + std::to_string(pi) + " uses vertex " + std::to_string(v) +
                     " of " + std::to_string(count));
        sub.reserve(idx.size());
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            // winding reverses with the change of handedness
            sub.push_back(base + idx[i]);
            // With base 24, the triangle 0, 1, 2 is stored as 24, 26, 25. Without the swap the
            // front faces would point inwards after the mirrored z.
            sub.push_back(base + idx[i + 2]);
            sub.push_back(base + idx[i + 1]);
        }
    }
    // States the final rule for the shapes: one position delta per vertex, and normal deltas
    // either for all vertices or not at all.
    for (auto& bs : mesh->blendShapes) {
        bs.deltaVertices.resize(mesh->vertices.size(), Vector3(0));
        if (!bs.deltaNormals.empty()) bs.deltaNormals.resize(mesh->vertices.size(), Vector3(0));
    }
    // Has to follow the loop, since it needs the positions and triangles of all the primitives.
    if (missingNormals) mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    // Filled element by element: without this a scene's meshes would hold up to twice their data.
    mesh->vertices.shrink_to_fit();
    mesh->normals.shrink_to_fit();
    mesh->tangents.shrink_to_fit();
    mesh->uv.shrink_to_fit();
    for (auto& bs : mesh->blendShapes) {
        bs.deltaVertices.shrink_to_fit();
        bs.deltaNormals.shrink_to_fit();
    }
    (void)m;
    return mesh;
}

// ==== The node tree: objects, colliders, cameras, animations =====================================

struct Loader {
    // The loader refers to the model, the result and the parsed file without owning them, so it
    // lives only within BuildGltf. The order of use there is Prepare, then objects sized to the
    // node count, then Build for each root, then Animations.
    const tinygltf::Model& m;
    Reader reader;
    GltfLoadResult& out;
    std::vector<std::shared_ptr<Material>> materials;
    std::vector<std::shared_ptr<Mesh>> meshes;
    std::vector<std::vector<int>> meshSlots;
    // By node index, filled in by Build. An entry stays null for a node outside the chosen scene,
    // and Animations skips the channels aimed at such nodes.
    std::vector<GameObject*> objects;
    std::shared_ptr<Material> defaultMaterial;
    ParsedGltf* parsed = nullptr;

    // Makes the materials, takes over the meshes and checks all cross references before the first
    // object exists. Build indexes nodes, meshes and materials without checks of its own, so a new
    // kind of reference needs its check here.
    void Prepare() {
        for (auto& gm : m.materials)
            materials.push_back(MakeMaterial(*parsed, gm, out.warnings));
        meshes = std::move(parsed->meshes);
        meshSlots = std::move(parsed->meshSlots);
        for (auto& w : parsed->meshWarnings)
            out.warnings.push_back(std::move(w));
        out.materials = static_cast<int>(materials.size());
        out.meshes = static_cast<int>(meshes.size());
        // Node tree: every child index valid, no node reached twice.
        std::vector<int> parents(m.nodes.size(), -1);
        // Recording each child's parent finds a node listed twice, whether by two parents or twice
        // by one, and a node that lists itself. Build would otherwise make two objects for one
        // node or recurse without end.
        for (size_t i = 0; i < m.nodes.size(); ++i)
            for (int c : m.nodes[i].children) {
                if (c < 0 || c >= static_cast<int>(m.nodes.size()))
                    Fail("node " + std::to_string(i) + " has a missing child " + std::to_string(c));
                if (parents[static_cast<size_t>(c)] >= 0 || c == static_cast<int>(i))
                    Fail("node " + std::to_string(c) + " has more than one parent");
                parents[static_cast<size_t>(c)] = static_cast<int>(i);
            }
        for (size_t i = 0; i < m.nodes.size(); ++i) {
            const auto& n = m.nodes[i];
            if (n.mesh >= static_cast<int>(m.meshes.size()))
                Fail("node " + std::to_string(i) + " uses missing mesh " + std::to_string(n.mesh));
            // a cycle never reaches a root
            std::set<int> seen;
            // Since a node has at most one parent by now, the walk upwards has a single path. If
            // node 0 lists 1 and node 1 lists 0, the walk from 0 visits 0, 1 and again 0, and the
            // repeated insert reveals the cycle.
            for (int p = static_cast<int>(i); p >= 0; p = parents[static_cast<size_t>(p)])
                if (!seen.insert(p).second)
                    Fail("the node hierarchy has a cycle at node " + std::to_string(i));
        }
        for (size_t i = 0; i < meshSlots.size(); ++i)
            for (int s : meshSlots[i])
                if (s >= static_cast<int>(materials.size()))
                    Fail("mesh " + std::to_string(i) + " uses missing material " + std::to_string(s));
    }

    // Makes one object and then its children, depth first. The recursion ends because Prepare has
    // ruled out cycles.
    GameObject* Build(int index, Transform* parent) {
        const tinygltf::Node& n = m.nodes[static_cast<size_t>(index)];
        GameObject* go = GameObject::Create(n.name.empty() ? "node" + std::to_string(index) : n.name, parent);
        // Registered before anything else is set up, so that Animations can get from a channel's
        // target node to its object.
        objects[static_cast<size_t>(index)] = go;
        ++out.objects;
        Transform* t = go->transform();
        // A node has either a matrix or separate parts; the parser leaves absent ones empty, and
        // the object then keeps its default pose.
        if (n.matrix.size() == 16) {
            glm::dmat4 d;
            // glTF stores matrices by column and glm indexes by column first, so the numbers go
            // across without a transpose: element 12 becomes d[3][0], the x translation.
            for (int c = 0; c < 4; ++c)
                for (int rr = 0; rr < 4; ++rr)
                    d[c][rr] = n.matrix[static_cast<size_t>(c * 4 + rr)];
            glm::mat4 mm(d);
            const glm::mat4 S = glm::scale(glm::mat4(1), Vector3(1, 1, -1));
            // Mirroring on both sides expresses the same transform in the engine's axes and
            // matches what ConvPoint and ConvRotation do to separate parts. A translation of (1,
            // 2, 3) ends up as (1, 2, -3), and the scale keeps its signs.
            mm = S * mm * S;
            Vector3 scale, translation, skew;
            Vector4 persp;
            Quaternion rot;
            // A matrix that cannot be taken apart, such as one with a zero scale, ends the load.
            // Skew and perspective are computed but not used, as a transform has no place for
            // them.
            if (!glm::decompose(mm, scale, rot, translation, skew, persp))
                Fail("node " + std::to_string(index) + " has a matrix that is no pose");
            t->localPosition = translation;
            t->localRotation = glm::normalize(rot);
            t->localScale = scale;
        } else {
            if (n.translation.size() == 3)
                t->localPosition =
                    ConvPoint({float(n.translation[0]), float(n.translation[1]), float(n.translation[2])});
            if (n.rotation.size() == 4)
                t->localRotation = ConvRotation(n.rotation[0], n.rotation[1], n.rotation[2], n.rotation[3]);
            // Scale is copied without a sign change: stretching along z is the same in both
            // coordinate systems.
            if (n.scale.size() == 3)
                t->localScale = {float(n.scale[0]), float(n.scale[1]), float(n.scale[2])};
        }
        const json ex = Extras(n.extras_json_string);
        // A number is clamped to the 32 layers, so 40 becomes 31. A name that is not known leaves
        // the layer as it was and gives a warning.
        if (auto it = ex.find("layer"); it != ex.end()) {
            if (it->is_number_integer())
                go->layer = std::clamp(it->get<int>(), 0, 31);
            else if (it->is_string()) {
                int l = LayerMask::NameToLayer(it->get<std::string>());
                if (l >= 0)
                    go->layer = l;
                else
                    out.warnings.push_back("node '" + n.name + "': unknown layer '" + it->get<std::string>() +
                                           "'");
            }
        }
        if (std::string tag = Str(ex, "tag"); !tag.empty()) go->SetTag(tag);
        if (n.mesh >= 0) {
            auto* mf = go->AddComponent<MeshFilter>();
            // Nodes that use the same glTF mesh share one Mesh object. Deforming must therefore
            // work on a copy, which MorphUpdater keeps for its own object.
            mf->mesh = meshes[static_cast<size_t>(n.mesh)];
            auto* mr = go->AddComponent<MeshRenderer>();
            std::vector<std::shared_ptr<Material>> slots;
            for (int s : meshSlots[static_cast<size_t>(n.mesh)]) {
                if (s >= 0)
                    slots.push_back(materials[static_cast<size_t>(s)]);
                else {
                    // Made when first needed and then shared by all slots without a material in
                    // this load.
                    if (!defaultMaterial) {
                        defaultMaterial = std::make_shared<Material>(Shader::Find("Diffuse"));
                        defaultMaterial->name = "Default-Material";
                    }
                    slots.push_back(defaultMaterial);
                }
            }
            mr->SetSharedMaterials(std::move(slots));
            mr->enabled = Flag(ex, "rendererEnabled", true);
            // The channels are set up here from the mesh just assigned. The updater starts
            // disabled, so the shared mesh stays in use until some code sets a channel and enables
            // it.
            if (mf->mesh->blendShapeCount() > 0) {
                auto* morph = go->AddComponent<MorphComponent>();
                morph->Init(mf->mesh);
                go->AddComponent<MorphUpdater>();
            }
        }
        if (auto it = ex.find("collider"); it != ex.end() && it->is_object()) AddCollider(go, *it, n.name);
        if (auto it = ex.find("camera"); it != ex.end() && it->is_object()) AddCamera(go, *it);
        if (auto it = ex.find("overlay"); it != ex.end() && it->is_object()) {
            auto* o = go->AddComponent<OverlayImage>();
            std::string tex = Str(*it, "texture");
            if (!tex.empty()) {
                o->texture = Resources::LoadTexture(tex);
                if (!o->texture)
                    out.warnings.push_back("node '" + n.name + "': overlay texture '" + tex + "' not found");
            }
            o->keepAspect = Flag(*it, "keepAspect", true);
            o->color = ColorFrom(*it, "color", Color::white());
            o->enabled = Flag(*it, "enabled", true);
        }
        // Child indices were checked in Prepare, so they are used directly.
        for (int c : n.children)
            Build(c, t);
        // Applied last, when the object has its components and children.
        if (!Flag(ex, "active", true)) go->SetActive(false);
        return go;
    }

    void AddCollider(GameObject* go, const json& c, const std::string& name) {
        const std::string type = Str(c, "type");
        float v[3];
        if (type == "box") {
            auto* b = go->AddComponent<BoxCollider>();
            // The centre is a point and is mirrored. The size is an extent, so its sign is
            // dropped. Missing or malformed values leave the collider's own defaults.
            if (Vec(c, "center", 3, v)) b->center = ConvPoint({v[0], v[1], v[2]});
            if (Vec(c, "size", 3, v)) b->size = {std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])};
        } else if (type == "sphere") {
            auto* s = go->AddComponent<SphereCollider>();
            if (Vec(c, "center", 3, v)) s->center = ConvPoint({v[0], v[1], v[2]});
            s->radius = std::fabs(Num(c, "radius", 0.5f));
        } else if (type == "mesh") {
            // Takes no settings from the extras.
            go->AddComponent<MeshCollider>();
        } else {
            out.warnings.push_back("node '" + name + "': unknown collider type '" + type + "'");
        }
    }

    void AddCamera(GameObject* go, const json& c) {
        auto* cam = go->AddComponent<Camera>();
        // Each setting falls back to the value the new camera already has, so the extras need to
        // list only what differs.
        cam->fieldOfView = Num(c, "fieldOfView", cam->fieldOfView);
        cam->nearClipPlane = Num(c, "nearClipPlane", cam->nearClipPlane);
        cam->farClipPlane = Num(c, "farClipPlane", cam->farClipPlane);
        cam->depth = Num(c, "depth", cam->depth);
        cam->backgroundColor = ColorFrom(c, "backgroundColor", cam->backgroundColor);
        if (auto it = c.find("cullingMask"); it != c.end()) {
            if (it->is_number_integer())
                cam->cullingMask = it->get<int>();
            else if (it->is_array()) {
                // Names are combined into bits: layers 0 and 8 give 1 + 256 = 257. Unknown names
                // are passed over without a warning, and an empty list gives 0, a camera that
                // draws no layer. An absent key leaves the mask alone.
                int mask = 0;
                for (auto& l : *it)
                    if (l.is_string())
                        if (int layer = LayerMask::NameToLayer(l.get<std::string>()); layer >= 0)
                            mask |= 1 << layer;
                cam->cullingMask = mask;
            }
        }
        // A missing or unknown word leaves the camera's own clear mode in place.
        const std::string clear = Str(c, "clearFlags");
        if (clear == "SolidColor")
            cam->clearFlags = CameraClearFlags::SolidColor;
        else if (clear == "Depth")
            cam->clearFlags = CameraClearFlags::Depth;
        else if (clear == "Skybox")
            cam->clearFlags = CameraClearFlags::Skybox;
        else if (clear == "Nothing")
            cam->clearFlags = CameraClearFlags::Nothing;
        cam->enabled = Flag(c, "enabled", true);
    }

    // Turns each glTF animation into a clip and attaches it to an object of the tree. It runs
    // after all roots are built, because a channel finds its object through the objects list.
    void Animations() {
        for (size_t ai = 0; ai < m.animations.size(); ++ai) {
            const tinygltf::Animation& a = m.animations[ai];
            const std::string where = "animation " + std::to_string(ai) + " ('" + a.name + "')";
            auto clip = std::make_shared<AnimationClip>();
            clip->name = a.name.empty() ? "Take" + std::to_string(ai) : a.name;
            std::vector<GameObject*> targets;
            // Curves wait here until all channels are read: a path is relative to the clip's root
            // object, and that is known only when all targets are.
            struct Pending {
                GameObject* go;
                AnimationCurve curve;
            };
            std::vector<Pending> pending;
            for (const auto& ch : a.channels) {
                if (ch.sampler < 0 || ch.sampler >= static_cast<int>(a.samplers.size()))
                    Fail(where + ": a channel uses a missing sampler");
                if (ch.target_node < 0 || ch.target_node >= static_cast<int>(m.nodes.size()))
                    Fail(where + ": a channel targets a missing node");
                // Null is normal: a file may animate nodes that the chosen scene does not include.
                // Such a channel is dropped without a warning.
                GameObject* go = objects[static_cast<size_t>(ch.target_node)];
                if (!go) continue; // node outside the loaded scene
                AnimationCurve curve;
                int comps = 3;
                if (ch.target_path == "translation")
                    curve.property = AnimationCurve::Property::Position;
                else if (ch.target_path == "rotation")
                    curve.property = AnimationCurve::Property::Rotation, comps = 4;
                else if (ch.target_path == "scale")
                    curve.property = AnimationCurve::Property::Scale;
                else {
                    // Among others this covers the animation of morph weights. The other channels
                    // of the same animation are kept.
                    out.warnings.push_back(where + ": channel path '" + ch.target_path +
                                           "' is not supported");
                    continue;
                }
                const auto& s = a.samplers[static_cast<size_t>(ch.sampler)];
                // Normally answered from the values read ahead, as the buffers have been released
                // by now. The accessor and component count must match the request made in
                // MakeMeshesAndCurves.
                curve.times = reader.Floats(s.input, 1, "animation input accessor");
                // Equal neighbours are allowed; a step back is an error, since AnimationCurve
                // promises ascending times.
                for (size_t i = 1; i < curve.times.size(); ++i)
                    if (curve.times[i] < curve.times[i - 1]) Fail(where + ": key times are not ascending");
                auto vals = reader.Floats(s.output, comps, "animation output accessor");
                const size_t keys = curve.times.size();
                const bool cubic = s.interpolation == "CUBICSPLINE";
                // A cubic spline stores three elements per key: incoming tangent, value, outgoing
                // tangent. Four translation keys thus need 4 * 3 * 3 = 36 floats, against 12 for
                // the other modes.
                if (vals.size() != keys * comps * (cubic ? 3 : 1))
                    Fail(where + ": key times and values differ in count");
                curve.step = s.interpolation == "STEP";
                for (size_t k = 0; k < keys; ++k) {
                    // Picks the middle of a spline key's three elements. For key 2 of a
                    // translation that is float (2 * 3 + 1) * 3 = 21. The tangents are dropped, so
                    // spline curves are played like linear ones through the same keys.
                    const float* v = &vals[(cubic ? k * 3 + 1 : k) * comps];
                    if (comps == 4) {
                        Quaternion q = ConvRotation(v[0], v[1], v[2], v[3]);
                        curve.values.push_back({q.x, q.y, q.z, q.w});
                    } else if (curve.property == AnimationCurve::Property::Position) {
                        curve.values.push_back(Vector4(ConvPoint({v[0], v[1], v[2]}), 0));
                    } else {
                        curve.values.push_back({v[0], v[1], v[2], 0});
                    }
                }
                // The clip lasts as long as its longest curve.
                if (!curve.times.empty()) clip->length = std::max(clip->length, curve.times.back());
                targets.push_back(go);
                pending.push_back({go, std::move(curve)});
            }
            // If no channel was usable, no clip is made and the clip count does not grow.
            if (targets.empty()) continue;
            // The clip lives on the nearest common ancestor of everything it moves.
            GameObject* root = targets.front();
            // Starts at the first target and climbs until the other targets lie below it. For
            // Body/ArmL and Body/ArmR it moves from ArmL to Body; a clip with a single target
            // stays on that object.
            for (GameObject* t : targets)
                while (!t->transform()->IsChildOf(root->transform()) && root->transform()->parent())
                    root = root->transform()->parent()->gameObject();
            for (auto& p : pending) {
                std::string path;
                // Names are put in front while climbing, so a hand two levels below the root gives
                // "Arm/Hand". The root itself gets an empty path, which AnimationCurve reads as
                // the object itself.
                for (Transform* t = p.go->transform(); t && t != root->transform(); t = t->parent())
                    path = path.empty() ? t->gameObject()->name() : t->gameObject()->name() + "/" + path;
                p.curve.path = path;
                clip->curves.push_back(std::move(p.curve));
            }
            // Several animations can share a root, so an existing component is reused and collects
            // the clips.
            auto* anim = root->GetComponent<Animation>();
            if (!anim) anim = root->AddComponent<Animation>();
            anim->AddClip(clip, clip->name);
            ++out.clips;
        }
    }
};

// ==== The GLB container check ====================================================================

// The GLB container is checked before the parser sees it, so that a truncated file is named as such.
void CheckGlbHeader(std::span<const uint8_t> b) {
    // Assembles the little-endian number byte by byte, which works for any alignment and byte
    // order of the machine. It does not check bounds; the size tests below come before the reads.
    auto u32 = [&](size_t at) {
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
               uint32_t(b[at + 3]) << 24;
    };
    // Twenty bytes are the 12-byte file header and one 8-byte chunk header, the least that can
    // hold a chunk. The caller has already compared the first four.
    if (b.size() < 20)
        Fail("the file is too short for a glTF binary (" + std::to_string(b.size()) + " bytes)");
    if (u32(4) != 2) Fail("glTF binary version " + std::to_string(u32(4)) + " is not supported");
    const uint32_t total = u32(8);
    // Bytes beyond the announced length are accepted; a shortfall is not.
    if (total > b.size())
        Fail("the file is truncated: the header announces " + std::to_string(total) +
             " bytes, the file has " + std::to_string(b.size()));
    size_t at = 12;
    bool first = true;
    // Walks the chunks by their length fields. The condition guarantees that total - at - 8 does
    // not go below zero, and the comparison with len then keeps the next position within the file.
    // With 100 bytes and the first chunk at 12, a length of up to 80 fits.
    while (at + 8 <= total) {
        const uint32_t len = u32(at), type = u32(at + 4);
        if (len > total - at - 8)
            Fail("the file is truncated: a chunk of " + std::to_string(len) + " bytes reaches past the end");
        if (first && type != 0x4E4F534A) Fail("the first chunk is not the JSON chunk");
        first = false;
        at += 8 + len;
    }
    // Reached with first still set when the announced length leaves no room for a chunk header,
    // even if the file itself is longer.
    if (first) Fail("the file has no JSON chunk");
}

} // namespace

// ==== Entry points ===============================================================================

namespace {
// The meshes, and the animations' keys, read out of the buffers where the file is parsed (a worker
// when read ahead). The buffers then go: the meshes hold the same data, and keeping both would double
// the scene's memory until it is built. A mesh that cannot be read fails the load; keys that cannot
// be read leave the buffers, so that the build fails on them as it always did.
void MakeMeshesAndCurves(ParsedGltf& p) {
    const tinygltf::Model& m = p.model;
    // Made without read-ahead values, because it is the one that reads them from the buffers.
    const Reader reader(m, "");
    p.meshSlots.resize(m.meshes.size());
    for (size_t i = 0; i < m.meshes.size(); ++i)
        p.meshes.push_back(
            MakeMesh(reader, m, m.meshes[i], static_cast<int>(i), p.meshSlots[i], p.meshWarnings));
    try {
        for (const tinygltf::Animation& a : m.animations)
            for (const auto& ch : a.channels) {
                // Channels with a missing sampler or an unsupported path are passed over quietly;
                // Animations goes through the same channels later and reports them there.
                if (ch.sampler < 0 || ch.sampler >= static_cast<int>(a.samplers.size())) continue;
                const int comps = ch.target_path == "rotation"                                   ? 4
                                  : ch.target_path == "translation" || ch.target_path == "scale" ? 3
                                                                                                 : 0;
                if (!comps) continue;
                const auto& smp = a.samplers[static_cast<size_t>(ch.sampler)];
                // Channels often share one accessor for their times; it is read once.
                if (!p.animationFloats.count({smp.input, 1}))
                    p.animationFloats[{smp.input, 1}] =
                        reader.Floats(smp.input, 1, "animation input accessor");
                if (!p.animationFloats.count({smp.output, comps}))
                    p.animationFloats[{smp.output, comps}] =
                        reader.Floats(smp.output, comps, "animation output accessor");
            }
    } catch (const LoadError&) {
        // All or nothing: a partly filled map with released buffers would make the build fail on
        // the wrong accessor. With the map empty and the buffers kept, Animations reads them
        // itself and its message names the real problem.
        p.animationFloats.clear();
        return;
    }
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the
    // capacity. From here on a Reader can deliver only what animationFloats holds.
    for (tinygltf::Buffer& b : p.model.buffers)
        std::vector<unsigned char>().swap(b.data);
}

// Reads nothing shared and makes no object: safe on a worker thread.
std::unique_ptr<ParsedGltf> ParseGltf(std::span<const uint8_t> bytes, const std::filesystem::path& baseDir) {
    // Failures are stored in the result instead of being thrown. The function also runs on a
    // worker thread, where an exception that escapes would end the program.
    auto p = std::make_unique<ParsedGltf>();
    try {
        const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
        if (binary)
            CheckGlbHeader(bytes);
        else {
            // Text must begin with an opening brace after optional white space, which gives a
            // clear message for files of another kind before the JSON parser sees them.
            size_t i = 0;
            while (i < bytes.size() && std::isspace(bytes[i]))
                ++i;
            if (bytes.empty()) Fail("the file is empty");
            if (i == bytes.size() || bytes[i] != '{') Fail("the file is neither a glTF binary nor glTF JSON");
        }
        // The parser takes the length as an unsigned int, so a larger size would be cut off in the
        // casts below.
        if (bytes.size() > 0xffffffffu) Fail("the file is too large");
        tinygltf::TinyGLTF parser;
        // Makes the parser keep the extras as text in extras_json_string. Without it those strings
        // would be empty, and shaders, layers, colliders and cameras from the extras would
        // silently be missing.
        parser.SetStoreOriginalJSONForExtrasAndExtensions(true);
        tinygltf::Model& model = p->model;
        std::string err, warn;
        bool ok = binary ? parser.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(),
                                                       static_cast<unsigned>(bytes.size()), baseDir.string())
                         : parser.LoadASCIIFromString(&model, &err, &warn,
                                                      reinterpret_cast<const char*>(bytes.data()),
                                                      static_cast<unsigned>(bytes.size()), baseDir.string());
        // Kept before the success test, so that the parser's warnings are available for a file
        // that fails as well.
        if (!warn.empty()) p->warnings.push_back(warn);
        if (!ok) Fail(err.empty() ? "the file is not valid glTF" : err);
        if (model.asset.version.rfind("2.", 0) != 0)
            Fail("glTF version '" + model.asset.version + "' is not supported (2.x is)");
        // The images' pixels are turned into textures here, and each image's encoded and decoded
        // bytes are let go at once: nothing keeps a second copy of a picture.
        p->images.resize(model.images.size());
        p->taken.assign(model.images.size(), false);
        for (size_t i = 0; i < model.images.size(); ++i) {
            p->images[i] = ImageTexture(model, static_cast<int>(i), p->warnings);
            // An image that was refused keeps its bytes, since EmbeddedTexture turns to it again
            // when a material uses it.
            if (p->images[i]) std::vector<unsigned char>().swap(model.images[i].image);
        }
    } catch (const LoadError& e) {
        p->error = e.message;
    } catch (const std::exception& e) {
        p->error = e.what();
    }
    return p;
}

// The meshes out of a parsed file's buffers; called once the file's own bytes are gone, so that the
// bytes, the buffers and the meshes are never held at once.
void MakeMeshes(ParsedGltf& p) {
    // After a failed parse the model may be incomplete, and the first error is the one to report.
    if (!p.error.empty()) return;
    try {
        MakeMeshesAndCurves(p);
    } catch (const LoadError& e) {
        p.error = e.message;
    } catch (const std::exception& e) {
        p.error = e.what();
    }
}

// Uses up the parsed file: warnings, textures and meshes are moved out of it, so it can be built
// once. It runs where objects may be made, unlike the parsing before it. An error from parsing is
// raised here and takes the same path as one found while building.
GltfLoadResult BuildGltf(ParsedGltf& parsed, const std::string& file, Scene& scene) {
    GltfLoadResult out;
    out.warnings = std::move(parsed.warnings);
    if (Scene::active() != &scene) {
        out.error = file + ": the scene to load into is not the active scene";
        return out;
    }
    try {
        if (!parsed.error.empty()) Fail(parsed.error);
        // The scene's own code may sweep unused assets before it loads what was decoded for it.
        for (auto& [path, tex] : parsed.textures)
            Resources::AddTexture(path, std::move(tex), true);
        // The textures have been moved to the resource cache and must be there before Prepare,
        // whose materials ask for them by path; otherwise they would be decoded a second time.
        parsed.textures.clear();
        tinygltf::Model& model = parsed.model;
        Loader l{model, Reader(model, file, &parsed.animationFloats), out, {}, {}, {}, {}, nullptr, &parsed};
        // Has to come first: the scene code below uses child indices that are checked in here.
        l.Prepare();
        l.objects.assign(model.nodes.size(), nullptr);
        std::vector<int> roots;
        if (!model.scenes.empty()) {
            // A missing or invalid default scene means the first one.
            int s = model.defaultScene >= 0 && model.defaultScene < static_cast<int>(model.scenes.size())
                        ? model.defaultScene
                        : 0;
            roots = model.scenes[static_cast<size_t>(s)].nodes;
        } else {
            // Without a scene list, the roots are the nodes that are nobody's child.
            std::vector<bool> child(model.nodes.size(), false);
            for (auto& n : model.nodes)
                for (int c : n.children)
                    child[static_cast<size_t>(c)] = true;
            for (size_t i = 0; i < model.nodes.size(); ++i)
                if (!child[i]) roots.push_back(static_cast<int>(i));
        }
        for (int r : roots)
            if (r < 0 || r >= static_cast<int>(model.nodes.size()))
                Fail("the scene lists a missing node " + std::to_string(r));
        // The set drops repeats, so a smaller size than the list shows that a node is listed
        // twice. Building it twice would leave two objects for one entry in objects.
        std::set<int> uniqueRoots(roots.begin(), roots.end());
        if (uniqueRoots.size() != roots.size()) Fail("the scene lists a node twice");
        // Validation is done: from here on objects are made.
        for (int r : roots)
            out.roots.push_back(l.Build(r, nullptr));
        l.Animations();
    } catch (const LoadError& e) {
        for (GameObject* go : out.roots)
            DestroyImmediate(go);
        out.roots.clear();
        out.objects = 0;
        out.error = file + ": " + e.message;
    } catch (const std::exception& e) {
        for (GameObject* go : out.roots)
            DestroyImmediate(go);
        out.roots.clear();
        out.objects = 0;
        out.error = file + ": " + e.what();
    }
    // The warnings go to the log and stay in the result for the caller, also when the load has
    // failed.
    for (auto& w : out.warnings)
        Log::Warning(file + ": " + w);
    return out;
}

// The file's bytes go when the parse is done, before the scene's objects are made: the file and the
// objects made from it are not held at the same time (a page's memory never shrinks after its peak).
std::unique_ptr<ParsedGltf> ReadAndParse(const std::filesystem::path& file) {
    std::unique_ptr<ParsedGltf> p;
    {
        // Declared in an inner block so that the bytes are freed before MakeMeshes allocates the
        // meshes.
        std::string bytes;
        if (!ReadFileBytes(file, bytes)) {
            p = std::make_unique<ParsedGltf>();
            p->error = "cannot be read";
            return p;
        }
        // The file's own folder is the base for external buffers and images it refers to.
        p = ParseGltf(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                      file.parent_path());
    }
    MakeMeshes(*p);
    return p;
}

// ==== Reading ahead ==============================================================================
// A scene file read and parsed on a worker while the app does other things; its load then takes the
// result (waiting for the worker if it is not done yet) and only makes the objects.
struct Preload {
    // Must be joined before the Preload is destroyed, since destroying a running thread ends the
    // program. Taking, finishing and dropping each do so.
    std::thread worker;
    std::unique_ptr<ParsedGltf> parsed;
    // Stored with release and read with acquire, so a thread that sees true also sees the finished
    // parsed.
    std::atomic<bool> done{false}; // parsed is filled (the worker's last write)
    size_t uploaded = 0;           // textures handed to the GPU
};
// Guards the map of read-aheads, not the entries: a worker writes to its own entry without the
// lock.
std::mutex& preloadMutex() {
    static std::mutex m;
    return m;
}
// Keyed by the located file's full path. Values are held by pointer, so an entry keeps its address
// for the worker while the map changes.
std::map<std::string, std::unique_ptr<Preload>>& preloads() {
    static std::map<std::string, std::unique_ptr<Preload>> p;
    return p;
}

// Removes the entry under the lock and waits outside it, so a slow worker does not hold up other
// users of the map. Null means nothing was read ahead. Joining also makes the worker's result
// visible, so the done flag is not needed here.
std::unique_ptr<ParsedGltf> TakePreloaded(const std::filesystem::path& file) {
    std::unique_ptr<Preload> pre;
    {
        std::lock_guard lock(preloadMutex());
        auto it = preloads().find(file.string());
        if (it == preloads().end()) return nullptr;
        pre = std::move(it->second);
        preloads().erase(it);
    }
    if (pre->worker.joinable()) pre->worker.join();
    return std::move(pre->parsed);
}
} // namespace

GltfLoadResult LoadGltfFromMemory(std::span<const uint8_t> bytes, std::string_view name, Scene& scene,
                                  const std::filesystem::path& baseDir) {
    const std::string file(name);
    // Tested here as well as in BuildGltf, to spare the parse when the load cannot go ahead.
    if (Scene::active() != &scene) {
        GltfLoadResult out;
        out.error = file + ": the scene to load into is not the active scene";
        return out;
    }
    std::unique_ptr<ParsedGltf> parsed = ParseGltf(bytes, baseDir);
    MakeMeshes(*parsed);
    return BuildGltf(*parsed, file, scene);
}

GltfLoadResult LoadGltfScene(const std::filesystem::path& file, Scene& scene) {
    // A read-ahead serves one load; loading the same file again reads it from disk. A read-ahead
    // that failed is used too, and BuildGltf reports its error. The path must be spelled as
    // Resources::Locate gives it, because the lookup compares text.
    std::unique_ptr<ParsedGltf> parsed = TakePreloaded(file);
    if (!parsed) parsed = ReadAndParse(file);
    return BuildGltf(*parsed, file.filename().string(), scene);
}

// Starts reading a scene file on a worker. False means nothing was started, because there are no
// threads or no such file; a later load then reads the file itself.
bool PreloadGltf(std::string_view resourcePath, std::vector<std::string> alsoDecode) {
    if (!Application::supportsThreads()) return false;
    auto file = Resources::Locate(resourcePath, {".glb", ".gltf"});
    if (!file) return false;
    preloads();
    // Made after the list, so that it goes first at exit: no worker outlives the program.
    static struct JoinAtExit {
        ~JoinAtExit() { DropPreloads(); }
    } joinAtExit;
    std::lock_guard lock(preloadMutex());
    auto& slot = preloads()[file->string()];
    // A second request for the same file leaves the first one running, and its own alsoDecode list
    // is ignored.
    if (slot) return true; // already under way or done
    slot = std::make_unique<Preload>();
    Preload* pre = slot.get();
    // The worker gets copies of the path and the list, and a plain pointer to its entry. The
    // pointer holds because the entry stays at its address, and its owners join the thread before
    // they let it go.
    pre->worker = std::thread([pre, path = *file, also = std::move(alsoDecode)] {
        auto parsed = ReadAndParse(path);
        // A file that failed needs no textures; its error is passed on as it is.
        if (parsed->error.empty()) DecodeNamedTextures(*parsed, also);
        pre->parsed = std::move(parsed);
        pre->done.store(true, std::memory_order_release);
        FramePacer::RequestFrame(); // a window that waits for input wakes to take the result
    });
    return true;
}

namespace {
// Returns a pointer that is used after the lock is released. That works only while the calling
// thread is also the one that takes and drops read-aheads. Null means not started or already
// taken.
Preload* FindPreload(std::string_view resourcePath) {
    auto file = Resources::Locate(resourcePath, {".glb", ".gltf"});
    if (!file) return nullptr;
    std::lock_guard lock(preloadMutex());
    auto it = preloads().find(file->string());
    return it == preloads().end() ? nullptr : it->second.get();
}
} // namespace

// Does not wait. True also for a read-ahead that failed, since its load has nothing left to wait
// for; false if none was started or a load has already taken it.
bool PreloadDone(std::string_view resourcePath) {
    Preload* pre = FindPreload(resourcePath);
    return pre && pre->done.load(std::memory_order_acquire);
}

bool UploadPreloaded(std::string_view resourcePath, double budgetMs) {
    // Only the main thread takes, drops or uploads read-aheads, so the pointer stays valid here.
    Preload* pre = FindPreload(resourcePath);
    // Nothing to upload in any of these cases. Testing done comes before touching parsed, which
    // the worker may still be writing.
    if (!pre || !pre->done.load(std::memory_order_acquire) || !pre->parsed || !pre->parsed->error.empty())
        return false;
    if (pre->worker.joinable()) pre->worker.join();
    const ParsedGltf& p = *pre->parsed;
    const auto start = std::chrono::steady_clock::now();
    // One at a time, so that a frame that uploads stays a frame.
    while (pre->uploaded < p.textures.size()) {
        // At least one texture goes up per call, even with a budget of zero, so repeated calls
        // come to an end. With five textures of 4 ms each and a budget of 6 ms, the calls upload
        // 2, 2 and 1, and the third returns false.
        Texture2D* t = p.textures[pre->uploaded++].second.get();
        Renderer::Upload(std::span(&t, 1));
        if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() >=
            budgetMs)
            break;
    }
    return pre->uploaded < p.textures.size();
}

// Waits for all workers but keeps their results, so the loads that follow still find them. The
// pointers are collected first so that the lock is not held while waiting.
void FinishPreloads() {
    std::vector<Preload*> all;
    {
        std::lock_guard lock(preloadMutex());
        for (auto& [_, pre] : preloads())
            all.push_back(pre.get());
    }
    // Only the thread that started them takes or drops them, so the pointers stay valid here.
    for (Preload* pre : all)
        if (pre->worker.joinable()) pre->worker.join();
}

void DropPreloads() {
    // The map is emptied under the lock and the workers are joined outside it. The results are
    // freed when this local map goes out of scope.
    std::map<std::string, std::unique_ptr<Preload>> all;
    {
        std::lock_guard lock(preloadMutex());
        all.swap(preloads());
    }
    for (auto& [_, pre] : all)
        if (pre->worker.joinable()) pre->worker.join();
}

// Registers a loader that runs whenever the scene is loaded. The file is located at that moment,
// not at registration, so a missing resource shows up as the scene's load error.
void RegisterGltfScene(std::string sceneName, std::string resourcePath, std::function<void(Scene&)> then) {
    SceneManager::RegisterScene(sceneName, [resourcePath, then](Scene& s) {
        auto file = Resources::Locate(resourcePath, {".glb", ".gltf"});
        if (!file) {
            s.SetLoadError("the glTF resource '" + resourcePath + "' is missing below " +
                           Resources::root().string());
        } else {
            GltfLoadResult r = LoadGltfScene(*file, s);
            if (!r) {
                // One line: the parser's own messages may span several.
                std::string why = r.error;
                while (!why.empty() && (why.back() == '\n' || why.back() == '\r'))
                    why.pop_back();
                for (char& c : why)
                    if (c == '\n' || c == '\r') c = ' ';
                // The full path instead of the file name the loader's message begins with.
                const size_t colon = why.find(": ");
                // The message "menu.glb: the file is empty" becomes the full path followed by "the
                // file is empty"; the 2 skips the colon and the space.
                s.SetLoadError(file->string() + ": " +
                               (colon == std::string::npos ? why : why.substr(colon + 2)));
            }
        }
        if (!s.loadError().empty()) Log::Error("scene '" + s.name() + "': " + s.loadError());
        // Called after a failed load too, so the callback has to look at loadError before it
        // relies on the scene's objects.
        if (then) then(s);
    });
}

} // namespace engine
