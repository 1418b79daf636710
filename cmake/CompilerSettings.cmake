# Compiler settings for the project's own code.
# No compiler may fuse a multiply and an add into one rounding where the numerics keep them apart:
# -ffp-contract=off for GCC and Clang, /fp:precise for MSVC (which contracts only under /fp:fast
# or an explicit /fp:contract). Never -ffast-math, -march=native or /fp:fast: the audio arithmetic
# must round exactly as written.
add_library(zintra_flags INTERFACE)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(zintra_flags INTERFACE -Wall -Wextra -Wpedantic -Wshadow)
    add_compile_options(-ffp-contract=off)
elseif(MSVC)
    target_compile_options(zintra_flags INTERFACE /W4)
    add_compile_options(/fp:precise)
endif()

# Warnings off for code that is not the project's own (JUCE compiled again, the VST3 SDK).
function(zintra_no_warnings target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /w)
    else()
        target_compile_options(${target} PRIVATE -w)
    endif()
endfunction()

# Exact float comparisons are deliberate in the audio code.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set(ZINTRA_EXACT_FLOAT_OPTIONS -Wno-float-equal)
else()
    set(ZINTRA_EXACT_FLOAT_OPTIONS "")
endif()
