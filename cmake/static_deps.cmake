# RECIPE_STATIC_DEPS: RE2, ICU's common library and the C++ runtime are linked
# into the module, so a wheel built this way needs nothing on the machine
# beyond glibc 2.34 and libgcc_s. Debian's archives (libre2.a, libicuuc.a) are built without
# -fPIC and cannot go into a shared object, so both libraries are compiled
# here from their source trees, the same releases the shared build links:
#
#   RECIPE_ICU_SOURCE_DIR   ICU's source/ folder (common/ below it)
#   RECIPE_RE2_SOURCE_DIR   RE2's top folder, with its generated Unicode tables
#
# scripts/wheel fetches and prepares both.
#
# ICU's data library is some 30 MB of locale, converter and collation tables.
# The module reads one item of it at run time, the UTS 46 mapping behind
# uidna_openUTS46; character properties, case mapping and the NFC tables are
# compiled into ICU's common library. So the data is repacked from the
# system's libicudata.a to that item (60 kB) and assembled into the module.
# A use of any other ICU service that loads data would fail in this build
# alone: add its item to recipe_icu_data_items.
#
# The module exports PyInit__native and nothing else, so an extension in the
# same process that brings its own RE2, ICU or libstdc++ neither binds to these
# copies nor lends them its own.
#
# Sets recipe_icu_libs and recipe_re2_libs, what the url and regex layers
# link, and defines recipe_link_static_runtime(<target>).

set(recipe_icu_data_items uts46.nrm)

set(RECIPE_ICU_SOURCE_DIR "" CACHE PATH "ICU's source/ folder, for RECIPE_STATIC_DEPS")
set(RECIPE_RE2_SOURCE_DIR "" CACHE PATH "RE2's source folder with its tables generated, for RECIPE_STATIC_DEPS")
if(NOT EXISTS "${RECIPE_ICU_SOURCE_DIR}/common/uidna.cpp")
  message(FATAL_ERROR "RECIPE_STATIC_DEPS: RECIPE_ICU_SOURCE_DIR (${RECIPE_ICU_SOURCE_DIR}) is not ICU's source/ folder")
endif()
if(NOT EXISTS "${RECIPE_RE2_SOURCE_DIR}/re2/unicode_groups.cc")
  message(FATAL_ERROR "RECIPE_STATIC_DEPS: RECIPE_RE2_SOURCE_DIR (${RECIPE_RE2_SOURCE_DIR}) is not RE2's source folder with its tables generated")
endif()

get_filename_component(recipe_icu_lib_dir "${ICU_UC_LIBRARY}" DIRECTORY)
find_library(RECIPE_ICUDATA_ARCHIVE NAMES libicudata.a HINTS "${recipe_icu_lib_dir}" REQUIRED)
# libicu-dev brings these along (Debian's icu-devtools).
find_program(RECIPE_ICUPKG icupkg PATHS /usr/sbin REQUIRED)
find_program(RECIPE_GENCCODE genccode PATHS /usr/sbin REQUIRED)
if(NOT CMAKE_OBJCOPY)
  message(FATAL_ERROR "RECIPE_STATIC_DEPS needs objcopy to read ICU's data archive")
endif()
find_package(Threads REQUIRED)
enable_language(ASM)

# Third-party code keeps its own warnings and the C++ standard it is written for.
function(recipe_third_party target)
  target_compile_options(${target} PRIVATE -w)
  set_target_properties(${target} PROPERTIES CXX_STANDARD 17)
endfunction()

file(GLOB recipe_icuuc_sources "${RECIPE_ICU_SOURCE_DIR}/common/*.cpp")
add_library(recipe_icuuc STATIC ${recipe_icuuc_sources})
recipe_third_party(recipe_icuuc)
target_include_directories(recipe_icuuc PUBLIC "${RECIPE_ICU_SOURCE_DIR}/common")
target_compile_definitions(recipe_icuuc
  PUBLIC U_STATIC_IMPLEMENTATION
  # No plug-ins and no loading of code: nothing but the linked data is used.
  PRIVATE U_COMMON_IMPLEMENTATION U_ATTRIBUTE_DEPRECATED= U_ENABLE_DYLOAD=0 HAVE_DLOPEN=0 U_HAVE_ELF_H=1)
target_link_libraries(recipe_icuuc PUBLIC Threads::Threads)

set(recipe_icu_data_source "${CMAKE_CURRENT_BINARY_DIR}/icu_data/icu_data.S")
add_custom_command(
  OUTPUT "${recipe_icu_data_source}"
  COMMAND "${CMAKE_COMMAND}"
    "-DARCHIVE=${RECIPE_ICUDATA_ARCHIVE}"
    "-DITEMS=${recipe_icu_data_items}"
    "-DOUTPUT=${recipe_icu_data_source}"
    "-DAR=${CMAKE_AR}" "-DOBJCOPY=${CMAKE_OBJCOPY}"
    "-DICUPKG=${RECIPE_ICUPKG}" "-DGENCCODE=${RECIPE_GENCCODE}"
    -P "${CMAKE_CURRENT_LIST_DIR}/icu_data.cmake"
  DEPENDS "${RECIPE_ICUDATA_ARCHIVE}" "${CMAKE_CURRENT_LIST_DIR}/icu_data.cmake"
  COMMENT "Repacking ICU data: ${recipe_icu_data_items}"
  VERBATIM)
# An archive after ICU's on the link line, which alone refers to it.
add_library(recipe_icu_data STATIC "${recipe_icu_data_source}")
# The generated source marks its entry point hidden under this definition.
target_compile_definitions(recipe_icu_data PRIVATE U_HIDE_DATA_SYMBOL)
target_link_libraries(recipe_icuuc PUBLIC recipe_icu_data)

file(GLOB recipe_re2_sources "${RECIPE_RE2_SOURCE_DIR}/re2/*.cc")
add_library(recipe_re2 STATIC ${recipe_re2_sources}
  "${RECIPE_RE2_SOURCE_DIR}/util/rune.cc" "${RECIPE_RE2_SOURCE_DIR}/util/strutil.cc")
recipe_third_party(recipe_re2)
target_include_directories(recipe_re2 PUBLIC "${RECIPE_RE2_SOURCE_DIR}")
target_link_libraries(recipe_re2 PUBLIC Threads::Threads)

set(recipe_icu_libs recipe_icuuc)
set(recipe_re2_libs recipe_re2)

# Only the entry point is exported: the module's own code, its copies of RE2,
# ICU and libstdc++ all bind inside the module.
set(recipe_module_exports "${CMAKE_CURRENT_BINARY_DIR}/module_exports.map")
file(WRITE "${recipe_module_exports}" "{\n  global: PyInit__native;\n  local: *;\n};\n")

# libgcc stays shared: its static unwinder calls _dl_find_object (glibc 2.35),
# and libgcc_s.so.1 is on every system that runs C++.
function(recipe_link_static_runtime target)
  target_sources(${target} PRIVATE "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/arc4random.cpp")
  target_link_options(${target} PRIVATE -static-libstdc++ "-Wl,--version-script=${recipe_module_exports}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${recipe_module_exports}")
endfunction()
