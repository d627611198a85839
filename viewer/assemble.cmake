# Assembles the viewer page from its sources into the one document that is served:
#   cmake -DOUTPUT=<page.html> -P viewer/assemble.cmake
# The frame (page.html) holds the markup; its line @STYLE@ becomes the style sheet and its line
# @SCRIPT@ the script's parts, in the order parts.cmake gives, each between comment lines that
# name its file ("Begin file script/tabs.js", "End file …"), so that a line of the page leads back
# to its source. Only CMake is needed, so every build of the launcher (MinGW's too) assembles the
# page the same way. Nobody edits the result.
include("${CMAKE_CURRENT_LIST_DIR}/parts.cmake")
set(here "${CMAKE_CURRENT_LIST_DIR}")

file(READ "${here}/${PAGE_FRAME}" page)
# A source between its markers, which CSS and JavaScript both read as comments.
function(marked name into)
  file(READ "${here}/${name}" text)
  set(${into} "/******** Begin file ${name} ********/\n${text}/******** End file ${name} ********/\n"
      PARENT_SCOPE)
endfunction()

marked(${PAGE_STYLE} style)
set(script "")
foreach(part IN LISTS PAGE_SCRIPT)
  marked(${part} text)
  string(APPEND script "${text}")
endforeach()
string(REPLACE "@STYLE@\n" "${style}" page "${page}")
string(REPLACE "@SCRIPT@\n" "${script}" page "${page}")

# Rewriting an unchanged page would embed it again on every build.
file(WRITE "${OUTPUT}.tmp" "${page}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${OUTPUT}.tmp" "${OUTPUT}")
file(REMOVE "${OUTPUT}.tmp")
