# The layer check run on throw-away trees. On three layers, every include that reaches the top
# layer from the middle one, however it is spelt, must fail the check and the allowed ones pass; on
# five, what a layer may use follows its direct dependencies down, and a listed dependency that
# none of the layer's sources include fails the check.
#   cmake [-DCHECK=<check_layers.cmake>] [-DWORK=<scratch folder>] -P check_layers_test.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT CHECK)
  get_filename_component(CHECK "${CMAKE_CURRENT_LIST_DIR}/../../cmake/check_layers.cmake" ABSOLUTE)
endif()
if(NOT WORK)
  set(WORK "${CMAKE_CURRENT_BINARY_DIR}/layers-check-work")
endif()
set(tree "${WORK}/collusion")

# The check run on the tree as it stands; its status and output.
function(run_check rules status output)
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DROOT=${tree}" "-DRULES=${rules}" "-DSTAMP=${WORK}/stamp"
                  -P "${CHECK}" RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${status} "${result}" PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

# A fresh tree of three layers whose summary/probe.cpp holds the given lines; the check's status
# and output.
function(check_probe text status output)
  file(REMOVE_RECURSE "${WORK}")
  file(WRITE "${tree}/base/text.h" "#pragma once\n")
  file(WRITE "${tree}/summary/csv.h" "#pragma once\n#include \"base/text.h\"\n")
  file(WRITE "${tree}/run/study.h" "#pragma once\n#include \"summary/csv.h\"\n#include \"../base/text.h\"\n")
  file(WRITE "${tree}/summary/probe.cpp" "// probe\n${text}\nint probe() { return 0; }\n")
  run_check("base= summary=base run=summary" result out)
  set(${status} "${result}" PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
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

# Five layers in a chain, run on context on log on base, and zip beside them, each including the
# one below; rules changed and lines added per case.
set(lower "base= zip= log=base context=log")
set(chain "${lower} run=context")
function(chain_tree)
  file(REMOVE_RECURSE "${WORK}")
  file(WRITE "${tree}/base/text.h" "#pragma once\n")
  file(WRITE "${tree}/zip/zip.h" "#pragma once\n")
  file(WRITE "${tree}/log/log.h" "#pragma once\n#include \"base/text.h\"\n")
  file(WRITE "${tree}/context/environment.h" "#pragma once\n#include \"log/log.h\"\n")
  file(WRITE "${tree}/run/study.h" "#pragma once\n#include \"context/environment.h\"\n")
endfunction()

# Each case: the rules, the file a line is added to ("" for none), the line, and "passes" or what
# the failure must name.
set(cases
    # What a layer may use: its dependencies, theirs and so on down; nothing beside or above.
    "${chain}|run/probe.cpp|#include \"log/log.h\"|passes"
    "${chain}|run/probe.cpp|#include \"base/text.h\"|passes"
    "${chain}|run/probe.cpp|#include \"..\\base\\text.h\"|passes"
    "${chain}|context/probe.cpp|#include <base/text.h>|passes"
    "${chain}|run/probe.cpp|#include \"zip/zip.h\"|run/probe.cpp: #include \"zip/zip.h\" \\(run may use: base, context, log\\)"
    "${chain}|zip/probe.cpp|#include \"base/text.h\"|zip may use: nothing but itself"
    "${chain}|log/probe.cpp|#include \"context/environment.h\"|log/probe.cpp"
    "${chain}|context/probe.cpp|#include \"run/study.h\"|context/probe.cpp"
    "${chain}|base/probe.cpp|#include \"../log/log.h\"|base/probe.cpp"
    # A direct dependency that no source of the layer includes.
    "${lower} run=context,zip|||run: zip"
    "${lower} run=context,zip|run/study_test.cpp|#include \"zip/zip.h\"|passes"
    "${lower} run=context,zip|run/probe.h|#  include \"../zip/zip.h\"|passes"
    "${lower} run=context,zip|run/probe.cpp|// #include \"zip/zip.h\"|run: zip"
    "${lower} run=context,zip|run/probe.cpp|/* #include \"zip/zip.h\" */|run: zip"
    "${lower} run=context,log|||run: log"
    "${lower} run=context,base|run/probe.cpp|#include \"log/log.h\"|run: base"
    "${lower} run=context,contxt|||run: contxt"
    "base= zip= log=base context=log,log run=context|||passes"
    # A layer that its own dependencies depend on.
    "base=log zip= log=base context=log run=context|base/probe.cpp|#include \"log/log.h\"|themselves through their dependencies:[ \n]*base"
    "${lower} run=run,context|||themselves through their dependencies:[ \n]*run"
    "${chain} run=context,zip|||Two rules for one layer: run")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 rules)
  list(GET fields 1 file)
  list(GET fields 2 line)
  list(GET fields 3 want)
  chain_tree()
  if(NOT file STREQUAL "")
    file(WRITE "${tree}/${file}" "// probe\n${line}\n")
  endif()
  run_check("${rules}" status output)
  if(want STREQUAL "passes")
    if(NOT status EQUAL 0)
      string(APPEND failures "\n  rejected: ${rules} with ${file}: ${line}\n${output}")
    endif()
  elseif(status EQUAL 0)
    string(APPEND failures "\n  let through: ${rules} with ${file}: ${line}")
  elseif(NOT output MATCHES "${want}")
    string(APPEND failures "\n  failed without naming \"${want}\": ${rules} with ${file}: ${line}\n${output}")
  endif()
endforeach()

# A listed dependency that nothing includes writes no stamp either.
chain_tree()
run_check("${lower} run=context,zip" status output)
if(EXISTS "${WORK}/stamp")
  string(APPEND failures "\n  stamp written for a tree with an unused dependency")
endif()

file(REMOVE_RECURSE "${WORK}")
if(failures)
  message(FATAL_ERROR "Layer check:${failures}")
endif()
message(STATUS "Layer check: every forbidden include rejected, every allowed one passed, every unused "
               "dependency named")
