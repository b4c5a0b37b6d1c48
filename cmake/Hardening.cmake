# The hardening a Debian package is expected to carry (what dpkg-buildflags gives a package build):
# stack protector, read-only relocations bound at start-up, and checked string and memory functions.
# The checked functions need optimisation, so debug builds go without them.
add_compile_options(-fstack-protector-strong)
add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
add_link_options(-Wl,-z,relro -Wl,-z,now)
