// Animation clips: curve evaluation, posing at a normalised time, playback through the frame loop.
#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

#include "tests/support/Frames.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Checks the values curves give between, at and beyond their keys, and that playing a clip brings
// an object, or a child found by path, to the expected pose. The helper clip turns about x through
// three evenly spaced keys, with each quaternion stored as x, y, z, w, while the y position falls
// from 0 to -10, so both follow from the normalised time. Tests add a clip, fetch its state, set
// time and speed, call Play, then run frames where time should pass. Each test starts from an
// empty scene and a reset clock.
std::shared_ptr<AnimationClip> HingeClip(float degrees, float seconds, const std::string& path = "") {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Open";
    clip->length = seconds;
    AnimationCurve c;
    c.path = path;
    c.property = AnimationCurve::Property::Rotation;
    for (int k = 0; k <= 2; ++k) {
        Quaternion q = Euler::ToQuaternion({degrees * k / 2.0f, 0, 0});
        c.times.push_back(seconds * k / 2.0f);
        c.values.push_back({q.x, q.y, q.z, q.w});
    }
    clip->curves.push_back(c);
    AnimationCurve p;
    p.path = path;
    p.property = AnimationCurve::Property::Position;
    p.times = {0, seconds};
    p.values = {{0, 0, 0, 0}, {0, -10, 0, 0}};
    clip->curves.push_back(p);
    return clip;
}

// Signed angle about x, so a jaw turned the other way compares as -10 and not as 350.
float AngleX(GameObject* g) {
    return Mathf::DeltaAngle(0, g->transform()->localEulerAngles().x);
}

class AnimClip : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager::CreateEmptyScene("anim");
        Time::Reset();
    }
    void TearDown() override { SceneManager::UnloadAll(); }
};

TEST_F(AnimClip, CurvesInterpolateClampAndStep) {
    AnimationCurve c;
    c.times = {1, 3};
    c.values = {{0, 0, 0, 0}, {4, 8, 0, 0}};
    // Before the first key and after the last the end values hold. Between them the blend is
    // linear: at 2.5, (2.5 - 1) / (3 - 1) = 0.75 of 4 gives 3.
    struct Row {
        float t, x;
    } rows[] = {{0, 0}, {1, 0}, {2, 2}, {2.5f, 3}, {3, 4}, {9, 4}};
    for (auto r : rows)
        EXPECT_FLOAT_EQ(c.Evaluate(r.t).x, r.x) << r.t;
    // A stepped curve holds the earlier key right up to the next one; the new value counts from
    // exactly t = 3.
    c.step = true;
    EXPECT_FLOAT_EQ(c.Evaluate(2.9f).x, 0);
    EXPECT_FLOAT_EQ(c.Evaluate(3).x, 4);
    // Rotations turn along the short arc at constant speed.
    AnimationCurve r;
    r.property = AnimationCurve::Property::Rotation;
    Quaternion a = Euler::ToQuaternion({0, 0, 0}), b = Euler::ToQuaternion({0, 90, 0});
    r.times = {0, 1};
    r.values = {{a.x, a.y, a.z, a.w}, {b.x, b.y, b.z, b.w}};
    Vector4 m = r.Evaluate(0.5f);
    // The curve's value has w last, but the Quaternion constructor takes w first.
    EXPECT_NEAR(Euler::FromQuaternion(Quaternion(m.w, m.x, m.y, m.z)).y, 45, 1e-3f);
}

TEST_F(AnimClip, PlayPosesAtTheNormalisedTimeAtOnceAndSpeedZeroHoldsIt) {
    GameObject* jaw = GameObject::Create("jaw");
    auto* anim = jaw->AddComponent<Animation>();
    anim->AddClip(HingeClip(30, 2), "Open");
    AnimationState* s = anim->GetState("Open");
    ASSERT_TRUE(s);
    EXPECT_FALSE(anim->GetState("Close"));
    EXPECT_FALSE(anim->Play("Close"));
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        s->SetNormalizedTime(t);
        s->speed = 0;
        ASSERT_TRUE(anim->Play("Open"));
        // No frame has run yet, so the pose must come from Play itself. For t = 0.25 that is 7.5
        // degrees, y = -2.5 and 0.5 s of the 2 s clip.
        EXPECT_NEAR(AngleX(jaw), 30 * t, 1e-3f) << t;
        EXPECT_NEAR(jaw->transform()->localPosition.y, -10 * t, 1e-4f);
        EXPECT_FLOAT_EQ(s->time, 2 * t);
    }
    s->SetNormalizedTime(0.5f);
    anim->Play("Open");
    sarnevo::test::RunFrames(10);
    EXPECT_NEAR(AngleX(jaw), 15, 1e-3f) << "speed 0 keeps the pose";
    EXPECT_TRUE(anim->IsPlaying("Open"));
}

TEST_F(AnimClip, PlaybackAdvancesWithFrameTimeAndOnceStopsOnTheLastPose) {
    GameObject* jaw = GameObject::Create("jaw");
    auto* anim = jaw->AddComponent<Animation>();
    anim->AddClip(HingeClip(30, 1), "Open");
    AnimationState* s = anim->GetState("Open");
    s->speed = 1;
    anim->Play("Open");
    sarnevo::test::RunFrames(30, 1.0f / 60); // half a second
    // One frame turns the jaw by 0.5 degrees, so the tolerance allows for being one frame off.
    EXPECT_NEAR(AngleX(jaw), 15, 0.6f);
    sarnevo::test::RunFrames(60, 1.0f / 60);
    EXPECT_NEAR(AngleX(jaw), 30, 1e-3f);
    EXPECT_FALSE(anim->IsPlaying("Open"));
    // Backwards at double speed from the end.
    s->speed = -2;
    // The time is not set here: playback has to begin at the end of the clip. 15 frames at double
    // speed cover 0.5 s, back to 15 degrees.
    anim->Play("Open");
    sarnevo::test::RunFrames(15, 1.0f / 60);
    EXPECT_NEAR(AngleX(jaw), 15, 0.6f);
    // Looping wraps around instead of stopping.
    s->wrapMode = AnimationWrapMode::Loop;
    s->speed = 1;
    s->time = 0.9f;
    anim->Play("Open");
    sarnevo::test::RunFrames(12, 1.0f / 60); // 0.9 + 0.2 -> 0.1
    EXPECT_TRUE(anim->IsPlaying("Open"));
    EXPECT_NEAR(s->time, 0.1f, 1e-3f);
}

TEST_F(AnimClip, CurvesAddressChildrenByPathAndPlayingOneStateStopsTheOthers) {
    GameObject* root = GameObject::Create("head");
    GameObject* jaw =
        GameObject::Create("LowerGum", GameObject::Create("Ivories", root->transform())->transform());
    auto* anim = root->AddComponent<Animation>();
    anim->AddClip(HingeClip(30, 1, "Ivories/LowerGum"), "Open");
    anim->AddClip(HingeClip(-10, 1, "Ivories/LowerGum"), "Clench");
    EXPECT_EQ(anim->defaultClip, "Open");
    anim->GetState("Open")->SetNormalizedTime(1);
    anim->GetState("Open")->speed = 0;
    // Play without a name uses the default clip, which is the first one added.
    anim->Play();
    EXPECT_NEAR(AngleX(jaw), 30, 1e-3f);
    EXPECT_EQ(root->transform()->localEulerAngles(), Vector3(0, 0, 0)) << "the root itself is not moved";
    anim->GetState("Clench")->speed = 0;
    anim->GetState("Clench")->SetNormalizedTime(1);
    anim->Play("Clench");
    EXPECT_FALSE(anim->IsPlaying("Open"));
    EXPECT_NEAR(AngleX(jaw), -10, 1e-3f);
    // A path that names nothing is skipped.
    auto lost = HingeClip(30, 1, "Ivories/Nothing");
    anim->AddClip(lost, "Lost");
    // Play still succeeds, and the jaw stays at -10 because stopping Clench does not put the
    // earlier pose back.
    EXPECT_TRUE(anim->Play("Lost"));
    EXPECT_NEAR(AngleX(jaw), -10, 1e-3f);
}

} // namespace
