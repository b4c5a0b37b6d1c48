#include "Compositions.h"

namespace picgen {

const std::vector<Composition>& Compositions() {
    static const std::vector<Composition> all = {};
    return all;
}

const Composition* FindComposition(const std::string& key) {
    for (const auto& c : Compositions())
        if (c.key == key) return &c;
    return nullptr;
}

} // namespace picgen
