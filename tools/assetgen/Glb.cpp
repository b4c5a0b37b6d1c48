/*
 * Collects meshes, nodes, materials and animations and writes them as one binary glTF file. The
 * Add calls for meshes and animations append raw numbers to one shared byte buffer through
 * Accessor and keep JSON entries that refer to them by index. Materials must be added before the
 * meshes that name them, because AddMesh resolves the names at once. Nodes stay in engine space
 * until Write, which converts them and derives the child lists from the parent indices.
 */
#include "Glb.h"

#include <cstring>
#include <fstream>

namespace assetgen {

namespace {
// Left-handed engine space to glTF's right-handed space: mirror Z.
vec3 ToGltf(vec3 v) {
    // The mapping has no offset, so positions, normals and morph deltas can all go through it.
    return {v.x, v.y, -v.z};
}
// Mirroring Z reverses turns about X and Y and keeps those about Z. A quarter turn about Y, (0,
// 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707).
glm::vec4 ToGltfRotation(quat q) {
    return {-q.x, -q.y, q.z, q.w};
}

void Pad(std::vector<uint8_t>& b, uint8_t fill = 0) {
    while (b.size() % 4)
        b.push_back(fill);
}
} // namespace

void GlbWriter::AddMaterial(const std::string& name, ojson extras, glm::vec4 c) {
    if (HasMaterial(name)) return;
    materialNames_.push_back(name);
    ojson m;
    m["name"] = name;
    m["pbrMetallicRoughness"] = {
        {"baseColorFactor", {c.x, c.y, c.z, c.w}}, {"metallicFactor", 0.0}, {"roughnessFactor", 0.8}};
    // glTF's default alpha mode is opaque and would ignore the alpha value.
    if (c.w < 1) m["alphaMode"] = "BLEND";
    m["extras"] = std::move(extras);
    materials_.push_back(std::move(m));
}

bool GlbWriter::HasMaterial(const std::string& name) const {
    for (auto& n : materialNames_)
        if (n == name) return true;
    return false;
}

int GlbWriter::Accessor(const void* data, size_t bytes, int componentType, int count, const char* type,
                        bool indices, const ojson& mn, const ojson& mx) {
    // Padding comes before the offset is taken, so each view starts on a multiple of 4. Three
    // 16-bit indices take 6 bytes; the next view then starts 8 bytes after theirs, while
    // byteLength stays 6.
    Pad(bin_);
    const size_t offset = bin_.size();
    const auto* p = static_cast<const uint8_t*>(data);
    bin_.insert(bin_.end(), p, p + bytes);
    ojson view = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}};
    view["target"] = indices ? 34963 : 34962;
    views_.push_back(view);
    ojson acc = {{"bufferView", views_.size() - 1},
                 {"componentType", componentType},
                 {"count", count},
                 {"type", type}};
    if (!mn.is_null()) acc["min"] = mn;
    if (!mx.is_null()) acc["max"] = mx;
    accessors_.push_back(acc);
    return static_cast<int>(accessors_.size() - 1);
}

// Needs a normal and a UV for each position, and a material name for each sub-mesh. All primitives
// share one set of vertex accessors and differ in their indices and material.
int GlbWriter::AddMesh(const MeshData& m) {
    const int n = static_cast<int>(m.pos.size());
    std::vector<float> pos, nrm, uv;
    pos.reserve(n * 3);
    glm::vec3 mn(1e30f), mx(-1e30f);
    for (int i = 0; i < n; ++i) {
        vec3 p = ToGltf(m.pos[i]), q = ToGltf(m.nrm[i]);
        pos.insert(pos.end(), {p.x, p.y, p.z});
        nrm.insert(nrm.end(), {q.x, q.y, q.z});
        uv.insert(uv.end(), {m.uv[i].x, 1.0f - m.uv[i].y}); // glTF's v runs downwards
        // Bounds are taken after the mirror, which swaps the ends in Z: engine z from 2 to 5
        // becomes -5 to -2.
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    if (n == 0) mn = mx = vec3(0);
    int aPos =
        Accessor(pos.data(), pos.size() * 4, 5126, n, "VEC3", false, {mn.x, mn.y, mn.z}, {mx.x, mx.y, mx.z});
    int aNrm = Accessor(nrm.data(), nrm.size() * 4, 5126, n, "VEC3", false);
    int aUv = Accessor(uv.data(), uv.size() * 4, 5126, n, "VEC2", false);
    ojson targets = ojson::array();
    ojson names = ojson::array();
    for (auto& t : m.targets) {
        std::vector<float> d;
        glm::vec3 tmn(1e30f), tmx(-1e30f);
        for (int i = 0; i < n; ++i) {
            // A delta list shorter than the mesh is filled up with zeros, since a target needs as
            // many entries as the base has vertices.
            vec3 v = ToGltf(i < static_cast<int>(t.delta.size()) ? t.delta[i] : vec3(0));
            d.insert(d.end(), {v.x, v.y, v.z});
            tmn = glm::min(tmn, v);
            tmx = glm::max(tmx, v);
        }
        int a = Accessor(d.data(), d.size() * 4, 5126, n, "VEC3", false, {tmn.x, tmn.y, tmn.z},
                         {tmx.x, tmx.y, tmx.z});
        ojson target = {{"POSITION", a}};
        // Normal deltas are written only when there is one per vertex; otherwise the target moves
        // positions alone.
        if (t.dnormal.size() == static_cast<size_t>(n)) {
            std::vector<float> dn;
            for (int i = 0; i < n; ++i) {
                vec3 v = ToGltf(t.dnormal[i]);
                dn.insert(dn.end(), {v.x, v.y, v.z});
            }
            target["NORMAL"] = Accessor(dn.data(), dn.size() * 4, 5126, n, "VEC3", false);
        }
        targets.push_back(target);
        names.push_back(t.name);
    }
    ojson prims = ojson::array();
    size_t tris = 0;
    for (size_t s = 0; s < m.sub.size(); ++s) {
        std::vector<uint32_t> idx = m.sub[s];
        if (idx.empty()) idx = {0, 0, 0}; // keeps the slot; glTF has no empty primitives
        // Mirroring turns each triangle's winding around, so (0, 1, 2) is stored as (0, 2, 1).
        // This works on a copy and leaves the caller's mesh as it was.
        for (size_t i = 0; i + 2 < idx.size(); i += 3)
            std::swap(idx[i + 1], idx[i + 2]);
        tris += idx.size() / 3;
        int a;
        // With 65535 vertices the highest index is 65534, so the 16-bit value 65535, which glTF
        // reserves for primitive restart, never occurs.
        if (n <= 65535) {
            std::vector<uint16_t> s16(idx.begin(), idx.end());
            a = Accessor(s16.data(), s16.size() * 2, 5123, static_cast<int>(s16.size()), "SCALAR", true);
        } else {
            a = Accessor(idx.data(), idx.size() * 4, 5125, static_cast<int>(idx.size()), "SCALAR", true);
        }
        ojson prim = {{"attributes", {{"POSITION", aPos}, {"NORMAL", aNrm}, {"TEXCOORD_0", aUv}}},
                      {"indices", a}};
        int mat = -1;
        // An unknown name leaves mat at -1, and the primitive is written without a material.
        for (size_t k = 0; k < materialNames_.size(); ++k)
            if (materialNames_[k] == m.materials[s]) mat = static_cast<int>(k);
        if (mat >= 0) prim["material"] = mat;
        // glTF wants the same targets in the same order on every primitive of a mesh.
        if (!targets.empty()) prim["targets"] = targets;
        prims.push_back(prim);
    }
    ojson mesh = {{"name", m.name}, {"primitives", prims}};
    if (!names.empty()) mesh["extras"] = {{"targetNames", names}};
    meshes_.push_back(mesh);
    meshTriangles_.push_back(tris);
    return static_cast<int>(meshes_.size() - 1);
}

int GlbWriter::AddNode(GltfNode node) {
    nodes_.push_back(std::move(node));
    return static_cast<int>(nodes_.size() - 1);
}

void GlbWriter::AddAnimation(const std::string& name, std::vector<GltfChannel> channels) {
    ojson samplers = ojson::array(), chans = ojson::array();
    for (auto& c : channels) {
        // Each channel needs at least one key, and times in ascending order, so that the first and
        // last are the bounds glTF requires. There must be one value per time.
        float tmin = c.times.front(), tmax = c.times.back();
        int in = Accessor(c.times.data(), c.times.size() * 4, 5126, static_cast<int>(c.times.size()),
                          "SCALAR", false, {tmin}, {tmax});
        std::vector<float> out;
        for (auto& v : c.values) {
            if (c.path == "rotation") {
                // The values hold x, y, z, w, but glm's constructor takes w first.
                glm::vec4 r = ToGltfRotation(quat(v.w, v.x, v.y, v.z));
                out.insert(out.end(), {r.x, r.y, r.z, r.w});
            } else {
                vec3 p = ToGltf(vec3(v));
                out.insert(out.end(), {p.x, p.y, p.z});
            }
        }
        const bool rot = c.path == "rotation";
        int o = Accessor(out.data(), out.size() * 4, 5126, static_cast<int>(c.values.size()),
                         rot ? "VEC4" : "VEC3", false);
        samplers.push_back({{"input", in}, {"output", o}, {"interpolation", "LINEAR"}});
        chans.push_back({{"sampler", samplers.size() - 1}, {"target", {{"node", c.node}, {"path", c.path}}}});
    }
    animations_.push_back({{"name", name}, {"channels", chans}, {"samplers", samplers}});
}

bool GlbWriter::Write(const std::string& path, std::string& error) const {
    ojson doc;
    doc["asset"] = {{"version", "2.0"}, {"generator", "sarnevo assetgen"}};
    doc["scene"] = 0;
    ojson roots = ojson::array();
    ojson nodes = ojson::array();
    // Child lists are complete before any node is written, so a parent may have been added after
    // its children. A parent index must be negative for a root or refer to an added node.
    std::vector<std::vector<int>> children(nodes_.size());
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].parent < 0)
            roots.push_back(i);
        else
            children[nodes_[i].parent].push_back(static_cast<int>(i));
    }
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const GltfNode& n = nodes_[i];
        ojson j;
        j["name"] = n.name;
        if (!children[i].empty()) j["children"] = children[i];
        vec3 t = ToGltf(n.pose.p);
        if (t != vec3(0)) j["translation"] = {t.x, t.y, t.z};
        glm::vec4 r = ToGltfRotation(n.pose.q);
        // Both q and -q mean the same rotation, hence the absolute value. The limit leaves out
        // turns below about 0.16 degrees.
        if (std::abs(r.w) < 0.999999f) j["rotation"] = {r.x, r.y, r.z, r.w};
        // Scale needs no conversion, as a mirror along Z does not change factors along the axes.
        if (n.scale != vec3(1)) j["scale"] = {n.scale.x, n.scale.y, n.scale.z};
        if (n.mesh >= 0) j["mesh"] = n.mesh;
        if (!n.extras.empty()) j["extras"] = n.extras;
        nodes.push_back(j);
    }
    doc["scenes"] = {{{"name", "brenvik"}, {"nodes", roots}}};
    doc["nodes"] = nodes;
    doc["meshes"] = meshes_;
    doc["materials"] = materials_;
    if (!animations_.empty()) doc["animations"] = animations_;
    doc["accessors"] = accessors_;
    doc["bufferViews"] = views_;
    // Write is const, so it pads a copy; the byteLength below includes that padding.
    std::vector<uint8_t> bin = bin_;
    Pad(bin);
    doc["buffers"] = {{{"byteLength", bin.size()}}};
    std::string js = doc.dump();
    std::vector<uint8_t> json(js.begin(), js.end());
    // Chunks must end on a multiple of 4, and trailing spaces keep the JSON valid.
    Pad(json, ' ');
    std::vector<uint8_t> out;
    // Emits the low byte first whatever the host's byte order: 2 becomes 02 00 00 00.
    auto u32 = [&out](uint32_t v) {
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    u32(0x46546C67);
    u32(2);
    // The total counts the 12-byte header and 8 bytes ahead of each chunk: 100 bytes of JSON and
    // 200 of data give 328.
    u32(static_cast<uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
    u32(static_cast<uint32_t>(json.size()));
    u32(0x4E4F534A);
    out.insert(out.end(), json.begin(), json.end());
    u32(static_cast<uint32_t>(bin.size()));
    u32(0x004E4942);
    out.insert(out.end(), bin.begin(), bin.end());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) {
        error = "cannot write " + path;
        return false;
    }
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!f) {
        error = "write failed: " + path;
        return false;
    }
    return true;
}

} // namespace assetgen
