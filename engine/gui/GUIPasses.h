// The GUI passes of a frame. In the frame loop's GUI stage: for every input event of the frame a
// Layout pass followed by the event's pass, then a Layout pass and the Repaint pass. Each pass calls
// OnGUI of the active scene's components, then the extra callbacks (tools, benchmarks), then the
// windows queued in the pass.
//
// Input: the first finger down is the pointer (down, drag, up); keys pressed this frame become
// KeyDown events; the typed text one TextInput event; the wheel a ScrollWheel event.
#pragma once

#include "engine/gui/Event.h"

#include <functional>

namespace engine::GUIPasses {

// All passes of one frame (what the installed hook runs).
void RunFrame();
// One pass of the given kind (tests and benchmarks drive passes themselves).
void RunPass(EventType type);
void RunPass(const Event& event);

// Extra OnGUI callbacks run after the scene's components in every pass.
using Callback = std::function<void()>;
int AddCallback(Callback cb);
void RemoveCallback(int id);

// Forgets pointer, focus, hot control and shown windows (tests).
void Reset();

} // namespace engine::GUIPasses
