// Reading the gallery's pictures and thumbnails (their paths: gallery/Pictures.h), and the viewer's
// picture loader: the pictures around the one shown are decoded ahead on a worker thread, so that a
// swipe finds its picture ready and never waits for a decode.
//
// The worker only reads files and turns their bytes into pixels; textures are made from those
// pixels on the main thread, which also hands them to the renderer. The worker is joined when the
// loader goes (no thread outlives the viewer).
#pragma once

#include "engine/assets/Texture2D.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace sarnevo::GalleryPicture {

// Pixels decoded off the main thread; empty with a reason when the file is missing or no picture.
struct Decoded {
    int width = 0, height = 0;
    std::vector<engine::Color32> pixels; // rows bottom to top
    std::string error;
};
// Reads and decodes a file (any thread: touches no shared state).
Decoded DecodeFile(const std::filesystem::path& file);
// A texture made from decoded pixels, ready to draw (main thread).
std::shared_ptr<engine::Texture2D> MakeTexture(Decoded&& d, const std::string& resourcePath);
// Reads, decodes and makes the texture now; nullptr and why when it cannot.
std::shared_ptr<engine::Texture2D> LoadNow(const std::string& resourcePath, std::string* why);

class Loader {
public:
    struct Picture {
        std::shared_ptr<engine::Texture2D> texture; // none when missing or undecodable
        std::string error;                          // why not
    };

    Loader() = default;
    ~Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    // The picture of a file below "Gallery/" if it is ready; otherwise queues it and gives nullptr.
    const Picture* Get(const std::string& imgImg);
    // The picture now: decoded on this thread if it is not ready yet.
    const Picture& GetNow(const std::string& imgImg);
    // Whether a file is still on its way to this device (a page fetching it); Poll queues its decode
    // once it is here. GetNow cannot have it before.
    bool Pending(std::string_view imgImg) const;
    // Forgets every picture but these (decodes of others that are still queued are dropped).
    void Keep(std::span<const std::string* const> files);
    // Takes over what the worker finished; main thread, once per frame.
    void Poll();
    // Waits until the worker has nothing queued or running, at most for the bound (tests, benchmarks).
    bool WaitIdle(std::chrono::milliseconds bound);
    // Whether a file's picture is ready, queued or being decoded.
    bool Ready(std::string_view imgImg) const;
    bool Known(std::string_view imgImg) const;
    // Decodes done by the worker and on the main thread since the loader was made.
    int workerDecodes() const { return workerDecodes_; }
    int mainDecodes() const { return mainDecodes_; }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct Entry {
        bool ready = false;
        bool waiting = false; // for the file to arrive
        Picture picture;
    };
    struct Job {
        std::string file;
        std::filesystem::path path;
    };
    struct Done {
        std::string file;
        Decoded decoded;
    };
    void Finish(const std::string& file, Decoded&& d);
    void Queue(const std::string& file, const std::filesystem::path& path);
    void Run();

    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> entries_; // main thread only
    int workerDecodes_ = 0, mainDecodes_ = 0;

    // Shared with the worker, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;
    std::vector<Done> done_;
    bool busy_ = false, stop_ = false;
    std::thread worker_; // started with the first queued decode
};

} // namespace sarnevo::GalleryPicture
