# Build helpers shared by every folder.

set(QZV_SUBSYSTEM_TARGETS "" CACHE INTERNAL "")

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

# One static library per subsystem folder, from every .cpp below it.
function(qzv_subsystem name dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  foreach(ex ${ARG_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_SOURCE_DIR}/${dir}/${ex})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_library(qzv_${name} STATIC ${srcs})
  target_include_directories(qzv_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  qzv_warnings(qzv_${name})
  if(NOT name STREQUAL "platform" AND TARGET qzv_platform)
    target_link_libraries(qzv_${name} PUBLIC qzv_platform)
  endif()
  set(QZV_SUBSYSTEM_TARGETS ${QZV_SUBSYSTEM_TARGETS} qzv_${name} CACHE INTERNAL "")
endfunction()

function(qzv_link_group name)
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
  string(REPLACE ";" "," group "${QZV_SUBSYSTEM_TARGETS}")
  target_link_libraries(${name} INTERFACE "$<LINK_GROUP:RESCAN,${group}>")
endfunction()
