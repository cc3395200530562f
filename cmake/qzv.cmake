# Build helpers shared by every folder.

if(QZV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(QZV_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(QZV_FUZZ)
  # Undefined behaviour stops the run like a crash, so the fuzzer keeps the input.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

function(qzv_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# One static library per layer, from every .cpp of the layer's folders (folders of one layer
# call each other freely). USES names the layers below it, the only ones it may include and
# link; they are linked PUBLIC, since a layer's headers include theirs. A layer without code
# makes no library yet, but its folders' include rule is kept for the check all the same.
function(qzv_subsystem name)
  cmake_parse_arguments(ARG "" "" "DIRS;USES;EXCLUDE" ${ARGN})
  set_property(GLOBAL PROPERTY QZV_LAYER_DIRS_${name} ${ARG_DIRS})
  foreach(dir ${ARG_DIRS})
    set_property(GLOBAL PROPERTY QZV_LAYER_OF_${dir} ${name})
  endforeach()
  set(allowed "")
  foreach(lower ${ARG_USES})
    get_property(lowerDirs GLOBAL PROPERTY QZV_LAYER_DIRS_${lower})
    if(NOT lowerDirs)
      message(FATAL_ERROR "layer ${name} uses ${lower}, which is not declared below it")
    endif()
    list(APPEND allowed ${lowerDirs})
  endforeach()
  string(REPLACE ";" " " dirsText "${ARG_DIRS}")
  string(REPLACE ";" " " allowedText "${allowed}")
  set_property(GLOBAL APPEND PROPERTY QZV_LAYER_RULES "${dirsText}: ${allowedText}")

  set(srcs "")
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE dirSrcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
    list(APPEND srcs ${dirSrcs})
  endforeach()
  foreach(ex ${ARG_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_SOURCE_DIR}/${ex})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_library(qzv_${name} STATIC ${srcs})
  target_include_directories(qzv_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  qzv_warnings(qzv_${name})
  foreach(lower ${ARG_USES})
    if(TARGET qzv_${lower})
      target_link_libraries(qzv_${name} PUBLIC qzv_${lower})
    endif()
  endforeach()
endfunction()

# The library of the layer that holds a folder, in out (empty for a folder of no layer or a
# layer without code yet).
function(qzv_layer_library dir out)
  get_property(layer GLOBAL PROPERTY QZV_LAYER_OF_${dir})
  if(layer AND TARGET qzv_${layer})
    set(${out} qzv_${layer} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# Writes the layers' include rules (one line a layer: its folders, a colon, the folders below
# it may include) for the include check that ctest runs.
function(qzv_write_layer_rules file)
  get_property(rules GLOBAL PROPERTY QZV_LAYER_RULES)
  string(REPLACE ";" "\n" text "${rules}")
  file(WRITE ${file} "${text}\n")
endfunction()
