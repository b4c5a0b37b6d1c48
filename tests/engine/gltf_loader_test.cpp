// The glTF loader on small hand-made files: conversion to the engine's left-handed space, extras,
// morph targets and animations, and clear errors (never a crash) for malformed or truncated files.
#include "engine/anim/Animation.h"
#include "engine/anim/Morph.h"
#include "engine/assets/GltfLoader.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OverlayImage.h"
#include "engine/render/Physics.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <fstream>

using namespace engine;
using json = nlohmann::json;

namespace {

// Turns three bytes at a time into a 24-bit number and writes it as four characters of six bits.
// Bytes missing at the end count as 0 and show as '='. The single byte 1 gives v = 0x010000, so
// the indices are 0 and 16 and the text is "AQ==".
std::string Base64(const std::vector<uint8_t>& b) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < b.size(); i += 3) {
        uint32_t v = b[i] << 16 | (i + 1 < b.size() ? b[i + 1] << 8 : 0) | (i + 2 < b.size() ? b[i + 2] : 0);
        out += t[(v >> 18) & 63];
        out += t[(v >> 12) & 63];
        out += i + 1 < b.size() ? t[(v >> 6) & 63] : '=';
        out += i + 2 < b.size() ? t[v & 63] : '=';
    }
    return out;
}

// A file with one triangle (positions, normals, uvs, indices), one morph target and a 2-key rotation
// animation; tests change its JSON to make it wrong in one place.
struct Fixture {
    std::vector<uint8_t> bin;
    // Holds everything but "buffers". Text and Binary add that to a copy, so a test can edit doc
    // freely and still get either form.
    json doc;
    Fixture() {
        // Appends the floats as raw bytes and returns the offset where they start, which a buffer
        // view then uses. The blocks begin at 0, 36, 72, 96, 132 and 140, and the indices at 172,
        // so each offset is a multiple of 4.
        auto put = [&](const std::vector<float>& f) {
            size_t off = bin.size();
            const auto* p = reinterpret_cast<const uint8_t*>(f.data());
            bin.insert(bin.end(), p, p + f.size() * 4);
            return off;
        };
        size_t pos = put({0, 0, 1, 1, 0, 1, 0, 1, 1}); // glTF space: the triangle lies at z = 1
        size_t nrm = put({0, 0, 1, 0, 0, 1, 0, 0, 1});
        // The third v of 0.25 is neither 0 nor 0.5, so flipping it to 0.75 shows in the result.
        size_t uv = put({0, 0, 1, 0, 0, 0.25f});
        size_t tgt = put({0, 0, 0, 0, 0, 0, 0, 2, 0}); // lifts vertex 2 by 2
        size_t times = put({0, 1});
        size_t rots =
            put({0, 0, 0, 1, 0, 0.7071068f, 0, 0.7071068f}); // identity -> 90 degrees about +Y (glTF)
        uint16_t idx[4] = {0, 1, 2, 5};                      // the last one is padding, used by a broken case
        size_t ind = bin.size();
        // Copies all four indices, 8 bytes, though the accessor counts only three. The buffer is
        // then 180 bytes long.
        bin.insert(bin.end(), reinterpret_cast<uint8_t*>(idx), reinterpret_cast<uint8_t*>(idx) + 8);
        // Accessors 0 to 3 are positions, normals, uvs and the morph offsets, in views 0 to 3.
        // After that the numbers part: accessor 4 holds the indices in view 6, accessor 5 the key
        // times in view 4 and accessor 6 the rotations in view 5. The tests below edit these
        // entries by number, so a new entry belongs at the end of its list.
        doc = {
            {"asset", {{"version", "2.0"}}},
            {"scene", 0},
            {"scenes", {{{"nodes", {0}}}}},
            {"nodes",
             {{{"name", "root"},
               {"children", {1}},
               {"translation", {1, 2, 3}},
               {"extras", {{"layer", "Ivories"}, {"tag", "MainCamera"}}}},
              {{"name", "child"},
               {"mesh", 0},
               {"rotation", {0, 0.7071068, 0, 0.7071068}},
               {"extras",
                {{"rendererEnabled", false},
                 {"collider", {{"type", "box"}, {"center", {0, 0, 2}}, {"size", {1, 2, 3}}}}}}}}},
            {"meshes",
             {{{"name", "tri"},
               {"extras", {{"targetNames", {"Lift"}}}},
               {"primitives",
                {{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"TEXCOORD_0", 2}}},
                  {"indices", 4},
                  {"material", 0},
                  {"targets", {{{"POSITION", 3}}}}}}}}}},
            {"materials",
             {{{"name", "paint"},
               {"extras", {{"shader", "Transparent/Diffuse"}, {"color", {1, 0, 0, 0.5}}}}}}},
            {"animations",
             {{{"name", "Turn"},
               {"channels", {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "rotation"}}}}}},
               {"samplers", {{{"input", 5}, {"output", 6}, {"interpolation", "LINEAR"}}}}}}},
            {"accessors",
             {{{"bufferView", 0},
               {"componentType", 5126},
               {"count", 3},
               {"type", "VEC3"},
               {"min", {0, 0, 1}},
               {"max", {1, 1, 1}}},
              {{"bufferView", 1}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
              {{"bufferView", 2}, {"componentType", 5126}, {"count", 3}, {"type", "VEC2"}},
              {{"bufferView", 3}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
              {{"bufferView", 6}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}},
              {{"bufferView", 4},
               {"componentType", 5126},
               {"count", 2},
               {"type", "SCALAR"},
               {"min", {0}},
               {"max", {1}}},
              {{"bufferView", 5}, {"componentType", 5126}, {"count", 2}, {"type", "VEC4"}}}},
            {"bufferViews",
             {{{"buffer", 0}, {"byteOffset", pos}, {"byteLength", 36}},
              {{"buffer", 0}, {"byteOffset", nrm}, {"byteLength", 36}},
              {{"buffer", 0}, {"byteOffset", uv}, {"byteLength", 24}},
              {{"buffer", 0}, {"byteOffset", tgt}, {"byteLength", 36}},
              {{"buffer", 0}, {"byteOffset", times}, {"byteLength", 8}},
              {{"buffer", 0}, {"byteOffset", rots}, {"byteLength", 32}},
              {{"buffer", 0}, {"byteOffset", ind}, {"byteLength", 8}}}},
        };
    }
    // Puts the whole buffer into the JSON as a data URI. The text is built anew on each call, so
    // it reflects the latest change to doc.
    std::string Text() {
        json d = doc;
        d["buffers"] = {
            {{"byteLength", bin.size()}, {"uri", "data:application/octet-stream;base64," + Base64(bin)}}};
        return d.dump();
    }
    // The same as a binary container.
    std::vector<uint8_t> Binary() {
        json d = doc;
        // No uri here: in a binary container, a first buffer without one is the binary chunk that
        // follows the JSON.
        d["buffers"] = {{{"byteLength", bin.size()}}};
        std::string js = d.dump();
        // Chunks must end on a multiple of 4 bytes. The JSON is filled with spaces so that it
        // still parses, the binary part with zeros.
        while (js.size() % 4)
            js += ' ';
        std::vector<uint8_t> b = bin;
        while (b.size() % 4)
            b.push_back(0);
        std::vector<uint8_t> out;
        // Writes the lowest byte first, as the format asks, whatever the byte order of the
        // machine.
        auto u32 = [&](uint32_t v) {
            for (int k = 0; k < 4; ++k)
                out.push_back(static_cast<uint8_t>(v >> (8 * k)));
        };
        u32(0x46546C67);
        u32(2);
        // The total covers the 12 bytes of the file header and, for each of the two chunks, 8
        // bytes of length and type plus the padded data.
        u32(static_cast<uint32_t>(12 + 8 + js.size() + 8 + b.size()));
        // Lands at byte 12 of the file; the test with the false chunk length overwrites it there.
        u32(static_cast<uint32_t>(js.size()));
        u32(0x4E4F534A);
        out.insert(out.end(), js.begin(), js.end());
        u32(static_cast<uint32_t>(b.size()));
        u32(0x004E4942);
        out.insert(out.end(), b.begin(), b.end());
        return out;
    }
};

// Views the text as bytes without copying it. The length comes from size(), so zero bytes inside
// the text are passed on too. The name given here is the one the error checks look for.
GltfLoadResult Load(const std::string& text, Scene& s) {
    return LoadGltfFromMemory(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                              "fixture.gltf", s);
}
GltfLoadResult Load(const std::vector<uint8_t>& bytes, Scene& s) {
    return LoadGltfFromMemory(bytes, "fixture.glb", s);
}

// Gives each test an empty scene. Tests that load several files call SetUp and TearDown themselves
// between loads; the scene pointer is good only until the next TearDown, and TearDown may run
// twice in a row.
class GltfLoader : public ::testing::Test {
protected:
    void SetUp() override { scene = &SceneManager::CreateEmptyScene("gltf"); }
    void TearDown() override { SceneManager::UnloadAll(); }
    Scene* scene = nullptr;
};

TEST_F(GltfLoader, ConvertsPosesGeometryAndTextureCoordinatesToTheEngineSpace) {
    Fixture f;
    // The same document goes through both containers and must give the same scene.
    for (int binary = 0; binary < 2; ++binary) {
        SCOPED_TRACE(binary ? "glb" : "gltf");
        SetUp();
        GltfLoadResult r = binary ? Load(f.Binary(), *scene) : Load(f.Text(), *scene);
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.objects, 2);
        GameObject* root = scene->FindAny("root");
        GameObject* child = scene->FindAny("root/child");
        ASSERT_TRUE(root && child);
        // The mirror between the two spaces negates z: 3 becomes -3, while x and y stay.
        EXPECT_EQ(root->transform()->localPosition, Vector3(1, 2, -3));
        // +90 degrees about +Y in glTF's right-handed space is -90 in ours: +Z turns to -X in both.
        Vector3 z = child->transform()->localRotation * Vector3(0, 0, 1);
        // glTF's turn carries its +Z (our -Z) to +X, so ours carries our +Z to -X.
        EXPECT_NEAR(z.x, -1, 1e-5f);
        Vector3 gltfZ = child->transform()->localRotation * Vector3(0, 0, -1);
        EXPECT_NEAR(gltfZ.x, 1, 1e-5f);
        const Mesh& m = *child->GetComponent<MeshFilter>()->mesh;
        ASSERT_EQ(m.vertexCount(), 3);
        // Vertex 1 was (1, 0, 1) in the file. Its number stays the same; only the order within the
        // triangle changes.
        EXPECT_EQ(m.vertices[1], Vector3(1, 0, -1));
        EXPECT_EQ(m.normals[0], Vector3(0, 0, -1));
        EXPECT_EQ(m.uv[2], Vector2(0, 0.75f)) << "v runs upwards in the engine";
        ASSERT_EQ(m.subMeshCount(), 1);
        EXPECT_EQ(m.GetTriangles(0), (std::vector<uint32_t>{0, 2, 1})) << "winding reverses with the mirror";
        // The face still points where its normal points: clockwise in left-handed space.
        Vector3 n = glm::cross(m.vertices[2] - m.vertices[0], m.vertices[1] - m.vertices[0]);
        // With the converted vertices this is (0, 1, 0) x (1, 0, 0) = (0, 0, -1), the same way as
        // the normal, so the dot product is 1.
        EXPECT_GT(glm::dot(n, m.normals[0]), 0);
        TearDown();
    }
}

TEST_F(GltfLoader, ReadsExtrasMaterialsMorphTargetsAndClips) {
    Fixture f;
    // Becomes node 2, after root and child; "wait" below becomes node 3.
    f.doc["nodes"].push_back({{"name", "cam"},
                              {"extras",
                               {{"camera",
                                 {{"fieldOfView", 35},
                                  {"cullingMask", {"Ivories"}},
                                  {"clearFlags", "Depth"},
                                  {"depth", -1},
                                  {"enabled", false}}},
                                {"active", false}}}});
    f.doc["nodes"].push_back(
        {{"name", "wait"}, {"extras", {{"overlay", {{"texture", "Textures/warten"}, {"enabled", false}}}}}});
    // The new nodes have no parent, so they belong to the scene only if they are listed among its
    // roots.
    f.doc["scenes"][0]["nodes"] = {0, 2, 3};
    GltfLoadResult r = Load(f.Text(), *scene);
    ASSERT_TRUE(r.ok()) << r.error;
    GameObject* root = scene->FindAny("root");
    EXPECT_EQ(root->layer, LayerMask::NameToLayer("Ivories"));
    EXPECT_EQ(root->tag(), "MainCamera");
    // Found by its bare name, though it sits below root.
    GameObject* child = scene->FindAny("child");
    auto* mr = child->GetComponent<MeshRenderer>();
    ASSERT_TRUE(mr);
    // The extras switch off the renderer only; its material must still be there, as the next
    // checks show.
    EXPECT_FALSE(mr->enabled);
    ASSERT_EQ(mr->materialCount(), 1);
    EXPECT_EQ(mr->sharedMaterial()->name, "paint");
    EXPECT_EQ(mr->sharedMaterial()->shader, Shader::Find("Transparent/Diffuse"));
    EXPECT_EQ(mr->sharedMaterial()->color, Color(1, 0, 0, 0.5f));
    auto* box = child->GetComponent<BoxCollider>();
    ASSERT_TRUE(box);
    // The box's centre is a position, so its z changes sign from 2 to -2. The size is an extent,
    // which a mirror leaves alone.
    EXPECT_EQ(box->center, Vector3(0, 0, -2));
    EXPECT_EQ(box->size, Vector3(1, 2, 3));
    GameObject* cam = scene->FindAny("cam");
    ASSERT_TRUE(cam);
    // "active" sets the object's own state, "enabled" inside "camera" that of the component, so
    // the two are checked apart.
    EXPECT_FALSE(cam->activeSelf());
    auto* c = cam->GetComponent<Camera>();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->fieldOfView, 35);
    // The file names layers and the camera holds bits, so the expected mask is built from the same
    // name.
    EXPECT_EQ(c->cullingMask, LayerMask::GetMask({"Ivories"}));
    EXPECT_EQ(c->clearFlags, CameraClearFlags::Depth);
    EXPECT_EQ(c->depth, -1);
    EXPECT_FALSE(c->enabled);
    auto* ov = scene->FindAny("wait")->GetComponent<OverlayImage>();
    ASSERT_TRUE(ov);
    EXPECT_FALSE(ov->enabled);

    // Morph target named by the mesh extras; the deformation is the object's own copy.
    auto* morph = child->GetComponent<MorphComponent>();
    auto* up = child->GetComponent<MorphUpdater>();
    ASSERT_TRUE(morph && up);
    ASSERT_TRUE(morph->GetChannel("Lift"));
    // The updater comes disabled, which is why the test calls Recompute itself.
    EXPECT_FALSE(up->enabled);
    // Fetched before Recompute puts another mesh into the filter, so the two can be compared
    // afterwards.
    auto shared = child->GetComponent<MeshFilter>()->mesh;
    morph->SetPercent("Lift", 50);
    up->Recompute();
    auto own = child->GetComponent<MeshFilter>()->mesh;
    EXPECT_NE(own, shared);
    EXPECT_NEAR(own->vertices[2].y, 2.0f, 1e-5f); // 1 + 50 % of 2
    // The mesh from the file keeps its height of 1, so another object drawn with it would not
    // change shape.
    EXPECT_NEAR(shared->vertices[2].y, 1.0f, 1e-5f);

    // The clip sits on the node it moves; its key rotation is converted like the node rotations.
    auto* anim = child->GetComponent<Animation>();
    ASSERT_TRUE(anim);
    AnimationState* s = anim->GetState("Turn");
    ASSERT_TRUE(s);
    EXPECT_FLOAT_EQ(s->length(), 1);
    // Goes to the last key, the turn of 90 degrees, and speed 0 holds the clip there. The pose is
    // read right after Play with no frame in between, so Play itself has to apply it.
    s->SetNormalizedTime(1);
    s->speed = 0;
    anim->Play("Turn");
    EXPECT_NEAR((child->transform()->localRotation * Vector3(0, 0, 1)).x, -1, 1e-4f);
    s->SetNormalizedTime(0);
    anim->Play("Turn");
    // The first key is no turn at all, so +Z stays +Z. The node's own rotation in the file is 90
    // degrees, which shows that the clip replaces it and does not add to it.
    EXPECT_NEAR((child->transform()->localRotation * Vector3(0, 0, 1)).z, 1, 1e-4f);
}

TEST_F(GltfLoader, AnimationOfSeveralNodesLivesOnTheirCommonAncestor) {
    Fixture f;
    // The second child is node 2, which is appended in the next statement.
    f.doc["nodes"][0]["children"] = {1, 2};
    f.doc["nodes"].push_back({{"name", "other"}});
    // Both channels share one sampler and differ only in the node they turn, so root is the
    // nearest node above both.
    f.doc["animations"][0]["channels"].push_back(
        {{"sampler", 0}, {"target", {{"node", 2}, {"path", "rotation"}}}});
    GltfLoadResult r = Load(f.Text(), *scene);
    ASSERT_TRUE(r.ok()) << r.error;
    GameObject* root = scene->FindAny("root");
    auto* anim = root->GetComponent<Animation>();
    ASSERT_TRUE(anim);
    AnimationState* s = anim->GetState("Turn");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->clip->curves.size(), 2u);
    // Paths start below the object that holds the Animation, so it is "child" and not
    // "root/child". The curves keep the order of the channels.
    EXPECT_EQ(s->clip->curves[0].path, "child");
    EXPECT_EQ(s->clip->curves[1].path, "other");
}

// One broken detail per case: each load fails with the file named and a reason, and adds nothing.
TEST_F(GltfLoader, MalformedFilesGiveClearErrors) {
    struct Case {
        const char* what;
        std::function<void(Fixture&)> breakIt;
        // A piece of the expected message, enough to tell this reason from that of another case.
        const char* expect;
    };
    // Each lambda spoils one thing in an otherwise valid file. A count of 300 positions needs 3600
    // bytes where the view has 36. An index offset of 2 skips one 16-bit index, so 1, 2 and 5 are
    // read, and 5 is beyond the three vertices 0 to 2.
    const std::vector<Case> cases = {
        {"accessor longer than its view", [](Fixture& f) { f.doc["accessors"][0]["count"] = 300; },
         "past the end"},
        // 4 bytes times this count wraps to 0 in 64 bits
        {"count that overflows a size",
         [](Fixture& f) { f.doc["accessors"][5]["count"] = 4611686018427387904ull; }, "past the end"},
        {"index beyond the vertices", [](Fixture& f) { f.doc["accessors"][4]["byteOffset"] = 2; }, "vertex"},
        {"missing accessor",
         [](Fixture& f) { f.doc["meshes"][0]["primitives"][0]["attributes"]["NORMAL"] = 42; }, "accessor 42"},
        {"view past its buffer", [](Fixture& f) { f.doc["bufferViews"][1]["byteOffset"] = 100000; },
         "buffer"},
        {"node with two parents",
         [](Fixture& f) {
             // Node 1 is already a child of root, and this new node 2 claims it as well.
             f.doc["nodes"].push_back({{"name", "x"}, {"children", {1}}});
             // Makes node 2 a root, so that both claims on node 1 lie within the scene.
             f.doc["scenes"][0]["nodes"] = {0, 2};
         },
         "more than one parent"},
        {"cycle", [](Fixture& f) { f.doc["nodes"][1]["children"] = {0}; }, "cycle"},
        {"missing child", [](Fixture& f) { f.doc["nodes"][1]["children"] = {9}; }, "child"},
        {"missing mesh", [](Fixture& f) { f.doc["nodes"][1]["mesh"] = 5; }, "mesh"},
        {"missing material", [](Fixture& f) { f.doc["meshes"][0]["primitives"][0]["material"] = 3; },
         "material"},
        {"positions of two components", [](Fixture& f) { f.doc["accessors"][0]["type"] = "VEC2"; },
         "components"},
        {"sparse accessor",
         [](Fixture& f) {
             // The entry is complete and points to views that exist, so the loader must refuse the
             // sparse form itself and not a missing part of it.
             f.doc["accessors"][3]["sparse"] = {{"count", 1},
                                                {"indices", {{"bufferView", 6}, {"componentType", 5123}}},
                                                {"values", {{"bufferView", 3}}}};
         },
         "sparse"},
        {"times not ascending",
         [](Fixture& f) {
             f.doc["accessors"][5]["bufferView"] = 5; // (1, 0): backwards
             // Skips the first three of the rotation floats 0, 0, 0, 1, 0, ..., so the two times
             // read are 1 and then 0.
             f.doc["accessors"][5]["byteOffset"] = 12;
         },
         "ascending"},
        {"channel to a missing node",
         [](Fixture& f) { f.doc["animations"][0]["channels"][0]["target"]["node"] = 7; }, "node"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // A new fixture for each case, so the damage of one does not reach the next.
        Fixture f;
        c.breakIt(f);
        GltfLoadResult r = Load(f.Text(), *scene);
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find("fixture.gltf"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.expect), std::string::npos) << r.error;
        // The scene was empty before the load, so one object left over from a half-built file
        // would show here.
        EXPECT_EQ(scene->objectCount(), 0u) << "nothing is left behind";
        TearDown();
    }
}

TEST_F(GltfLoader, TruncatedAndForeignBytesGiveClearErrors) {
    Fixture f;
    const std::vector<uint8_t> good = f.Binary();
    // The uncut file must load first; otherwise the failures below would prove nothing about the
    // cuts.
    ASSERT_TRUE(Load(good, *scene).ok());
    TearDown();
    // Every cut of the binary fails cleanly.
    for (size_t cut : {size_t(0), size_t(3), size_t(11), size_t(12), size_t(19), size_t(20), good.size() / 3,
                       good.size() / 2, good.size() - 4, good.size() - 1}) {
        SCOPED_TRACE(cut);
        SetUp();
        // Keeps the first `cut` bytes. 0, 3 and 11 end inside the 12-byte file header and 12 right
        // after it; 19 is one byte short of the first chunk's header and 20 just past it. The cuts
        // counted from the end leave the binary chunk incomplete.
        std::vector<uint8_t> b(good.begin(), good.begin() + static_cast<long>(cut));
        GltfLoadResult r = Load(b, *scene);
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find("fixture.glb"), std::string::npos) << r.error;
        EXPECT_EQ(scene->objectCount(), 0u);
        TearDown();
    }
    // A header that lies about the chunk lengths.
    SetUp();
    std::vector<uint8_t> lie = good;
    // Bytes 12 to 14 are the low three bytes of the JSON chunk's length. Set to 0xff they claim at
    // least 16777215 bytes, far more than the file has.
    lie[12] = 0xff, lie[13] = 0xff, lie[14] = 0xff;
    EXPECT_NE(Load(lie, *scene).error.find("truncated"), std::string::npos);
    TearDown();
    // Three inputs that fail for different reasons: text that is no JSON, valid JSON of another
    // glTF version, and zero bytes. Only a reason of some kind is asked for, not its wording.
    for (std::string junk : {std::string("not json at all"),
                             std::string("{\"asset\": {\"version\": \"1.0\"}}"), std::string(64, '\0')}) {
        SetUp();
        GltfLoadResult r = Load(junk, *scene);
        EXPECT_FALSE(r.ok()) << junk;
        EXPECT_FALSE(r.error.empty());
        TearDown();
    }
    SetUp();
    // Goes through the function that opens a path itself, so a missing file must be reported the
    // same way, with its name.
    GltfLoadResult missing = LoadGltfScene("/nonexistent/dir/scene.glb", *scene);
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.error.find("scene.glb"), std::string::npos);
}

TEST_F(GltfLoader, NodeMatricesAreConvertedLikeTranslationRotationScale) {
    Fixture f;
    // Translation (1, 2, 3), 90 degrees about +Y, scale 2, as one column-major matrix.
    f.doc["nodes"][0].erase("translation");
    // Read in columns: X goes to (0, 0, -2), Y to (0, 2, 0), Z to (2, 0, 0), and the last column
    // is the translation. "translation" is erased above because glTF does not let a node have both
    // it and a matrix.
    f.doc["nodes"][0]["matrix"] = {0, 0, -2, 0, 0, 2, 0, 0, 2, 0, 0, 0, 1, 2, 3, 1};
    GltfLoadResult r = Load(f.Text(), *scene);
    ASSERT_TRUE(r.ok()) << r.error;
    Transform* t = scene->FindAny("root")->transform();
    // Taking a matrix apart rounds, so position and scale are compared by distance and not for
    // equality.
    EXPECT_NEAR(glm::distance(t->localPosition, Vector3(1, 2, -3)), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(t->localScale, Vector3(2)), 0, 1e-4f);
    EXPECT_NEAR((t->localRotation * Vector3(0, 0, 1)).x, -1, 1e-4f);
}

// Bytes flipped anywhere in a valid file: every load either succeeds or names a reason, and never
// takes the process down.
TEST_F(GltfLoader, SurvivesCorruptedBytes) {
    Fixture f;
    const std::vector<uint8_t> good = f.Binary();
    // A fixed seed makes each run damage the same bytes, so a failure can be repeated.
    uint32_t seed = 12345;
    // A linear congruential generator: the unsigned product wraps at 32 bits, which is well
    // defined and part of the method.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    int failures = 0;
    for (int k = 0; k < 600; ++k) {
        std::vector<uint8_t> b = good;
        const int flips = 1 + static_cast<int>(next() % 3);
        // Each pass picks a position and a new value. The value comes from the top eight bits,
        // because the low bits of such a generator repeat after a short period. It may equal the
        // byte already there.
        for (int i = 0; i < flips; ++i)
            b[next() % b.size()] = static_cast<uint8_t>(next() >> 24);
        SetUp();
        GltfLoadResult r = Load(b, *scene);
        // A load that succeeds is fine too, since damage may fall on a name or a coordinate. Only
        // a failure has to name the file and leave the scene empty.
        if (!r.ok()) {
            ++failures;
            EXPECT_NE(r.error.find("fixture.glb"), std::string::npos) << r.error;
            EXPECT_EQ(scene->objectCount(), 0u);
        }
        TearDown();
    }
    // Guards the test itself: if the damage never reached the loader, the loop above would pass
    // without checking anything.
    EXPECT_GT(failures, 50) << "most damage is noticed";
}

TEST_F(GltfLoader, RegisteredSceneLoadsTheResourceThenRunsItsOwnSetUp) {
    bool ranThen = false;
    size_t objects = 0;
    // The callback counts the objects it finds, so a large number shows that the file's content
    // was in the scene before the callback ran.
    RegisterGltfScene("brenvik-test", "Scenes/brenvik", [&](Scene& s) {
        ranThen = true;
        objects = s.objectCount();
    });
    SceneManager::LoadScene("brenvik-test");
    EXPECT_TRUE(ranThen);
    EXPECT_GT(objects, 1000u);
    ASSERT_TRUE(SceneManager::GetActiveScene());
    EXPECT_TRUE(SceneManager::GetActiveScene()->FindAny("Ivories/LowerGum"));
}

// The head scene read ahead on a worker loads as it does read on the spot: the same objects, and every
// renderer with the same materials and texture pixels (the worker turns the embedded images into
// textures and lets the file's own copies go).
TEST_F(GltfLoader, ASceneReadAheadLoadsTheSameAsOneReadOnTheSpot) {
    // Describes the active scene as one line for each MeshRenderer: the object's name, its
    // materials and, where there is a texture, its size and a hash of its pixels. The lines follow
    // the order of allComponents, so a different order counts as a difference as well.
    auto look = [] {
        std::vector<std::string> out;
        for (Component* c : SceneManager::GetActiveScene()->allComponents()) {
            auto* r = dynamic_cast<MeshRenderer*>(c);
            if (!r) continue;
            std::string line = r->gameObject()->name();
            for (const auto& m : r->sharedMaterials()) {
                // An empty material slot is written as "-", so it keeps its place and cannot be
                // confused with a missing one.
                line += " | " + (m ? m->name : std::string("-"));
                if (!m || !m->mainTexture) continue;
                const Texture2D& t = *m->mainTexture;
                // Packs each pixel into 32 bits, red lowest, then applies xor and multiplies: (1,
                // 2, 0, 255) goes in as 0xFF000201. The multiplication makes the order of the
                // pixels count, and a mismatch prints as a short line instead of a whole picture.
                uint64_t h = 1469598103934665603ull;
                for (const Color32& px : t.pixels32())
                    h = (h ^ (uint64_t(px.r) | uint64_t(px.g) << 8 | uint64_t(px.b) << 16 |
                              uint64_t(px.a) << 24)) *
                        1099511628211ull;
                line += " " + std::to_string(t.width()) + "x" + std::to_string(t.height()) + "#" +
                        std::to_string(h);
            }
            out.push_back(line);
        }
        return out;
    };
    // No set-up of its own, so what look() sees comes from the file alone.
    RegisterGltfScene("brenvik-ahead", "Scenes/brenvik", nullptr);
    SceneManager::LoadScene("brenvik-ahead");
    // LoadScene itself reports nothing here; a failed load shows in the scene's loadError, and
    // without this check two empty scenes would compare as equal.
    ASSERT_TRUE(SceneManager::GetActiveScene()->loadError().empty());
    const size_t objects = SceneManager::GetActiveScene()->objectCount();
    const std::vector<std::string> onTheSpot = look();
    SceneManager::UnloadAll();
    Resources::Clear(); // the textures come from the read-ahead, not from the first load

    ASSERT_TRUE(PreloadGltf("Scenes/brenvik"));
    // Called straight after the preload, without waiting for the worker, so loading has to cope
    // with a read that is still under way.
    SceneManager::LoadScene("brenvik-ahead");
    ASSERT_TRUE(SceneManager::GetActiveScene()->loadError().empty());
    EXPECT_EQ(SceneManager::GetActiveScene()->objectCount(), objects);
    const std::vector<std::string> ahead = look();
    // Must stop the test if the sizes differ, because the loop below indexes both lists with the
    // length of the first.
    ASSERT_EQ(ahead.size(), onTheSpot.size());
    for (size_t i = 0; i < ahead.size(); ++i)
        EXPECT_EQ(ahead[i], onTheSpot[i]);
    // A scene that does not exist is refused by the return value, with no load needed to find out.
    EXPECT_FALSE(PreloadGltf("Scenes/no-such-scene"));
}

} // namespace
