# quarvel_add_test(<name> SOURCES <files...> LIBS <targets...>
#                  [APP plain|core|gui|widgets] [LABELS <labels...>] [TIMEOUT <s>]
#                  [EACH_CASE])
# APP picks the Qt application object that main() creates (default: plain).
# Builds one GoogleTest program and registers it with CTest as one test, so that
# a program's private database and server start once for all of its cases.
# EACH_CASE registers every case on its own instead (each in a fresh process),
# for a program whose cases need a fresh stack each.
# TIMEOUT guards the whole program against a hang; it is never below 900 s,
# since one program runs all of its cases (with EACH_CASE it guards one case,
# default 120 s). Every test runs on Qt's offscreen platform so that window
# tests need no display.
function(quarvel_add_test name)
  cmake_parse_arguments(QT "EACH_CASE" "TIMEOUT;APP" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT QT_APP)
    set(QT_APP plain)
  endif()
  add_executable(${name} ${QT_SOURCES})
  target_link_libraries(${name} PRIVATE ${QT_LIBS} quarvel_test_main_${QT_APP} GTest::gtest GTest::gmock)
  if(QT_EACH_CASE)
    if(NOT QT_TIMEOUT)
      set(QT_TIMEOUT 120)
    endif()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 30
      PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        TIMEOUT ${QT_TIMEOUT}
        LABELS "${QT_LABELS}")
    return()
  endif()
  if(NOT QT_TIMEOUT OR QT_TIMEOUT LESS 900)
    set(QT_TIMEOUT 900)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TIMEOUT ${QT_TIMEOUT}
    LABELS "${QT_LABELS}")
endfunction()
