# The editor's sources and the embedded background picture, for the plug-in and the tools that
# build the processor. Included from the top-level CMakeLists.txt.
set(ZINTRA_EDITOR_SOURCES
    editor/PluginEditor.cpp
    editor/XYPad.cpp
    editor/CustomLNF.cpp)

# background::background_png and background::background_pngSize
juce_add_binary_data(zintra_background
    NAMESPACE background
    HEADER_NAME BackgroundData.h
    SOURCES ${PROJECT_SOURCE_DIR}/resources/background.png)
set_target_properties(zintra_background PROPERTIES POSITION_INDEPENDENT_CODE ON)
