# fast_float, the header-only decimal reader that the state's numbers are read with: Debian's
# libfast-float-dev where it is installed, otherwise fetched by FetchContent at a pinned release (the
# one Debian packages).
set(ZINTRA_FAST_FLOAT_TAG v3.9.0)

find_package(FastFloat CONFIG QUIET)

if(NOT TARGET FastFloat::fast_float)
    include(FetchContent)
    message(STATUS "fast_float not installed; fetching its release ${ZINTRA_FAST_FLOAT_TAG}")
    FetchContent_Declare(fast_float
        GIT_REPOSITORY https://github.com/fastfloat/fast_float.git
        GIT_TAG ${ZINTRA_FAST_FLOAT_TAG}
        GIT_SHALLOW TRUE)
    FetchContent_GetProperties(fast_float)
    if(NOT fast_float_POPULATED)
        if(POLICY CMP0169)
            cmake_policy(SET CMP0169 OLD) # populated by hand: only its headers are used
        endif()
        FetchContent_Populate(fast_float)
    endif()
    add_library(zintra_fast_float INTERFACE)
    target_include_directories(zintra_fast_float SYSTEM INTERFACE "${fast_float_SOURCE_DIR}/include")
    add_library(FastFloat::fast_float ALIAS zintra_fast_float)
endif()
