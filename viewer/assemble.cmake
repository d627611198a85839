# Assembles the viewer page from its sources into the one document that is served:
#   cmake -DOUTPUT=<page.html> -P viewer/assemble.cmake
# The frame (page.html) holds the markup; its line @STYLE@ becomes the style sheet and its line
# @SCRIPT@ the script's parts, in the order parts.cmake gives. Only CMake is needed, so every
# build of the launcher (MinGW's too) assembles the page the same way.
include("${CMAKE_CURRENT_LIST_DIR}/parts.cmake")
set(here "${CMAKE_CURRENT_LIST_DIR}")

file(READ "${here}/${PAGE_FRAME}" page)
file(READ "${here}/${PAGE_STYLE}" style)
set(script "")
foreach(part IN LISTS PAGE_SCRIPT)
  file(READ "${here}/${part}" text)
  string(APPEND script "${text}")
endforeach()
string(REPLACE "@STYLE@\n" "${style}" page "${page}")
string(REPLACE "@SCRIPT@\n" "${script}" page "${page}")

# Rewriting an unchanged page would embed it again on every build.
file(WRITE "${OUTPUT}.tmp" "${page}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${OUTPUT}.tmp" "${OUTPUT}")
file(REMOVE "${OUTPUT}.tmp")
