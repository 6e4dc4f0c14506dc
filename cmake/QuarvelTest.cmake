# quarvel_add_test(<name> SOURCES <files...> LIBS <targets...>
#                  [APP plain|core|gui|widgets] [LABELS <labels...>] [TIMEOUT <s>])
# APP picks the Qt application object that main() creates (default: plain).
# Builds one GoogleTest program and registers its cases with CTest. Every test
# runs on Qt's offscreen platform so that window tests need no display.
function(quarvel_add_test name)
  cmake_parse_arguments(QT "" "TIMEOUT;APP" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT QT_APP)
    set(QT_APP plain)
  endif()
  add_executable(${name} ${QT_SOURCES})
  target_link_libraries(${name} PRIVATE ${QT_LIBS} quarvel_test_main_${QT_APP} GTest::gtest GTest::gmock)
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
endfunction()
