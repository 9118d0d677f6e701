# The processor side with the framework modules it uses, compiled by clang with sanitizers
# for a build directory of its own (the fuzz targets, the race check).
#
#   plinth_add_instrumented_code(<target> SANITIZERS <compile and link flags>...)
#
# makes the static library <target> of every source in PLINTH_SOURCES; whatever links it
# is built with the same flags.
function(plinth_add_instrumented_code target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SANITIZERS")

    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "The sanitizer builds need clang: configure with CC=clang CXX=clang++")
    endif()

    add_library(${target} STATIC ${PLINTH_SOURCES})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${PLINTH_GENERATED_DIR})
    target_compile_options(${target} PUBLIC ${ARG_SANITIZERS} -g -O1 -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC ${ARG_SANITIZERS})
    target_compile_definitions(${target} PUBLIC
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_STANDALONE_APPLICATION=1
        ${PLINTH_JUCE_DEFINITIONS}
        JUCE_USE_CURL=0)
    target_link_libraries(${target}
        PRIVATE
            ${PLINTH_JUCE_MODULES}
        PUBLIC
            PlinthVantaResources
            PlinthVantaArtwork
            PkgConfig::PLINTH_SYSTEM_LIBS)
    target_include_directories(${target} PUBLIC
        $<TARGET_PROPERTY:juce::juce_audio_processors,INTERFACE_INCLUDE_DIRECTORIES>)
endfunction()
