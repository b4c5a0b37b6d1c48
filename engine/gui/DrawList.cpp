/*
 * Holds the single draw list that GUI and renderer share.
 */
#include "engine/gui/DrawList.h"

namespace engine {

DrawList& CurrentDrawList() {
    static DrawList list;
    return list;
}

} // namespace engine
