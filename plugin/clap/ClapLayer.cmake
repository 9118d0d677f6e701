# The CLAP client layer's sources and the CLAP headers, for the module and for the programs
# that compile the layer in process (the client-layer tests and the race check), so that
# each builds the same files. The headers come from the system (dpf-source ships CLAP 1.1.1);
# they are platform-neutral, so the Windows cross build takes them from the build machine's
# tree that the toolchain's search roots otherwise hide.
find_path(PLINTH_CLAP_INCLUDE_DIR clap/entry.h
    PATHS /usr/share/dpf/distrho/src
    NO_DEFAULT_PATH
    NO_CMAKE_FIND_ROOT_PATH
    REQUIRED)

set(PLINTH_CLAP_LAYER_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ClapEditorView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClapJuceRuntime.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClapParameterOutbox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClapParameters.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClapPlayHead.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClapPluginInstance.cpp)

# The one part that differs between the platforms: how the editor lives in a host's window.
if(PLINTH_WINDOWS)
    list(APPEND PLINTH_CLAP_LAYER_SOURCES ${CMAKE_CURRENT_LIST_DIR}/ClapWindowSystemWin32.cpp)
else()
    list(APPEND PLINTH_CLAP_LAYER_SOURCES ${CMAKE_CURRENT_LIST_DIR}/ClapWindowSystemX11.cpp)
endif()
