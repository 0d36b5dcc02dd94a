# Writes the scene JSON into a C++ source as a byte array, so any text survives.
file(READ ${INPUT} content HEX)
string(LENGTH "${content}" hexLength)
math(EXPR byteCount "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp
"// Generated from assets/scenes/farm.json; do not edit.\n#include <string_view>\n\nnamespace orchard {\nnamespace {\nconst char kBytes[] = {\n${bytes}0x00};\n}  // namespace\n\nstd::string_view BuiltinSceneText() { return {kBytes, ${byteCount}}; }\n\n}  // namespace orchard\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
