# The product's folders from the bottom up: a folder includes only folders on lines above its own.
# Folders on one line are siblings and include neither each other. The engine includes only itself.
# The system's libraries (cmake/System.cmake) link in this order and the layering check
# (cmake/CheckLayering.cmake) holds every include to it.
set(SARNEVO_LAYERS
  "engine"
  "scene"
  "fhir"
  "shell"
  "viewer"
  "gallery practice"
  "app")
