# Shared build settings and helpers for every component of the tree.

set(TARN_WARNINGS -Wall -Wextra)
if(TARN_WERROR)
  list(APPEND TARN_WARNINGS -Werror)
endif()

if(TARN_SANITIZE)
  set(_san -fsanitize=${TARN_SANITIZE} -fno-omit-frame-pointer)
  if(TARN_SANITIZE MATCHES "undefined")
    list(APPEND _san -fno-sanitize-recover=undefined)
  endif()
  add_compile_options(${_san})
  add_link_options(${_san})
endif()

# tarn_library(<name> [SHARED] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [INCLUDE <dir>])
# A static library (unless SHARED) whose headers are included as "<folder>/<header>" from INCLUDE.
function(tarn_library name)
  cmake_parse_arguments(L "SHARED" "INCLUDE" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(L_SHARED)
    add_library(${name} SHARED ${L_SOURCES})
  else()
    add_library(${name} STATIC ${L_SOURCES})
  endif()
  target_compile_options(${name} PRIVATE ${TARN_WARNINGS})
  if(L_INCLUDE)
    target_include_directories(${name} PUBLIC ${L_INCLUDE})
  endif()
  target_link_libraries(${name} PUBLIC ${L_PUBLIC_LIBS} PRIVATE ${L_PRIVATE_LIBS})
endfunction()

# tarn_executable(<name> SOURCES ... [LIBS ...])
function(tarn_executable name)
  cmake_parse_arguments(E "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${E_SOURCES})
  target_compile_options(${name} PRIVATE ${TARN_WARNINGS})
  target_link_libraries(${name} PRIVATE ${E_LIBS})
endfunction()

# tarn_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s])
# One GoogleTest program; every test case becomes its own CTest test so that `ctest -j` spreads them.
# Tests that exercise threads carry the label "concurrency" and also run under ThreadSanitizer.
function(tarn_test name)
  if(NOT TARN_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${TARN_WARNINGS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
  set(_props TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    list(APPEND _props LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ${_props}
    DISCOVERY_TIMEOUT 120)
endfunction()

# tarn_bench(<name> SOURCES ... [LIBS ...])
function(tarn_bench name)
  if(NOT TARN_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_compile_options(${name} PRIVATE ${TARN_WARNINGS})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY TARN_BENCHMARKS ${name})
endfunction()

# tarn_sort_test_sources(<dir> <tests-var> <concurrency-var> <support-var>)
# Sorts the .cpp files of a component's tests folder by name: *ConcurrencyTest.cpp are concurrency
# tests (also run under ThreadSanitizer), other *Test.cpp are plain tests, everything else is shared
# test support (doubles, helpers).
function(tarn_sort_test_sources dir tests_var conc_var support_var)
  file(GLOB _all CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(_tests "")
  set(_conc "")
  set(_support "")
  foreach(f IN LISTS _all)
    if(f MATCHES "ConcurrencyTest\\.cpp$")
      list(APPEND _conc ${f})
    elseif(f MATCHES "Test\\.cpp$")
      list(APPEND _tests ${f})
    else()
      list(APPEND _support ${f})
    endif()
  endforeach()
  set(${tests_var} ${_tests} PARENT_SCOPE)
  set(${conc_var} ${_conc} PARENT_SCOPE)
  set(${support_var} ${_support} PARENT_SCOPE)
endfunction()

# tarn_ruby_test(<name> SCRIPT <file.rb> [ENVIRONMENT VAR=value ...] [DEPENDS targets ...]
#                [LABELS ...] [TIMEOUT s])
# One test file (minitest) run by Debian's ruby. Native code built with AddressSanitizer runs inside
# the plain interpreter only with the sanitizer's runtime loaded first: the helper preloads it, turns
# leak detection off (the interpreter keeps its memory to the end; leaks of our code are found by
# the GoogleTest programs) and keeps ASan's stack frames where the collector's stack scan finds the
# Ruby values they hold (no fake stacks); the C++ runtime is preloaded with it. The interpreter gives
# each of its threads a signal stack of its own from its heap, which the sanitizer must not take for
# its own and unmap when the thread ends: the sanitizer sets up no signal stacks. ThreadSanitizer builds register no Ruby tests: the
# interpreter cannot host that runtime; the thread checks run on the GoogleTest programs.
function(tarn_ruby_test name)
  if(NOT TARN_BUILD_TESTS OR TARN_SANITIZE MATCHES "thread")
    return()
  endif()
  cmake_parse_arguments(R "" "SCRIPT;TIMEOUT" "ENVIRONMENT;DEPENDS;LABELS" ${ARGN})
  find_program(TARN_RUBY ruby REQUIRED)
  if(NOT R_TIMEOUT)
    set(R_TIMEOUT 300)
  endif()
  set(_env ${R_ENVIRONMENT})
  if(TARN_SANITIZE MATCHES "address")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
      OUTPUT_VARIABLE _asan OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.so
      OUTPUT_VARIABLE _stdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
    # The C++ runtime is loaded with the sanitizer, so that its interceptors of C++ exceptions find
    # the functions they wrap (the interpreter itself is C).
    list(APPEND _env
      "LD_PRELOAD=${_asan} ${_stdcxx}"
      "ASAN_OPTIONS=detect_leaks=0:detect_stack_use_after_return=0:use_sigaltstack=0:abort_on_error=1:suppressions=${CMAKE_SOURCE_DIR}/cmake/ruby-asan.supp")
  endif()
  if(TARN_SANITIZE MATCHES "undefined")
    list(APPEND _env "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
  add_test(NAME ${name} COMMAND ${TARN_RUBY} ${R_SCRIPT} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  # Quoted, so that the variables stay one list value each.
  set_tests_properties(${name} PROPERTIES TIMEOUT ${R_TIMEOUT} ENVIRONMENT "${_env}")
  if(R_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${R_LABELS}")
  endif()
endfunction()
