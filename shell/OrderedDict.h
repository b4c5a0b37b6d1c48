// A string-keyed dictionary that enumerates in insertion order (the catalogue's document order
// decides the order of galleries on the home page) and finds by hash.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sarnevo {

template <class V> class OrderedDict {
public:
    using value_type = std::pair<std::string, V>;
    using const_iterator = typename std::vector<value_type>::const_iterator;
    using iterator = typename std::vector<value_type>::iterator;

    // Adds key at the end; an existing key keeps its position and takes the new value
    // (a repeated JSON member overrides the earlier one). Returns false for a repeated key.
    bool Set(std::string key, V value) {
        if (auto it = index_.find(key); it != index_.end()) {
            items_[it->second].second = std::move(value);
            return false;
        }
        index_.emplace(key, items_.size());
        items_.emplace_back(std::move(key), std::move(value));
        return true;
    }

    const V* Find(std::string_view key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &items_[it->second].second;
    }
    bool Contains(std::string_view key) const { return index_.find(key) != index_.end(); }

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    const value_type& operator[](size_t i) const { return items_[i]; }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::vector<value_type> items_;
    std::unordered_map<std::string, size_t, Hash, std::equal_to<>> index_;
};

} // namespace sarnevo
