# Cross-compiles for Windows x64 with Debian's MinGW-w64 (GCC, posix threads: the framework
# uses std::thread and std::mutex, which the win32-threads flavour lacks).
#
# Static copies of the codecs the framework is repacked without are looked for under
# PLINTH_WINDOWS_DEPENDENCIES (include/, lib/, lib/pkgconfig/), as built by
# tools/windows/build-dependencies.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(PLINTH_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PLINTH_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PLINTH_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PLINTH_MINGW_TRIPLE}-windres)

# try_compile projects read the toolchain file again and need the same search roots.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PLINTH_WINDOWS_DEPENDENCIES)

set(CMAKE_FIND_ROOT_PATH /usr/${PLINTH_MINGW_TRIPLE} ${PLINTH_WINDOWS_DEPENDENCIES})
# Build tools (the framework's juceaide, Python, cjpeg) run on this machine; headers and
# libraries come only from the Windows roots, never from the build machine's /usr.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the Windows libraries' files (zlib's comes with libz-mingw-w64-dev).
set(ENV{PKG_CONFIG_LIBDIR} "${PLINTH_WINDOWS_DEPENDENCIES}/lib/pkgconfig:/usr/${PLINTH_MINGW_TRIPLE}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# The framework's CMake package is architecture-independent, but lives under the build
# machine's library folder, which the roots above hide.
if(NOT JUCE_DIR)
    file(GLOB _plinth_juce_dirs /usr/lib/x86_64-linux-gnu/cmake/JUCE-*)
    if(_plinth_juce_dirs)
        list(GET _plinth_juce_dirs 0 _plinth_juce_dir)
        set(JUCE_DIR ${_plinth_juce_dir} CACHE PATH "The framework's CMake package")
    endif()
endif()
