# Sanitizer builds. Included from the top-level CMakeLists.txt before JUCE and every target, so the
# flags reach everything built in this tree: JUCE's modules, the plug-in, the bundle and its manifest
# helper (which loads the bundle, so it must carry the same runtime), the tests and the tools.
#
#   ZINTRA_SANITIZE=address   AddressSanitizer with UndefinedBehaviorSanitizer; every report stops the
#                             program. Under clang the code also carries libFuzzer's coverage
#                             instrumentation, so the same build links the fuzz targets in fuzz/.
#   ZINTRA_SANITIZE=thread    ThreadSanitizer.
#
# JUCE's helper juceaide is built by a nested CMake run during configure and stays uninstrumented.

set(ZINTRA_SANITIZE "" CACHE STRING "Sanitizers to build with: empty, address (ASan and UBSan) or thread (TSan)")
set_property(CACHE ZINTRA_SANITIZE PROPERTY STRINGS "" address thread)

if(ZINTRA_SANITIZE STREQUAL "address")
    set(zintra_sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        list(APPEND zintra_sanitizer_flags -fsanitize=fuzzer-no-link)
    endif()
elseif(ZINTRA_SANITIZE STREQUAL "thread")
    set(zintra_sanitizer_flags -fsanitize=thread)
elseif(NOT ZINTRA_SANITIZE STREQUAL "")
    message(FATAL_ERROR "ZINTRA_SANITIZE is \"${ZINTRA_SANITIZE}\"; use address, thread or leave it empty")
endif()

if(zintra_sanitizer_flags)
    add_compile_options(${zintra_sanitizer_flags} -g -fno-omit-frame-pointer)
    add_link_options(${zintra_sanitizer_flags})

    # JUCE links the plug-in module with --no-undefined, but a sanitized module leaves the runtime's
    # symbols to the program that loads it, which carries the runtime. CMake places these flags (its
    # shared-library and module link step uses them) after JUCE's, so -z undefs wins.
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        string(APPEND CMAKE_SHARED_LIBRARY_CREATE_CXX_FLAGS " -Wl,-z,undefs")
    endif()
endif()

# An uninstrumented program that loads the sanitized bundle (the VST3 validator) needs the runtime
# preloaded: LD_PRELOAD=${ZINTRA_SANITIZER_RUNTIME}. Empty when there is none to preload.
set(ZINTRA_SANITIZER_RUNTIME "")
if(ZINTRA_SANITIZE STREQUAL "address")
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        set(runtime_name libclang_rt.asan-${CMAKE_SYSTEM_PROCESSOR}.so)
    else()
        set(runtime_name libasan.so)
    endif()
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime_name}
                    OUTPUT_VARIABLE ZINTRA_SANITIZER_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()

# The ASan options every sanitized run uses (scripts/lib/sanitizer-options.env), with the leak check
# off, for a test program that opens a window: JUCE then loads Xlib and its companions with dlopen
# and closes them at shutdown, and what they keep for the display is reported by LeakSanitizer with
# no module to name or suppress. The detect_leaks added last wins.
function(zintra_asan_options_without_leak_check out_var)
    set(options_file "${PROJECT_SOURCE_DIR}/scripts/lib/sanitizer-options.env")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${options_file}")
    file(STRINGS "${options_file}" asan_options REGEX "^ASAN_OPTIONS=")
    set(${out_var} "${asan_options}:detect_leaks=0" PARENT_SCOPE)
endfunction()
