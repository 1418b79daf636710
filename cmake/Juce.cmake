# Brings in JUCE with add_subdirectory: the release scripts/lib/juce-release.env pins, with the
# project's patches (patches/juce) applied by scripts/lib/apply-juce-patches.cmake.
#
# ZINTRA_JUCE_DIR points at a JUCE source tree. Left empty, it is found in this order:
#   1. on Debian, scripts/fetch-juce.sh takes it from Debian's source package and applies the
#      patches; this is the path the project's own machines use. At every configure the tree it made
#      goes back to it, and it keeps the tree while that carries the patches in patches/juce or
#      refreshes it when they have changed;
#   2. elsewhere, or when that fails, CMake's FetchContent clones JUCE's repository at the commit of
#      the release's tag and applies the same patches with the same tool.
# Any other tree is checked for every patch, and CMake warns when one is not fully in it.
#
# Debian's "+ds" repack of JUCE has the bundled zlib, libpng and libjpeg removed, so the modules are
# built against the system's copies. JUCE configures and builds its helper tool juceaide in a nested
# CMake run during configure, which only sees the environment: the same settings go to it through
# CXXFLAGS and LDFLAGS (with --no-as-needed, as the libraries come before the objects on that line).

set(ZINTRA_JUCE_DIR "" CACHE PATH "JUCE source tree with the project's patches (empty: fetch it)")

# ZINTRA_JUCE_VERSION, ZINTRA_JUCE_GIT_REPOSITORY, ZINTRA_JUCE_GIT_COMMIT, ... from the pinned release.
set(zintra_juce_release "${PROJECT_SOURCE_DIR}/scripts/lib/juce-release.env")
file(STRINGS "${zintra_juce_release}" release_lines REGEX "^JUCE_[A-Z0-9_]+=")
foreach(line IN LISTS release_lines)
    string(REGEX MATCH "^([A-Z0-9_]+)=(.*)$" _ "${line}")
    set(ZINTRA_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()
set(zintra_apply_juce_patches "${PROJECT_SOURCE_DIR}/scripts/lib/apply-juce-patches.cmake")
file(GLOB zintra_juce_patches "${PROJECT_SOURCE_DIR}/patches/juce/*.patch")
# A changed pin or patch configures again, which brings the tree up to date.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${zintra_juce_release}" ${zintra_juce_patches})

set(zintra_juce_from_debian OFF)
if(EXISTS /etc/debian_version)
    set(fetch_juce "${PROJECT_SOURCE_DIR}/scripts/fetch-juce.sh")
    execute_process(COMMAND "${fetch_juce}" --path OUTPUT_VARIABLE debian_tree OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT ZINTRA_JUCE_DIR OR ZINTRA_JUCE_DIR STREQUAL debian_tree)
        execute_process(COMMAND "${fetch_juce}"
                        OUTPUT_VARIABLE fetched_tree OUTPUT_STRIP_TRAILING_WHITESPACE
                        RESULT_VARIABLE fetch_result)
        if(fetch_result EQUAL 0)
            set(ZINTRA_JUCE_DIR "${fetched_tree}" CACHE PATH "JUCE source tree with the project's patches" FORCE)
            set(zintra_juce_from_debian ON)
        elseif(ZINTRA_JUCE_DIR)
            message(FATAL_ERROR "scripts/fetch-juce.sh could not bring ${ZINTRA_JUCE_DIR} up to date (its messages are above)")
        else()
            message(STATUS "Debian's JUCE source package could not be used; fetching JUCE ${ZINTRA_JUCE_GIT_COMMIT}")
        endif()
    endif()
endif()

if(NOT ZINTRA_JUCE_DIR)
    include(FetchContent)
    find_package(Git REQUIRED)
    FetchContent_Declare(juce
        GIT_REPOSITORY ${ZINTRA_JUCE_GIT_REPOSITORY}
        GIT_TAG ${ZINTRA_JUCE_GIT_COMMIT}
        GIT_SHALLOW FALSE
        PATCH_COMMAND "${CMAKE_COMMAND}" -D JUCE_TREE=<SOURCE_DIR> -P "${zintra_apply_juce_patches}")
    if(POLICY CMP0169)
        cmake_policy(SET CMP0169 OLD)   # populated by hand: JUCE is added below with its settings
    endif()
    FetchContent_GetProperties(juce)
    if(NOT juce_POPULATED)
        FetchContent_Populate(juce)
    endif()
    set(ZINTRA_JUCE_DIR "${juce_SOURCE_DIR}" CACHE PATH "JUCE source tree with the project's patches" FORCE)
endif()

if(NOT EXISTS "${ZINTRA_JUCE_DIR}/modules/juce_core/juce_core.h")
    message(FATAL_ERROR "ZINTRA_JUCE_DIR (${ZINTRA_JUCE_DIR}) is not a JUCE source tree")
endif()

# fetch-juce.sh has just checked its tree; any other must carry every patch too, in every file it
# changes.
if(NOT zintra_juce_from_debian)
    execute_process(COMMAND "${CMAKE_COMMAND}" -D "JUCE_TREE=${ZINTRA_JUCE_DIR}" -D MODE=check -P "${zintra_apply_juce_patches}"
                    RESULT_VARIABLE check_result OUTPUT_QUIET ERROR_VARIABLE check_report)
    if(NOT check_result EQUAL 0)
        string(REGEX REPLACE "\nCMake Error.*" "" check_report "${check_report}")
        string(STRIP "${check_report}" check_report)
        message(WARNING "${check_report}\nApply the patches to a pristine JUCE ${ZINTRA_JUCE_VERSION} tree with: "
                        "cmake -D JUCE_TREE=<tree> -P ${zintra_apply_juce_patches} (a tree CMake fetched: "
                        "delete it and configure again)")
    endif()
endif()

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
string(REPLACE "." "\\." version_pattern "${ZINTRA_JUCE_VERSION}")
if(NOT juce_project_line MATCHES "VERSION ${version_pattern}[ )]")
    message(WARNING "Zintra is built and tested with JUCE ${ZINTRA_JUCE_VERSION}; ${ZINTRA_JUCE_DIR} holds: ${juce_project_line}")
endif()

# Settings every target that compiles JUCE modules shares. A parameter change made on the audio
# thread reaches its listeners without a lock, and an attachment takes it to the message thread
# without posting a message (patches/juce/0007); on X11 whether a window is hidden is remembered,
# not asked of the server for every moved component (patches/juce/0012), the message queue wakes its
# thread with one byte however many messages wait (0013), a plug-in's own message thread sleeps
# until something is ready instead of waking every millisecond (0015), an opaque window's back
# buffer is not cleared before it is painted (0016), a picture is copied into it with packed rows
# (0017) and only where a repaint's rectangles reach (0018), a number's text is written without
# building a stream for it (0019; not on Apple platforms, whose libc++ has the function it needs
# only from macOS 13.3), the timer thread sleeps until the next timer instead of waiting for each
# message's callbacks (0020), a repaint asks the X server for one completion event rather than one
# for each of its rectangles (0021), the value-tree state can be flushed at the display's frame,
# which slows its own timer (0022), and a window waiting for its last repaint's completion looks
# only among the events already read, not in the socket at every frame (0023). As 0007, 0012 and
# 0022 change class layouts, every target that compiles the modules defines them all.
function(zintra_juce_settings target scope)
    target_compile_definitions(${target} ${scope}
        JUCE_REALTIME_PARAMETER_NOTIFICATIONS=1
        JUCE_X11_CACHE_HIDDEN_STATE=1
        JUCE_LINUX_ONE_WAKE_BYTE_PER_MESSAGE_QUEUE=1
        JUCE_LINUX_PLUGIN_MESSAGE_THREAD_WAITS_FOR_EVENTS=1
        JUCE_X11_OPAQUE_WINDOWS_PAINT_WITHOUT_CLEARING=1
        JUCE_SOFTWARE_RENDERER_PACKED_RGB_TO_ARGB_ROWS=1
        JUCE_SOFTWARE_RENDERER_IMAGES_IN_RECTANGLE_CLIPS=1
        JUCE_TIMER_THREAD_DOES_NOT_WAIT_FOR_CALLBACKS=1
        JUCE_X11_ONE_COMPLETION_EVENT_PER_REPAINT=1
        JUCE_VALUE_TREE_STATE_FLUSHES_ON_REQUEST=1
        JUCE_X11_PENDING_PAINTS_SEARCH_ONLY_QUEUED_EVENTS=1
        # Apple's libc++ has floating-point std::to_chars from macOS 13.3 only.
        $<$<NOT:$<PLATFORM_ID:Darwin>>:JUCE_STRING_FROM_DOUBLE_WITH_TO_CHARS=1>
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        ${zintra_system_lib_defs})
    if(ZINTRA_JUCE_SYSTEM_LIBS)
        target_link_libraries(${target} ${scope} ZLIB::ZLIB PNG::PNG JPEG::JPEG)
    endif()
endfunction()
