# Helpers shared by every folder's CMakeLists.txt.

set(DUNEL_WARNINGS -Wall -Wextra)

# dunel_library(<name> SOURCES ... [DEPS ...])
# A static library of one source folder; sources include each other as "folder/file.h".
function(dunel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${DUNEL_WARNINGS})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# dunel_test(<name> LABEL <label> SOURCES ... [DEPS ...])
# A GoogleTest executable; every case becomes a CTest test carrying the folder's label.
function(dunel_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${DUNEL_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${ARG_LABEL}
      # One variable per property: a list value would be split into pairs.
      ENVIRONMENT "DUNEL_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
      ENVIRONMENT_MODIFICATION "DUNEL_BIN_DIR=set:${DUNEL_BIN_DIR}")
endfunction()

# dunel_embed(<target> <symbol> <file>)
# Compiles <file> into <target> as read-only bytes; C++ reaches it through
# extern const char <symbol>[]; extern const std::size_t <symbol>_size;
function(dunel_embed target symbol file)
  get_filename_component(abs ${file} ABSOLUTE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.cpp)
  file(WRITE ${out}.in
"#include <cstddef>
__asm__(\".section .rodata\\n\"
        \".global ${symbol}\\n\"
        \".type ${symbol}, @object\\n\"
        \".balign 16\\n\"
        \"${symbol}:\\n\"
        \".incbin \\\"${abs}\\\"\\n\"
        \".global ${symbol}_end\\n\"
        \"${symbol}_end:\\n\"
        \".byte 0\\n\"
        \".previous\\n\");
extern \"C\" const char ${symbol}[];
extern \"C\" const char ${symbol}_end[];
extern const std::size_t ${symbol}_size = static_cast<std::size_t>(${symbol}_end - ${symbol});
")
  configure_file(${out}.in ${out} COPYONLY)
  set_source_files_properties(${out} PROPERTIES OBJECT_DEPENDS ${abs})
  target_sources(${target} PRIVATE ${out})
endfunction()

# dunel_runtime_files(<name> <source> [<destination below bin>])
# Copies a run-time file or folder into the program folder at build time.
function(dunel_runtime_files name source)
  set(dest ${DUNEL_BIN_DIR})
  if(ARGC GREATER 2)
    set(dest ${DUNEL_BIN_DIR}/${ARGV2})
  endif()
  if(IS_DIRECTORY ${source})
    add_custom_target(${name} ALL
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${source} ${dest}
      COMMENT "Laying ${source} into the program folder")
  else()
    add_custom_target(${name} ALL
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dest}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${dest}
      COMMENT "Laying ${source} into the program folder")
  endif()
endfunction()
