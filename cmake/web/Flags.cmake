# Compiler and linker settings of the browser build. Exceptions are WebAssembly's own (the findings
# commands stop by throwing): JavaScript-emulated ones made the head scene load three times slower.
# The native build's stack protector does not link here, and there are no threads: work that runs on a
# worker natively runs as per-frame steps in the page.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# The standard library's <experimental/coroutine> is what the compiler finds the coroutine traits in.
add_compile_options(-Wno-deprecated-experimental-coroutine -Wno-unknown-warning-option)
# Warnings are not errors here (the web preset): the native builds make them errors, and this
# compiler (clang 14 with libc++ 13) warns differently from GCC; a warning must not stop the page.
