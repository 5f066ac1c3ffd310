# AddressSanitizer and UndefinedBehaviorSanitizer builds, and the libFuzzer targets in fuzz/.
# Both want clang: scripts/test-sanitized and scripts/fuzz configure build-sanitize with it.
option(NOLVEA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(NOLVEA_BUILD_FUZZ "Build the libFuzzer targets of fuzz/ (clang; sanitized)" OFF)
option(NOLVEA_SANITIZE_THREAD "Build the tests of the threaded classes with ThreadSanitizer" OFF)

if(NOLVEA_BUILD_FUZZ)
  set(NOLVEA_SANITIZE ON CACHE BOOL "" FORCE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz targets need clang (CMAKE_CXX_COMPILER=clang++)")
  endif()
endif()

if(NOLVEA_SANITIZE)
  # Unoptimised: with the checks, -O1 compiles our code at twice the time, and the tests spend
  # theirs in Qt and the speech engine, which are optimised either way. A report's stack needs
  # lines only, and full debug information took a third of this build's time. The
  # function-type check is left out: clang 14 cannot emit its prologue data for coroutines
  # that carry fuzzer coverage ("Cannot represent a difference across sections").
  string(REGEX REPLACE "(^| )-g( |$)" " " CMAKE_CXX_FLAGS_DEBUG "${CMAKE_CXX_FLAGS_DEBUG}")
  add_compile_options(-O0 -gline-tables-only -fno-omit-frame-pointer -fsanitize=address,undefined
                      -fno-sanitize=function -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

if(NOLVEA_SANITIZE_THREAD)
  if(NOLVEA_SANITIZE)
    message(FATAL_ERROR "ThreadSanitizer does not mix with AddressSanitizer: use a build of its own")
  endif()
  # As above: unoptimised, stacks with lines.
  string(REGEX REPLACE "(^| )-g( |$)" " " CMAKE_CXX_FLAGS_DEBUG "${CMAKE_CXX_FLAGS_DEBUG}")
  add_compile_options(-O0 -gline-tables-only -fno-omit-frame-pointer -fsanitize=thread)
  add_link_options(-fsanitize=thread)
endif()
# Modules leave the sanitizer's runtime to the program that loads them.
if(NOLVEA_SANITIZE OR NOLVEA_SANITIZE_THREAD)
  set(NOLVEA_ANY_SANITIZER ON)
  # Some targets below take other sanitizer or optimisation flags than the one that would make the
  # shared precompiled header.
  set(CMAKE_DISABLE_PRECOMPILE_HEADERS ON)
else()
  set(NOLVEA_ANY_SANITIZER OFF)
endif()

# The one target a sanitized build makes: the unit and offscreen-interface tests (and the
# executable some of them start), and the fuzz targets. Call after tests/ and fuzz/ are added.
function(nolvea_sanitized_target)
  if(NOLVEA_SANITIZE_THREAD)
    # The views run on the main thread alone and hand nothing between threads: compiled plainly,
    # they cost a third of this build less. Their accesses are out of the sanitizer's view.
    foreach(target nolvea_kit nolvea_gui)
      target_compile_options(${target} PRIVATE -fno-sanitize=thread -O0 -g0)
    endforeach()
    # The threaded tests and the programs they start.
    add_custom_target(nolvea_threads)
    get_directory_property(tests DIRECTORY ${CMAKE_SOURCE_DIR}/tests BUILDSYSTEM_TARGETS)
    list(FILTER tests INCLUDE REGEX "^(test_threads_.*|nolvea_(front_app|focused_text|personal_data))$")
    add_dependencies(nolvea_threads ${tests})
    return()
  endif()
  if(NOT NOLVEA_SANITIZE)
    return()
  endif()
  set(wanted)
  if(NOLVEA_BUILD_TESTS)
    get_directory_property(tests DIRECTORY ${CMAKE_SOURCE_DIR}/tests BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS tests)
      if(t MATCHES "^test_.*_(unit|gui)$" AND NOT t MATCHES "^test_app_")
        list(APPEND wanted ${t})
      endif()
    endforeach()
    list(APPEND wanted nolvea nolvea_personal_data)
  endif()
  if(NOLVEA_BUILD_FUZZ)
    # Coverage for the fuzzer in the logic the targets link, not in the views, the Linux layer
    # or the tests; those link the same objects without the fuzzer's main, the sanitizer runtime
    # answering the coverage hooks.
    foreach(target nolvea_support nolvea_platform nolvea_core nolvea_audio nolvea_input
                   nolvea_system nolvea_ai nolvea_updates nolvea_mcp nolvea_agent nolvea_base)
      target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    endforeach()
    get_directory_property(fuzzers DIRECTORY ${CMAKE_SOURCE_DIR}/fuzz BUILDSYSTEM_TARGETS)
    list(FILTER fuzzers INCLUDE REGEX "^fuzz_")
    list(APPEND wanted ${fuzzers})
  endif()
  add_custom_target(nolvea_sanitized)
  add_dependencies(nolvea_sanitized ${wanted})
endfunction()
