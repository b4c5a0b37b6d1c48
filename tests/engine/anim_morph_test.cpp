// Morph channels in percent and the updater that recomputes an object's own deformed mesh while it
// is switched on, including the one-frame pattern of a routine.
#include "engine/anim/Morph.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

#include "tests/support/Frames.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Checks that blend shapes can be driven by name in percent and that the updater turns those
// percents into a deformed mesh. The helper triangle has two shapes that move different vertices,
// Mouth lowering vertex 2 by 4 and zfo_16 raising vertex 0 by 2, so each channel's effect can be
// read separately. Percents are stored on the morph component; the updater picks them up during a
// frame while enabled and puts the result into the object's mesh filter. A test therefore sets
// percents, runs frames and then reads the filter's mesh.
std::shared_ptr<Mesh> TwoShapeMesh() {
    auto m = std::make_shared<Mesh>();
    m->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m->normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    m->uv = {{0, 0}, {1, 0}, {0, 1}};
    m->subMeshes = {{0, 2, 1}};
    m->blendShapes.push_back({"Mouth", {{0, 0, 0}, {0, 0, 0}, {0, -4, 0}}, {}});
    m->blendShapes.push_back({"zfo_16", {{0, 2, 0}, {0, 0, 0}, {0, 0, 0}}, {}});
    m->RecalculateBounds();
    return m;
}

// Keeps the mesh pointer it is given, so two calls with the same pointer make two objects sharing
// one mesh, as the own-copy test needs.
GameObject* Morphable(const char* name, std::shared_ptr<Mesh> mesh) {
    GameObject* g = GameObject::Create(name);
    g->AddComponent<MeshFilter>()->mesh = std::move(mesh);
    g->AddComponent<MeshRenderer>();
    g->AddComponent<MorphComponent>();
    g->AddComponent<MorphUpdater>();
    return g;
}

// Does what the scene model's morph routines do: switch on, set, wait one frame, switch off.
class OneFrameMorph : public Component {
public:
    std::string channel;
    float percent = 0;
    // Channel and percent are read when the routine runs, so a test can still set them after
    // AddComponent as long as no frame has run.
    void Start() override { StartRoutine(Run()); }
    Routine Run() {
        auto* up = GetComponent<MorphUpdater>();
        up->enabled = true;
        GetComponent<MorphComponent>()->SetPercent(channel, percent);
        // The updater must stay enabled across this wait, as its recompute happens in between;
        // switching it off straight away would leave the new percent unapplied.
        co_await NextFrame{};
        up->enabled = false;
    }
};

class AnimMorph : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager::CreateEmptyScene("morph");
        Time::Reset();
    }
    void TearDown() override { SceneManager::UnloadAll(); }
};

TEST_F(AnimMorph, ChannelsAreTheBlendShapesByNameInPercent) {
    GameObject* g = Morphable("head", TwoShapeMesh());
    auto* morph = g->GetComponent<MorphComponent>();
    ASSERT_EQ(morph->channels().size(), 2u);
    ASSERT_TRUE(morph->GetChannel("Mouth"));
    EXPECT_EQ(morph->GetChannel("Mouth")->percent, 0);
    EXPECT_FALSE(morph->GetChannel("mouth")) << "names are exact";
    // Taken before the failing call, to show that only an accepted change raises the revision.
    const uint64_t rev = morph->revision();
    EXPECT_FALSE(morph->SetPercent("Nose", 50));
    EXPECT_EQ(morph->revision(), rev) << "an unknown channel changes nothing";
    EXPECT_TRUE(morph->SetPercent("Mouth", 150));
    EXPECT_EQ(morph->GetPercent("Mouth"), 150) << "kept as given; callers clamp";
    EXPECT_GT(morph->revision(), rev);
    // NaN is refused, even for a channel that exists.
    EXPECT_FALSE(morph->SetPercent("Mouth", std::nanf("")));
}

TEST_F(AnimMorph, UpdaterDeformsAnOwnCopyOnlyWhileEnabled) {
    auto shared = TwoShapeMesh();
    GameObject* a = Morphable("a", shared);
    GameObject* b = Morphable("b", shared);
    auto* morph = a->GetComponent<MorphComponent>();
    auto* up = a->GetComponent<MorphUpdater>();
    EXPECT_FALSE(up->enabled) << "switched off until someone needs it";
    morph->SetPercent("Mouth", 50);
    morph->SetPercent("zfo_16", 100);
    sarnevo::test::RunFrames(2);
    EXPECT_EQ(a->GetComponent<MeshFilter>()->mesh, shared) << "nothing happens while the updater is off";
    EXPECT_EQ(up->recomputeCount(), 0);

    // The percents set while the updater was off are still pending, and the first enabled frame
    // applies them both.
    up->enabled = true;
    sarnevo::test::RunFrames(1);
    auto own = a->GetComponent<MeshFilter>()->mesh;
    ASSERT_NE(own, shared);
    EXPECT_EQ(own->vertices[2], Vector3(0, -1, 0)); // 1 + 50 % of -4
    EXPECT_EQ(own->vertices[0], Vector3(0, 2, 0));
    EXPECT_EQ(own->subMeshes, shared->subMeshes);
    EXPECT_EQ(shared->vertices[2], Vector3(0, 1, 0)) << "the shared mesh is untouched";
    EXPECT_EQ(b->GetComponent<MeshFilter>()->mesh, shared)
        << "another object with the same mesh is unaffected";
    // Vertex 2 now lies at y = -1, below the original triangle's lowest y of 0, so bounds kept
    // from the shared mesh would fail here.
    EXPECT_LT(own->bounds.min().y, -0.9f) << "bounds follow the deformation";
    const uint64_t version = own->version();
    const int count = up->recomputeCount();
    sarnevo::test::RunFrames(3);
    // The updater is still enabled during these three frames; it is the unchanged percents that
    // spare the work.
    EXPECT_EQ(up->recomputeCount(), count) << "no work while nothing changed";
    morph->SetPercent("Mouth", 0);
    sarnevo::test::RunFrames(1);
    EXPECT_EQ(a->GetComponent<MeshFilter>()->mesh, own) << "the same copy is reused";
    EXPECT_GT(own->version(), version) << "marked modified for the renderer";
    // Back at exactly 1, because each recompute starts from the undeformed vertices. Adding to the
    // previous result would have left it at -1.
    EXPECT_EQ(own->vertices[2], Vector3(0, 1, 0));
}

TEST_F(AnimMorph, ARoutineThatSwitchesTheUpdaterOnForOneFrameGetsItsChangeApplied) {
    GameObject* head = Morphable("head", TwoShapeMesh());
    GameObject* gum = Morphable("gum", TwoShapeMesh());
    auto* r1 = head->AddComponent<OneFrameMorph>();
    // Set before the first frame runs, since the routine reads both values when it starts.
    r1->channel = "Mouth", r1->percent = 100;
    // Two routines on one object in the same frame share its single frame of updating.
    auto* r2 = gum->AddComponent<OneFrameMorph>();
    r2->channel = "Mouth", r2->percent = 25;
    auto* r3 = gum->AddComponent<OneFrameMorph>();
    r3->channel = "zfo_16", r3->percent = 50;
    sarnevo::test::RunFrames(3);
    EXPECT_FALSE(head->GetComponent<MorphUpdater>()->enabled);
    // Full Mouth gives 1 - 4 = -3. On the gum, 25 % gives 1 - 1 = 0 for vertex 2, and 50 % of
    // zfo_16 lifts vertex 0 by 1, so both routines' changes arrived.
    EXPECT_EQ(head->GetComponent<MeshFilter>()->mesh->vertices[2], Vector3(0, -3, 0));
    EXPECT_EQ(gum->GetComponent<MeshFilter>()->mesh->vertices[2], Vector3(0, 0, 0));
    EXPECT_EQ(gum->GetComponent<MeshFilter>()->mesh->vertices[0], Vector3(0, 1, 0));
    // A later change without the updater stays pending.
    head->GetComponent<MorphComponent>()->SetPercent("Mouth", 0);
    sarnevo::test::RunFrames(2);
    // Had the change been applied, the vertex would be back at 1.
    EXPECT_EQ(head->GetComponent<MeshFilter>()->mesh->vertices[2], Vector3(0, -3, 0));
}

TEST_F(AnimMorph, NormalDeltasAreBlendedAndRenormalised) {
    auto m = TwoShapeMesh();
    m->blendShapes[0].deltaNormals = {{0, 1, 1}, {0, 1, 1}, {0, 1, 1}};
    GameObject* g = Morphable("n", m);
    g->GetComponent<MorphComponent>()->SetPercent("Mouth", 100);
    // Called directly, so the result is there without running a frame or enabling the updater.
    g->GetComponent<MorphUpdater>()->Recompute();
    Vector3 n = g->GetComponent<MeshFilter>()->mesh->normals[0];
    EXPECT_NEAR(glm::length(n), 1, 1e-5f);
    // (0, 0, -1) plus the full delta (0, 1, 1) is (0, 1, 0), so the normal now points along y.
    EXPECT_NEAR(n.y, 1, 1e-5f);
}

} // namespace
