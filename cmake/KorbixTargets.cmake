# The build is split in three:
#  - korbix_options: the framework settings every translation unit must agree on;
#  - korbix_shared:  our own code (model, core, widgets, ui, resources), compiled once
#                    as objects and linked into both plug-ins, the tests and the tools;
#  - korbix_juce:    the framework modules compiled once for tests, benchmarks and tools
#                    (each plug-in compiles its own copy together with its wrapper).

add_library(korbix_options INTERFACE)
target_compile_definitions(korbix_options INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_FORCE_USE_LEGACY_PARAM_IDS=1
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1)
target_compile_options(korbix_options INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>)

# Debian's framework uses the system's image and font libraries without linking them.
add_library(korbix_system_libs INTERFACE)
if(WIN32)
    # Cross-built: pkg-config would answer with this machine's Linux libraries. The image
    # libraries come as static Windows builds (tools/build-windows.sh); fonts and audio are the
    # system's own there.
    set(ZLIB_USE_STATIC_LIBS ON)
    find_package(ZLIB REQUIRED)
    find_package(PNG REQUIRED)
    find_package(JPEG REQUIRED)
    target_link_libraries(korbix_system_libs INTERFACE PNG::PNG JPEG::JPEG ZLIB::ZLIB)
else()
    pkg_check_modules(KORBIX_SYS REQUIRED IMPORTED_TARGET alsa freetype2 libpng libjpeg zlib)
    target_link_libraries(korbix_system_libs INTERFACE PkgConfig::KORBIX_SYS)
endif()

set(KORBIX_JUCE_MODULES
    juce::juce_audio_basics
    juce::juce_audio_devices
    juce::juce_audio_formats
    juce::juce_audio_processors
    juce::juce_audio_utils
    juce::juce_core
    juce::juce_data_structures
    juce::juce_events
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra)

# Embedded resources (artwork, font, factory tables): whatever resources/ holds as data.
file(GLOB KORBIX_RESOURCE_FILES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/resources/*.png
    ${CMAKE_SOURCE_DIR}/resources/*.ttf
    ${CMAKE_SOURCE_DIR}/resources/*.bin)
if(KORBIX_RESOURCE_FILES)
    juce_add_binary_data(korbix_binary_data HEADER_NAME KorbixBinaryData.h NAMESPACE KorbixData
        SOURCES ${KORBIX_RESOURCE_FILES})
    set_target_properties(korbix_binary_data PROPERTIES POSITION_INDEPENDENT_CODE ON)
    # The framework's rule depends only on the list of files: a changed resource re-runs the
    # configure step, which rewrites that list, so the new bytes get embedded.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KORBIX_RESOURCE_FILES})
endif()

# The framework modules, compiled once for everything that is not a plug-in.
add_library(korbix_juce STATIC)
target_link_libraries(korbix_juce
    PRIVATE ${KORBIX_JUCE_MODULES}
    PUBLIC korbix_options juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)
target_compile_definitions(korbix_juce PUBLIC
    JUCE_PLUGINHOST_VST3=1
    JUCE_STANDALONE_APPLICATION=1)
set_target_properties(korbix_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(korbix_juce PUBLIC korbix_system_libs)
# Users of the framework objects see the modules' headers and settings without compiling them again.
target_include_directories(korbix_juce INTERFACE
    $<TARGET_PROPERTY:korbix_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(korbix_juce INTERFACE
    $<TARGET_PROPERTY:korbix_juce,COMPILE_DEFINITIONS>)

# Our own code, compiled once.
file(GLOB KORBIX_SHARED_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/model/*.cpp
    ${CMAKE_SOURCE_DIR}/core/*.cpp
    ${CMAKE_SOURCE_DIR}/widgets/*.cpp
    ${CMAKE_SOURCE_DIR}/ui/*.cpp)
list(FILTER KORBIX_SHARED_SOURCES EXCLUDE REGEX ".*/core/KorbixPluginEntry\\.cpp$")
add_library(korbix_shared OBJECT ${KORBIX_SHARED_SOURCES})
target_include_directories(korbix_shared PUBLIC
    ${CMAKE_SOURCE_DIR}/model ${CMAKE_SOURCE_DIR}/core ${CMAKE_SOURCE_DIR}/widgets ${CMAKE_SOURCE_DIR}/ui)
target_include_directories(korbix_shared PRIVATE $<TARGET_PROPERTY:korbix_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(korbix_shared PRIVATE
    $<TARGET_PROPERTY:korbix_juce,COMPILE_DEFINITIONS>)
target_link_libraries(korbix_shared PUBLIC korbix_options)
if(TARGET korbix_binary_data)
    target_link_libraries(korbix_shared PUBLIC korbix_binary_data)
    target_compile_definitions(korbix_shared PUBLIC KORBIX_HAS_BINARY_DATA=1)
endif()
set_target_properties(korbix_shared PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_options(korbix_shared PRIVATE -Wall -Wextra -Wno-deprecated-declarations)
if(KORBIX_FUZZ)
    # Coverage feedback must come from our own code, not only from the fuzz entry points.
    target_compile_options(korbix_shared PRIVATE -fsanitize=fuzzer-no-link)
endif()

# What tests, benchmarks, fuzzers and tools link: our code plus the framework objects.
add_library(korbix_engine INTERFACE)
target_link_libraries(korbix_engine INTERFACE korbix_shared $<TARGET_OBJECTS:korbix_shared> korbix_juce)

if(KORBIX_BUILD_PLUGINS)
    include(cmake/KorbixPlugins.cmake)
endif()

if(KORBIX_BUILD_TESTS)
    enable_testing()
    add_subdirectory(tests)
    # Benchmarks run on the build machine only.
    if(NOT CMAKE_CROSSCOMPILING)
        add_subdirectory(bench)
    endif()
    add_subdirectory(tools)
endif()
