// sarnevo-assetgen <asset folder> <font file>: writes the head scene and its resources.
#include "SceneGen.h"
#include "Textures.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>

// Returns 2 for missing arguments, 1 when a step fails and 0 on success, so a calling script can
// tell bad usage from failed generation. Arguments after the second are ignored.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <asset folder> <font.ttf>\n", argv[0]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::filesystem::path root = argv[1];
    try {
        // The Scenes folder has to exist before brenvik.glb is opened inside it. An existing
        // folder is accepted; a real failure throws and ends in the catch below with exit code 1.
        std::filesystem::create_directories(root / "Scenes");
        std::vector<std::string> written;
        std::string error;
        if (!assetgen::WriteSceneResources(root.string(), argv[2], written, error)) {
            std::fprintf(stderr, "assetgen: %s\n", error.c_str());
            return 1;
        }
        // The resources are already on disk at this point, so a failed scene write leaves them
        // behind.
        assetgen::GlbWriter w;
        assetgen::SceneStats st = assetgen::BuildScene(w);
        const std::string glb = (root / "Scenes" / "brenvik.glb").string();
        if (!w.Write(glb, error)) {
            std::fprintf(stderr, "assetgen: %s\n", error.c_str());
            return 1;
        }
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf(
            "assetgen: %zu resources, scene with %zu nodes and %zu meshes; %zu triangles shown as delivered; "
            "largest tooth state object %s with %zu triangles; %.2f s\n",
            written.size(), st.nodes, st.meshes, st.visibleTriangles, st.maxToothStateName.c_str(),
            st.maxToothStateTriangles, secs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
