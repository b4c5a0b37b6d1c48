// The generator names the tooth-state objects and the bars from the scene model's own tables.
#pragma once

#include "scene/ObjectNames.h"

namespace assetgen {

using sarnevo::kBarPairs;
using sarnevo::kObjectSuffixes;

} // namespace assetgen
