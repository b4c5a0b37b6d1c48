// The one way the program writes a file: pictures, dumps, bundles, handouts and preferences alike.
// The bytes go into a temporary file of its own beside the target ("<name>.tmp-<pid>-<random>", made
// here, no link followed); every write and the close are checked, the file is flushed to the disk and
// only then renamed over the target, and the folder is flushed so that the rename lasts. On any
// failure the temporary is removed and the target keeps what it held before (or stays absent): a full
// disk or a vanished folder never leaves a cut-off file behind.
//
// A target that is a symbolic link is written through: the link stays and the file it names is
// replaced.
//
//   engine::OutputFile f("out.png");
//   f.Write(bytes);                 // any number of times; a failure sticks
//   if (!f.Commit()) print(f.error()); // "cannot write out.png: No space left on device"
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace engine {

class OutputFile {
public:
    // mode: permissions of the new file before the umask (0600 for what only its owner may read).
    explicit OutputFile(std::filesystem::path target, mode_t mode = 0666);
    ~OutputFile(); // without a successful Commit, the temporary goes and the target stays as it was
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False once anything has failed; later writes do nothing.
    bool ok() const { return error_.empty(); }
    bool Write(const void* data, size_t size);
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }
    bool Write(std::span<const uint8_t> bytes) { return Write(bytes.data(), bytes.size()); }
    // Flushes, closes and renames over the target. False (and error() set) when any step failed.
    bool Commit();
    // Drops what was written; the target stays as it was.
    void Discard();

    // "cannot write <target>: <cause>", empty while all is well.
    const std::string& error() const { return error_; }
    // The cause alone ("No space left on device").
    const std::string& cause() const { return cause_; }
    // The system's error number of the cause (ENOSPC, EROFS, ...), 0 when it has none.
    int errorNumber() const { return errorNumber_; }
    const std::filesystem::path& target() const { return target_; }

private:
    void Fail(std::string cause, int errorNumber = 0);

    std::filesystem::path target_; // as given, for messages
    std::filesystem::path final_;  // the file that is replaced (a link's target)
    std::filesystem::path temp_;
    int fd_ = -1;
    bool committed_ = false;
    int errorNumber_ = 0;
    std::string error_, cause_;
};

// Writes bytes as the whole content of target. False with *error ("cannot write …: …") on failure.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::string* error = nullptr, mode_t mode = 0666);

} // namespace engine
