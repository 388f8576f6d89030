# SPDX-License-Identifier: GPL-3.0-or-later
# The manifest in the build: the files a generator writes, and the rule that
# writes them again whenever one is missing or is not what the generator
# wrote last (truncated, edited, half-copied).
include_guard(DIRECTORY)
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(SORVELIN_MANIFEST ${CMAKE_CURRENT_LIST_DIR}/material.txt)
set(SORVELIN_MATERIAL_HASHES ${CMAKE_CURRENT_LIST_DIR}/material_hashes.py)

# sorvelin_material_files(<var> <folder>...): the manifest's paths under
# those folders of Material/ (Graph, SE, BGM), in its order.
function(sorvelin_material_files var)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                         ${SORVELIN_MANIFEST})
  file(STRINGS ${SORVELIN_MANIFEST} lines REGEX "^[A-Za-z]")
  set(paths)
  foreach(line ${lines})
    string(REGEX MATCH "^[^ \t]+" path "${line}")
    string(REGEX MATCH "^[^/]+" folder "${path}")
    if(folder IN_LIST ARGN)
      list(APPEND paths ${path})
    endif()
  endforeach()
  set(${var} ${paths} PARENT_SCOPE)
endfunction()

# sorvelin_material_rule(TARGET <name> GENERATOR <executable target>
#   MATERIAL <dir> FOLDERS <folder>... [BYPRODUCTS <file>...] [COMMENT <text>]
#   [FROM <dir>] [ALL])
# The generator runs as `<generator> <dir>` and writes the manifest's files
# under those folders. It runs again when it or the manifest changes, when
# one of its files is missing, and when one no longer has the hash recorded
# after its last run: a stamp alone would not notice a damaged file.
# With FROM (the Material folder of another build of the same sources) the
# folders and byproducts are copied from there instead: the generators write
# the same bytes in every build, and a slow (sanitizer) build need not run
# them for its Material. They are still built, and their tests run them.
function(sorvelin_material_rule)
  cmake_parse_arguments(R "ALL" "TARGET;GENERATOR;MATERIAL;COMMENT;FROM"
                        "FOLDERS;BYPRODUCTS" ${ARGN})
  sorvelin_material_files(paths ${R_FOLDERS})
  set(outputs)
  foreach(path ${paths})
    list(APPEND outputs ${R_MATERIAL}/${path})
  endforeach()
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${R_TARGET})
  # The check runs in every build and touches .damaged only when a file
  # differs; the generator's rule depends on .damaged, so an intact tree
  # costs one pass of hashing and nothing else.
  add_custom_target(
    ${R_TARGET}_check
    COMMAND ${Python3_EXECUTABLE} ${SORVELIN_MATERIAL_HASHES} check
            ${base}.sha256 ${base}.damaged ${outputs}
    BYPRODUCTS ${base}.damaged
    COMMENT "Checking ${R_TARGET}'s files against their hashes"
    VERBATIM)
  set(make COMMAND ${R_GENERATOR} ${R_MATERIAL})
  if(R_FROM)
    set(make)
    foreach(folder ${R_FOLDERS})
      list(APPEND make COMMAND ${CMAKE_COMMAND} -E copy_directory
           ${R_FROM}/${folder} ${R_MATERIAL}/${folder})
    endforeach()
    # A byproduct lies where the generator put it beside the Material folder.
    get_filename_component(here ${R_MATERIAL} DIRECTORY)
    get_filename_component(there ${R_FROM} DIRECTORY)
    foreach(byproduct ${R_BYPRODUCTS})
      file(RELATIVE_PATH path ${here} ${byproduct})
      list(APPEND make COMMAND ${CMAKE_COMMAND} -E copy ${there}/${path}
           ${byproduct})
    endforeach()
    string(APPEND R_COMMENT " (copied from ${R_FROM})")
  endif()
  add_custom_command(
    OUTPUT ${base}.sha256 ${outputs}
    BYPRODUCTS ${R_BYPRODUCTS}
    ${make}
    COMMAND ${Python3_EXECUTABLE} ${SORVELIN_MATERIAL_HASHES} write
            ${base}.sha256 ${outputs}
    DEPENDS ${R_GENERATOR} ${SORVELIN_MANIFEST} ${SORVELIN_MATERIAL_HASHES}
            ${base}.damaged
    COMMENT "${R_COMMENT}"
    VERBATIM)
  set(all)
  if(R_ALL)
    set(all ALL)
  endif()
  add_custom_target(${R_TARGET} ${all} DEPENDS ${base}.sha256)
  add_dependencies(${R_TARGET} ${R_TARGET}_check)
endfunction()
