# quarvel_add_test(<name> SOURCES <files...> LIBS <targets...>
#                  [APP plain|core|gui|widgets] [LABELS <labels...>] [TIMEOUT <s>])
# APP picks the Qt application object that main() creates (default: plain).
# Builds one GoogleTest program and registers it with CTest as one test, so that
# a program's private database and server start once for all of its cases.
# TIMEOUT guards the whole program against a hang; it is never below 900 s,
# since one program runs all of its cases. Every test runs on Qt's offscreen
# platform so that window tests need no display.
function(quarvel_add_test name)
  cmake_parse_arguments(QT "" "TIMEOUT;APP" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT QT_APP)
    set(QT_APP plain)
  endif()
  add_executable(${name} ${QT_SOURCES})
  target_link_libraries(${name} PRIVATE ${QT_LIBS} quarvel_test_main_${QT_APP} GTest::gtest GTest::gmock)
  if(NOT QT_TIMEOUT OR QT_TIMEOUT LESS 900)
    set(QT_TIMEOUT 900)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    TIMEOUT ${QT_TIMEOUT}
    LABELS "${QT_LABELS}")
endfunction()
