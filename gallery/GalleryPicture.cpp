/*
 * Turns image files into textures in two stages: DecodeFile makes pixels from bytes, and
 * MakeTexture builds a texture from those pixels. In the loader, Get records an entry and queues a
 * job, Run decodes it into done_, and Poll passes the result to Finish, which fills the entry.
 * GetNow skips the queue and decodes in place. Entries need no lock because the worker never
 * touches them; jobs, results and the busy and stop flags are exchanged under mutex_. Poll has to
 * be called regularly, or finished decodes never become pictures.
 */
#include "gallery/GalleryPicture.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/FramePacer.h"
#include "gallery/Pictures.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

namespace sarnevo::GalleryPicture {

namespace {
// Larger files are no gallery picture; refused before their pixels are decoded.
constexpr int kMaxSide = 4 * Pictures::kWidth;

// A path that fails the check never reaches the file lookup. The reason is written only on
// failure, and why may be null.
std::optional<std::filesystem::path> Locate(const std::string& resourcePath, std::string* why) {
    if (!engine::Resources::IsSafePath(resourcePath)) {
        if (why) *why = "not a resource path";
        return std::nullopt;
    }
    auto file = engine::Resources::Locate(resourcePath, {""});
    if (!file && why) *why = "missing";
    return file;
}
} // namespace

// Failures come back as text in error, including anything thrown as a std::exception: an exception
// leaving Run would terminate the program.
Decoded DecodeFile(const std::filesystem::path& file) {
    Decoded d;
    try {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            d.error = "cannot be read";
            return d;
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        const std::string bytes = std::move(ss).str();
        std::string why;
        // DecodeImage reads through a span into bytes, so that string has to outlive the call. The
        // limit passed is 4 * 1024 = 4096.
        auto t = engine::DecodeImage({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, &why,
                                     kMaxSide);
        if (!t) {
            d.error = "not a picture we can decode (" + why + ")";
            return d;
        }
        d.width = t->width();
        d.height = t->height();
        d.pixels = std::move(t->pixels32());
    } catch (const std::exception& e) {
        // The size may already be set when something throws; starting afresh keeps a failed result
        // free of half-filled fields.
        d = Decoded{};
        d.error = std::string("could not be decoded (") + e.what() + ")";
    }
    return d;
}

// Takes the pixels out of d. A result with an error or without a positive size gives nullptr, so
// callers may pass failed decodes straight in.
std::shared_ptr<engine::Texture2D> MakeTexture(Decoded&& d, const std::string& resourcePath) {
    if (!d.error.empty() || d.width <= 0 || d.height <= 0) return nullptr;
    // Drawn at about its own size, never much smaller: no mipmaps to make and upload.
    auto t = std::make_shared<engine::Texture2D>(d.width, d.height, std::move(d.pixels), false);
    t->wrapMode = engine::WrapMode::Clamp;
    t->resourcePath = resourcePath;
    // "Gallery/thumb/a.png" is named "a.png"; a path without a slash is its own name.
    const size_t slash = resourcePath.rfind('/');
    t->name = slash == std::string::npos ? resourcePath : resourcePath.substr(slash + 1);
    t->Apply(false);
    return t;
}

// Runs wholly on the calling thread and caches nothing: each call reads and decodes the file
// again, so callers should keep the result.
std::shared_ptr<engine::Texture2D> LoadNow(const std::string& resourcePath, std::string* why) {
    std::string reason;
    const auto file = Locate(resourcePath, &reason);
    if (!file) {
        if (why) *why = reason;
        return nullptr;
    }
    Decoded d = DecodeFile(*file);
    if (!d.error.empty()) {
        if (why) *why = d.error;
        return nullptr;
    }
    return MakeTexture(std::move(d), resourcePath);
}

// --- Loader ---

Loader::~Loader() {
    {
        // Waiting jobs are dropped, but a decode already running goes on to its end. Setting stop_
        // under the lock keeps Run from missing it between testing its condition and going to
        // sleep.
        std::lock_guard lock(mutex_);
        stop_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    // Joined with the lock released, since Run must take mutex_ again after a decode before it can
    // see stop_ and return.
    if (worker_.joinable()) worker_.join();
}

// Poll and GetNow both deliver here, and the first result fills the entry. A later one for the
// same file is discarded, so a texture already handed out is not replaced.
void Loader::Finish(const std::string& file, Decoded&& d) {
    auto it = entries_.find(file);
    if (it == entries_.end() || it->second.ready) return; // no longer wanted, or decoded meanwhile
    Entry& e = it->second;
    e.ready = true;
    // A failed decode also makes the entry ready, with an error and no texture; it is not tried
    // again unless Keep drops the entry first.
    e.picture.error = d.error;
    e.picture.texture = MakeTexture(std::move(d), Pictures::PicturePath(file));
}

// The entry is created before the outcome is known, so repeated calls for one file queue it only
// once. The returned pointer stays valid while other entries are added, because unordered_map does
// not move its elements, and ends when Keep drops the file.
const Loader::Picture* Loader::Get(const std::string& imgImg) {
    if (auto it = entries_.find(imgImg); it != entries_.end())
        return it->second.ready ? &it->second.picture : nullptr;
    Entry& e = entries_[imgImg];
    std::string why;
    const auto file = Locate(Pictures::PicturePath(imgImg), &why);
    // A file still on its way gets no job yet; the waiting flag makes Poll ask for it again.
    if (!file && engine::Resources::Request(Pictures::PicturePath(imgImg), {""}) ==
                     engine::Resources::Availability::Pending) {
        e.waiting = true;
        return nullptr;
    }
    if (!file) {
        // Nothing to decode: the placeholder is ready at once.
        e.ready = true;
        e.picture.error = why;
        return &e.picture;
    }
    Queue(imgImg, *file);
    return nullptr;
}

void Loader::Queue(const std::string& imgImg, const std::filesystem::path& file) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({imgImg, file});
        // Without threads, Poll decodes the queue one picture per frame.
        if (!worker_.joinable() && engine::Application::supportsThreads())
            worker_ = std::thread([this] { Run(); });
    }
    // The job is already in the deque, so a worker not yet asleep finds it when it tests its
    // condition.
    wake_.notify_one();
}

bool Loader::Pending(std::string_view imgImg) const {
    // The map's transparent hash and comparison allow a lookup by string_view without building a
    // string.
    auto it = entries_.find(imgImg);
    return it != entries_.end() && it->second.waiting;
}

const Loader::Picture& Loader::GetNow(const std::string& imgImg) {
    if (const Picture* p = Get(imgImg)) return *p;
    // Queued or running on the worker: decoding it here as well costs no more than waiting for it.
    {
        std::lock_guard lock(mutex_);
        // Only a job still queued can be withdrawn. If the worker is already decoding this file,
        // its result arrives later and Finish ignores it.
        std::erase_if(jobs_, [&](const Job& j) { return j.file == imgImg; });
    }
    std::string why;
    const auto file = Locate(Pictures::PicturePath(imgImg), &why);
    Decoded d = file ? DecodeFile(*file) : Decoded{};
    if (!file) d.error = why;
    ++mainDecodes_;
    Finish(imgImg, std::move(d));
    // Get inserted the entry above and nothing since has erased it, so the lookup cannot miss.
    return entries_.find(imgImg)->second.picture;
}

// Null pointers in the list match nothing, and an empty list drops everything. Pointers and
// references from Get or GetNow to a dropped picture dangle afterwards; a copied texture pointer
// stays valid.
void Loader::Keep(std::span<const std::string* const> files) {
    auto wanted = [&](std::string_view f) {
        return std::any_of(files.begin(), files.end(), [&](const std::string* w) { return w && *w == f; });
    };
    bool dropped = false;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (wanted(it->first)) {
            ++it;
        } else {
            it = entries_.erase(it);
            dropped = true;
        }
    }
    // Every queued job belongs to an entry, so when no entry went there is no job to remove.
    if (!dropped) return;
    std::lock_guard lock(mutex_);
    std::erase_if(jobs_, [&](const Job& j) { return !wanted(j.file); });
}

void Loader::Poll() {
    // Queue changes jobs_ but not entries_, so calling it inside this loop does not disturb the
    // iteration.
    for (auto& [name, e] : entries_) {
        if (!e.waiting) continue;
        const std::string path = Pictures::PicturePath(name);
        const auto a = engine::Resources::Request(path, {""});
        if (a == engine::Resources::Availability::Pending) continue;
        e.waiting = false;
        std::string why;
        if (const auto file = a == engine::Resources::Availability::Ready ? Locate(path, &why) : std::nullopt)
            Queue(name, *file);
        else {
            e.ready = true;
            e.picture.error = "missing";
        }
    }
    if (!engine::Application::supportsThreads()) {
        std::optional<Job> job;
        {
            std::lock_guard lock(mutex_);
            if (!jobs_.empty()) {
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
        }
        // Without thread support no worker was started, so done_ has no other user here. The
        // result still goes through done_ to share the hand-over below.
        if (job) done_.push_back({std::move(job->file), DecodeFile(job->path)});
    }
    std::vector<Done> finished;
    {
        std::lock_guard lock(mutex_);
        if (done_.empty()) return;
        // Swapping the batch out lets textures be made without the lock, so the worker can go on
        // meanwhile.
        finished.swap(done_);
    }
    for (Done& d : finished) {
        ++workerDecodes_;
        Finish(d.file, std::move(d.decoded));
    }
}

// Returns false when the bound runs out first. Idle means decoded, not ready: results stay in
// done_ until the next Poll.
bool Loader::WaitIdle(std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, bound, [&] { return jobs_.empty() && !busy_; });
}

// True for a file that failed as well; its picture then holds the error.
bool Loader::Ready(std::string_view imgImg) const {
    auto it = entries_.find(imgImg);
    return it != entries_.end() && it->second.ready;
}

bool Loader::Known(std::string_view imgImg) const {
    return entries_.find(imgImg) != entries_.end();
}

// Holds the lock except while decoding. During that time the job is in neither jobs_ nor done_,
// and busy_ is what tells WaitIdle that work remains.
void Loader::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
        if (stop_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        Decoded d = DecodeFile(job.path);
        lock.lock();
        busy_ = false;
        if (stop_) return;
        done_.push_back({std::move(job.file), std::move(d)});
        // The picture may be the one on the screen: a window that waits for input draws it now.
        engine::FramePacer::RequestFrame();
        if (jobs_.empty()) idle_.notify_all();
    }
}

} // namespace sarnevo::GalleryPicture
