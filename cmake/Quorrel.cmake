# Helpers shared by every folder. Each library is the *.cpp files below its folder; each test file is its own
# executable, so tests of process-wide state always start in a clean process.

set_property(GLOBAL PROPERTY QUORREL_LIBRARIES "")

# quorrel_library(<name> [DEPS <project libs>] [PUBLIC_DEPS <imported targets>])
function(quorrel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_PUBLIC_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_PUBLIC_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY QUORREL_LIBRARIES ${name})
endfunction()

# Every <Unit>Test.cpp in the calling folder becomes test_<prefix>_<Unit>, linked to the given libraries.
function(quorrel_tests prefix)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  include(GoogleTest)
  file(GLOB test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp")
  foreach(source ${test_sources})
    get_filename_component(unit ${source} NAME_WE)
    string(REGEX REPLACE "Test$" "" unit ${unit})
    set(target test_${prefix}_${unit})
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} test_support GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${target} PRIVATE
      QR_CORPORA_DIR="${QUORREL_CORPORA_DIR}"
      QR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    if(TARGET torvane)
      target_compile_definitions(${target} PRIVATE QR_TORVANE_BINARY="$<TARGET_FILE:torvane>")
      add_dependencies(${target} torvane)
    endif()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endforeach()
endfunction()
