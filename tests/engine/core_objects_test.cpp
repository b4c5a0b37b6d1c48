// Objects, transforms, the name index, tags, destruction and scenes.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "tests/support/Frames.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {
// Checks poses, lookup, destruction and scene changes on objects built in a fresh empty scene,
// which the fixture unloads again afterwards. The transform tests compare vectors component by
// component within a tolerance, since rotations leave rounding errors. The other tests look
// objects up before and after a change. Destroying an object, or loading a scene from inside a
// frame, takes effect only when the frame ends, so those tests must run a frame before they expect
// the result.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class Objects : public ::testing::Test {
protected:
    void SetUp() override { SceneManager::CreateEmptyScene("objects"); }
    void TearDown() override { SceneManager::UnloadAll(); }
};
} // namespace

TEST_F(Objects, EulerAnglesApplyZThenXThenYAndReadBackIn0To360) {
    Transform* t = GameObject::Create("t")->transform();
    t->SetLocalEulerAngles({0, 90, 0});
    ExpectNear(t->forward(), {1, 0, 0}); // a turn about +Y carries +Z towards +X
    t->SetLocalEulerAngles({90, 0, 0});
    ExpectNear(t->forward(), {0, -1, 0}); // pitching by +90 looks down
    // The order matters: X carries up to +Z and Y then carries it to +X. With Y first, up would
    // not move until the X turn and would end on +Z.
    t->SetLocalEulerAngles({90, 90, 0});
    ExpectNear(t->up(), {1, 0, 0}); // X first, then Y: up ends on +X
    t->SetLocalEulerAngles({0, 90, 90});
    ExpectNear(t->up(), {0, 0, 1}); // Z first: up -> -X, then Y turns -X into +Z

    // Angles come back wrapped into one turn: -90 as 270, -20 as 340, 450 as 90. At a pitch of -90
    // the Y and Z turns share an axis, so many triples describe the same pose, and the one read
    // back must have both at 0.
    const std::pair<Vector3, Vector3> readBack[] = {
        {{-90, 0, 0}, {270, 0, 0}}, {{10, -20, 30}, {10, 340, 30}},   {{0, 0, 0}, {0, 0, 0}},
        {{0, 450, 0}, {0, 90, 0}},  {{45, 180, 270}, {45, 180, 270}},
    };
    for (auto [in, out] : readBack) {
        t->SetLocalEulerAngles(in);
        ExpectNear(t->localEulerAngles(), out, 1e-3f);
    }
    t->SetLocalEulerAngles({-0.0f, 0, 0});
    // Needs signbit because 0 and -0 compare equal, so a tolerance check would pass for either.
    EXPECT_FALSE(std::signbit(t->localEulerAngles().x)); // dumps print 0, not -0
}

TEST_F(Objects, ParentingKeepsOrDropsTheWorldPose) {
    Transform* parent = GameObject::Create("parent")->transform();
    parent->localPosition = {10, 0, 0};
    parent->SetLocalEulerAngles({0, 90, 0});
    Transform* child = GameObject::Create("child")->transform();
    child->localPosition = {0, 0, 5};

    child->SetParent(parent, true);
    ExpectNear(child->position(), {0, 0, 5});
    // The child lies at (-10, 0, 5) from the parent. Undoing the parent's 90 degree turn about Y
    // takes -10 along X to -10 along Z, and 5 along Z to -5 along X.
    ExpectNear(child->localPosition, {-5, 0, -10});

    Transform* other = GameObject::Create("other")->transform();
    other->localPosition = {0, 0, 1};
    // With false the local position is kept and the world pose changes: the parent's turn carries
    // (0, 0, 1) to (1, 0, 0), and its position adds 10.
    other->SetParent(parent, false);
    ExpectNear(other->position(), {11, 0, 0});
    ExpectNear(parent->TransformPoint({0, 0, 1}), {11, 0, 0});
    ExpectNear(parent->InverseTransformPoint({11, 0, 0}), {0, 0, 1});

    parent->SetParent(child); // would make a cycle: refused
    EXPECT_EQ(parent->parent(), nullptr);
}

TEST_F(Objects, FindUsesNamesPathsAndTheActiveFlag) {
    GameObject* ivories = GameObject::Create("Ivories");
    GameObject* lower = GameObject::Create("LowerGum", ivories->transform());
    GameObject* tooth = GameObject::Create("36_UpperGum", lower->transform());
    // Created after the nested one, so the plain lookup below shows that creation order decides,
    // not closeness to the root.
    GameObject::Create("LowerGum"); // same name at the root

    EXPECT_EQ(GameObject::Find("Ivories/LowerGum"), lower);
    EXPECT_EQ(GameObject::Find("/Ivories/LowerGum"), lower);
    // Without a leading slash a path may start at an object that is not a root.
    EXPECT_EQ(GameObject::Find("LowerGum/36_UpperGum"), tooth);
    EXPECT_EQ(GameObject::Find("Ivories/36_UpperGum"), nullptr); // a path names direct parents
    EXPECT_EQ(GameObject::Find("LowerGum"), lower);              // first created wins

    // Renaming must update the name index both ways: the old name stops matching and the new one
    // starts to.
    tooth->SetName("36_Master");
    EXPECT_EQ(GameObject::Find("36_UpperGum"), nullptr);
    EXPECT_EQ(GameObject::Find("36_Master"), tooth);

    // Switching off an ancestor hides the tooth from Find although its own flag stays on, while
    // FindAny still returns it.
    ivories->SetActive(false);
    EXPECT_EQ(GameObject::Find("36_Master"), nullptr);
    EXPECT_EQ(Scene::active()->FindAny("36_Master"), tooth);
    EXPECT_FALSE(tooth->activeInHierarchy());
    EXPECT_TRUE(tooth->activeSelf());
}

TEST_F(Objects, TagsAndDeferredDestruction) {
    struct Probe : Component {
        int* destroyed;
        // The pointer leads to a local of the test body, which is gone by TearDown, so the probe's
        // object has to be destroyed before the test returns.
        explicit Probe(int* d) : destroyed(d) {}
        void OnDestroy() override { ++*destroyed; }
    };
    int destroyed = 0;
    GameObject* a = GameObject::Create("label_a");
    GameObject* b = GameObject::Create("label_b");
    GameObject* child = GameObject::Create("inner", a->transform());
    // The probe sits on an untagged child: a count of exactly 1 shows that destroying the parent
    // reaches its children and calls OnDestroy once.
    child->AddComponent<Probe>(&destroyed);
    a->SetTag("todelete");
    b->SetTag("todelete");
    ASSERT_EQ(GameObject::FindGameObjectsWithTag("todelete").size(), 2u);

    for (GameObject* go : GameObject::FindGameObjectsWithTag("todelete"))
        Destroy(go);
    EXPECT_EQ(GameObject::Find("label_a"), a); // still there until the frame ends
    sarnevo::test::RunFrames(1);
    EXPECT_EQ(GameObject::Find("label_a"), nullptr);
    EXPECT_EQ(GameObject::Find("inner"), nullptr);
    EXPECT_TRUE(GameObject::FindGameObjectsWithTag("todelete").empty());
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Scene::active()->objectCount(), 0u);
}

TEST_F(Objects, ScenesLoadByNameReplacingEverything) {
    static int builds = 0; // static state survives scene loads
    SceneManager::RegisterScene("a", [](Scene&) {
        ++builds;
        GameObject::Create("only_in_a");
    });
    SceneManager::RegisterScene("b", [](Scene&) { GameObject::Create("only_in_b"); });
    // Outside a frame the load happens at once, so the scene's object can be found on the next
    // line.
    SceneManager::LoadScene("a");
    EXPECT_NE(GameObject::Find("only_in_a"), nullptr);

    // Inside a frame the load waits for the frame's end.
    struct Loader : Component {
        // The loader belongs to the scene being replaced, so a load on the spot would remove it
        // during its own Update.
        void Update() override { SceneManager::LoadScene("b"); }
    };
    GameObject::Create("loader")->AddComponent<Loader>();
    Engine::Frame(0.016f);
    EXPECT_EQ(GameObject::Find("only_in_a"), nullptr);
    EXPECT_NE(GameObject::Find("only_in_b"), nullptr);
    EXPECT_EQ(Scene::active()->name(), "b");

    sarnevo::test::LogCapture log;
    // An unregistered name is logged and leaves the current scene in place.
    SceneManager::LoadScene("nowhere");
    EXPECT_EQ(Scene::active()->name(), "b");
    EXPECT_TRUE(log.Contains("nowhere"));
    // Scene a's builder ran only for its own load, not for the load of b or the failed one.
    EXPECT_EQ(builds, 1);
}
