# The layer check run on a throw-away tree of three layers: every include that reaches the top
# layer from the middle one, however it is spelt, must fail the check; the allowed ones must pass.
#   cmake [-DCHECK=<check_layers.cmake>] [-DWORK=<scratch folder>] -P check_layers_test.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT CHECK)
  get_filename_component(CHECK "${CMAKE_CURRENT_LIST_DIR}/../../cmake/check_layers.cmake" ABSOLUTE)
endif()
if(NOT WORK)
  set(WORK "${CMAKE_CURRENT_BINARY_DIR}/layers-check-work")
endif()
set(tree "${WORK}/collusion")
set(rules "base=base run=run,summary,base summary=summary,base")

# A fresh tree whose summary/probe.cpp holds the given lines; the check's status and output.
function(check_probe text status output)
  file(REMOVE_RECURSE "${WORK}")
  file(WRITE "${tree}/base/text.h" "#pragma once\n")
  file(WRITE "${tree}/summary/csv.h" "#pragma once\n#include \"base/text.h\"\n")
  file(WRITE "${tree}/run/study.h" "#pragma once\n#include \"summary/csv.h\"\n#include \"../base/text.h\"\n")
  file(WRITE "${tree}/summary/probe.cpp" "// probe\n${text}\nint probe() { return 0; }\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DROOT=${tree}" "-DRULES=${rules}" "-DSTAMP=${WORK}/stamp"
                  -P "${CHECK}" RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${status} "${result}" PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

set(failures "")

set(allowed
    "#include \"base/text.h\""
    "#include \"summary/csv.h\""
    "#include \"csv.h\""
    "#include \"./csv.h\""
    "#include \"../base/text.h\""
    "#include \"..\\base\\text.h\""
    "  #  include \"base/text.h\""
    "#include <vector>"
    "#include <sys/stat.h>"
    "#include \"temp_dir.h\""
    "// #include \"run/study.h\""
    "/* #include \"run/study.h\" */"
    "const char* text = \"#include \\\"run/study.h\\\"\"")
foreach(text IN LISTS allowed)
  check_probe("${text}" status output)
  if(NOT status EQUAL 0)
    string(APPEND failures "\n  rejected: ${text}\n${output}")
  endif()
endforeach()

set(forbidden
    "#include \"run/study.h\""
    "#include \"../run/study.h\""
    "#include \"./../run/study.h\""
    "#include \"../summary/../run/study.h\""
    "#include \"../../collusion/run/study.h\""
    "#include \"..\\run\\study.h\""
    "#include \"base/../run/study.h\""
    "  #include \"run/study.h\""
    "\t#include \"run/study.h\""
    "#  include \"run/study.h\""
    "# \tinclude \"run/study.h\""
    "   #   include   \"../run/study.h\""
    "#include <run/study.h>"
    "#include_next \"run/study.h\""
    "#include/* why */\"run/study.h\""
    "#include \"../../outside.h\""
    "#include \"run/study.h\" // trailing words")
foreach(text IN LISTS forbidden)
  check_probe("${text}" status output)
  if(status EQUAL 0)
    string(APPEND failures "\n  let through: ${text}")
  elseif(NOT output MATCHES "summary/probe.cpp")
    string(APPEND failures "\n  failed without naming the source: ${text}\n${output}")
  endif()
endforeach()

# The stamp is written only when the tree passes.
check_probe("#include \"run/study.h\"" status output)
if(EXISTS "${WORK}/stamp")
  string(APPEND failures "\n  stamp written for a tree that failed")
endif()
check_probe("#include \"base/text.h\"" status output)
if(NOT EXISTS "${WORK}/stamp")
  string(APPEND failures "\n  no stamp for a tree that passed")
endif()

file(REMOVE_RECURSE "${WORK}")
if(failures)
  message(FATAL_ERROR "Layer check:${failures}")
endif()
message(STATUS "Layer check: every forbidden spelling rejected, every allowed include passed")
