# Turns the viewer page into a C++ source holding its bytes, run as
# `cmake -DINPUT=<page> -DOUTPUT=<cpp> -P embed_page.cmake`. Only CMake is
# needed, so MinGW and MSVC builds embed the page the same way.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")

# 32 bytes to a line keeps every compiler's line limits far away.
string(REPEAT "[0-9a-f]" 64 line_of_hex)
string(REGEX REPLACE "(${line_of_hex})" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")

# The trailing zero keeps the array non-empty for an empty page; it is not
# counted in the size.
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT} at build time; do not edit.
#include \"page_bytes.hpp\"

namespace wayloom {
const unsigned char kPageBytes[] = {
${bytes}0x00};
const std::size_t kPageSize = ${size};
}  // namespace wayloom
")
# Rewriting an unchanged file would recompile it on every build.
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${OUTPUT}.tmp" "${OUTPUT}")
file(REMOVE "${OUTPUT}.tmp")
