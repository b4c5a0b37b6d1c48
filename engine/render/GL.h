// The one place that includes the GLES 3 headers; the renderer and the backends use them, nothing
// else in the engine sees GL.
#pragma once

#include <GLES3/gl3.h>
