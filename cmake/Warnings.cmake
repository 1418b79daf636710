# Compiler settings for the project's own code.
# -ffp-contract=off: no fused multiply-add may merge operations that the numerics keep apart.
# Never -ffast-math or -march=native: the audio arithmetic must round exactly as written.
add_library(zintra_flags INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(zintra_flags INTERFACE -Wall -Wextra -Wpedantic -Wshadow)
endif()

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(-ffp-contract=off)
endif()
