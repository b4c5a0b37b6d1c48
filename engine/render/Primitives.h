// Built-in meshes and objects: unit cube, quad and sphere centred on the origin. The quad faces -Z, so a
// camera looking along +Z sees its front. Objects get a MeshFilter, a MeshRenderer with a "Diffuse"
// material and a matching collider.
#pragma once

#include "engine/assets/Mesh.h"
#include "engine/core/GameObject.h"

#include <memory>
#include <string>

namespace engine {

enum class PrimitiveType { Cube, Quad, Sphere };

namespace Primitives {
std::shared_ptr<Mesh> Cube();
std::shared_ptr<Mesh> Quad();
std::shared_ptr<Mesh> Sphere(int segments = 24, int rings = 16);
std::shared_ptr<Mesh> Create(PrimitiveType type);
} // namespace Primitives

// A new object in the active scene with the primitive's mesh, renderer, material and collider.
GameObject* CreatePrimitive(PrimitiveType type, std::string name = "", Transform* parent = nullptr);

} // namespace engine
