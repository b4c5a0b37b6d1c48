#include "app/Scenes.h"

#include "app/Commands.h"
#include "app/Screens.h"
#include "engine/assets/GltfLoader.h"
#include "engine/assets/Material.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "scene/Interface.h"
#include "shell/AppSkin.h"
#include "shell/GarbageCollector.h"
#include "shell/Global.h"
#include "shell/Icons.h"
#include "shell/Startup.h"
#include "viewer/HeadScene.h"
#include "viewer/Testcontainer.h"
#include "viewer/TouchCameraController.h"

namespace sarnevo::app {

namespace {
// Stand-in: one object per scene look, lit from the upper left, so that a screenshot shows at a
// glance whether the renderer works.
void BuildStandIn(engine::Scene&) {
    using namespace engine;
    auto* camGo = GameObject::Create("MainCamera");
    camGo->SetTag("MainCamera");
    camGo->transform()->localPosition = {0, 1.2f, -7};
    camGo->transform()->SetLocalEulerAngles({8, 0, 0});
    auto* cam = camGo->AddComponent<Camera>();
    cam->backgroundColor = {0.16f, 0.22f, 0.3f, 1};
    cam->fieldOfView = 45;

    auto* light = GameObject::Create("Light");
    light->transform()->SetLocalEulerAngles({40, 30, 0});
    light->AddComponent<Light>()->intensity = 0.9f;

    auto checker = std::make_shared<Texture2D>(64, 64, true);
    // Squares of 8 by 8 pixels, coloured by the parity of their column plus row: pixel (9, 0)
    // gives 1 + 0, odd and light; (9, 9) gives 1 + 1, even and dark.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            checker->SetPixel32(
                x, y, ((x / 8 + y / 8) % 2) ? Color32{235, 235, 235, 255} : Color32{150, 150, 150, 255});
    checker->Apply();
    auto bumps = std::make_shared<Texture2D>(64, 64, true);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Ridges across u: the normal leans left and right.
            const float s = std::sin(static_cast<float>(x) / 64.0f * 6.2831853f * 4);
            // The sine runs through four waves of 16 pixels each. At x = 4 it is 1, which gives
            // red 228 and blue 128; at x = 0 it is 0, which gives 128 and 155. Red stays within 28
            // to 228, so the casts to a byte do not overflow.
            bumps->SetPixel32(x, y,
                              Color32{static_cast<uint8_t>(128 + 100 * s), 128,
                                      static_cast<uint8_t>(128 + 27 * (1 - std::fabs(s))), 255});
        }
    bumps->Apply();

    struct Item {
        const char* shader;
        Color color;
        PrimitiveType type;
        Vector3 pos;
    } items[] = {
        {"Diffuse", {0.95f, 0.92f, 0.85f, 1}, PrimitiveType::Sphere, {-2.4f, 1.1f, 0}},
        {"Mobile/Diffuse", {0.85f, 0.45f, 0.45f, 1}, PrimitiveType::Sphere, {0, 1.1f, 0}},
        {"Bumped Diffuse", {0.9f, 0.9f, 1.0f, 1}, PrimitiveType::Cube, {2.4f, 1.1f, 0}},
        {"Transparent/Diffuse", {0.3f, 0.6f, 1.0f, 0.5f}, PrimitiveType::Cube, {-1.2f, -0.9f, -0.5f}},
        {"Transparent/VertexLit with Z",
         {1.0f, 0.8f, 0.3f, 0.5f},
         PrimitiveType::Sphere,
         {1.2f, -0.9f, -0.5f}},
    };
    for (const Item& it : items) {
        // The shader's name also serves as the object's name, which tells the five objects apart
        // in the scene.
        auto* go = CreatePrimitive(it.type, it.shader);
        go->transform()->localPosition = it.pos;
        go->transform()->localScale = Vector3(1.6f);
        go->transform()->SetLocalEulerAngles({20, 35, 0});
        // Each object gets its own material because the colours differ; the checker texture is
        // shared by all of them.
        auto m = std::make_shared<Material>(Shader::Find(it.shader));
        m->name = it.shader;
        m->color = it.color;
        m->mainTexture = checker;
        // Wrapping the pointer in a string_view compares the characters; a plain == would compare
        // addresses.
        if (std::string_view(it.shader) == "Bumped Diffuse") m->SetTexture("_BumpMap", bumps);
        go->GetComponent<MeshRenderer>()->SetSharedMaterials({m});
    }
    auto* floor = CreatePrimitive(PrimitiveType::Cube, "Floor");
    floor->transform()->localPosition = {0, -2.2f, 1};
    floor->transform()->localScale = {9, 0.2f, 5};
    auto fm = std::make_shared<Material>(Shader::Find("Diffuse"));
    fm->color = {0.5f, 0.55f, 0.5f, 1};
    fm->mainTexture = checker;
    fm->mainTextureScale = {6, 3};
    floor->GetComponent<MeshRenderer>()->SetSharedMaterials({fm});
}
// The camera of a 2D scene: clears to the pages' background.
engine::GameObject* MakeCamera() {
    auto* go = engine::GameObject::Create("MainCamera");
    go->SetTag("MainCamera");
    auto* cam = go->AddComponent<engine::Camera>();
    cam->backgroundColor = sarnevo::Global::bgColorGallery;
    cam->cullingMask = 0; // nothing of a 3D world to draw
    // The object is returned, not the camera, so that a scene builder can add its own component to
    // it.
    return go;
}
} // namespace

// Reads the head scene's file on a worker once the first page is on the screen, so that the first
// switch to 3D only makes the objects instead of reading, parsing and decoding 35 MB on the spot; when
// the worker is done, its textures go to the GPU a few milliseconds per frame.
class HeadScenePreload : public engine::Component {
public:
    void Start() override { StartRoutine(AfterFirstFrame()); }

private:
    static constexpr const char* kHead = "Scenes/brenvik";
    engine::Routine AfterFirstFrame() {
        co_await engine::NextFrame{};
        if (sarnevo::Global::bIn3DScene) co_return;
        if (!sarnevo::ReadHeadSceneAhead(kHead)) co_return;
        engine::Renderer::WarmUp();
        // The worker asks for a frame when it is done; the wait lets a window sleep until then.
        while (!engine::PreloadDone(kHead))
            co_await engine::WaitSeconds{0.25f};
        while (engine::UploadPreloaded(kHead, 4.0))
            co_await engine::NextFrame{};
    }
};

void RegisterScenes(bool withScreens) {
    static bool done = false;
    if (done) return;
    done = true;
    engine::SceneManager::RegisterScene(kStandInScene, BuildStandIn);
    // The head scene: the generated content, the touch camera on its main camera, the scene model and
    // the collector of marked objects; in the app also the 3D screen's controller and the main screen.
    engine::RegisterGltfScene("brenvik", "Scenes/brenvik", [withScreens](engine::Scene&) {
        sarnevo::Interface* iface = sarnevo::AddHeadSceneComponents();
        if (withScreens) sarnevo::AddHeadSceneScreens(iface);
    });
    // The developer panel: the denture without the 2D pages (`sarnevo --scene testcontainer`).
    engine::RegisterGltfScene("testcontainer", "Scenes/brenvik",
                              [](engine::Scene&) { sarnevo::AddTestcontainerScene("testcontainer"); });
    // The start-up path of the app: the asset scene passes on to the gallery scene.
    engine::SceneManager::RegisterScene(sarnevo::Global::LvlDownloadAssets, [](engine::Scene&) {
        MakeCamera()->AddComponent<sarnevo::DownloadObb>();
    });
    engine::SceneManager::RegisterScene(sarnevo::Global::LvlGallery, [](engine::Scene&) {
        engine::GameObject* cam = MakeCamera();
        sarnevo::AddMainScreen(cam, nullptr);
        cam->AddComponent<HeadScenePreload>();
    });
    engine::SceneManager::RegisterScene(sarnevo::Global::LvlLoading, [](engine::Scene&) {
        auto* loader = MakeCamera()->AddComponent<sarnevo::LevelLoader>();
        loader->busyScreen = sarnevo::Icon("Logo/busy");
    });
}

std::string FirstScene() {
    // The order is the priority. These literals must equal the names in Global under which
    // RegisterScenes registers the two scenes, or the search falls through to the head scene.
    for (const char* name : {"downloadAssets", "gallery"})
        if (engine::SceneManager::IsRegistered(name)) return name;
    return HeadScene();
}

bool HeadSceneAvailable(std::string* why) {
    // Either file type will do, although the message below names only the .glb.
    if (engine::Resources::Locate("Scenes/brenvik", {".glb", ".gltf"})) return true;
    if (why)
        *why = "no head scene Scenes/brenvik.glb below the asset folder " +
               engine::Resources::root().string() + " (build the assets, or pass --assets DIR)";
    return false;
}

bool UseAppAssets(const std::string& given, std::string* why) {
    // The root is set before the check and stays set when the check fails, so the messages can
    // name the folder that was used.
    engine::Resources::SetRoot(engine::FindAssetRoot(ExecutablePath(), given));
    std::string missing;
    // Collects each missing file instead of stopping at the first, so one message can read "no
    // Scenes/brenvik.glb, cat.json in" the folder.
    auto need = [&missing](const char* path, std::initializer_list<const char*> exts, const char* file) {
        if (!engine::Resources::Locate(path, exts))
            missing += (missing.empty() ? "" : ", ") + std::string(file);
    };
    need("Scenes/brenvik", {".glb", ".gltf"}, "Scenes/brenvik.glb");
    need("cat", {".json"}, "cat.json");
    if (missing.empty()) return true;
    if (why) {
        const auto candidates = engine::AssetRootCandidates(ExecutablePath(), given);
        *why = "the app's assets are missing: no " + missing + " in " + engine::Resources::root().string();
        // The search list is added only if there was more than one folder to try.
        if (candidates.size() > 1) {
            std::string looked;
            for (const auto& d : candidates)
                looked += (looked.empty() ? "" : ", ") + d.string();
            *why += " (looked for the asset folder in " + looked + ")";
        }
        *why += ". Build the assets, reinstall the package, or pass --assets DIR.";
    }
    return false;
}

bool LoadHeadSceneForTool(std::string* why) {
    RegisterScenes();
    struct Line {
        engine::LogLevel level;
        std::string text;
    };
    std::vector<Line> held;
    // Whether the log lines should appear is known only after the load, so echo is switched off
    // and a temporary sink holds them back. The old echo setting and sink are kept to be put back.
    const bool echo = engine::Log::Echo();
    engine::Log::SetEcho(false);
    engine::Log::Sink previous = engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
        // The text arrives as a view, so it is copied into a string to outlive the call.
        held.push_back({level, std::string(text)});
    });
    engine::SceneManager::LoadScene(HeadScene());
    engine::Engine::Frame(1.0f / 60.0f); // Awake and Start of the scene's components
    // The temporary sink refers to the local list, so it must be gone before this function
    // returns. It must also be gone before the replay below, which would otherwise append to the
    // list it is walking through.
    engine::Log::SetSink(std::move(previous));
    engine::Log::SetEcho(echo);
    const engine::Scene* scene = engine::Scene::active();
    // Checked only after logging is restored, so the early return leaves the caller's log set-up
    // intact.
    if (scene && !scene->loadError().empty()) {
        if (why) *why = scene->loadError();
        return false;
    }
    // Replays the held lines in their original order and with their levels, now through the
    // restored sink.
    for (const Line& l : held)
        engine::Log::Write(l.level, l.text);
    return true;
}

std::string HeadScene() {
    return engine::SceneManager::IsRegistered("brenvik") ? "brenvik" : kStandInScene;
}

} // namespace sarnevo::app
