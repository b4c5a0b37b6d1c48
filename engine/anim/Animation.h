// Animation clips (keyframed transforms of an object and its children), their playback states and
// the Animation component that plays them by name. A state can be posed at a normalised time:
//   auto* s = animation->GetState("MouthOpen");
//   s->SetNormalizedTime(0.5f); s->speed = 0; animation->Play("MouthOpen");   // posed at once
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

enum class AnimationWrapMode { Once, Loop, ClampForever };

struct AnimationCurve {
    enum class Property { Position, Rotation, Scale };
    std::string path; // names below the animated object, '/'-separated; empty: the object itself
    Property property = Property::Position;
    std::vector<float> times;    // seconds, ascending
    std::vector<Vector4> values; // position/scale in xyz; rotation as quaternion (x, y, z, w)
    bool step = false;           // hold each key instead of interpolating
    // Value at a time: clamped to the first and last key; rotations are interpolated spherically.
    Vector4 Evaluate(float time) const;
};

class AnimationClip {
public:
    std::string name;
    float length = 0; // seconds
    std::vector<AnimationCurve> curves;
    // Poses root and its children as the clip stands at this time (seconds).
    void SampleAnimation(GameObject* root, float time) const;
};

class AnimationState {
public:
    std::string name;
    std::shared_ptr<const AnimationClip> clip;
    float time = 0; // seconds
    float speed = 1;
    bool enabled = false; // playing
    AnimationWrapMode wrapMode = AnimationWrapMode::Once;

    float length() const { return clip ? clip->length : 0; }
    float normalizedTime() const { return length() > 0 ? time / length() : 0; }
    void SetNormalizedTime(float t) { time = t * length(); }
};

class Animation : public Component {
public:
    // Adds (or replaces) the clip under a name; the first clip added becomes the default clip.
    void AddClip(std::shared_ptr<const AnimationClip> clip, std::string name);
    AnimationState* GetState(std::string_view name);
    AnimationState* operator[](std::string_view name) { return GetState(name); }
    const std::vector<std::unique_ptr<AnimationState>>& states() const { return states_; }
    int GetClipCount() const { return static_cast<int>(states_.size()); }

    // Starts the named state (stopping the others) and poses the object at its current time at once.
    // False when there is no such clip.
    bool Play(std::string_view name);
    bool Play() { return !defaultClip.empty() && Play(defaultClip); }
    void Stop();
    bool IsPlaying(std::string_view name) const;
    bool isPlaying() const;
    // Poses the object by every enabled state now.
    void Sample();

    std::string defaultClip;
    bool playAutomatically = false;

    void Start() override;
    void Update() override;

private:
    std::vector<std::unique_ptr<AnimationState>> states_;
};

} // namespace engine
