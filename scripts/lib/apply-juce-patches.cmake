# Applies the project's JUCE patches (patches/juce/*.patch, in name order) to a JUCE source tree, or
# checks that a tree carries them all. Both ways of getting JUCE use it: scripts/fetch-juce.sh on
# Debian's tarball, and cmake/Juce.cmake on its clone of JUCE's repository.
#
#   cmake -D JUCE_TREE=DIR [-D MODE=apply|check] [-D PATCH_DIR=DIR] -P apply-juce-patches.cmake
#
#   apply  (the default) applies the patches one at a time with git apply, which takes no fuzz: every
#          context line must match. A hunk that matches only some lines away from where it says
#          stops it as well, as the patches are made for one release of JUCE. When a patch stops it,
#          the ones it had applied are taken back out, so the tree is left as it was found. A tree
#          that already carries the whole set is left alone.
#   check  succeeds when the tree carries every patch in full: the whole set, last patch first,
#          applies in reverse (git apply --check -R). That takes every line each patch adds, in every
#          file it touches, in its place, and every line it removes gone.
#
# PATCH_DIR (default: the checkout's patches/juce) lets a set be tried before it replaces that one.
# Needs git. Outside a repository git apply changes plain files, as patch does; in a clone of JUCE it
# changes the working tree only.

cmake_minimum_required(VERSION 3.22)

if(NOT JUCE_TREE)
    message(FATAL_ERROR "usage: cmake -D JUCE_TREE=DIR [-D MODE=apply|check] -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
if(NOT MODE)
    set(MODE apply)
endif()
if(NOT MODE MATCHES "^(apply|check)$")
    message(FATAL_ERROR "MODE is \"${MODE}\"; use apply or check")
endif()
if(NOT PATCH_DIR)
    set(PATCH_DIR "${CMAKE_CURRENT_LIST_DIR}/../../patches/juce")
endif()

get_filename_component(JUCE_TREE "${JUCE_TREE}" ABSOLUTE)
get_filename_component(PATCH_DIR "${PATCH_DIR}" ABSOLUTE)
if(NOT EXISTS "${JUCE_TREE}/modules/juce_core/juce_core.h")
    message(FATAL_ERROR "${JUCE_TREE} is not a JUCE source tree")
endif()

file(GLOB patches "${PATCH_DIR}/*.patch")   # sorted by name
if(NOT patches)
    message(FATAL_ERROR "no patches in ${PATCH_DIR}")
endif()
set(reversed ${patches})
list(REVERSE reversed)

find_program(GIT_EXECUTABLE NAMES git)
if(NOT GIT_EXECUTABLE)
    message(FATAL_ERROR "applying the JUCE patches needs git")
endif()

# git looks for a repository no higher than the tree itself, so where the tree sits (a build
# directory inside a checkout, a home directory kept in git) lends it no repository, attributes or
# configuration. Line ends are left as they are: JUCE's files end their lines with CRLF, and so do
# the patches' lines.
get_filename_component(tree_parent "${JUCE_TREE}" DIRECTORY)
set(ENV{GIT_CEILING_DIRECTORIES} "${tree_parent}")
set(git_apply "${GIT_EXECUTABLE}" -c core.autocrlf=false apply --whitespace=nowarn)

function(patch_names out)
    set(names "")
    foreach(patch IN LISTS ARGN)
        get_filename_component(name "${patch}" NAME)
        list(APPEND names "${name}")
    endforeach()
    string(REPLACE ";" ", " names "${names}")
    set(${out} "${names}" PARENT_SCOPE)
endfunction()

# Whether the whole set is in the tree: git applies the reversed patches one after the other in memory.
function(set_is_applied out)
    execute_process(COMMAND ${git_apply} --check -R ${reversed}
                    WORKING_DIRECTORY "${JUCE_TREE}" RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
    if(result EQUAL 0)
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
        set(check_errors "${errors}" PARENT_SCOPE)
    endif()
endfunction()

set_is_applied(applied)

if(MODE STREQUAL "check")
    if(applied)
        return()
    endif()
    # Each patch on its own, to name the ones missing; overlapping patches could mislead this, which
    # is why the verdict above takes them all in turn.
    set(missing "")
    foreach(patch IN LISTS reversed)
        execute_process(COMMAND ${git_apply} --check -R "${patch}"
                        WORKING_DIRECTORY "${JUCE_TREE}" RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
        if(NOT result EQUAL 0)
            list(PREPEND missing "${patch}")
        endif()
    endforeach()
    patch_names(missing_names ${missing})
    message(NOTICE "${JUCE_TREE} does not fully carry: ${missing_names}\n${check_errors}")
    message(FATAL_ERROR "the JUCE tree does not carry every patch in ${PATCH_DIR}")
endif()

if(applied)
    message(STATUS "${JUCE_TREE} already carries every patch in ${PATCH_DIR}")
    return()
endif()

# Takes the patches applied so far (in `done`, last first) back out, then stops with `why`.
set(done "")
function(take_back_and_fail why)
    foreach(patch IN LISTS done)
        execute_process(COMMAND ${git_apply} -R "${patch}" WORKING_DIRECTORY "${JUCE_TREE}" RESULT_VARIABLE undo_result)
        if(NOT undo_result EQUAL 0)
            get_filename_component(name "${patch}" NAME)
            message(NOTICE "could not take ${name} back out of ${JUCE_TREE}")
        endif()
    endforeach()
    message(NOTICE "${why}")
    message(FATAL_ERROR "the JUCE patches were not applied; ${JUCE_TREE} is as it was")
endfunction()

foreach(patch IN LISTS patches)
    get_filename_component(name "${patch}" NAME)
    # git apply -v tells of each hunk that matched away from its line ("Hunk #2 succeeded at 3599
    # (offset -10 lines)").
    execute_process(COMMAND ${git_apply} --check -v "${patch}"
                    WORKING_DIRECTORY "${JUCE_TREE}" RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
    if(NOT result EQUAL 0)
        take_back_and_fail("${name} does not apply to ${JUCE_TREE}:\n${report}")
    endif()
    string(REGEX MATCHALL "Hunk #[0-9]+ succeeded at [0-9]+ \\(offset -?[0-9]+ lines?\\)" offsets "${report}")
    if(offsets)
        string(REPLACE ";" "\n  " offsets "${offsets}")
        take_back_and_fail("${name} matches ${JUCE_TREE} only away from its lines:\n  ${offsets}")
    endif()
    execute_process(COMMAND ${git_apply} "${patch}"
                    WORKING_DIRECTORY "${JUCE_TREE}" RESULT_VARIABLE result ERROR_VARIABLE report)
    if(NOT result EQUAL 0)
        take_back_and_fail("${name} does not apply to ${JUCE_TREE}:\n${report}")
    endif()
    list(PREPEND done "${patch}")
endforeach()

set_is_applied(applied)
if(NOT applied)
    take_back_and_fail("the patches went in, yet do not all come back out:\n${check_errors}")
endif()
list(LENGTH patches count)
message(STATUS "applied ${count} patches to ${JUCE_TREE}")
