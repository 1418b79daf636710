# JUCE built for the host side: VST3 hosting switched on, for the programs that load Zintra.vst3 the
# way a host does and compare it with the processor run in-process. The plug-in itself never carries
# hosting code, so these modules are compiled separately from the plug-in's; without optimisation,
# as the programs are test harnesses (float arithmetic rounds the same at every level: no
# contraction, SSE only).
get_property(plugin_sources GLOBAL PROPERTY ZINTRA_PLUGIN_SOURCES)
add_library(zintra_host_juce STATIC ${plugin_sources})
target_link_libraries(zintra_host_juce PRIVATE
    juce::juce_audio_processors
    zintra_background
    FastFloat::fast_float
    PUBLIC zintra_effects)
zintra_juce_settings(zintra_host_juce PUBLIC)
target_compile_definitions(zintra_host_juce
    PUBLIC
        JUCE_PLUGINHOST_VST3=1
        JUCE_STANDALONE_APPLICATION=1
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    INTERFACE
        $<TARGET_PROPERTY:zintra_host_juce,COMPILE_DEFINITIONS>)
target_include_directories(zintra_host_juce
    PUBLIC ${PROJECT_SOURCE_DIR}
    INTERFACE $<TARGET_PROPERTY:zintra_host_juce,INCLUDE_DIRECTORIES>)
# The plug-in's own build checks the warnings of these sources.
zintra_no_warnings(zintra_host_juce)
if(NOT MSVC)
    target_compile_options(zintra_host_juce PRIVATE -O0)
endif()
