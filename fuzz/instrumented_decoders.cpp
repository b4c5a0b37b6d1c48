// The image and glTF decoders the harnesses reach, compiled from their installed headers into each
// harness: the installed shared libraries carry neither coverage nor sanitizer checks, so without this
// the fuzzer would be blind inside them. The definitions here take the place of the shared ones.
// (The image decoder's own definitions are in instrumented_stb_image.cpp: tinygltf includes its header
// again.)
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
