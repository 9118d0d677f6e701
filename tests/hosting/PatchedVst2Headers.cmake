# The VST2 interface headers declare the speaker array without a size, which the host side
# of the framework indexes as eight entries: a host gets a patched copy of its own.
# plinth_write_patched_vst2_headers(<folder>) writes it as <folder>/pluginterfaces/vst2.x/.
function(plinth_write_patched_vst2_headers folder)
    file(READ /usr/include/pluginterfaces/fst/fst.h header)
    string(REPLACE "speakers[];" "speakers[8];" header "${header}")
    file(WRITE ${folder}/pluginterfaces/vst2.x/fst.h "${header}")
    file(WRITE ${folder}/pluginterfaces/vst2.x/aeffect.h "#pragma once\n#define FST2VST 1\n#include \"fst.h\"\n")
    file(WRITE ${folder}/pluginterfaces/vst2.x/aeffectx.h "#pragma once\n#define FST2VST 1\n#include \"fst.h\"\n")
endfunction()
