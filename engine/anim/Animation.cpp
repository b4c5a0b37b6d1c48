/*
 * Samples keyframed transform curves and advances the playback states that use them. Each frame
 * Update moves the time of the enabled states, wraps or clamps it, and hands it to
 * SampleAnimation, which evaluates the curves and writes the results into the objects found by
 * path. Play and Sample reach the same sampling code without moving time, so a pose can be set at
 * once. States are applied in the order they were added, and a later one overwrites what an
 * earlier one wrote to the same property.
 */
#include "engine/anim/Animation.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {

Vector4 AnimationCurve::Evaluate(float t) const {
    if (times.empty() || values.empty()) return Vector4(0);
    // Keys beyond the shorter of the two lists are ignored.
    const size_t n = std::min(times.size(), values.size());
    if (n == 1 || t <= times.front()) return values.front();
    if (t >= times[n - 1]) return values[n - 1];
    // The tests above leave t between the first and last key, so hi is at least 1 and lo is valid.
    // With times 0, 1, 3 and t = 1.5, hi is 2, lo is 1 and f is 0.25.
    const size_t hi =
        static_cast<size_t>(std::upper_bound(times.begin(), times.begin() + n, t) - times.begin());
    const size_t lo = hi - 1;
    if (step) return values[lo];
    const float span = times[hi] - times[lo];
    const float f = span > 0 ? (t - times[lo]) / span : 0;
    if (property == Property::Rotation) {
        const Vector4 a = values[lo], b = values[hi];
        // The quaternion constructor takes w first, while the keys store it last.
        Quaternion qa(a.w, a.x, a.y, a.z), qb(b.w, b.x, b.y, b.z);
        Quaternion q = glm::slerp(qa, qb, f);
        return Vector4(q.x, q.y, q.z, q.w);
    }
    return glm::mix(values[lo], values[hi], f);
}

void AnimationClip::SampleAnimation(GameObject* root, float t) const {
    if (!root) return;
    for (const AnimationCurve& c : curves) {
        Transform* tr = c.path.empty() ? root->transform() : root->transform()->Find(c.path);
        if (!tr) continue;
        const Vector4 v = c.Evaluate(t);
        switch (c.property) {
        case AnimationCurve::Property::Position:
            tr->localPosition = Vector3(v);
            break;
        case AnimationCurve::Property::Scale:
            tr->localScale = Vector3(v);
            break;
        case AnimationCurve::Property::Rotation:
            tr->localRotation = glm::normalize(Quaternion(v.w, v.x, v.y, v.z));
            break;
        }
    }
}

void Animation::AddClip(std::shared_ptr<const AnimationClip> clip, std::string name) {
    if (AnimationState* s = GetState(name)) {
        // Replacing the clip keeps the state's time, speed and wrap mode.
        s->clip = std::move(clip);
        return;
    }
    auto s = std::make_unique<AnimationState>();
    s->name = name;
    s->clip = std::move(clip);
    states_.push_back(std::move(s));
    if (defaultClip.empty()) defaultClip = std::move(name);
}

AnimationState* Animation::GetState(std::string_view name) {
    for (auto& s : states_)
        if (s->name == name) return s.get();
    return nullptr;
}

bool Animation::Play(std::string_view name) {
    AnimationState* target = GetState(name);
    if (!target) return false;
    for (auto& s : states_)
        s->enabled = s.get() == target;
    // Play does not rewind: the pose is taken at the time the state already has.
    if (target->clip) target->clip->SampleAnimation(gameObject(), target->time);
    return true;
}

void Animation::Stop() {
    for (auto& s : states_)
        s->enabled = false;
}

bool Animation::IsPlaying(std::string_view name) const {
    for (auto& s : states_)
        if (s->name == name) return s->enabled;
    return false;
}

bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](auto& s) { return s->enabled; });
}

void Animation::Sample() {
    for (auto& s : states_)
        if (s->enabled && s->clip) s->clip->SampleAnimation(gameObject(), s->time);
}

void Animation::Start() {
    if (playAutomatically) Play();
}

void Animation::Update() {
    const float dt = Time::deltaTime();
    for (auto& s : states_) {
        if (!s->enabled || !s->clip) continue;
        s->time += s->speed * dt;
        const float len = s->length();
        bool finished = false;
        if (s->wrapMode == AnimationWrapMode::Loop && len > 0) {
            // fmod keeps the sign: with a length of 2, a time of -0.5 stays -0.5 and is then moved
            // to 1.5, so reverse playback loops too.
            s->time = std::fmod(s->time, len);
            if (s->time < 0) s->time += len;
        } else if (s->time >= len || s->time <= 0) {
            // Once and ClampForever hold the end pose; Once stops there.
            finished = s->wrapMode == AnimationWrapMode::Once && s->speed != 0;
            s->time = std::clamp(s->time, 0.0f, len);
        }
        s->clip->SampleAnimation(gameObject(), s->time);
        // Cleared after sampling, so that the end pose is written before the state stops.
        if (finished) s->enabled = false;
    }
}

} // namespace engine
