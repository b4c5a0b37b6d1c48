/*
 * Owns a scene's objects, runs the per-frame callbacks of their components and switches between
 * scenes. Objects are held by pointer in one map, and the name index, tag index, serials and root
 * list must change together with it. Destruction is queued by MarkDestroyed and carried out by
 * FlushDestroyed, which empties component slots first and compacts the list last, so the index
 * loops keep their positions. The SceneManager functions share one static state; a load that
 * cannot happen at once waits there for ApplyPendingLoad.
 */
#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <limits>
#include <map>

namespace engine {

namespace {
struct ManagerState {
    // std::less<> allows look-ups by string_view without building a string.
    std::map<std::string, SceneManager::Builder, std::less<>> registry;
    std::unique_ptr<Scene> activeScene;
    std::string pending;
    bool hasPending = false;
    bool frameRunning = false;
    std::function<bool(std::string_view)> gate;
};
ManagerState& mgr() {
    static ManagerState m;
    return m;
}
} // namespace

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
    // Unloading: every component hears OnDestroy, then the objects go.
    for (Component* c : components_)
        if (c && !c->destroyed_) {
            // Set before the call, so a MarkDestroyed on this component from inside OnDestroy is
            // ignored.
            c->destroyed_ = true;
            c->OnDestroy();
        }
    components_.clear();
    objects_.clear();
}

Scene* Scene::active() {
    return mgr().activeScene.get();
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
    auto go = std::unique_ptr<GameObject>(new GameObject(this, std::move(name)));
    GameObject* raw = go.get();
    objects_.emplace(raw, std::move(go));
    // Serials only grow, so comparing two of them tells which object was created first.
    serial_[raw] = nextSerial_++;
    byName_.emplace(raw->name(), raw);
    byTag_.emplace(raw->tag(), raw);
    // A parent from another scene is ignored and the object becomes a root here.
    if (parent && parent->gameObject()->scene() == this) {
        raw->transform_.parent_ = parent;
        parent->children_.push_back(&raw->transform_);
    } else {
        roots_.push_back(&raw->transform_);
    }
    return raw;
}

void Scene::AddRoot(Transform* t) {
    roots_.push_back(t);
}
void Scene::RemoveRoot(Transform* t) {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), t), roots_.end());
}

// Several objects can share a key, so the entry is matched by pointer. An object has one entry per
// index, and the loop must stop after the erase because the iterator is no longer valid.
static void EraseFromIndex(std::unordered_multimap<std::string, GameObject*>& idx, const std::string& key,
                           GameObject* go) {
    auto [b, e] = idx.equal_range(key);
    for (auto it = b; it != e; ++it)
        if (it->second == go) {
            idx.erase(it);
            return;
        }
}

// oldName must be the key the object is stored under; otherwise the old entry stays and the object
// is found under both names.
void Scene::IndexName(GameObject* go, const std::string& oldName, const std::string& newName) {
    EraseFromIndex(byName_, oldName, go);
    byName_.emplace(newName, go);
}

void Scene::IndexTag(GameObject* go, const std::string& oldTag, const std::string& newTag) {
    EraseFromIndex(byTag_, oldTag, go);
    byTag_.emplace(newTag, go);
}

std::vector<GameObject*> Scene::FindAll(std::string_view name) const {
    std::vector<GameObject*> out;
    auto [b, e] = byName_.equal_range(std::string(name));
    for (auto it = b; it != e; ++it)
        out.push_back(it->second);
    // The multimap keeps no order; creation order makes look-ups repeatable.
    std::sort(out.begin(), out.end(),
              [&](GameObject* a, GameObject* c) { return serial_.at(a) < serial_.at(c); });
    return out;
}

// Finds candidates by the last name in the path, then checks the parent names from the right. For
// "/A/B/C" the leaf is C and parents is "A/B": the parent of C must be B, its parent A, and A must
// be a root. "B/C" without the leading slash matches at any depth. The oldest matching object
// wins; an empty path gives null.
GameObject* Scene::Resolve(std::string_view path, bool activeOnly) const {
    if (path.empty()) return nullptr;
    const bool absolute = path.front() == '/';
    if (absolute) path.remove_prefix(1);
    const size_t lastSlash = path.rfind('/');
    const std::string_view leaf = lastSlash == std::string_view::npos ? path : path.substr(lastSlash + 1);
    const std::string_view parents =
        lastSlash == std::string_view::npos ? std::string_view{} : path.substr(0, lastSlash);
    for (GameObject* go : FindAll(leaf)) {
        if (activeOnly && !go->activeInHierarchy()) continue;
        // Walk the parent names from the leaf upwards.
        const Transform* t = go->transform()->parent();
        std::string_view rest = parents;
        bool ok = true;
        while (!rest.empty()) {
            const size_t s = rest.rfind('/');
            const std::string_view part = s == std::string_view::npos ? rest : rest.substr(s + 1);
            if (!t || t->gameObject()->name() != part) {
                ok = false;
                break;
            }
            t = t->parent();
            rest = s == std::string_view::npos ? std::string_view{} : rest.substr(0, s);
        }
        // t is now the ancestor above the last matched name; an absolute path allows none.
        if (ok && absolute && t) ok = false;
        if (ok) return go;
    }
    return nullptr;
}

GameObject* Scene::FindAny(std::string_view p) const {
    return Resolve(p, false);
}
GameObject* Scene::Find(std::string_view p) const {
    return Resolve(p, true);
}

std::vector<GameObject*> Scene::FindWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    auto [b, e] = byTag_.equal_range(std::string(tag));
    for (auto it = b; it != e; ++it)
        if (it->second->activeInHierarchy()) out.push_back(it->second);
    std::sort(out.begin(), out.end(),
              [&](GameObject* a, GameObject* c) { return serial_.at(a) < serial_.at(c); });
    return out;
}

// Lists the hierarchy depth first, each parent before its children. Roots and children are pushed
// in reverse because the stack pops the last one first: roots A and B, with C and D under A, give
// A, C, D, B.
std::vector<GameObject*> Scene::AllObjects() const {
    std::vector<GameObject*> out;
    out.reserve(objects_.size());
    std::vector<const Transform*> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it)
        stack.push_back(*it);
    while (!stack.empty()) {
        const Transform* t = stack.back();
        stack.pop_back();
        out.push_back(t->gameObject());
        const auto& ch = t->children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it)
            stack.push_back(*it);
    }
    return out;
}

// While a builder runs, Awake is held back, so components can be set up and linked before any of
// them wakes; AwakePending catches up afterwards.
void Scene::RegisterComponent(Component* c) {
    components_.push_back(c);
    if (!building_) AwakeIfReady(c);
}

// May be called repeatedly for the same component: awoken_ lets Awake run once, and a component on
// an inactive object stays eligible for a later call.
void Scene::AwakeIfReady(Component* c) {
    if (building_ || c->awoken_ || c->destroyed_ || !c->gameObject_->activeInHierarchy()) return;
    // Set before the call, so a nested call during Awake does not wake it twice.
    c->awoken_ = true;
    c->Awake();
}

void Scene::AwakePending() {
    // Awake may add components and make the vector reallocate, so this goes by index and reads the
    // size again each time.
    for (size_t i = 0; i < components_.size(); ++i)
        if (components_[i]) AwakeIfReady(components_[i]);
}

void Scene::Update() {
    // Index loops: components added during the calls are appended and join in.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c && !c->started_ && c->isActiveAndEnabled()) {
            c->started_ = true;
            c->Start();
        }
    }
    // A separate pass, so the Start calls above are finished before the first Update. A component
    // added during this pass has not started yet and waits for the next call.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->isActiveAndEnabled()) c->Update();
    }
}

void Scene::StepRoutines() {
    // The count is taken once: components that a routine adds are not stepped until the next call.
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        // Routines run while their object is active, like Update (disabled components keep them).
        if (c && !c->destroyed_ && !c->routines_.empty() && c->gameObject_->activeInHierarchy())
            c->StepRoutines();
    }
}

// The earliest time at which something here wants to run: routines due at 3.5 and 2.0 give 2.0,
// and infinity means nothing is waiting.
double Scene::NextDueTime() const {
    double due = std::numeric_limits<double>::infinity();
    for (Component* c : components_) {
        if (!c || c->destroyed_ || !c->gameObject_->activeInHierarchy()) continue;
        // Its Start is still owed, so the next frame is due at once.
        if (!c->started_ && c->enabled) return 0;
        if (!c->routines_.empty()) due = std::min(due, c->NextRoutineDue());
    }
    return due;
}

void Scene::LateUpdate() {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->isActiveAndEnabled()) c->LateUpdate();
    }
}

void Scene::OnGUI() {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->isActiveAndEnabled()) c->OnGUI();
    }
}

// Only queues the object, so a component can destroy its own object in the middle of a callback.
// Asking twice has no further effect.
void Scene::MarkDestroyed(GameObject* go) {
    if (go->destroyed_) return;
    if (std::find(pendingDestroy_.begin(), pendingDestroy_.end(), go) == pendingDestroy_.end())
        pendingDestroy_.push_back(go);
}

void Scene::MarkDestroyed(Component* c) {
    if (c->destroyed_) return;
    if (std::find(pendingDestroyComponents_.begin(), pendingDestroyComponents_.end(), c) ==
        pendingDestroyComponents_.end())
        pendingDestroyComponents_.push_back(c);
}

// Destroys the whole subtree at once. OnDestroy runs while the object is still linked and indexed;
// only then are its slots, index entries and parent link removed, and the memory is freed last.
void Scene::DestroyNow(GameObject* go) {
    if (!go || go->destroyed_ || !objects_.count(go)) return;
    // Children first, from a copy: destroying detaches them from this list.
    const std::vector<Transform*> kids = go->transform_.children_;
    for (Transform* k : kids)
        DestroyNow(k->gameObject());
    for (auto& c : go->components_)
        if (!c->destroyed_) {
            c->destroyed_ = true;
            c->OnDestroy();
        }
    go->destroyed_ = true;
    // Slots are emptied rather than erased, which would shift the positions of the components
    // after them.
    for (auto& c : components_)
        if (c && c->gameObject_ == go) c = nullptr;
    componentsDirty_ = true;
    // The current name and tag are the index keys, so this must happen before the object is freed.
    EraseFromIndex(byName_, go->name_, go);
    EraseFromIndex(byTag_, go->tag_, go);
    if (Transform* p = go->transform_.parent_) {
        auto& sib = p->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &go->transform_), sib.end());
    } else {
        RemoveRoot(&go->transform_);
    }
    serial_.erase(go);
    // Drops the owning pointer; go must not be used after this.
    objects_.erase(go);
}

void Scene::FlushDestroyed() {
    // The queue is taken out first, so a component queued by an OnDestroy below waits for the next
    // flush instead of changing the list being walked.
    auto comps = std::move(pendingDestroyComponents_);
    pendingDestroyComponents_.clear();
    // Components go before objects: destroying an object frees its components and would leave
    // dangling pointers in this list.
    for (Component* c : comps) {
        GameObject* go = c->gameObject_;
        if (!go || go->destroyed_ || c->destroyed_) continue;
        c->destroyed_ = true;
        c->OnDestroy();
        for (auto& slot : components_)
            if (slot == c) slot = nullptr;
        auto& own = go->components_;
        own.erase(std::remove_if(own.begin(), own.end(), [&](auto& u) { return u.get() == c; }), own.end());
        componentsDirty_ = true;
    }
    // Taken only now, so objects queued by the OnDestroy calls above still go in this flush.
    auto gos = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    // An earlier entry may already have destroyed a later one as its descendant, so the address is
    // looked up before the object is touched.
    for (GameObject* go : gos)
        if (objects_.count(go)) DestroyNow(go);
    CompactComponents();
}

// Shifts the positions of components, so it must not run inside a loop over them. The order of the
// remaining ones, and so of their callbacks, is kept.
void Scene::CompactComponents() {
    if (!componentsDirty_) return;
    components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
    componentsDirty_ = false;
}

// --- SceneManager -------------------------------------------------------------------------------

class SceneManagerImpl {
public:
    // When the builder throws a std::exception, the scene keeps what was built so far, and those
    // components are still woken.
    static void Build(Scene& s, const SceneManager::Builder& b) {
        s.building_ = true;
        try {
            b(s);
        } catch (const std::exception& e) {
            Log::Error("building scene '" + s.name() + "' failed: " + e.what());
        }
        // Must come before AwakePending, since AwakeIfReady does nothing while the flag is set.
        s.building_ = false;
        s.AwakePending();
    }
};

namespace {
void LoadNow(const std::string& name) {
    auto& m = mgr();
    auto it = m.registry.find(name);
    if (it == m.registry.end()) {
        Log::Error("scene '" + name + "' is not registered; staying in the current scene");
        return;
    }
    m.activeScene.reset(); // the old scene goes entirely before the new one is built
    // Stored before Build, so the builder and the Awake calls already find this scene through
    // active().
    m.activeScene = std::make_unique<Scene>(name);
    SceneManagerImpl::Build(*m.activeScene, it->second);
}
} // namespace

} // namespace engine

namespace engine::SceneManager {

// Registering a name again replaces its builder.
void RegisterScene(std::string name, Builder build) {
    mgr().registry[std::move(name)] = std::move(build);
}

bool IsRegistered(std::string_view name) {
    return mgr().registry.find(name) != mgr().registry.end();
}

void LoadScene(std::string_view name) {
    auto& m = mgr();
    // Replacing the scene during a frame would free components whose callbacks are still running.
    // A gate that returns false also puts the load off.
    if (m.frameRunning || (m.gate && !m.gate(name))) {
        // There is room for one request: a later one replaces the name still waiting.
        m.pending = std::string(name);
        m.hasPending = true;
    } else {
        LoadNow(std::string(name));
    }
}

Scene* GetActiveScene() {
    return mgr().activeScene.get();
}

// Replaces the active scene at once, without asking the gate or looking at frameRunning. The
// reference is valid until the next scene change.
Scene& CreateEmptyScene(std::string name) {
    auto& m = mgr();
    m.activeScene.reset();
    m.activeScene = std::make_unique<Scene>(std::move(name));
    return *m.activeScene;
}

// Does not look at frameRunning, so it must be called outside the scene's callbacks. While the
// gate refuses, the request stays for a later call.
void ApplyPendingLoad() {
    auto& m = mgr();
    if (!m.hasPending || (m.gate && !m.gate(m.pending))) return;
    // Cleared before loading, so a request deferred while the new scene is built is not wiped
    // afterwards.
    m.hasPending = false;
    LoadNow(m.pending);
}

void SetLoadGate(std::function<bool(std::string_view name)> gate) {
    mgr().gate = std::move(gate);
}

void SetFrameRunning(bool running) {
    mgr().frameRunning = running;
}

// Also drops the waiting request, so a later ApplyPendingLoad does not bring it back. Registered
// builders stay.
void UnloadAll() {
    auto& m = mgr();
    m.hasPending = false;
    m.activeScene.reset();
}

} // namespace engine::SceneManager
