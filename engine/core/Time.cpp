/*
 * Keeps one frame clock that BeginFrame and Skip advance and the getters read;
 * realtimeSinceStartup alone measures against the steady clock instead.
 */
#include "engine/core/Time.h"

#include <chrono>

namespace engine::Time {
namespace {
struct State {
    float dt = 0;
    // Summed as a double: a float total would grow too coarse for frame-sized steps.
    double t = 0;
    int frame = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};
State& st() {
    static State s;
    return s;
}
} // namespace

float deltaTime() {
    return st().dt;
}
float time() {
    return static_cast<float>(st().t);
}
double timeAsDouble() {
    return st().t;
}
int frameCount() {
    return st().frame;
}
float realtimeSinceStartup() {
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - st().start).count();
}
void BeginFrame(float dt) {
    st().dt = dt;
    st().t += dt;
    st().frame += 1;
}
// Zero, negative and NaN are ignored; dt and frame stay untouched.
void Skip(double seconds) {
    if (seconds > 0) st().t += seconds;
}
void Reset() {
    st().dt = 0;
    st().t = 0;
    st().frame = 0;
}
} // namespace engine::Time
