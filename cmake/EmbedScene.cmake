# Writes the scene JSON into a C++ source as a byte array, so any text survives.
# FUNCTION and SOURCE name another embedded file's function and origin (the sound file).
if(NOT DEFINED FUNCTION)
  set(FUNCTION BuiltinSceneText)
endif()
if(NOT DEFINED SOURCE)
  set(SOURCE "assets/scenes/farm.json")
endif()
file(READ ${INPUT} content HEX)
string(LENGTH "${content}" hexLength)
math(EXPR byteCount "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp
"// Generated from ${SOURCE}; do not edit.\n#include <string_view>\n\nnamespace orchard {\nnamespace {\nconst char kBytes[] = {\n${bytes}0x00};\n}  // namespace\n\nstd::string_view ${FUNCTION}() { return {kBytes, ${byteCount}}; }\n\n}  // namespace orchard\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
