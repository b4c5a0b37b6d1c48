// The image decoder, compiled from its installed header into each harness (see
// instrumented_decoders.cpp).
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
