# processor/ and editor/ add their sources to the plug-in's shared code (the Zintra target) with
# zintra_add_plugin_sources. The list is kept too, for the tests' own JUCE build with VST3 hosting,
# which compiles the same sources once more.
function(zintra_add_plugin_sources)
    list(TRANSFORM ARGN PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/" OUTPUT_VARIABLE sources)
    target_sources(Zintra PRIVATE ${sources})
    set_source_files_properties(${sources} TARGET_DIRECTORY Zintra
                                PROPERTIES COMPILE_OPTIONS "${ZINTRA_EXACT_FLOAT_OPTIONS}")
    set_property(GLOBAL APPEND PROPERTY ZINTRA_PLUGIN_SOURCES ${sources})
endfunction()
