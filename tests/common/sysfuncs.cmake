# IsConnected and GetInternetTime against a time server on loopback.
if(TARGET quarvel_common_sys)
  quarvel_add_test(test_common_sysfuncs
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sysfuncs_test.cpp
    LIBS quarvel_common_sys quarvel_test_sntp
    APP core
    LABELS sys)
endif()
