# The two deliverables. Their identity (codes, names, IDs derived from them) is stored by
# hosts in saved projects: never change these values.

set(KORBIX_COMMON_PLUGIN_ARGS
    COMPANY_NAME "Zarn Zazir"
    PLUGIN_MANUFACTURER_CODE Zazr
    VERSION 3.0.2
    FORMATS VST3
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT TRUE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CAN_REPLACE_VST2 FALSE)

if(KORBIX_INSTALL_TO_USER)
    list(APPEND KORBIX_COMMON_PLUGIN_ARGS COPY_PLUGIN_AFTER_BUILD TRUE)
endif()

function(korbix_add_plugin target product code is_synth categories variant)
    juce_add_plugin(${target}
        ${KORBIX_COMMON_PLUGIN_ARGS}
        PRODUCT_NAME "${product}"
        PLUGIN_NAME "${product}"
        PLUGIN_CODE ${code}
        IS_SYNTH ${is_synth}
        VST3_CATEGORIES ${categories})
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/core/KorbixPluginEntry.cpp)
    target_compile_definitions(${target} PRIVATE
        KORBIX_CONTROL_VARIANT=${variant}
        "JucePlugin_PreferredChannelConfigurations={1,1}")
    target_link_libraries(${target}
        PRIVATE korbix_shared korbix_system_libs ${KORBIX_JUCE_MODULES}
        PUBLIC juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)
    target_compile_options(${target} PRIVATE -Wno-deprecated-declarations)
    # The framework's default LTO links each plug-in serially; one-file changes should relink fast.
    set_target_properties(${target} ${target}_VST3 PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF)
    # A host's dlopen must never meet an unresolved symbol.
    target_link_options(${target}_VST3 PRIVATE -Wl,--no-undefined)
    # The help page that the scan's link opens lies in the bundle's Resources folder. It is put
    # there before linking, so that the framework's copy step after the build takes it along.
    set(help_page ${CMAKE_SOURCE_DIR}/resources/help/connecting-the-synthesizer.html)
    get_target_property(bundle ${target}_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
    add_custom_command(TARGET ${target}_VST3 PRE_LINK
        COMMAND ${CMAKE_COMMAND} -E make_directory "${bundle}/Contents/Resources"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "${help_page}" "${bundle}/Contents/Resources/"
        VERBATIM)
    set_property(TARGET ${target}_VST3 APPEND PROPERTY LINK_DEPENDS ${help_page})
endfunction()

korbix_add_plugin(KorbixInstrument "Stelvar Korbix" Kbx3 TRUE "Instrument;Synth" 0)
korbix_add_plugin(KorbixControl "Stelvar Korbix Control" Kbxc FALSE "Fx" 1)
