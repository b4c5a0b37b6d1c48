// Reading a whole file that someone named (a command's argument, standard input, a script): a folder,
// an endless device or a file larger than what its use needs is refused with a reason, before memory
// runs out, and never throws.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace engine {

// out holds the whole file. False with *error ("it is a folder", "larger than 16 MiB", the system's
// words) otherwise.
bool ReadInputFile(const std::filesystem::path& path, size_t maxBytes, std::string& out,
                   std::string* error = nullptr);
// The same for a descriptor that is already open (standard input); it is not closed.
bool ReadInputFd(int fd, size_t maxBytes, std::string& out, std::string* error = nullptr);

} // namespace engine
