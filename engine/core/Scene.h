// A scene: the objects of one loaded level, with a name index and the per-frame calls of its
// components. SceneManager loads scenes registered by name; a load replaces the whole scene, while
// static state of the program survives.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class GameObject;
class Component;
class Transform;

class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    static Scene* active();

    const std::string& name() const { return name_; }
    const std::vector<Transform*>& roots() const { return roots_; }
    // Every object, depth first in hierarchy order.
    std::vector<GameObject*> AllObjects() const;
    const std::vector<Component*>& allComponents() const { return components_; }

    // Name index: every object (active or not) with exactly this name, in creation order.
    std::vector<GameObject*> FindAll(std::string_view name) const;
    GameObject* FindAny(std::string_view nameOrPath) const; // active or not
    GameObject* Find(std::string_view nameOrPath) const;    // active in hierarchy only
    std::vector<GameObject*> FindWithTag(std::string_view tag) const;
    size_t objectCount() const { return objects_.size(); }

    // Why the scene's content did not load (the file and the reason, one line); empty when it did.
    // Its builder sets it; screens and tools ask it instead of showing an empty scene as loaded.
    const std::string& loadError() const { return loadError_; }
    void SetLoadError(std::string why) { loadError_ = std::move(why); }

    // Frame steps, in the order the frame loop calls them.
    void Update();
    void StepRoutines();
    void LateUpdate();
    void OnGUI();
    // Destroys what was marked during the frame.
    void FlushDestroyed();
    // The frame time from which a frame has work here: 0 while a component waits for its Start or a
    // routine for the next frame, a routine's wake time, or infinity. A loop that draws only on change
    // may wait until then.
    double NextDueTime() const;

    void MarkDestroyed(GameObject* go);
    void MarkDestroyed(Component* c);
    void DestroyNow(GameObject* go);

private:
    friend class GameObject;
    friend class Transform;
    GameObject* CreateObject(std::string name, Transform* parent);
    void AddRoot(Transform* t);
    void RemoveRoot(Transform* t);
    void IndexName(GameObject* go, const std::string& oldName, const std::string& newName);
    void IndexTag(GameObject* go, const std::string& oldTag, const std::string& newTag);
    void RegisterComponent(Component* c);
    void AwakeIfReady(Component* c);
    void AwakePending();
    void CompactComponents();
    GameObject* Resolve(std::string_view nameOrPath, bool activeOnly) const;

    std::string name_;
    std::string loadError_;
    std::unordered_map<GameObject*, std::unique_ptr<GameObject>> objects_;
    std::vector<Transform*> roots_;
    std::unordered_multimap<std::string, GameObject*> byName_;
    std::unordered_multimap<std::string, GameObject*> byTag_;
    std::vector<Component*> components_;
    std::vector<GameObject*> pendingDestroy_;
    std::vector<Component*> pendingDestroyComponents_;
    bool building_ = false; // Awake waits until the scene's builder is done
    bool componentsDirty_ = false;
    uint64_t nextSerial_ = 0;
    std::unordered_map<GameObject*, uint64_t> serial_;

    friend class SceneManagerImpl;
};

namespace SceneManager {
using Builder = std::function<void(Scene&)>;
// A scene name and the function that fills a new scene with its objects.
void RegisterScene(std::string name, Builder build);
bool IsRegistered(std::string_view name);
// Replaces the active scene at the end of the current frame (at once when no frame is running).
// Unknown names are logged and ignored.
void LoadScene(std::string_view name);
Scene* GetActiveScene();
// Creates an empty active scene (tests and tools).
Scene& CreateEmptyScene(std::string name);
// Called by the frame loop at the end of a frame.
void ApplyPendingLoad();
// A load waits while the gate says no (a page still fetching the scene's files); the active scene
// keeps running meanwhile. No gate: loads go ahead.
void SetLoadGate(std::function<bool(std::string_view name)> gate);
void SetFrameRunning(bool running);
// Drops the active scene (end of program, tests).
void UnloadAll();
} // namespace SceneManager

} // namespace engine
