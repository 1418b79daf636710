# Brings in JUCE 8.0.6 with add_subdirectory.
#
# ZINTRA_JUCE_DIR points at a JUCE 8.0.6 source tree. Left empty, it is found in this order:
#   1. on Debian, scripts/fetch-juce.sh takes it from Debian's source package and applies the
#      project's patches (patches/juce); this is the path the project's own machines use;
#   2. elsewhere, or when that fails, CMake's FetchContent clones JUCE's repository at the commit of
#      its 8.0.6 tag and applies the same patches.
#
# Debian's "+ds" repack of JUCE has the bundled zlib, libpng and libjpeg removed, so the modules are
# built against the system's copies. JUCE configures and builds its helper tool juceaide in a nested
# CMake run during configure, which only sees the environment: the same settings go to it through
# CXXFLAGS and LDFLAGS (with --no-as-needed, as the libraries come before the objects on that line).

set(ZINTRA_JUCE_DIR "" CACHE PATH "JUCE 8.0.6 source tree (empty: fetch it)")
set(ZINTRA_JUCE_COMMIT 51a8a6d7aeae7326956d747737ccf1575e61e209)   # JUCE's tag 8.0.6
file(GLOB zintra_juce_patches "${PROJECT_SOURCE_DIR}/patches/juce/*.patch")

if(NOT ZINTRA_JUCE_DIR AND EXISTS /etc/debian_version)
    execute_process(COMMAND "${PROJECT_SOURCE_DIR}/scripts/fetch-juce.sh"
                    OUTPUT_VARIABLE fetched_tree OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE fetch_result)
    if(fetch_result EQUAL 0)
        set(ZINTRA_JUCE_DIR "${fetched_tree}" CACHE PATH "JUCE 8.0.6 source tree" FORCE)
    else()
        message(STATUS "Debian's JUCE source package could not be used; fetching JUCE ${ZINTRA_JUCE_COMMIT}")
    endif()
endif()

if(NOT ZINTRA_JUCE_DIR)
    include(FetchContent)
    find_package(Git REQUIRED)
    FetchContent_Declare(juce
        GIT_REPOSITORY https://github.com/juce-framework/JUCE.git
        GIT_TAG ${ZINTRA_JUCE_COMMIT}
        GIT_SHALLOW FALSE
        PATCH_COMMAND "${GIT_EXECUTABLE}" apply --ignore-whitespace ${zintra_juce_patches})
    if(POLICY CMP0169)
        cmake_policy(SET CMP0169 OLD)   # populated by hand: JUCE is added below with its settings
    endif()
    FetchContent_GetProperties(juce)
    if(NOT juce_POPULATED)
        FetchContent_Populate(juce)
    endif()
    set(ZINTRA_JUCE_DIR "${juce_SOURCE_DIR}" CACHE PATH "JUCE 8.0.6 source tree" FORCE)
endif()

if(NOT EXISTS "${ZINTRA_JUCE_DIR}/modules/juce_core/juce_core.h")
    message(FATAL_ERROR "ZINTRA_JUCE_DIR (${ZINTRA_JUCE_DIR}) is not a JUCE source tree")
endif()

# The project's patches (patches/juce) are applied by scripts/fetch-juce.sh; a tree given by hand
# should carry them too. Each patch leaves a comment starting "Zintra:" in the file it changes.
foreach(patch IN LISTS zintra_juce_patches)
    file(STRINGS "${patch}" patched_file_line REGEX "^\\+\\+\\+ b/" LIMIT_COUNT 1)
    string(REGEX REPLACE "^\\+\\+\\+ b/([^\t\r]*).*" "\\1" patched_file "${patched_file_line}")
    file(STRINGS "${ZINTRA_JUCE_DIR}/${patched_file}" zintra_marks REGEX "Zintra:")
    if(NOT zintra_marks)
        get_filename_component(patch_name "${patch}" NAME)
        message(WARNING "${ZINTRA_JUCE_DIR} lacks ${patch_name}; apply it with: patch -d <tree> -p1 < ${patch}")
    endif()
endforeach()

# The repack lacks juce_core's zlib sources; a full upstream checkout has them.
if(EXISTS "${ZINTRA_JUCE_DIR}/modules/juce_core/zip/zlib" OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(ZINTRA_JUCE_SYSTEM_LIBS OFF)
else()
    set(ZINTRA_JUCE_SYSTEM_LIBS ON)
endif()

if(ZINTRA_JUCE_SYSTEM_LIBS)
    find_package(ZLIB REQUIRED)
    find_package(PNG REQUIRED)
    find_package(JPEG REQUIRED)
    set(zintra_system_lib_defs JUCE_INCLUDE_ZLIB_CODE=0 JUCE_INCLUDE_PNGLIB_CODE=0 JUCE_INCLUDE_JPEGLIB_CODE=0)

    set(saved_cxxflags "$ENV{CXXFLAGS}")
    set(saved_ldflags "$ENV{LDFLAGS}")
    set(ENV{CXXFLAGS} "$ENV{CXXFLAGS} -DJUCE_INCLUDE_ZLIB_CODE=0 -DJUCE_INCLUDE_PNGLIB_CODE=0 -DJUCE_INCLUDE_JPEGLIB_CODE=0")
    set(ENV{LDFLAGS} "$ENV{LDFLAGS} -Wl,--no-as-needed -lz -lpng -ljpeg")
    add_subdirectory("${ZINTRA_JUCE_DIR}" "${CMAKE_BINARY_DIR}/JUCE" EXCLUDE_FROM_ALL)
    set(ENV{CXXFLAGS} "${saved_cxxflags}")
    set(ENV{LDFLAGS} "${saved_ldflags}")
else()
    add_subdirectory("${ZINTRA_JUCE_DIR}" "${CMAKE_BINARY_DIR}/JUCE" EXCLUDE_FROM_ALL)
endif()

file(STRINGS "${ZINTRA_JUCE_DIR}/CMakeLists.txt" juce_project_line REGEX "project\\(JUCE VERSION")
if(NOT juce_project_line MATCHES "VERSION 8\\.0\\.6")
    message(WARNING "Zintra is built and tested with JUCE 8.0.6; ${ZINTRA_JUCE_DIR} holds: ${juce_project_line}")
endif()

# Settings every target that compiles JUCE modules shares. A parameter change made on the audio
# thread reaches its listeners without a lock, and an attachment takes it to the message thread
# without posting a message (patches/juce/0007); as it changes class layouts, every target that
# compiles the modules defines it.
function(zintra_juce_settings target scope)
    target_compile_definitions(${target} ${scope}
        JUCE_REALTIME_PARAMETER_NOTIFICATIONS=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        ${zintra_system_lib_defs})
    if(ZINTRA_JUCE_SYSTEM_LIBS)
        target_link_libraries(${target} ${scope} ZLIB::ZLIB PNG::PNG JPEG::JPEG)
    endif()
endfunction()
