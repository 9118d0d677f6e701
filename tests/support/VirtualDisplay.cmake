# Test programs that need an X display run under a virtual one of their own
# (with-virtual-display.sh beside this file). PLINTH_VIRTUAL_DISPLAY is the command to put
# before theirs; it is empty where Xvfb or xauth is not installed.
find_program(PLINTH_XVFB Xvfb)
find_program(PLINTH_XAUTH xauth)

if(PLINTH_XVFB AND PLINTH_XAUTH)
    set(PLINTH_VIRTUAL_DISPLAY bash ${CMAKE_CURRENT_LIST_DIR}/with-virtual-display.sh)
else()
    set(PLINTH_VIRTUAL_DISPLAY "")
endif()
