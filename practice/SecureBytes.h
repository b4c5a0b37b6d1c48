// Byte buffers for key material: zeroed before their memory is given back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sarnevo {

void SecureZero(void* p, size_t n);

template <class T> struct ZeroingAllocator {
    using value_type = T;
    ZeroingAllocator() = default;
    template <class U> ZeroingAllocator(const ZeroingAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, size_t n) noexcept {
        SecureZero(p, n * sizeof(T));
        std::allocator<T>().deallocate(p, n);
    }
    template <class U> bool operator==(const ZeroingAllocator<U>&) const noexcept { return true; }
};

using Bytes = std::vector<uint8_t>;
using SecureBytes = std::vector<uint8_t, ZeroingAllocator<uint8_t>>;
// Text that may hold a password: zeroed when freed (short texts included, they live in the buffer).
class SecureString {
public:
    SecureString() = default;
    explicit SecureString(std::string_view s) : s_(s) {}
    SecureString(const SecureString&) = delete;
    SecureString& operator=(const SecureString&) = delete;
    SecureString(SecureString&& o) noexcept : s_(std::move(o.s_)) { o.Clear(); }
    SecureString& operator=(SecureString&& o) noexcept {
        if (this != &o) {
            Clear();
            s_ = std::move(o.s_);
            o.Clear();
        }
        return *this;
    }
    ~SecureString() { Clear(); }
    void Clear() {
        SecureZero(s_.data(), s_.capacity());
        s_.clear();
    }
    const std::string& str() const { return s_; }
    bool empty() const { return s_.empty(); }
    // The buffer itself, for a text field that edits in place. Room for `capacity` bytes is made
    // first, so that typing never reallocates and leaves an unzeroed copy in freed memory.
    std::string& Edit(size_t capacity) {
        if (s_.capacity() < capacity) {
            std::string grown;
            grown.reserve(capacity);
            grown.assign(s_);
            Clear();
            s_.swap(grown);
        }
        return s_;
    }

private:
    std::string s_;
};

inline std::span<const uint8_t> AsBytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

} // namespace sarnevo
