# Settings for macOS and Windows, from CMake's and JUCE's documented options. Included before
# project(), as CMake reads the macOS ones when it sets up the compilers. Only the Linux build is
# made and tested on this project's machines.
#
# macOS: one universal bundle (arm64 and x86_64) for macOS 10.11, the oldest deployment target
# JUCE 8.0.6 supports. JUCE ad-hoc signs the bundle after every build (its checkBundleSigning step),
# so Apple silicon loads it as it is; a release is signed with a Developer ID on top.
set(CMAKE_OSX_ARCHITECTURES "arm64;x86_64" CACHE STRING "macOS architectures of the bundle")
set(CMAKE_OSX_DEPLOYMENT_TARGET "10.11" CACHE STRING "Oldest macOS the bundle runs on")

# Windows: the MSVC settings sit with the other compiler settings in CompilerSettings.cmake.
