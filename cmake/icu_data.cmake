# cmake -P icu_data.cmake: repacks ICU's common data with only the items named
# in ITEMS and writes it as an assembly source defining ICU's data entry point.
#
#   ARCHIVE   libicudata.a (one member, <package>_dat.o, whose .rodata is the
#             whole package)
#   ITEMS     ';'-separated item names, such as uts46.nrm
#   OUTPUT    the .S file to write
#   AR OBJCOPY ICUPKG GENCCODE   the tools
#
# The package keeps its name (icudt72l for ICU 72, little-endian), so ICU
# finds the items where it looks for them; the entry point is that name
# without the type letter (icudt72_dat).

foreach(var ARCHIVE ITEMS OUTPUT AR OBJCOPY ICUPKG GENCCODE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "icu_data.cmake: ${var} is not set")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "icu_data.cmake: ${command} failed (${rc}):\n${out}${err}")
  endif()
endfunction()

get_filename_component(out_dir "${OUTPUT}" DIRECTORY)
set(work "${out_dir}/icu_data_work")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}/items" "${work}/package")

execute_process(COMMAND "${AR}" t "${ARCHIVE}" OUTPUT_VARIABLE members RESULT_VARIABLE rc)
string(STRIP "${members}" members)
if(NOT rc EQUAL 0 OR NOT members MATCHES "^(icudt[0-9]+[lbe])_dat\\.o$")
  message(FATAL_ERROR "icu_data.cmake: ${ARCHIVE} does not hold one ICU data object (it holds: ${members})")
endif()
set(package "${CMAKE_MATCH_1}")
string(REGEX REPLACE "[lbe]$" "" entry "${package}")

run("${CMAKE_COMMAND}" -E chdir "${work}" "${AR}" x "${ARCHIVE}" "${members}")
run("${OBJCOPY}" -O binary --only-section=.rodata "${work}/${members}" "${work}/${package}.dat")

list(JOIN ITEMS "\n" item_lines)
file(WRITE "${work}/items.txt" "${item_lines}\n")
run("${ICUPKG}" -x "${work}/items.txt" -d "${work}/items" "${work}/${package}.dat")
run("${ICUPKG}" -s "${work}/items" -a "${work}/items.txt" new "${work}/package/${package}.dat")
run("${GENCCODE}" -e "${entry}" -a gcc -d "${work}" "${work}/package/${package}.dat")

file(COPY_FILE "${work}/${package}_dat.S" "${OUTPUT}" ONLY_IF_DIFFERENT)
