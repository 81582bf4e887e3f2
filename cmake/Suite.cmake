# Small helpers so every folder declares its library, program and tests the same way.

# suite_library(<name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library whose headers are included as "<folder>/<file>.h" from the repository root.
function(suite_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# suite_test(<name> [QT_APP] [OWN_MAIN] SOURCES ... LIBS ... [ENVIRONMENT ...])
# One GoogleTest program; each TEST becomes its own CTest case. QT_APP gives the program a
# main that creates a QApplication first; OWN_MAIN leaves main to the sources. Widget tests
# run offscreen.
function(suite_test name)
  cmake_parse_arguments(ARG "QT_APP;OWN_MAIN" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} suite_testing GTest::gtest GTest::gmock)
  if(ARG_QT_APP)
    target_link_libraries(${name} PRIVATE suite_qt_main)
  elseif(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  # The environment goes through `env` as the test launcher: gtest_discover_tests keeps only
  # the first entry of a list-valued ENVIRONMENT property.
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR
    env QT_QPA_PLATFORM=offscreen SUITE_SOURCE_DIR=${PROJECT_SOURCE_DIR}
        SUITE_BINARY_DIR=${PROJECT_BINARY_DIR} ${ARG_ENVIRONMENT})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# suite_benchmark(<name> SOURCES ... LIBS ...): built by CI, timed only by hand.
function(suite_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# Adds every immediate child folder that has a CMakeLists.txt, in name order, so folders can
# be added without editing their parent.
function(suite_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
