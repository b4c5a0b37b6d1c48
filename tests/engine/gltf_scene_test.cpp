// The generated head scene, loaded through the glTF loader the way the app loads it: every object,
// material slot, morph channel, clip, camera and resource that the scene model addresses by name.
#include "engine/anim/Animation.h"
#include "engine/anim/Morph.h"
#include "engine/assets/GltfLoader.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OverlayImage.h"
#include "engine/render/Physics.h"
#include "scene/ObjectNames.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <tuple>

using namespace engine;

namespace {

// Front, back, inner, outer, top slot per jaw position (upper rows then lower rows).
const int kSurface[2][8][5] = {{{2, 4, 3, 1, 0},
                                {3, 4, 1, 2, 0},
                                {4, 2, 1, 3, 0},
                                {5, 4, 2, 3, 1},
                                {2, 3, 4, 1, 0},
                                {2, 4, 3, 1, 9},
                                {2, 4, 3, 1, 9},
                                {2, 4, 3, 1, 9}},
                               {{5, 2, 4, 0, 3},
                                {8, 2, 5, 0, 3},
                                {4, 5, 3, 0, 2},
                                {5, 4, 3, 0, 2},
                                {4, 5, 3, 0, 1},
                                {8, 5, 4, 0, 2},
                                {0, 5, 4, 1, 3},
                                {0, 5, 4, 1, 3}}};

// Builds the 32 two-digit tooth names from "11" to "48", quadrant digit first and position digit
// second. The tests rely on that form: they read n[0] as the quadrant, where 1 and 2 are the upper
// jaw, and n[1] - '0' as the position counted from the midline.
std::vector<std::string> AllTeeth() {
    std::vector<std::string> t;
    for (int q = 1; q <= 4; ++q)
        for (int p = 1; p <= 8; ++p)
            t.push_back(std::to_string(q) + std::to_string(p));
    return t;
}

// Objects the scene delivers with the jaw-named form of their name.
std::string Delivered(const std::string& name) {
    // Matching is on the whole name, so "16_Crown" becomes "16_Crown_LowerGum" while
    // "16_CrownWithCeramic" comes back unchanged. The tests can therefore build every name as
    // tooth plus suffix and leave the exceptions to this table.
    static const std::map<std::string, std::string> d = {{"16_Master", "16_UpperGum"},
                                                         {"27_Master", "27_UpperGum"},
                                                         {"36_Master", "36_LowerGum"},
                                                         {"47_Master", "47_LowerGum"},
                                                         {"16_Crown", "16_Crown_LowerGum"},
                                                         {"46_Crown", "46_Crown_LowerGum"},
                                                         {"26_Preparation", "26_Preparation_UpperGum"},
                                                         {"13_Abrasion", "13_UpperGum_Abrasion"}};
    auto it = d.find(name);
    return it == d.end() ? name : it->second;
}

// Loads the scene anew before each test and unloads it afterwards, so a test may move the jaw or
// set morph channels without restoring them for the next test. Within one test such changes do
// persist, which is why some loops below reset what they set.
class HeadScene : public ::testing::Test {
protected:
    void SetUp() override {
        // The scene must exist before the load, because the loader fills the one it is given. The
        // fixture keeps a plain pointer to it, valid until TearDown unloads all scenes.
        Scene& s = SceneManager::CreateEmptyScene("brenvik");
        scene = &s;
        auto file = Resources::Locate("Scenes/brenvik", {".glb"});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // scene without asking again whether it was loaded. TearDown still runs in that case.
        ASSERT_TRUE(file) << "the generated scene is missing below " << Resources::root();
        result = LoadGltfScene(*file, s);
        ASSERT_TRUE(result.ok()) << result.error;
        // Every texture the scene's materials name is delivered with it.
        for (auto& w : result.warnings)
            ADD_FAILURE() << w;
    }
    void TearDown() override { SceneManager::UnloadAll(); }
    // Translates the name through Delivered first, which a direct scene->FindAny does not. Use
    // this for tooth objects built from number and suffix: FindAny("16_Master") would miss the
    // object that is delivered as "16_UpperGum".
    GameObject* Get(const std::string& name) const { return scene->FindAny(Delivered(name)); }
    // A missing object gives null rather than a crash, so one ASSERT_TRUE or EXPECT_TRUE on the
    // result covers both a missing object and a missing renderer.
    MeshRenderer* Renderer(const std::string& name) const {
        GameObject* g = Get(name);
        return g ? g->GetComponent<MeshRenderer>() : nullptr;
    }
    Scene* scene = nullptr;
    GltfLoadResult result;
};

TEST_F(HeadScene, EveryToothHasAllItsStateObjectsBelowItsJawAndOnlyTheHealthyOneShows) {
    GameObject* upper = scene->FindAny("Ivories/UpperGum");
    GameObject* lower = scene->FindAny("Ivories/LowerGum");
    ASSERT_TRUE(upper && lower);
    for (const std::string& n : AllTeeth()) {
        SCOPED_TRACE(n);
        GameObject* parent = scene->FindAny(n);
        ASSERT_TRUE(parent);
        EXPECT_TRUE(parent->transform()->IsChildOf((n[0] <= '2' ? upper : lower)->transform()));
        EXPECT_EQ(parent->layer, LayerMask::NameToLayer("Ivories"));
        EXPECT_TRUE(parent->GetComponent<BoxCollider>()) << "double tap needs a collider";
        std::set<std::string> names(sarnevo::kObjectSuffixes.begin(), sarnevo::kObjectSuffixes.end());
        names.insert({"_hemi_a", "_hemi_b"});
        for (const std::string& suffix : names) {
            GameObject* g = Get(n + suffix);
            ASSERT_TRUE(g) << n + suffix;
            EXPECT_TRUE(g->transform()->IsChildOf(parent->transform())) << n + suffix;
            EXPECT_TRUE(g->activeSelf()) << "hidden objects stay active; only their renderer is off";
            auto* mr = g->GetComponent<MeshRenderer>();
            ASSERT_TRUE(mr) << n + suffix;
            EXPECT_EQ(mr->enabled, suffix == "_Master") << n + suffix;
        }
    }
}

TEST_F(HeadScene, RootObjectsExistForEachToothGroup) {
    for (const std::string& n : AllTeeth()) {
        SCOPED_TRACE(n);
        const int q = n[0] - '0', p = n[1] - '0';
        const bool upper = q <= 2;
        // Canal letters by tooth: upper 6 to 8 have a, b and c, upper 4 and lower 6 to 8 have a
        // and b, and the rest have a single canal whose objects carry no letter. An empty string
        // stands for that last case.
        std::string canals =
            upper && p >= 6 ? "abc" : (upper && p == 4 ? "ab" : (!upper && p >= 6 ? "ab" : ""));
        // Root parts follow a different rule from the canals and must not be derived from them:
        // tooth 18 has the canals "abc" but the parts "ab", and a tooth with one unlettered canal
        // still has the part "a".
        std::string parts = upper && (p == 4 || p == 8)
                                ? "ab"
                                : (upper && (p == 6 || p == 7) ? "abc" : (!upper && p >= 6 ? "ab" : "a"));
        // "_Root_a1" is wanted once per tooth, whatever its parts; the endings 2 and 3 come once
        // per part. Tooth 11 ends up with 1 + 3 + 3 = 7 names, tooth 16 with 1 + 9 + 9 = 19.
        std::vector<std::string> want = {"_Root_a1"};
        if (canals.empty()) want.insert(want.end(), {"_kanal", "_kanal_Fuellung", "_kanal_Fuellung_halb"});
        for (char c : canals)
            for (std::string s : {"_kanal_", "_kanal_Fuellung_", "_kanal_Fuellung_halb_"})
                want.push_back(s + c);
        for (char c : parts)
            for (std::string s : {"_Root_" + std::string(1, c) + "2", "_Root_" + std::string(1, c) + "3",
                                  "_apical_" + std::string(1, c)})
                want.push_back(s);
        // The root and canal objects must be present with their renderers off, like the other
        // states that are not showing in the loaded scene.
        for (auto& s : want) {
            GameObject* g = Get(n + s);
            ASSERT_TRUE(g) << n + s;
            ASSERT_TRUE(g->GetComponent<MeshRenderer>());
            EXPECT_FALSE(g->GetComponent<MeshRenderer>()->enabled) << n + s;
        }
        // Root parts the tooth does not have are absent, so that the operations skip them.
        for (char c : std::string("abc"))
            if (parts.find(c) == std::string::npos) {
                // One object per letter stands for the whole part here: for tooth 36, with the
                // parts "ab", "36_Root_c2" must not be found.
                EXPECT_FALSE(Get(n + "_Root_" + std::string(1, c) + "2")) << c;
            }
    }
}

TEST_F(HeadScene, ToothModelsHaveTheirSurfacesOnSeparateTextureBoxes) {
    for (const std::string& n : AllTeeth()) {
        const int q = n[0] - '0', p = n[1] - '0';
        // These three models share one slot layout per tooth, so the same row of kSurface is used
        // for each of them.
        for (const char* kind : {"_Master", "_Preparation", "_Abrasion"}) {
            SCOPED_TRACE(n + kind);
            GameObject* g = Get(n + kind);
            ASSERT_TRUE(g);
            const Mesh& m = *g->GetComponent<MeshFilter>()->mesh;
            // The table uses slot numbers up to 9, the top slot of the upper teeth 6 to 8. Ten
            // submeshes are therefore the least that makes the lookups below valid.
            ASSERT_GE(m.subMeshCount(), 10);
            EXPECT_EQ(g->GetComponent<MeshRenderer>()->materialCount(), m.subMeshCount());
            Vector2 mn[5], mx[5];
            for (int side = 0; side < 5; ++side) {
                // Jaw, then position counted from zero, then side. Tooth 36 reads row [1][5], {8,
                // 5, 4, 0, 2}, so its front is slot 8 and its top is slot 2.
                const int slot = kSurface[q <= 2 ? 0 : 1][p - 1][side];
                // Fatal on purpose: mn and mx hold no usable values unless UVBounds has filled
                // them, and both the range checks and the overlap test below read them.
                ASSERT_TRUE(m.UVBounds(slot, mn[side], mx[side])) << "side " << side;
                EXPECT_GT(mx[side].x - mn[side].x, 0.1f);
                EXPECT_GT(mx[side].y - mn[side].y, 0.1f);
                EXPECT_GE(mn[side].x, 0.0f);
                EXPECT_GE(mn[side].y, 0.0f);
                EXPECT_LE(mx[side].x, 1.0f);
                EXPECT_LE(mx[side].y, 1.0f);
            }
            // Compares each of the ten pairs of sides once. Painting on one side must not show on
            // another, which holds only while their texture boxes are disjoint.
            for (int a = 0; a < 5; ++a)
                for (int b = a + 1; b < 5; ++b) {
                    // Two boxes overlap when their ranges overlap in both x and y. The comparisons
                    // are strict, so boxes that merely share a border pass: 0 to 0.5 beside 0.5 to
                    // 1 asks whether 0.5 < 0.5, which is false.
                    bool overlap =
                        mn[a].x < mx[b].x && mn[b].x < mx[a].x && mn[a].y < mx[b].y && mn[b].y < mx[a].y;
                    EXPECT_FALSE(overlap) << "sides " << a << " and " << b;
                }
            // No row of kSurface names slot 6, so what lies here is never taken for one of the
            // five sides.
            EXPECT_FALSE(m.GetTriangles(6).empty()) << "slot 6 holds the non-surface parts";
            const size_t tris = m.triangleCount();
            EXPECT_GE(tris, 1500u);
            EXPECT_LE(tris, 4000u);
        }
    }
}

TEST_F(HeadScene, CrownsCarryTheThreeNamedMaterialsInVaryingOrder) {
    // Collects each distinct order of material names met on the crowns. Three names can be ordered
    // in six ways, and the test asks for at least three of them, so code that finds a material by
    // a fixed slot number cannot suit every crown.
    std::set<std::vector<std::string>> orders;
    for (const std::string& n : AllTeeth()) {
        auto* mr = Renderer(n + "_Crown");
        ASSERT_TRUE(mr) << n;
        std::vector<std::string> names;
        for (auto& m : mr->sharedMaterials())
            names.push_back(m->name);
        // The count goes together with the set comparison that follows. The set ignores order and
        // would also swallow a repeated name; with exactly three names and three distinct ones
        // required, each must occur once.
        ASSERT_EQ(names.size(), 3u) << n;
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
                  (std::set<std::string>{"zahn", "zahnhals", "verblendung"}))
            << n;
        orders.insert(names);
        // The renderer's own copies carry " (Instance)", which the set-up looks for.
        EXPECT_EQ(mr->materials()[0]->name, names[0] + " (Instance)");
    }
    EXPECT_GE(orders.size(), 3u);
}

TEST_F(HeadScene, MultiToothObjectsExistForEveryToothTheyCanBelongTo) {
    const char* upperRow[16] = {"18", "17", "16", "15", "14", "13", "12", "11",
                                "21", "22", "23", "24", "25", "26", "27", "28"};
    const char* lowerRow[16] = {"38", "37", "36", "35", "34", "33", "32", "31",
                                "41", "42", "43", "44", "45", "46", "47", "48"};
    for (auto* row : {upperRow, lowerRow}) {
        for (int p = 0; p < 15; ++p) {
            // Sixteen teeth in a row have fifteen gaps, so one tooth bears no connector. Indices 0
            // to 7 are taken as they are and later ones move up by one, which skips index 8: p = 7
            // gives "11" and p = 8 gives "22" in the upper row. The skipped teeth, "21" and "41",
            // are checked for absence below.
            std::string bearer = row[p <= 7 ? p : p + 1];
            for (const char* fam : {"_Connect_AdhesivBridge", "_maryland", "_Bridge"}) {
                auto* mr = Renderer(bearer + fam);
                ASSERT_TRUE(mr) << bearer + fam;
                EXPECT_FALSE(mr->enabled);
            }
        }
        for (const char* fam : {"_Connect_AdhesivBridge", "_maryland", "_Bridge"}) {
            EXPECT_FALSE(scene->FindAny(std::string("21") + fam));
            EXPECT_FALSE(scene->FindAny(std::string("41") + fam));
        }
    }
    for (const std::string& n : AllTeeth()) {
        for (const char* s : {"_modell_connect", "_bind_connect_mesial", "_bind_connect_distal"})
            EXPECT_TRUE(Renderer(n + s)) << n + s;
        // The same two teeth have no "_9er" object. In exchange there is one for position 9 of
        // each quadrant, beyond the last real tooth, checked after this loop.
        if (n != "21" && n != "41") {
            EXPECT_TRUE(Renderer(n + "_9er")) << n;
        }
    }
    for (const char* n : {"19_9er", "29_9er", "39_9er", "49_9er"})
        EXPECT_TRUE(Renderer(n)) << n;
    // Each entry is the exact ending of an object name. The two teeth stand in one fixed order per
    // pair, so a caller that has them the other way round must swap them before the lookup.
    const char* bars[44] = {"17-15", "17-14", "17-13", "16-14", "16-13", "15-13", "13-11", "13-21", "13-22",
                            "13-23", "12-21", "12-22", "12-23", "11-22", "11-23", "21-23", "23-25", "23-26",
                            "23-27", "24-26", "24-27", "25-27", "37-35", "37-34", "37-33", "36-34", "36-33",
                            "35-33", "33-31", "33-41", "33-42", "33-43", "32-41", "32-42", "32-43", "31-42",
                            "31-43", "41-43", "43-45", "43-46", "43-47", "44-46", "44-47", "45-47"};
    for (const char* b : bars)
        EXPECT_TRUE(Renderer(std::string("Steg_") + b)) << b;
    EXPECT_FALSE(scene->FindAny("Steg_15-17")) << "bars exist in one direction only";
    for (int k = 1; k <= 10; ++k) {
        char name[32];
        // Two digits with a leading zero: the names run from "modell_connect01" to
        // "modell_connect10".
        std::snprintf(name, sizeof name, "modell_connect%02d", k);
        EXPECT_TRUE(Renderer(name)) << name;
    }
    for (const char* n :
         {"Oberbissschiene", "Unterbissschiene", "TotalProthese_UpperGum_MeshPart0",
          "TotalProthese_UpperGum_MeshPart1", "TotalProthese_UpperGum_MeshPart2", "TotalProthese_LowerGum",
          "TotalProthese_Modellguss_UpperGum_MeshPart0", "TotalProthese_Modellguss_UpperGum_MeshPart1",
          "TotalProthese_Modellguss_LowerGum"}) {
        auto* mr = Renderer(n);
        ASSERT_TRUE(mr) << n;
        EXPECT_FALSE(mr->enabled) << n;
    }
}

TEST_F(HeadScene, ConnectorsSitBetweenTheTeethTheyJoin) {
    // 11_Bridge joins 11 and 21 across the midline; 22_Bridge joins 21 and 22.
    // Seen from above, the connector lies at the middle of the two teeth's necks.
    auto flat = [](Vector3 v) { return Vector2(v.x, v.z); };
    // Compares the centre of the connector's world bounds with the midpoint between the two
    // teeth's positions. Height is dropped first, because a connector may lie well above or below
    // the necks without being misplaced along the arch.
    auto between = [&](const std::string& conn, const std::string& a, const std::string& b) {
        Vector2 c = flat(Renderer(conn)->worldBounds().center);
        Vector2 pa = flat(scene->FindAny(a)->transform()->position()),
                pb = flat(scene->FindAny(b)->transform()->position());
        // The tolerance grows with the distance of the teeth, so a long bar may bow further off
        // the straight line than a short connector. For teeth 8 apart it is 0.35 * 8 + 1 = 3.8,
        // for teeth 16 apart 6.6.
        EXPECT_LT(glm::distance(c, (pa + pb) * 0.5f), 0.35f * glm::distance(pa, pb) + 1.0f) << conn;
    };
    between("11_Bridge", "11", "21");
    between("22_Bridge", "21", "22");
    between("36_Bridge", "36", "35");
    between("42_maryland", "41", "42");
    between("Steg_17-15", "17", "15");
}

TEST_F(HeadScene, GumChannelsRecedeAtTheirToothAndTheLowerOnesAreNamedCrosswise) {
    // Sets one channel to full, measures what it moved in world space, and sets it back. The upper
    // flag gives the direction of the roots: up in the upper jaw, down in the lower.
    auto check = [&](const char* gum, const std::string& channel, const std::string& tooth, bool upper) {
        SCOPED_TRACE(channel);
        GameObject* g = scene->FindAny(gum);
        ASSERT_TRUE(g);
        auto* morph = g->GetComponent<MorphComponent>();
        auto* up = g->GetComponent<MorphUpdater>();
        ASSERT_TRUE(morph && up);
        EXPECT_FALSE(up->enabled) << "updaters start switched off";
        ASSERT_TRUE(morph->SetPercent(channel, 100));
        // The updater is switched off, so the new weight reaches the mesh only through this
        // explicit call. The deformed mesh must be read after it.
        up->Recompute();
        const Mesh& base = *morph->baseMesh();
        const Mesh& def = *g->GetComponent<MeshFilter>()->mesh;
        ASSERT_NE(&base, &def) << "the deformed mesh is the object's own copy";
        // The moved vertices lie around the tooth and move towards its roots by millimetres.
        Vector3 neck = scene->FindAny(tooth)->transform()->position();
        Vector3 sum(0);
        float maxMove = 0;
        int moved = 0;
        for (size_t i = 0; i < base.vertices.size(); ++i) {
            // Both points go through the gum's transform before they are subtracted, so the
            // difference is a world-space movement and its y can be compared with the direction of
            // the roots even if the gum object itself is rotated.
            Vector3 d = g->transform()->TransformPoint(def.vertices[i]) -
                        g->transform()->TransformPoint(base.vertices[i]);
            // Vertices that move less than half a unit count as unmoved; otherwise the soft rim of
            // the channel would pull the centre away from the tooth.
            if (glm::length(d) < 0.5f) continue;
            ++moved;
            maxMove = std::max(maxMove, glm::length(d));
            // Sums the undeformed positions, so the average says where the channel acts and not
            // where it pushes the gum to.
            sum += g->transform()->TransformPoint(base.vertices[i]);
            EXPECT_GT(upper ? d.y : -d.y, 0) << "towards the roots";
        }
        // Besides asking for a real effect, this keeps the division by the number of moved
        // vertices from dividing by zero.
        ASSERT_GT(moved, 10);
        EXPECT_GT(maxMove, 3.0f);
        Vector3 c = sum / float(moved);
        // With y set to zero on both sides this is a distance seen from above. The gum margin may
        // lie higher or lower than the tooth's origin, but it has to be within 8 of it sideways.
        EXPECT_LT(glm::distance(Vector3(c.x, 0, c.z), Vector3(neck.x, 0, neck.z)), 8.0f);
        // All sixteen teeth of a jaw share one gum object. Without the reset the next channel
        // would be measured on top of this one.
        morph->SetPercent(channel, 0);
        up->Recompute();
    };
    for (const std::string& n : AllTeeth()) {
        // Upper channels carry their own tooth's number. Lower ones carry the number of the
        // opposite quadrant: for tooth 36 the channel is "zfo_46", and for tooth 45 it is
        // "zfo_35". The tooth passed on for the position check stays the real one.
        if (n[0] <= '2')
            check("UpperGum_", "zfo_" + n, n, true);
        else
            check("LowerGum_", std::string("zfo_") + (n[0] == '3' ? '4' : '3') + n[1], n, false);
    }
}

TEST_F(HeadScene, HeadsCamerasAndTheBusyIndicatorAreInPlace) {
    for (const char* h : {"man_head", "woman_head"}) {
        GameObject* g = scene->FindAny(h);
        ASSERT_TRUE(g) << h;
        EXPECT_EQ(g->layer, LayerMask::NameToLayer("Default"));
        auto* morph = g->GetComponent<MorphComponent>();
        ASSERT_TRUE(morph && g->GetComponent<MorphUpdater>());
        EXPECT_TRUE(morph->GetChannel("Mouth"));
        std::set<std::string> mats;
        for (auto& m : g->GetComponent<MeshRenderer>()->sharedMaterials())
            mats.insert(m->name);
        // Looked up by name in a set, so the slots in which the tongue and throat materials lie
        // are left open and may differ between the two heads.
        EXPECT_TRUE(mats.count("_Tongue_DiffuseMap") && mats.count("_Throat_DiffuseMap")) << h;
    }
    EXPECT_TRUE(scene->FindAny("woman_head/Hair"));
    EXPECT_TRUE(scene->FindAny("Ivories/LowerGum/Tongue"));
    for (const char* n :
         {"Ivories", "UpperGum", "LowerGum", "UpperGum_", "LowerGum_", "Rotation180", "CameraTarget"})
        EXPECT_TRUE(scene->FindAny(n)) << n;

    GameObject* main = scene->FindAny("MainCamera");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->tag(), "MainCamera");
    auto* cam = main->GetComponent<Camera>();
    ASSERT_TRUE(cam);
    EXPECT_EQ(cam->cullingMask, LayerMask::GetMask({"Default", "Ivories"}));
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
    // Camera::main() has to give this very camera and not the second one, which hangs below it in
    // the hierarchy.
    EXPECT_EQ(Camera::main(), cam);
    GameObject* second = scene->FindAny("SecondCam");
    ASSERT_TRUE(second && second->GetComponent<Camera>());
    EXPECT_FALSE(second->GetComponent<Camera>()->enabled);
    EXPECT_EQ(second->GetComponent<Camera>()->cullingMask, LayerMask::GetMask({"Ivories"}));
    // The camera with the lower depth draws first. The second camera sees just the "Ivories"
    // layer, while the main camera sees that layer and the head's.
    EXPECT_LT(second->GetComponent<Camera>()->depth, cam->depth) << "draws the teeth before the head";
    EXPECT_TRUE(second->transform()->IsChildOf(main->transform())) << "follows the main camera";

    GameObject* wait = scene->FindAny("warten");
    ASSERT_TRUE(wait);
    auto* overlay = wait->GetComponent<OverlayImage>();
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(overlay->texture);
    EXPECT_EQ(overlay->texture->resourcePath, "Logo/busy") << "the app's wait picture";
    EXPECT_TRUE(overlay->keepAspect);
}

TEST_F(HeadScene, MouthOpenTurnsTheLowerJawToThirtyDegreesAndTheHeadFollows) {
    GameObject* jaw = scene->FindAny("Ivories/LowerGum");
    ASSERT_TRUE(jaw);
    auto* anim = jaw->GetComponent<Animation>();
    ASSERT_TRUE(anim);
    AnimationState* s = anim->GetState("MouthOpen");
    ASSERT_TRUE(s);
    for (float t : {0.0f, 0.5f, 1.0f}) {
        s->SetNormalizedTime(t);
        s->speed = 0;
        ASSERT_TRUE(anim->Play("MouthOpen"));
        Vector3 e = jaw->transform()->localEulerAngles();
        EXPECT_NEAR(Mathf::DeltaAngle(0, e.x), 30 * t, 0.05f) << t;
        EXPECT_NEAR(Mathf::DeltaAngle(0, e.y), 0, 0.05f);
    }
    // Fully open: the lower incisors have dropped, and the head's chin has dropped with them.
    Vector3 incisor = scene->FindAny("41")->transform()->position();
    s->SetNormalizedTime(0);
    anim->Play("MouthOpen");
    Vector3 closed = scene->FindAny("41")->transform()->position();
    EXPECT_LT(incisor.y, closed.y - 20);

    GameObject* head = scene->FindAny("man_head");
    auto* morph = head->GetComponent<MorphComponent>();
    auto* up = head->GetComponent<MorphUpdater>();
    const Mesh& base = *morph->baseMesh();
    // the lowest point in front above the throat: the chin (below it the neck runs into the shoulders,
    // which stay where they are)
    size_t chin = 0;
    float lowestFront = 1e9f;
    for (size_t i = 0; i < base.vertices.size(); ++i)
        if (base.vertices[i].z < -25 && base.vertices[i].y > -90 && base.vertices[i].y < lowestFront)
            lowestFront = base.vertices[i].y, chin = i;
    morph->SetPercent("Mouth", 100);
    up->Recompute();
    const Mesh& def = *head->GetComponent<MeshFilter>()->mesh;
    EXPECT_LT(def.vertices[chin].y, base.vertices[chin].y - 15);
    float shoulders = 0;
    for (size_t i = 0; i < base.vertices.size(); ++i)
        if (base.vertices[i].y < -125)
            shoulders = std::max(shoulders, glm::distance(def.vertices[i], base.vertices[i]));
    EXPECT_LT(shoulders, 0.5f) << "opening the mouth moves the shoulders";
}

// Distance along dir from `from` to the triangle abc, when the ray meets it in front (either face).
std::optional<float> RayHit(Vector3 from, Vector3 dir, Vector3 a, Vector3 b, Vector3 c) {
    const Vector3 e1 = b - a, e2 = c - a, p = glm::cross(dir, e2);
    const float det = glm::dot(e1, p);
    if (std::fabs(det) < 1e-9f) return std::nullopt;
    const Vector3 q = from - a;
    const float u = glm::dot(q, p) / det;
    if (u < 0 || u > 1) return std::nullopt;
    const Vector3 r = glm::cross(q, e1);
    const float v = glm::dot(dir, r) / det;
    if (v < 0 || u + v > 1) return std::nullopt;
    const float d = glm::dot(e2, r) / det;
    if (d <= 0) return std::nullopt;
    return d;
}

// Nearest hit of a ray on a mesh placed by a transform (both faces of each triangle).
std::optional<float> RayOnMesh(const Mesh& m, Transform* t, Vector3 from, Vector3 dir) {
    std::optional<float> best;
    const Matrix4x4 toWorld = t->localToWorldMatrix();
    std::vector<Vector3> w(m.vertices.size());
    for (size_t i = 0; i < w.size(); ++i)
        w[i] = Vector3(toWorld * Vector4(m.vertices[i], 1));
    for (int s = 0; s < m.subMeshCount(); ++s) {
        const auto& tri = m.GetTriangles(s);
        for (size_t i = 0; i + 2 < tri.size(); i += 3) {
            const auto d = RayHit(from, dir, w[tri[i]], w[tri[i + 1]], w[tri[i + 2]]);
            if (d && (!best || *d < *best)) best = d;
        }
    }
    return best;
}

// A closed mesh in world space, to tell whether points lie inside it: a ray from a point inside
// crosses it an odd number of times. Points outside its bounds are outside without a ray.
struct ClosedMesh {
    std::vector<Vector3> w;
    std::vector<uint32_t> tris;
    Vector3 lo{1e9f}, hi{-1e9f};
    ClosedMesh(const Mesh& m, Transform* t) {
        for (const Vector3& v : m.vertices) {
            w.push_back(t->TransformPoint(v));
            lo = glm::min(lo, w.back()), hi = glm::max(hi, w.back());
        }
        for (int s = 0; s < m.subMeshCount(); ++s)
            tris.insert(tris.end(), m.GetTriangles(s).begin(), m.GetTriangles(s).end());
    }
    bool Contains(Vector3 from, Vector3 dir) const {
        if (glm::any(glm::lessThan(from, lo)) || glm::any(glm::greaterThan(from, hi))) return false;
        int n = 0;
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            n += RayHit(from, dir, w[tris[i]], w[tris[i + 1]], w[tris[i + 2]]).has_value();
        }
        return n % 2 == 1;
    }
};

// Poses jaw and head at an opening of 0..1, as the app does: the clip's time and the morph channel.
void OpenMouth(Scene* scene, GameObject* head, float open) {
    // Jaw and head are separate objects and have to be posed together, or the teeth would leave
    // the lips behind. An opening of 0.5 sets the clip to its middle, 15 degrees, and the channel
    // to 50 percent. Recompute comes last, so that the head's mesh is up to date when the function
    // returns.
    auto* anim = scene->FindAny("Ivories/LowerGum")->GetComponent<Animation>();
    AnimationState* s = anim->GetState("MouthOpen");
    s->SetNormalizedTime(open);
    s->speed = 0;
    anim->Play("MouthOpen");
    head->GetComponent<MorphComponent>()->SetPercent("Mouth", 100 * open);
    head->GetComponent<MorphUpdater>()->Recompute();
}

TEST_F(HeadScene, ClosedLipsCoverTheIncisorsAndTheOpenMouthShowsTheirEdges) {
    // Rays from straight in front at the labial face of each central incisor, just inside its biting
    // edge: with the mouth closed they meet a lip well in front of the tooth; half and fully open they
    // reach the tooth before any skin.
    for (const char* name : {"man_head", "woman_head"})
        for (float open : {0.0f, 0.5f, 1.0f}) {
            SCOPED_TRACE(std::string(name) + " open " + std::to_string(open));
            GameObject* head = scene->FindAny(name);
            ASSERT_TRUE(head);
            OpenMouth(scene, head, open);
            // Taken after OpenMouth, so that it is the skin in the pose under test.
            const Mesh& skin = *head->GetComponent<MeshFilter>()->mesh;
            for (const char* tooth : {"11", "21", "31", "41"}) {
                SCOPED_TRACE(tooth);
                GameObject* g = Get(std::string(tooth) + "_Master");
                ASSERT_TRUE(g);
                const Mesh& m = *g->GetComponent<MeshFilter>()->mesh;
                const bool upper = tooth[0] < '3';
                // the biting edge and the middle of the crown across
                float edge = upper ? 1e9f : -1e9f, lo = 1e9f, hi = -1e9f;
                for (const Vector3& v : m.vertices) {
                    // In the model's own frame the crown lies above y = 0 and the root below. The
                    // cut at 0.5 keeps root vertices out of the search for the edge and the
                    // middle.
                    if (v.y <= 0.5f) continue;
                    const Vector3 w = g->transform()->TransformPoint(v);
                    // The biting edge is the lowest crown point of an upper tooth and the highest
                    // of a lower one. That is why edge starts at opposite extremes for the two
                    // jaws.
                    edge = upper ? std::min(edge, w.y) : std::max(edge, w.y);
                    lo = std::min(lo, w.x), hi = std::max(hi, w.x);
                }
                const Vector3 dir(0, 0, 1);
                // Starts far in front of the face at the middle of the crown and aims 1.2 inside
                // the edge: an upper edge at height 10 puts the ray at 11.2, a lower edge at 10
                // puts it at 8.8. Aimed at the edge itself, it could slip past the tooth.
                const Vector3 from((lo + hi) / 2, edge + (upper ? 1.2f : -1.2f), -200);
                auto onTooth = RayOnMesh(m, g->transform(), from, dir);
                // Fatal, because the comparisons below read this distance and would have nothing
                // to compare the skin with.
                ASSERT_TRUE(onTooth) << "the ray aims at the tooth";
                auto onSkin = RayOnMesh(skin, head->transform(), from, dir);
                // Closed, a skin hit is required and must come at least 3 before the tooth. Open,
                // the ray may miss the skin altogether; if it does meet skin, that must lie behind
                // the tooth's face.
                if (open == 0) {
                    ASSERT_TRUE(onSkin) << "a closed mouth covers the tooth";
                    EXPECT_LT(*onSkin, *onTooth - 3) << "with a lip of some thickness in front of it";
                } else if (onSkin) {
                    EXPECT_GT(*onSkin, *onTooth) << "the open lips leave the biting edge in sight";
                }
            }
        }
}

TEST_F(HeadScene, SkinStaysClosedAndUnfoldedAsTheMouthOpens) {
    // The skin, the mouth's pouch and the ears are closed surfaces: every edge (vertices joined by
    // position) belongs to exactly two triangles, so neither a seam between head and neck nor the
    // lips' edges nor the throat opens a gap. Opening the mouth turns no skin triangle over.
    auto key = [](Vector3 p) {
        return std::make_tuple(std::lround(p.x * 1000.0f), std::lround(p.y * 1000.0f),
                               std::lround(p.z * 1000.0f));
    };
    for (const char* name : {"man_head", "woman_head"}) {
        SCOPED_TRACE(name);
        GameObject* head = scene->FindAny(name);
        ASSERT_TRUE(head);
        const Mesh& rest = *head->GetComponent<MorphComponent>()->baseMesh();
        // One unnormalised normal per triangle of the resting head, over all submeshes in order.
        // The loop over the posed mesh walks the triangles in the same order and uses a running
        // index into this list.
        std::vector<Vector3> restNormal;
        for (int s = 0; s < rest.subMeshCount(); ++s) {
            const auto& t = rest.GetTriangles(s);
            for (size_t i = 0; i + 2 < t.size(); i += 3)
                restNormal.push_back(glm::cross(rest.vertices[t[i + 1]] - rest.vertices[t[i]],
                                                rest.vertices[t[i + 2]] - rest.vertices[t[i]]));
        }
        for (float open : {0.5f, 1.0f}) {
            SCOPED_TRACE(open);
            OpenMouth(scene, head, open);
            const Mesh& m = *head->GetComponent<MeshFilter>()->mesh;
            std::map<std::tuple<long, long, long>, int> id;
            // Gives each vertex the number of its welded position. emplace leaves an existing
            // entry alone and returns it, so the second vertex at a place gets the first one's
            // number, while a new place gets the next free one.
            std::vector<int> weld(m.vertices.size());
            for (size_t i = 0; i < m.vertices.size(); ++i)
                weld[i] = id.emplace(key(m.vertices[i]), static_cast<int>(id.size())).first->second;
            std::map<std::pair<int, int>, int> edges;
            // Runs on across submeshes and advances with each triangle, also those outside the
            // skin. Resetting it per submesh would compare triangles with the wrong resting
            // normals.
            size_t n = 0;
            int turned = 0;
            for (int s = 0; s < m.subMeshCount(); ++s) {
                const auto& t = m.GetTriangles(s);
                for (size_t i = 0; i + 2 < t.size(); i += 3, ++n) {
                    for (int k = 0; k < 3; ++k) {
                        int a = weld[t[i + k]], b = weld[t[i + (k + 1) % 3]];
                        // The smaller number goes first, so that the two triangles on either side
                        // of an edge, which run along it in opposite directions, count towards the
                        // same entry. An edge whose ends weld to one point has no length and is
                        // left out.
                        if (a != b) ++edges[{std::min(a, b), std::max(a, b)}];
                    }
                    const Vector3 nrm = glm::cross(m.vertices[t[i + 1]] - m.vertices[t[i]],
                                                   m.vertices[t[i + 2]] - m.vertices[t[i]]);
                    // Submesh 0 is the skin. A negative dot product means that the normal has
                    // swung by more than 90 degrees from its resting direction, which is how a
                    // folded triangle shows; smaller tilts are expected as the mouth opens.
                    if (s == 0 && glm::dot(nrm, restNormal[n]) < 0) ++turned;
                }
            }
            int open1 = 0, over = 0;
            for (auto& [e, c] : edges) {
                // Each open edge is counted, but only the first is reported with its position,
                // found by searching the map backwards for the edge's first point. The keys are
                // thousandths, hence the division by 1000.
                if (c == 1 && open1++ == 0) {
                    for (auto& [k, v] : id)
                        if (v == e.first)
                            ADD_FAILURE() << "an open edge at " << std::get<0>(k) / 1000.0f << ", "
                                          << std::get<1>(k) / 1000.0f << ", " << std::get<2>(k) / 1000.0f;
                }
                over += c > 2;
            }
            EXPECT_EQ(open1, 0) << "edges with one triangle";
            EXPECT_EQ(over, 0) << "edges shared by more than two triangles";
            EXPECT_EQ(turned, 0) << "skin triangles turned over";
        }
        // The jaw is shared by both heads, so it goes back to closed before the other head is
        // posed.
        OpenMouth(scene, head, 0);
    }
}

TEST_F(HeadScene, TheOpenMouthShowsItsInsideFromTheFrontAndObliquely) {
    // Every ray through the open lips, from in front and from the three-quarter views either side,
    // meets a face turned towards it first: the pouch's inside, a tooth's gum or the skin. A face met
    // from behind is culled when drawn and the background would show through the mouth.
    const float yawDeg[] = {0, 35, -35};
    for (const char* name : {"man_head", "woman_head"}) {
        SCOPED_TRACE(name);
        GameObject* head = scene->FindAny(name);
        ASSERT_TRUE(head);
        for (float open : {0.4f, 1.0f}) {
            SCOPED_TRACE("open " + std::to_string(open));
            OpenMouth(scene, head, open);
            const Mesh& m = *head->GetComponent<MeshFilter>()->mesh;
            std::vector<Vector3> w;
            for (const Vector3& v : m.vertices)
                w.push_back(head->transform()->TransformPoint(v));
            for (float yaw : yawDeg) {
                SCOPED_TRACE("yaw " + std::to_string(yaw));
                const float a = yaw * 3.14159265f / 180, pitch = 5 * 3.14159265f / 180;
                const Vector3 dir = glm::normalize(head->transform()->TransformDirection(Vector3(
                    -std::sin(a) * std::cos(pitch), -std::sin(pitch), std::cos(a) * std::cos(pitch))));
                // the triangles binned across the view, so that each ray tests only its own cell
                const Vector3 up = glm::normalize(glm::cross(dir, Vector3(1, 0, 0)));
                const Vector3 side = glm::cross(up, dir);
                const float cell = 2;
                std::map<std::pair<int, int>, std::vector<size_t>> bins;
                std::vector<uint32_t> tris;
                for (int s = 0; s < m.subMeshCount(); ++s)
                    tris.insert(tris.end(), m.GetTriangles(s).begin(), m.GetTriangles(s).end());
                for (size_t i = 0; i + 2 < tris.size(); i += 3) {
                    Vector2 lo(1e9f), hi(-1e9f);
                    for (int k = 0; k < 3; ++k) {
                        const Vector2 p(glm::dot(w[tris[i + k]], side), glm::dot(w[tris[i + k]], up));
                        lo = glm::min(lo, p), hi = glm::max(hi, p);
                    }
                    for (int bx = int(std::floor(lo.x / cell)); bx <= int(std::floor(hi.x / cell)); ++bx)
                        for (int by = int(std::floor(lo.y / cell)); by <= int(std::floor(hi.y / cell)); ++by)
                            bins[{bx, by}].push_back(i);
                }
                int rays = 0, seenFromBehind = 0, throughTheHead = 0;
                // aimed at points just behind the lips, inside the head: every ray meets something
                for (float x = -20; x <= 20; x += 2)
                    for (float y = -12; y <= 3; y += 1) {
                        const Vector3 target = head->transform()->TransformPoint(Vector3(x, y, -30));
                        const Vector3 from = target - dir * 300.0f;
                        float best = 1e9f;
                        bool facing = false;
                        const auto bin = bins.find({int(std::floor(glm::dot(from, side) / cell)),
                                                    int(std::floor(glm::dot(from, up) / cell))});
                        if (bin != bins.end())
                            for (size_t i : bin->second) {
                                const Vector3 a = w[tris[i]], b = w[tris[i + 1]], c = w[tris[i + 2]];
                                const auto d = RayHit(from, dir, a, b, c);
                                if (d && *d < best)
                                    best = *d, facing = glm::dot(glm::cross(b - a, c - a), dir) < 0;
                            }
                        ++rays;
                        if (best == 1e9f)
                            ++throughTheHead;
                        else if (!facing)
                            ++seenFromBehind;
                    }
                EXPECT_EQ(throughTheHead, 0) << "of " << rays << " rays";
                // one ray grazing a fold at the lips' corner may slip onto a face turned away
                EXPECT_LE(seenFromBehind, 1) << "rays that meet a face from behind, of " << rays;
            }
        }
        OpenMouth(scene, head, 0);
    }
}

TEST_F(HeadScene, AGapIsAHealedRidgeOfGumOverTheSocket) {
    // The gap object of a missing tooth is gum, not a tooth: the gum's texture of its jaw; seen from
    // the biting side it covers the socket the gum leaves round the tooth's neck; it stays below the
    // papillae that stand between the gap and each neighbour; and its edges end in the gum.
    auto worldVertices = [](GameObject* g) {
        const Mesh& m = *g->GetComponent<MeshFilter>()->mesh;
        std::vector<Vector3> w;
        for (const Vector3& v : m.vertices)
            w.push_back(g->transform()->TransformPoint(v));
        return w;
    };
    const std::map<bool, std::vector<Vector3>> gum = {{true, worldVertices(scene->FindAny("UpperGum_"))},
                                                      {false, worldVertices(scene->FindAny("LowerGum_"))}};
    for (const std::string& n : AllTeeth()) {
        SCOPED_TRACE(n);
        const bool upper = n[0] <= '2';
        const float rootward = upper ? 1.f : -1.f;
        GameObject* g = Get(n + "_Missing");
        ASSERT_TRUE(g);
        MeshRenderer* r = g->GetComponent<MeshRenderer>();
        ASSERT_TRUE(r && r->sharedMaterials().size() == 1);
        const auto& mat = r->sharedMaterials()[0];
        ASSERT_TRUE(mat->mainTexture);
        EXPECT_EQ(mat->mainTexture->name,
                  upper ? std::string("Gums_DiffuseMap") : std::string("Gums_DiffuseMap_unten"));
        const Mesh& m = *g->GetComponent<MeshFilter>()->mesh;
        const std::vector<Vector3> w = worldVertices(g);
        const Vector3 neck = scene->FindAny(n)->transform()->position();

        // Seen from the biting side, the neck's place is covered by the ridge before the gum's socket.
        const Vector3 from = neck - rootward * Vector3(0, 12, 0), dir = rootward * Vector3(0, 1, 0);
        auto onRidge = RayOnMesh(m, g->transform(), from, dir);
        GameObject* gumObject = scene->FindAny(upper ? "UpperGum_" : "LowerGum_");
        auto onGum =
            RayOnMesh(*gumObject->GetComponent<MeshFilter>()->mesh, gumObject->transform(), from, dir);
        ASSERT_TRUE(onRidge) << "the ridge lies over the socket";
        ASSERT_TRUE(onGum);
        EXPECT_LE(*onRidge, *onGum + 0.01f) << "nothing of the socket in front of the ridge";

        // Below the papillae next to it: the gum's most coronal point near each contact.
        float crest = 1e9f; // the ridge's most coronal point, as a height towards the roots
        for (const Vector3& v : w)
            crest = std::min(crest, rootward * v.y);
        const int pos = n[1] - '0';
        for (int np : {pos - 1, pos + 1}) {
            std::string other = np == 0 ? std::string(1, char(n[0] + (n[0] % 2 ? 1 : -1))) + "1"
                                        : std::string(1, n[0]) + std::to_string(np);
            if (np > 8) continue;
            const Vector3 o = scene->FindAny(other)->transform()->position();
            // the papilla: the gum across the arch within a millimetre of the plane between the necks
            const Vector3 contact = (neck + o) * 0.5f;
            const Vector2 along = glm::normalize(Vector2(o.x - neck.x, o.z - neck.z));
            float papilla = 1e9f;
            for (const Vector3& v : gum.at(upper)) {
                const Vector2 d(v.x - contact.x, v.z - contact.z);
                if (std::fabs(glm::dot(d, along)) < 1.0f && glm::length(d) < 7 &&
                    std::fabs(v.y - contact.y) < 8)
                    papilla = std::min(papilla, rootward * v.y);
            }
            ASSERT_LT(papilla, 1e8f) << "a papilla between " << n << " and " << other;
            EXPECT_GT(crest, papilla + 0.3f) << "the ridge stays below the papilla towards " << other;
        }

        // Its open edges end inside the gum: a ray from each edge vertex outwards across the arch
        // leaves the gum once (a point outside would cross it twice or not at all).
        std::map<std::pair<uint32_t, uint32_t>, int> edges;
        for (int s = 0; s < m.subMeshCount(); ++s) {
            const auto& t = m.GetTriangles(s);
            for (size_t i = 0; i + 2 < t.size(); i += 3)
                for (int k = 0; k < 3; ++k) {
                    uint32_t a = t[i + k], b = t[i + (k + 1) % 3];
                    ++edges[{std::min(a, b), std::max(a, b)}];
                }
        }
        const Mesh& gm = *gumObject->GetComponent<MeshFilter>()->mesh;
        const std::vector<Vector3>& gw = gum.at(upper);
        Vector3 middle(0);
        for (const Vector3& v : gw)
            middle += v / float(gw.size());
        int outside = 0;
        for (auto& [e, c] : edges) {
            if (c != 1) continue;
            for (uint32_t v : {e.first, e.second}) {
                const Vector3 p = w[v];
                const Vector3 dir = glm::normalize(Vector3(p.x - middle.x, 0, p.z - middle.z));
                int crossings = 0;
                for (int s = 0; s < gm.subMeshCount(); ++s) {
                    const auto& t = gm.GetTriangles(s);
                    for (size_t i = 0; i + 2 < t.size(); i += 3) {
                        if (RayHit(p, dir, gw[t[i]], gw[t[i + 1]], gw[t[i + 2]])) ++crossings;
                    }
                }
                outside += crossings % 2 == 0;
            }
        }
        EXPECT_EQ(outside, 0) << "edge points of the ridge outside the gum";
    }
}

// What a view along one direction sees of a mesh, on a grid of rays: per ray the nearest triangle and
// whether it faces the eye, and among the facing triangles it crosses whether one drawn after the
// nearest (later in the index list) lies behind it.
struct RayGridView {
    int covered = 0, backFirst = 0, paintedOver = 0;
};
RayGridView ViewAlong(const std::vector<Vector3>& world, const std::vector<uint32_t>& tris, Vector3 dir,
                      int n) {
    dir = glm::normalize(dir);
    const Vector3 up = std::fabs(dir.y) > 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    const Vector3 ax = glm::normalize(glm::cross(up, dir)), ay = glm::cross(dir, ax);
    std::vector<Vector3> q(world.size()); // x, y across the view, z depth along it
    Vector2 lo(1e9f), hi(-1e9f);
    for (size_t i = 0; i < world.size(); ++i) {
        q[i] = Vector3(glm::dot(world[i], ax), glm::dot(world[i], ay), glm::dot(world[i], dir));
        lo = glm::min(lo, Vector2(q[i])), hi = glm::max(hi, Vector2(q[i]));
    }
    struct Px {
        float depth = 1e9f;
        int tri = -1;
        bool facing = false;
        float laterFacingBehind = -1e9f; // the farthest facing hit drawn after the nearest facing one
        float nearestFacing = 1e9f;
        int nearestFacingTri = -1;
    };
    std::vector<Px> px(size_t(n * n));
    std::vector<std::vector<std::pair<int, float>>> facingHits(px.size());
    const Vector2 cell = (hi - lo) / float(n);
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const Vector3 a = q[tris[t]], b = q[tris[t + 1]], c = q[tris[t + 2]];
        const Vector3 nw =
            glm::cross(world[tris[t + 1]] - world[tris[t]], world[tris[t + 2]] - world[tris[t]]);
        const float along = glm::dot(nw, dir);
        if (std::fabs(along) < 0.05f * glm::length(nw)) continue; // edge-on: neither face is seen
        const bool facing = along < 0;                            // the eye looks along dir
        const Vector2 mn = glm::min(glm::min(Vector2(a), Vector2(b)), Vector2(c));
        const Vector2 mx = glm::max(glm::max(Vector2(a), Vector2(b)), Vector2(c));
        const int x0 = std::max(0, int((mn.x - lo.x) / cell.x)),
                  x1 = std::min(n - 1, int((mx.x - lo.x) / cell.x));
        const int y0 = std::max(0, int((mn.y - lo.y) / cell.y)),
                  y1 = std::min(n - 1, int((mx.y - lo.y) / cell.y));
        const float den = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
        if (std::fabs(den) < 1e-12f) continue;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const float px0 = lo.x + (x + 0.5f) * cell.x, py0 = lo.y + (y + 0.5f) * cell.y;
                const float w0 = ((b.y - c.y) * (px0 - c.x) + (c.x - b.x) * (py0 - c.y)) / den;
                const float w1 = ((c.y - a.y) * (px0 - c.x) + (a.x - c.x) * (py0 - c.y)) / den;
                const float w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                const float d = w0 * a.z + w1 * b.z + w2 * c.z;
                Px& p = px[size_t(y * n + x)];
                if (d < p.depth) p.depth = d, p.tri = int(t / 3), p.facing = facing;
                if (facing) facingHits[size_t(y * n + x)].push_back({int(t / 3), d});
            }
    }
    RayGridView v;
    for (size_t i = 0; i < px.size(); ++i) {
        if (px[i].tri < 0) continue;
        ++v.covered;
        v.backFirst += !px[i].facing;
        // the nearest facing layer must be drawn after every facing layer a millimetre or more behind it
        const auto& h = facingHits[i];
        if (h.empty()) continue;
        auto nearest =
            std::min_element(h.begin(), h.end(), [](auto& x, auto& y) { return x.second < y.second; });
        for (auto& [tri, d] : h)
            if (d > nearest->second + 1.0f && tri > nearest->first) {
                ++v.paintedOver;
                break;
            }
    }
    return v;
}

TEST_F(HeadScene, GumsStayClosedUnderEveryRecessionAndDrawTheirFarSideFirst) {
    // Seen from any side, at rest and with any tooth's recession, the rays that meet a gum meet its
    // outer face first: no hole shows the gum's inside or the back of a surface. A see-through gum is
    // blended in the order of its triangles, so in the front view (the camera looks along +Z) no part
    // of the far side is drawn over the near side; the shader an opacity chooses changes neither.
    const std::vector<Vector3> dirs = {{0, 0, 1},        {0, 0, -1},       {1, 0, 0},
                                       {-1, 0, 0},       {0, 1, 0},        {0, -1, 0},
                                       {0.5f, -0.8f, 1}, {-0.6f, 0.9f, 1}, {0.3f, 1, -0.6f}};
    for (const char* name : {"UpperGum_", "LowerGum_"}) {
        SCOPED_TRACE(name);
        GameObject* g = scene->FindAny(name);
        ASSERT_TRUE(g);
        auto* morph = g->GetComponent<MorphComponent>();
        auto* up = g->GetComponent<MorphUpdater>();
        ASSERT_TRUE(morph && up);
        std::vector<std::string> channels = {""};
        for (const std::string& n : AllTeeth())
            if ((n[0] <= '2') == (std::string(name) == "UpperGum_")) channels.push_back("zfo_" + n);
        for (const std::string& ch : channels) {
            SCOPED_TRACE(ch.empty() ? "at rest" : ch);
            if (!ch.empty()) {
                ASSERT_TRUE(morph->SetPercent(ch, 100));
            }
            up->Recompute();
            const Mesh& m = *g->GetComponent<MeshFilter>()->mesh;
            std::vector<Vector3> w;
            for (const Vector3& v : m.vertices)
                w.push_back(g->transform()->TransformPoint(v));
            std::vector<uint32_t> tris;
            for (int s = 0; s < m.subMeshCount(); ++s)
                tris.insert(tris.end(), m.GetTriangles(s).begin(), m.GetTriangles(s).end());
            for (size_t k = 0; k < dirs.size(); ++k) {
                SCOPED_TRACE("direction " + std::to_string(k));
                const RayGridView v = ViewAlong(w, tris, dirs[k], 90);
                ASSERT_GT(v.covered, 500);
                // Rays that graze the silhouette can slip between a face turned away and its neighbour;
                // a hole shows to thousands (the open vault: a quarter of all rays from above).
                EXPECT_LT(v.backFirst, v.covered / 50)
                    << "rays that see the back of the gum first, of " << v.covered;
                if (k == 0) {
                    EXPECT_EQ(v.paintedOver, 0) << "rays along which the far side is drawn last";
                }
            }
            if (!ch.empty()) morph->SetPercent(ch, 0);
        }
        up->Recompute();
    }
}

TEST_F(HeadScene, DoubleTapRayHitsTheToothInFront) {
    // From in front of the closed mouth straight at tooth 11.
    Vector3 target = Get("11_Master")->GetComponent<MeshRenderer>()->worldBounds().center;
    // Starts 80 in front of the tooth and looks along +Z, into the mouth. Neither the head nor
    // another tooth may take the hit.
    Ray ray{Vector3(target.x, target.y, target.z - 80), Vector3(0, 0, 1)};
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    // The expected object is the tooth's parent "11", which carries the box collider, and not the
    // "11_Master" model that was used for aiming.
    EXPECT_EQ(hit.transform()->gameObject()->name(), "11");
}

TEST_F(HeadScene, ToothModelsHaveTheMeanAdultSizesOfTheirType) {
    // Measured on the healthy tooth model in its own frame (+X along the arch, +Y along the long axis,
    // +Z outwards): mesio-distal and bucco-lingual extent of the crown, crown length from the labial or
    // buccal cemento-enamel junction (the lowest point of the outer face's enamel) to the incisal edge
    // or buccal cusp tip, root length from there to the apex (the longest root), and the whole length.
    // Targets: the mean adult measurements of the permanent teeth in the table of Wheeler's Dental
    // Anatomy, Physiology and Occlusion (S. J. Nelson, 10th ed.); crown diameters there are taken at the
    // contact areas and the height of contour, the upper molars' root length is the palatal root's.
    struct Case {
        // Target sizes in millimetres: crown width along the arch, crown depth, crown length and
        // root length. The list covers one quadrant of each jaw, 1 and 3.
        const char* tooth;
        float md, bl, crown, root;
    } cases[] = {{"11", 8.5f, 7.0f, 10.5f, 13.0f},  {"12", 6.5f, 6.0f, 9.0f, 13.0f},
                 {"13", 7.5f, 8.0f, 10.0f, 17.0f},  {"14", 7.0f, 9.0f, 8.5f, 14.0f},
                 {"15", 7.0f, 9.0f, 8.5f, 14.0f},   {"16", 10.0f, 11.0f, 7.5f, 13.0f},
                 {"17", 9.0f, 11.0f, 7.0f, 12.0f},  {"18", 8.5f, 10.0f, 6.5f, 11.0f},
                 {"31", 5.0f, 6.0f, 9.0f, 12.5f},   {"32", 5.5f, 6.5f, 9.5f, 14.0f},
                 {"33", 7.0f, 7.5f, 11.0f, 16.0f},  {"34", 7.0f, 7.5f, 8.5f, 14.0f},
                 {"35", 7.0f, 8.0f, 8.0f, 14.5f},   {"36", 11.0f, 10.5f, 7.5f, 14.0f},
                 {"37", 10.5f, 10.0f, 7.0f, 13.0f}, {"38", 10.0f, 9.5f, 7.0f, 11.0f}};
    std::printf("| tooth | crown md | crown bl | crown length | root length | overall length |\n"
                "| | target / generated mm | | | | |\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tooth);
        const int q = c.tooth[0] - '0', p = c.tooth[1] - '0';
        GameObject* g = Get(std::string(c.tooth) + "_Master");
        ASSERT_TRUE(g);
        const Mesh& m = *g->GetComponent<MeshFilter>()->mesh;
        // Whole model and crown are measured separately, because the roots may spread wider than
        // the crown. Each lower bound starts very high and each upper bound very low, so that the
        // first vertex replaces both.
        Vector3 lo(1e9f), hi(-1e9f), crownLo(1e9f), crownHi(-1e9f);
        float tip = -1e9f;
        for (const Vector3& v : m.vertices) {
            lo = glm::min(lo, v), hi = glm::max(hi, v);
            if (v.y > 0) crownLo = glm::min(crownLo, v), crownHi = glm::max(crownHi, v);
            // Front teeth have one edge, so any vertex may be the tip. From position 4 on only the
            // outer half counts, as the crown length is meant to the buccal cusp even where an
            // inner cusp stands higher.
            if (p < 4 || v.z > 0) tip = std::max(tip, v.y); // back teeth: the buccal cusps
        }
        // Column 3 of kSurface is the outer face, and its lowest vertex marks the border between
        // crown and root on that side.
        float cej = 1e9f;
        for (uint32_t i : m.GetTriangles(kSurface[q <= 2 ? 0 : 1][p - 1][3]))
            cej = std::min(cej, m.vertices[i].y);
        const Vector3 crown = crownHi - crownLo;
        // The overall length goes up to the highest point of the whole model, so for a back tooth
        // with a higher inner cusp it exceeds the sum of the two parts. It therefore has a check
        // of its own: for tooth 11 the target is 10.5 + 13 = 23.5, with 0.8 allowed.
        const float crownLength = tip - cej, rootLength = cej - lo.y, length = hi.y - lo.y;
        std::printf("| %s | %.1f / %.1f | %.1f / %.1f | %.1f / %.1f | %.1f / %.1f | %.1f / %.1f |\n", c.tooth,
                    c.md, crown.x, c.bl, crown.z, c.crown, crownLength, c.root, rootLength, c.crown + c.root,
                    length);
        EXPECT_NEAR(crown.x, c.md, 0.4f);
        EXPECT_NEAR(crown.z, c.bl, 0.5f);
        EXPECT_NEAR(crownLength, c.crown, 0.5f);
        EXPECT_NEAR(rootLength, c.root, 0.6f);
        EXPECT_NEAR(length, c.crown + c.root, 0.8f);
    }
}

TEST_F(HeadScene, NeighbouringCrownsTouchAlongEachArch) {
    // Closest approach of the crowns (enamel above the neck) of each pair of neighbours: they touch at
    // their contact points, neither leaving a gap nor sinking into each other.
    auto crownPoints = [&](const std::string& tooth) {
        GameObject* g = Get(tooth + "_Master");
        std::vector<Vector3> pts;
        if (!g) return pts;
        const Mesh& m = *g->GetComponent<MeshFilter>()->mesh;
        for (const Vector3& v : m.vertices)
            if (v.y > 0.5f) pts.push_back(g->transform()->TransformPoint(v));
        return pts;
    };
    // Each row runs from one end of the arch to the other, so entries next to each other are
    // neighbours, including the pair across the midline. That makes fifteen pairs per jaw.
    const char* rows[2][16] = {
        {"18", "17", "16", "15", "14", "13", "12", "11", "21", "22", "23", "24", "25", "26", "27", "28"},
        {"48", "47", "46", "45", "44", "43", "42", "41", "31", "32", "33", "34", "35", "36", "37", "38"}};
    for (auto& row : rows)
        for (int i = 0; i + 1 < 16; ++i) {
            SCOPED_TRACE(std::string(row[i]) + "/" + row[i + 1]);
            auto a = crownPoints(row[i]), b = crownPoints(row[i + 1]);
            ASSERT_FALSE(a.empty() || b.empty());
            // Tries every vertex of one crown against every vertex of the other. The distance
            // between vertices is never smaller than that between the surfaces, so a value below
            // 0.5 proves that the gap is below 0.5 too.
            float best = 1e9f;
            for (const Vector3& p : a)
                for (const Vector3& q : b)
                    best = std::min(best, glm::distance(p, q));
            std::printf("contact %s/%s: %.2f mm\n", row[i], row[i + 1], best);
            EXPECT_LT(best, 0.5f);
        }
    // The central incisors meet at the midline without crossing it.
    for (auto [a, b] : {std::pair<const char*, const char*>{"11", "21"}, {"41", "31"}}) {
        // The sign of the side on which the first tooth stands, so that the test does not depend
        // on which way x runs. With the first tooth at positive x, a vertex of it at x = -0.1 lies
        // 0.1 across; for the second tooth the sign is turned round.
        const float side = scene->FindAny(a)->transform()->position().x > 0 ? 1.f : -1.f;
        // Starts at 0, so two teeth that both keep to their own side report 0 and not a negative
        // distance.
        float across = 0;
        for (const Vector3& p : crownPoints(a))
            across = std::max(across, -side * p.x);
        for (const Vector3& p : crownPoints(b))
            across = std::max(across, side * p.x);
        std::printf("midline %s/%s: %.2f mm across\n", a, b, across);
        EXPECT_LT(across, 0.15f) << a << "/" << b;
    }
}

TEST_F(HeadScene, IncisorsOverlapByNormalOverjetAndOverbite) {
    // With the mouth closed the upper incisal edge stands in front of the lower incisors (overjet) and
    // covers their labial face from above (overbite), each by about 2 to 3 mm: the overbite hides
    // about a third of the lower crowns in the front view. The patient looks towards -Z.
    auto points = [&](const std::string& tooth) {
        GameObject* g = Get(tooth + "_Master");
        std::vector<Vector3> pts;
        for (const Vector3& v : g->GetComponent<MeshFilter>()->mesh->vertices)
            if (v.y > 0.5f) pts.push_back(g->transform()->TransformPoint(v));
        return pts;
    };
    for (auto [up, low] : {std::pair<const char*, const char*>{"11", "41"}, {"21", "31"}}) {
        SCOPED_TRACE(up);
        auto u = points(up), l = points(low);
        float edge = 1e9f, top = -1e9f;
        for (const Vector3& p : u)
            edge = std::min(edge, p.y);
        for (const Vector3& p : l)
            top = std::max(top, p.y);
        // the labial faces at the height of the upper incisal edge
        float zUp = 1e9f, zLow = 1e9f;
        for (const Vector3& p : u)
            if (p.y < edge + 0.6f) zUp = std::min(zUp, p.z);
        for (const Vector3& p : l)
            if (std::fabs(p.y - edge) < 0.6f) zLow = std::min(zLow, p.z);
        const float overbite = top - edge, overjet = zLow - zUp;
        std::printf("%s/%s: overjet %.2f mm, overbite %.2f mm\n", up, low, overjet, overbite);
        EXPECT_GT(overjet, 1.5f);
        EXPECT_LT(overjet, 3.5f);
        EXPECT_GT(overbite, 2.5f);
        EXPECT_LT(overbite, 3.5f);
    }
}

TEST_F(HeadScene, LowerIncisorEdgesStayOutsideTheUpperCrowns) {
    // The overbite hides the lower incisal edges behind the upper incisors, not inside them: no vertex
    // of a lower central incisor or canine lies within the upper crowns in front of it (a ray from it
    // crosses the closed upper tooth an even number of times).
    const Vector3 dir = glm::normalize(Vector3(0.3f, 0.9f, 0.1f));
    for (auto [up, low] : {std::pair<const char*, const char*>{"11", "41"},
                           {"21", "31"},
                           {"11", "31"},
                           {"21", "41"},
                           {"13", "43"},
                           {"23", "33"},
                           {"12", "41"},
                           {"22", "31"}}) {
        SCOPED_TRACE(std::string(up) + "/" + low);
        GameObject* gu = Get(std::string(up) + "_Master");
        GameObject* gl = Get(std::string(low) + "_Master");
        ASSERT_TRUE(gu && gl);
        const ClosedMesh upperCrown(*gu->GetComponent<MeshFilter>()->mesh, gu->transform());
        int inside = 0;
        for (const Vector3& v : gl->GetComponent<MeshFilter>()->mesh->vertices)
            inside += upperCrown.Contains(gl->transform()->TransformPoint(v), dir);
        EXPECT_EQ(inside, 0) << "vertices of " << low << " inside " << up;
    }
}

TEST_F(HeadScene, NeighbouringFrontCrownsDoNotPassThroughEachOther) {
    // On the tight curve of the front the crowns touch at their contact areas without one passing
    // into the next: seen from the side a crown sunk into its neighbour shows their edges crossing.
    const Vector3 dir = glm::normalize(Vector3(0.2f, 0.95f, 0.25f));
    for (auto [a, b] : {std::pair<const char*, const char*>{"43", "42"},
                        {"42", "41"},
                        {"41", "31"},
                        {"31", "32"},
                        {"32", "33"},
                        {"13", "12"},
                        {"12", "11"},
                        {"11", "21"},
                        {"21", "22"},
                        {"22", "23"}})
        for (int way = 0; way < 2; ++way) {
            GameObject* in = Get(std::string(way ? b : a) + "_Master");
            GameObject* of = Get(std::string(way ? a : b) + "_Master");
            ASSERT_TRUE(in && of);
            SCOPED_TRACE(in->name() + " in " + of->name());
            const ClosedMesh tooth(*in->GetComponent<MeshFilter>()->mesh, in->transform());
            int inside = 0;
            for (const Vector3& v : of->GetComponent<MeshFilter>()->mesh->vertices)
                if (v.y > 0.5f) inside += tooth.Contains(of->transform()->TransformPoint(v), dir);
            std::printf("%s/%s: %d crown vertices of one inside the other\n", a, b, inside);
            EXPECT_EQ(inside, 0);
        }
}

TEST_F(HeadScene, FrontTeethReadAsEnamelFromTheBitingSide) {
    // Seen from the biting side with the light from the viewer (the occlusal views, the folded arches),
    // what shows of an incisor is mostly its palatal or lingual face, which a plain diffuse face would
    // show at a low angle, dark grey beside the molars' biting faces. Those faces' normals lean towards
    // the biting edge: the light they take from that side comes near the molars'.
    auto lit = [&](const std::string& tooth) {
        GameObject* g = Get(tooth + "_Master");
        const Mesh& m = *g->GetComponent<MeshFilter>()->mesh;
        float crown = 0;
        for (const Vector3& v : m.vertices)
            crown = std::max(crown, v.y);
        // looking up at the upper jaw, down at the lower one
        const Vector3 eye =
            g->transform()->InverseTransformDirection(Vector3(0, tooth[0] <= '2' ? -1 : 1, 0));
        // The mean brightness of the crown seen from the biting side: each face turned that way covers its
        // projected area and takes the light its normals give.
        double lightSum = 0, areaSum = 0;
        for (int s = 0; s < m.subMeshCount(); ++s) {
            const auto& t = m.GetTriangles(s);
            for (size_t i = 0; i + 2 < t.size(); i += 3) {
                const Vector3 a = m.vertices[t[i]], b = m.vertices[t[i + 1]], c = m.vertices[t[i + 2]];
                if (std::min({a.y, b.y, c.y}) < 0.35f * crown) continue;
                const float projected = 0.5f * glm::dot(glm::cross(b - a, c - a), eye);
                if (projected <= 0) continue;
                const float light = std::max(
                    0.0f, glm::dot(m.normals[t[i]] + m.normals[t[i + 1]] + m.normals[t[i + 2]], eye) / 3);
                lightSum += projected * light, areaSum += projected;
            }
        }
        return areaSum > 0 ? float(lightSum / areaSum) : 0.0f;
    };
    const float molars = (lit("16") + lit("26") + lit("36") + lit("46")) / 4;
    for (const char* tooth : {"11", "12", "21", "22", "31", "32", "41", "42"}) {
        SCOPED_TRACE(tooth);
        std::printf("%s: %.2f of the light from the biting side, the first molars %.2f\n", tooth, lit(tooth),
                    molars);
        EXPECT_GT(lit(tooth), 0.75f * molars);
    }
}

// Cusp tips of the back teeth in the closed mouth, in world space (the patient looks towards -Z, so
// distal is +Z): the highest (lower jaw) or lowest (upper jaw) crown point of the buccal or lingual half,
// optionally only of the mesial or distal half.
class Occlusion : public HeadScene {
protected:
    enum Half { Any, Mesial, Distal };
    // local and world run in parallel: entry i of both is the same vertex. Tip relies on this when
    // it selects by the local position and compares by the world height. Crown points start 0.5
    // above the neck, while triangles also include the root.
    struct Crown {
        std::vector<Vector3> local, world; // crown points (content frame above the neck, and world)
        std::vector<Vector3> triangles;    // the whole model's triangles in world space, three points each
        Vector3 outward;                   // world, horizontal
        float distalX = 1;                 // sign of the content frame's x that points distally
    };
    // Height of the highest surface of the crowns straight above or below (x, z).
    static float SurfaceAt(const std::vector<Crown>& crowns, float x, float z) {
        // Stays at -1e9 if no triangle lies above or below the point. A height difference taken
        // from it becomes huge and fails the limits of the caller.
        float best = -1e9f;
        for (const Crown& c : crowns)
            for (size_t k = 0; k + 2 < c.triangles.size(); k += 3) {
                const Vector3 &a = c.triangles[k], &b = c.triangles[k + 1], &d = c.triangles[k + 2];
                // Looks at the triangle from above and ignores y. A determinant near zero means
                // that it stands upright and covers no area in that view, so it has no single
                // height to offer.
                const float det = (b.z - d.z) * (a.x - d.x) + (d.x - b.x) * (a.z - d.z);
                if (std::fabs(det) < 1e-9f) continue;
                const float l0 = ((b.z - d.z) * (x - d.x) + (d.x - b.x) * (z - d.z)) / det;
                const float l1 = ((d.z - a.z) * (x - d.x) + (a.x - d.x) * (z - d.z)) / det;
                if (l0 < 0 || l1 < 0 || l0 + l1 > 1) continue;
                // The weights l0, l1 and the remainder blend the corner heights. For corners
                // (0,1,0), (4,3,0) and (0,1,4) and the point x = 1, z = 1 they are 0.5, 0.25 and
                // 0.25, which gives 0.5 + 0.75 + 0.25 = 1.5.
                best = std::max(best, l0 * a.y + l1 * b.y + (1 - l0 - l1) * d.y);
            }
        return best;
    }
    // Collects what the bite tests need from one healthy tooth. If the tooth is missing the lists
    // stay empty, so callers assert that world is not empty before they use the result.
    Crown CrownOf(const std::string& tooth) const {
        Crown c;
        GameObject* g = Get(tooth + "_Master");
        if (!g) return c;
        const Transform* tr = g->transform();
        const Mesh& m = *g->GetComponent<MeshFilter>()->mesh;
        for (const Vector3& v : m.vertices)
            if (v.y > 0.5f) c.local.push_back(v), c.world.push_back(tr->TransformPoint(v));
        for (int s = 0; s < m.subMeshCount(); ++s)
            for (uint32_t i : m.GetTriangles(s))
                c.triangles.push_back(tr->TransformPoint(m.vertices[i]));
        // The tooth may lean, so its outward axis can have a vertical part. That part is removed
        // and the rest brought back to length 1, so that projections onto it are horizontal
        // millimetres.
        const Vector3 o = tr->TransformDirection(Vector3(0, 0, 1));
        c.outward = glm::normalize(Vector3(o.x, 0, o.z));
        c.distalX = tr->TransformDirection(Vector3(1, 0, 0)).z > 0 ? 1.f : -1.f;
        return c;
    }
    // buccal: the outer third; the tip is the crown point furthest towards the other jaw
    static Vector3 Tip(const Crown& c, bool upper, bool buccal, Half half = Any) {
        // The extent of this very crown sets the limits, so they fit narrow and wide teeth alike.
        // With zMax = 5 a buccal point needs z of at least 1.75 and a lingual one at most -1.75;
        // the strip between them, with the fissure, belongs to neither.
        float zMax = 0;
        for (const Vector3& v : c.local)
            zMax = std::max(zMax, std::fabs(v.z));
        Vector3 best(0);
        float far = -1e9f;
        for (size_t i = 0; i < c.local.size(); ++i) {
            const Vector3& v = c.local[i];
            if (buccal ? v.z < 0.35f * zMax : v.z > -0.35f * zMax) continue;
            // After the multiplication positive means the wanted half, whichever way the model's x
            // runs. With distalX = -1 and Mesial the two signs cancel and x itself must reach
            // 0.15. The small margin keeps points on the dividing line out of both halves.
            if (half != Any && v.x * c.distalX * (half == Distal ? 1 : -1) < 0.15f) continue;
            // Turning the sign for upper teeth lets one search for the largest value serve both
            // jaws, as upper cusps point down. If no point passes the filters, the result stays at
            // the origin.
            const float h = upper ? -c.world[i].y : c.world[i].y;
            if (h > far) far = h, best = c.world[i];
        }
        return best;
    }
};

TEST_F(Occlusion, CaninesAndFirstMolarsMeetInClassOne) {
    // Seen from above along the arch: the upper canine's tip stands over the contact of the lower
    // canine and first premolar, and the upper first molar's mesio-buccal cusp stands over the lower
    // first molar's mesio-buccal groove (where its buccal cusp line dips between the mesio-buccal and
    // the disto-buccal cusp), not on a cusp; the upper premolars' buccal cusps stand over the lower
    // embrasures.
    auto tip = [&](const std::string& tooth) {
        GameObject* g = Get(tooth + "_Master");
        Vector3 best(0);
        float far = -1e9f;
        for (const Vector3& v : g->GetComponent<MeshFilter>()->mesh->vertices)
            if (v.y > far) far = v.y, best = v;
        return g->transform()->TransformPoint(best);
    };
    auto centre = [&](const std::string& tooth) { return Renderer(tooth + "_Master")->worldBounds().center; };
    auto flat = [](Vector3 v) { return Vector2(v.x, v.z); };
    for (const char* side : {"1", "2"}) {
        const std::string q = side, lq = q == "1" ? "4" : "3";
        SCOPED_TRACE(q);
        // distances along the arch, positive distally
        const Vector2 lc = flat(centre(lq + "3")), lp = flat(centre(lq + "4"));
        const Vector2 distal = glm::normalize(lp - lc);
        const Vector2 contact = (lc + lp) * 0.5f;
        const float canine = glm::dot(flat(tip(q + "3")) - contact, distal);
        // The lower molar's buccal cusp line: the highest buccal crown point in each 0.25 mm step along the
        // arch, from its mesial end; the groove is the first dip behind the mesio-buccal cusp tip.
        const Crown lower = CrownOf(lq + "6");
        ASSERT_FALSE(lower.world.empty());
        const Vector2 lm = flat(centre(lq + "6"));
        const Vector2 molarDistal = glm::normalize(flat(centre(lq + "7")) - lm);
        const Vector2 out = Vector2(lower.outward.x, lower.outward.z);
        float zMax = 0;
        for (const Vector3& v : lower.world)
            zMax = std::max(zMax, glm::dot(flat(v) - lm, out));
        // the surface sampled inside each triangle: the cusp line runs between the vertex rings
        std::map<int, float> line;
        for (size_t k = 0; k + 2 < lower.triangles.size(); k += 3)
            for (int i = 0; i <= 4; ++i)
                for (int j = 0; i + j <= 4; ++j) {
                    const Vector3 a = lower.triangles[k];
                    const Vector3 v = a + (lower.triangles[k + 1] - a) * (i / 4.f) +
                                      (lower.triangles[k + 2] - a) * (j / 4.f);
                    if (glm::dot(flat(v) - lm, out) < 0.35f * zMax) continue;
                    const int bin = int(std::floor(glm::dot(flat(v) - lm, molarDistal) / 0.25f));
                    auto [it, fresh] = line.try_emplace(bin, v.y);
                    if (!fresh) it->second = std::max(it->second, v.y);
                }
        ASSERT_GT(line.size(), 20u);
        // the mesio-buccal cusp tip: the highest point of the crown's mesial two fifths
        const int mesialBins = int(line.size()) * 2 / 5;
        auto cusp = line.begin();
        for (auto it = line.begin(); it != line.end() && std::distance(line.begin(), it) < mesialBins; ++it)
            if (it->second > cusp->second) cusp = it;
        // walk distally down from the tip to the first point the line rises again from by 0.15 mm
        auto groove = cusp;
        for (auto it = std::next(cusp); it != line.end(); ++it) {
            if (it->second < groove->second) groove = it;
            if (it->second > groove->second + 0.15f) break;
        }
        ASSERT_NE(groove, cusp) << "no groove behind the mesio-buccal cusp";
        const float grooveAt = (groove->first + 0.5f) * 0.25f;
        const Crown upper = CrownOf(q + "6");
        ASSERT_FALSE(upper.world.empty());
        const float mb = glm::dot(flat(Tip(upper, true, true, Mesial)) - lm, molarDistal);
        const float molarCentres = glm::dot(flat(centre(q + "6")) - lm, molarDistal);
        std::printf("quadrant %s: canine tip %.2f mm from the lower contact; upper mesio-buccal cusp %.2f mm "
                    "distal of the lower molar's centre, its groove at %.2f (%.2f mm apart, %.1f mm deep); "
                    "molar centres %.2f mm apart\n",
                    side, canine, mb, grooveAt, mb - grooveAt, cusp->second - groove->second, molarCentres);
        EXPECT_NEAR(canine, 0.0f, 1.0f);
        EXPECT_NEAR(mb, grooveAt, 0.75f) << "the mesio-buccal cusp is not in the buccal groove";
        EXPECT_GT(cusp->second - groove->second, 0.2f);
        // Half a premolar ahead of the lower ones, the upper premolars' buccal cusps stand over the lower
        // embrasures: the first over the contact of the lower premolars, the second over the contact of
        // the lower second premolar and first molar.
        auto touching = [&](const std::string& a, const std::string& b) {
            const Crown ca = CrownOf(a), cb = CrownOf(b);
            Vector3 at(0);
            float best = 1e9f;
            for (const Vector3& p : ca.world)
                for (const Vector3& r : cb.world)
                    if (glm::distance(p, r) < best) best = glm::distance(p, r), at = (p + r) * 0.5f;
            return at;
        };
        for (int p = 4; p <= 5; ++p) {
            const Crown up = CrownOf(q + std::to_string(p));
            ASSERT_FALSE(up.world.empty());
            const Vector3 embrasure = touching(lq + std::to_string(p), lq + std::to_string(p + 1));
            const Vector2 along = glm::normalize(flat(centre(lq + std::to_string(p + 1))) -
                                                 flat(centre(lq + std::to_string(p))));
            const float off = glm::dot(flat(Tip(up, true, true)) - flat(embrasure), along);
            std::printf("%s%d: buccal cusp %.2f mm distal of the lower embrasure under it\n", side, p, off);
            EXPECT_NEAR(off, 0.0f, 0.75f) << "upper premolar cusp not over the lower embrasure";
        }
    }
}

TEST_F(Occlusion, LowerBuccalCuspTipsFollowACurveOfSpee) {
    // Seen from the side, the lower canine tip and the buccal cusp tips of the premolars and molars lie
    // on a curve concave upwards: every tip between the canine and the last molar's disto-buccal cusp
    // stands below the line joining those two, by 1.5 to 2.5 mm at the deepest.
    for (const char* q : {"3", "4"}) {
        SCOPED_TRACE(q);
        // Ordered from front to back: the canine, one tip each for the two premolars, then a
        // mesial and a distal tip for each of the three molars. That makes nine tips, of which the
        // first and the last define the line.
        std::vector<Vector3> tips;
        const Crown canine = CrownOf(std::string(q) + "3");
        ASSERT_FALSE(canine.world.empty());
        // The canine has a single cusp, so its highest point is taken directly, without the split
        // into buccal and lingual parts.
        Vector3 top(0, -1e9f, 0);
        for (const Vector3& v : canine.world)
            if (v.y > top.y) top = v;
        tips.push_back(top);
        for (int p = 4; p <= 8; ++p) {
            const Crown c = CrownOf(std::string(q) + std::to_string(p));
            ASSERT_FALSE(c.world.empty());
            if (p <= 5) {
                tips.push_back(Tip(c, false, true));
            } else {
                tips.push_back(Tip(c, false, true, Mesial));
                tips.push_back(Tip(c, false, true, Distal));
            }
        }
        const Vector3 a = tips.front(), b = tips.back();
        float depth = 0, highest = -1e9f;
        for (size_t i = 1; i + 1 < tips.size(); ++i) {
            // The fraction of the way back from the canine to the last cusp, measured along z,
            // says how high the line runs above this tip. With line ends at heights 10 and 12, a
            // tip halfway back at height 9 is 11 - 9 = 2 below it.
            const float f = (tips[i].z - a.z) / (b.z - a.z);
            const float below = a.y + (b.y - a.y) * f - tips[i].y;
            std::printf("quadrant %s tip %zu: %.2f mm back, %.2f mm below the line\n", q, i, tips[i].z - a.z,
                        below);
            depth = std::max(depth, below);
            // Tracks the tip that rises furthest above the line. It starts very low, so that it
            // can stay negative when all tips lie below; the check allows 0.2 above for small
            // unevenness.
            highest = std::max(highest, -below);
        }
        std::printf("quadrant %s: curve of Spee %.2f mm deep\n", q, depth);
        EXPECT_GT(depth, 1.5f);
        EXPECT_LT(depth, 2.5f);
        EXPECT_LT(highest, 0.2f) << "a tip above the line: the curve is not concave upwards";
    }
}

TEST_F(Occlusion, SeenFromTheSideTheClosedRowsLeaveNoGapBetweenThem) {
    // From the side, with the mouth closed, each upper cusp reaches over the lower row's embrasure or
    // groove below it and the lower cusps into the upper ones': between the first premolars and the third
    // molars the two rows' outlines overlap, with at most a narrow notch where two crowns meet, and no
    // diamond-shaped gap to see the dark of the mouth through.
    for (const char* side : {"1", "2"}) {
        const std::string q = side, lq = q == "1" ? "4" : "3";
        SCOPED_TRACE(q);
        // the rows' outlines seen along the x axis, in 0.25 mm steps along z (distal)
        constexpr float kStep = 0.25f;
        std::map<int, float> lowerTop, upperBottom;
        for (int p = 3; p <= 8; ++p)
            for (bool upper : {false, true}) {
                const Crown c = CrownOf((upper ? q : lq) + std::to_string(p));
                ASSERT_FALSE(c.triangles.empty());
                for (size_t k = 0; k + 2 < c.triangles.size(); k += 3)
                    for (int i = 0; i <= 4; ++i)
                        for (int j = 0; i + j <= 4; ++j) {
                            const Vector3 a = c.triangles[k];
                            const Vector3 v = a + (c.triangles[k + 1] - a) * (i / 4.f) +
                                              (c.triangles[k + 2] - a) * (j / 4.f);
                            const int bin = int(std::floor(v.z / kStep));
                            auto [it, fresh] = (upper ? upperBottom : lowerTop).try_emplace(bin, v.y);
                            if (!fresh)
                                it->second = upper ? std::min(it->second, v.y) : std::max(it->second, v.y);
                        }
            }
        const float from = Renderer(lq + "4_Master")->worldBounds().center.z,
                    to = Renderer(lq + "8_Master")->worldBounds().center.z;
        float area = 0, deepest = 0, run = 0, widest = 0;
        for (int bin = int(std::floor(from / kStep)); bin <= int(std::floor(to / kStep)); ++bin) {
            ASSERT_TRUE(lowerTop.count(bin) && upperBottom.count(bin));
            const float gap = std::max(0.0f, upperBottom[bin] - lowerTop[bin]);
            area += gap * kStep, deepest = std::max(deepest, gap);
            run = gap > 0.1f ? run + kStep : 0, widest = std::max(widest, run);
        }
        std::printf("quadrants %s/%s: %.2f mm2 of gap between the rows from the side, %.2f mm at most, "
                    "%.2f mm wide at most\n",
                    q.c_str(), lq.c_str(), area, deepest, widest);
        EXPECT_LT(area, 1.5f);
        EXPECT_LT(widest, 1.0f) << "a gap wider than a notch between the rows";
    }
}

TEST_F(Occlusion, MolarsLeanIntoACurveOfWilson) {
    // Seen from the front, the molars lean so that their occlusal surfaces lie on a curve concave
    // upwards across the arch: the lower molars' lingual cusps stand lower than their buccal ones, the
    // upper molars' palatal cusps hang lower than their buccal ones.
    for (const char* q : {"1", "2", "3", "4"}) {
        const bool upper = q[0] <= '2';
        for (int p = 6; p <= 7; ++p) {
            const std::string n = q + std::to_string(p);
            SCOPED_TRACE(n);
            const Crown c = CrownOf(n);
            ASSERT_FALSE(c.world.empty());
            const Vector3 buccal = Tip(c, upper, true), lingual = Tip(c, upper, false);
            // how much lower (towards the floor of the mouth) the lingual cusp stands
            const float drop = buccal.y - lingual.y;
            // The horizontal distance between the two tips, used for the printed angle only: a
            // drop of 1 over a distance of 6 is about 9.5 degrees.
            const float across = glm::dot(buccal - lingual, c.outward);
            std::printf("%s: lingual cusp %.2f mm lower than the buccal one, %.2f mm across (%.1f deg)\n",
                        n.c_str(), drop, across, std::atan2(drop, across) / 3.14159265f * 180);
            EXPECT_GT(drop, 0.3f);
            EXPECT_LT(drop, 2.0f);
        }
    }
}

TEST_F(Occlusion, BackTeethInterlockWithTheUpperBuccalCuspsOutside) {
    // In the closed mouth each upper premolar and molar stands buccally of the lower row:
    // its buccal cusp outside the lower buccal cusps, its palatal cusp between the lower buccal and
    // lingual cusps (in the lower fossae, no crossbite) and resting on the lower crowns there.
    for (const char* q : {"1", "2"}) {
        const std::string lq = q[0] == '1' ? "4" : "3";
        // The five lower back teeth of this side are prepared once and then used for each of the
        // upper teeth, both to find the nearest one and as a joint surface.
        std::vector<Crown> lower;
        for (int p = 4; p <= 8; ++p)
            lower.push_back(CrownOf(lq + std::to_string(p)));
        for (int p = 4; p <= 8; ++p) {
            const std::string n = q + std::to_string(p);
            SCOPED_TRACE(n);
            const Crown up = CrownOf(n);
            ASSERT_FALSE(up.world.empty());
            const Vector3 ub = Tip(up, true, true), ul = Tip(up, true, false);
            // the lower tooth under the palatal cusp
            const Crown* under = nullptr;
            float bestD = 1e9f;
            for (const Crown& l : lower) {
                ASSERT_FALSE(l.world.empty());
                Vector3 sum(0);
                for (const Vector3& v : l.world)
                    sum += v;
                const Vector3 c = sum / float(l.world.size());
                const float d = glm::length(Vector2(c.x - ul.x, c.z - ul.z));
                if (d < bestD) bestD = d, under = &l;
            }
            const Vector3 lb = Tip(*under, false, true), ll = Tip(*under, false, false);
            const Vector3 o = under->outward;
            // The horizontal distances are projected onto the lower tooth's outward direction, so
            // positive means further towards the cheek. The palatal cusp is between the two lower
            // cusps exactly when fromBuccal and fromLingual are both positive.
            const float buccalStep = glm::dot(ub - lb, o);
            const float fromBuccal = glm::dot(lb - ul, o), fromLingual = glm::dot(ul - ll, o);
            // the lower crown right under the palatal cusp tip
            const float gap = ul.y - SurfaceAt(lower, ul.x, ul.z);
            // The gap above is taken against all five lower crowns and not just the nearest, so a
            // cusp that rests where two teeth meet is measured correctly too.
            const float overlap = lb.y - ub.y; // how far the upper buccal cusp hangs over the lower one
            std::printf(
                "%s: buccal cusp %.2f mm outside the lower one, hanging %.2f mm over it; palatal cusp "
                "%.2f mm inside the lower buccal and %.2f mm outside the lower lingual cusp, %.2f mm above "
                "the lower crown\n",
                n.c_str(), buccalStep, overlap, fromBuccal, fromLingual, gap);
            EXPECT_GT(buccalStep, 0.8f) << "upper buccal cusps outside the lower ones";
            EXPECT_GT(overlap, 0.3f) << "upper buccal cusps hang over the lower ones";
            EXPECT_GT(fromBuccal, 0.5f) << "palatal cusp inside the lower buccal cusps";
            EXPECT_GT(fromLingual, 0.5f) << "palatal cusp outside the lower lingual cusps: crossbite";
            // Together the two limits require contact: the cusp may enter the lower crown or stay
            // clear of it by less than 0.4.
            EXPECT_GT(gap, -0.4f) << "sinks into the lower crown";
            EXPECT_LT(gap, 0.4f) << "does not reach the lower crown";
        }
    }
}

TEST_F(HeadScene, StaysWithinTheTriangleBudgetWithTheHeadShown) {
    size_t total = 0, teeth = 0, gums = 0;
    for (GameObject* g : scene->AllObjects()) {
        auto* mr = g->GetComponent<MeshRenderer>();
        auto* mf = g->GetComponent<MeshFilter>();
        if (!mr || !mf || !mf->mesh) continue;
        // These two objects are counted whether or not their renderers are on. Other objects count
        // only when they are shown.
        const bool head =
            g->name() == "woman_head" || g->name() == "Hair"; // the heavier head, for the worst case
        if (mr->enabled || head) total += mf->mesh->triangleCount();
        // Ten or more submeshes serve as the mark of a tooth model here, the same minimum that the
        // surface test asks for. The figures for teeth and gums are printed for information; only
        // the total has a limit.
        if (mr->enabled && g->GetComponent<MeshFilter>()->mesh->subMeshCount() >= 10)
            teeth += mf->mesh->triangleCount();
        if (g->name() == "UpperGum_" || g->name() == "LowerGum_") gums += mf->mesh->triangleCount();
    }
    std::printf("triangles shown: %zu (healthy teeth %zu, gums %zu)\n", total, teeth, gums);
    EXPECT_LT(total, 300000u);
}

// ---------------------------------------------------------------- resources loaded by path

TEST(HeadSceneResources, LibraryMaterialsAndTexturesLoad) {
    for (const char* p :
         {"Materials/BackTooth_DiffuseMap", "Materials/ToothDefault_DiffuseMap", "Materials/Misc/GoldTooth",
          "Materials/Misc/MetallTooth", "Materials/Misc/CeramicTooth", "Materials/Misc/KunststoffTooth",
          "Materials/Misc/GoldTooth_schraffiert", "Materials/Misc/MetallTooth_schraffiert",
          "Materials/Misc/CeramicTooth_schraffiert", "Materials/Misc/KunststoffTooth_schraffiert",
          "Materials/Misc/ToothZahnstein_DiffuseMap", "Materials/Misc/BackZahnstein_DiffuseMap",
          "Materials/Misc/ToothPlaque_DiffuseMap", "Materials/Misc/BackPlaque_DiffuseMap"}) {
        auto m = Resources::LoadMaterial(p);
        ASSERT_TRUE(m) << p;
        ASSERT_TRUE(m->shader) << p;
        ASSERT_TRUE(m->mainTexture) << p;
        // Plots and cracks work on the square (0, 0)-(256, 256) of the main texture.
        EXPECT_EQ(m->mainTexture->width(), 256) << p;
        EXPECT_EQ(m->mainTexture->height(), 256) << p;
    }
    for (const char* p : {"Materials/wurzelkanal", "Materials/wurzelfuellung", "Materials/apical_diffuse",
                          "Materials/weiss", "Materials/modell_connect"})
        EXPECT_TRUE(Resources::LoadMaterial(p)) << p;
    for (const char* p :
         {"Textures/Gums_DiffuseMap", "Textures/Gums_DiffuseMap_unten", "Textures/Gums_Disease_DiffuseMap",
          "Textures/Gums_Disease_DiffuseMap_unten", "Textures/Gums_Disease_DiffuseMap_symbol",
          "Textures/Gums_Disease_DiffuseMap_symbol_unten", "Textures/EnamelCrack_DiffuseMap",
          "Textures/warten"})
        EXPECT_TRUE(Resources::LoadTexture(p)) << p;
    // Builds names such as "_11_NormFissu" for the sixteen teeth of the two quadrants that have
    // their own maps.
    for (int q : {1, 4})
        for (int p = 1; p <= 8; ++p) {
            std::string path =
                "Textures/FissureSeal/_" + std::to_string(q) + std::to_string(p) + "_NormFissu";
            EXPECT_TRUE(Resources::LoadTexture(path)) << path;
        }
    // Only quadrants 1 and 4 have maps; the others borrow them.
    EXPECT_FALSE(Resources::LoadTexture("Textures/FissureSeal/_26_NormFissu"));
    // The crack pattern marks its pixels with all four channels non-zero, and leaves most untouched.
    auto crack = Resources::LoadTexture("Textures/EnamelCrack_DiffuseMap");
    ASSERT_TRUE(crack);
    // The loop reads the square of 256 by 256 pixels, so the picture must be at least that large
    // before GetPixel32 is called.
    ASSERT_GE(crack->width(), 256);
    int marked = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            Color32 c = crack->GetPixel32(x, y);
            // The && chain gives 0 or 1, so the sum counts pixels in which red, green, blue and
            // alpha are all above zero. One zero channel is enough to leave a pixel out.
            marked += c.r && c.g && c.b && c.a;
        }
    EXPECT_GT(marked, 200);
    // A quarter of the square is 16384 pixels, so more than three quarters have to stay unmarked.
    EXPECT_LT(marked, 256 * 256 / 4);
}

TEST(HeadSceneResources, PlotStampsAreDistinctEightPixelPatterns) {
    std::set<std::tuple<int, int, int>> colours;
    for (int m = 1; m <= 32; ++m) {
        auto t = Resources::LoadTexture("Textures/PlotTop_" + std::to_string(m) + "_0");
        ASSERT_TRUE(t) << m;
        int opaque = 0;
        Color32 first{};
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                Color32 c = t->GetPixel32(x, y);
                if (c.a) {
                    if (!opaque) first = c;
                    ++opaque;
                }
            }
        // The whole block is painted, so that neighbouring cells of one value, at most 8 pixels apart
        // on every surface box, close into one area.
        EXPECT_EQ(opaque, 64) << m;
        // outside the 8 x 8 corner nothing is painted
        for (int y = 0; y < t->height(); ++y)
            for (int x = 0; x < t->width(); ++x)
                if (x >= 8 || y >= 8) {
                    EXPECT_EQ(t->GetPixel32(x, y).a, 0) << m;
                }
        colours.insert({first.r, first.g, first.b});
    }
    EXPECT_EQ(colours.size(), 32u);
    EXPECT_TRUE(Resources::LoadTexture("Textures/PlotTop_256_0"));
    EXPECT_TRUE(Resources::LoadTexture("Textures/PlotTop_1_1"));
}

TEST(HeadSceneResources, GlyphAtlasHasInkInEveryGlyphCellAndTheBackgroundSample) {
    auto atlas = Resources::LoadTexture("Textures/ShowTextMap");
    ASSERT_TRUE(atlas);
    // The cells are 20 by 20 pixels. The lowest row read starts at y = 60, so the atlas must be 80
    // high, and the width has to cover the background sample at x = 580.
    ASSERT_GE(atlas->width(), 600);
    ASSERT_GE(atlas->height(), 80);
    const Color32 bg = atlas->GetPixel32(580, 10);
    // Counts pixels in a cell that clearly differ from the background, over the given width and
    // the full 20 rows. The caller passes the glyph's own width, so ink of a neighbour is not
    // counted by mistake.
    auto inked = [&](int cx, int cy, int w) {
        int n = 0;
        for (int y = cy; y < cy + 20; ++y)
            for (int x = cx; x < cx + w; ++x) {
                Color32 c = atlas->GetPixel32(x, y);
                // The addition binds tighter than the comparison, so n grows by 0 or 1. On a black
                // background a pixel of (50, 50, 50) differs by 150 and counts, one of (30, 30,
                // 30) by 90 does not; faint smoothing at the edges is thus ignored.
                n += std::abs(c.r - bg.r) + std::abs(c.g - bg.g) + std::abs(c.b - bg.b) > 120;
            }
        return n;
    };
    // Glyph widths in alphabetical order, one per cell. They belong to the layout of the atlas and
    // have to change with it.
    const int lower[26] = {9, 9, 8, 9, 9, 7, 9, 9, 3, 5, 9, 3, 15, 9, 9, 9, 9, 6, 8, 6, 9, 11, 15, 11, 12, 7};
    const int upper[26] = {13, 11, 11, 11, 10, 9,  12, 11, 3,  9,  12, 9,  13,
                           11, 12, 10, 12, 11, 10, 11, 11, 13, 17, 12, 14, 10};
    for (int i = 0; i < 26; ++i) {
        // Column i starts at x = 20 * i, with small letters in the row at y = 60 and capitals at y
        // = 40: 'c' is read from x = 40, y = 60.
        EXPECT_GT(inked(20 * i, 60, lower[i]), 2) << char('a' + i);
        EXPECT_GT(inked(20 * i, 40, upper[i]), 2) << char('A' + i);
    }
    // The digits begin with 1, so '1' is in column 0 and '9' in column 8. The zero follows them at
    // x = 180, which is why it is checked separately.
    const int digits[9] = {5, 7, 7, 10, 8, 8, 8, 8, 8};
    for (int i = 0; i < 9; ++i)
        EXPECT_GT(inked(20 * i, 20, digits[i]), 2) << char('1' + i);
    EXPECT_GT(inked(180, 20, 8), 2) << '0';
    // the German letters after the digits: ä ö ü Ä Ö Ü ß
    const int german[7] = {9, 9, 9, 13, 12, 11, 9};
    // Continues the digits' row from x = 200, right after the zero; the last of the seven cells
    // starts at x = 320.
    for (int i = 0; i < 7; ++i)
        EXPECT_GT(inked(200 + 20 * i, 20, german[i]), 2) << "German letter " << i;
    // punctuation: + at 400 (width 9), - at 340 (width 5)
    EXPECT_GT(inked(400, 0, 9), 2);
    // The minus sign has little ink, so two pixels are enough here where the other glyphs need
    // three.
    EXPECT_GT(inked(340, 0, 5), 1);
    // A glyph stays inside its own width: the pixels right of 'i' (width 3) up to the next cell are
    // background.
    EXPECT_EQ(inked(20 * 8 + 3, 60, 17), 0);
}

} // namespace
