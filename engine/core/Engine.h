// The frame loop. One frame: input -> Update -> routines -> LateUpdate -> render -> GUI passes ->
// present -> deferred destroys and scene loads. Render, GUI and backends hook into their stage.
#pragma once

#include <functional>

namespace engine::Engine {

enum class Stage { Input, PreLateUpdate, Render, GUI, Present, EndOfFrame };

using HookId = int;
HookId AddHook(Stage stage, std::function<void()> fn);
void RemoveHook(HookId id);

// Runs one frame that advances time by dt seconds.
void Frame(float dt);

// Set by Application::Quit; the backend's loop ends when it sees it.
bool quitRequested();
void RequestQuit();
void ResetQuit();

} // namespace engine::Engine
