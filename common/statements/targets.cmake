# The statement catalog (Qt Core) and the server-method client (Qt Core and the
# remote-method library). Included from common/CMakeLists.txt.
add_library(quarvel_statements STATIC
  ${CMAKE_CURRENT_LIST_DIR}/../statements.h
  ${CMAKE_CURRENT_LIST_DIR}/../statements.cpp
  ${CMAKE_CURRENT_LIST_DIR}/catalog.inc)
target_include_directories(quarvel_statements PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(quarvel_statements PUBLIC quarvel_common Qt6::Core)

if("platform/remote" IN_LIST QUARVEL_AREAS)
  add_library(quarvel_servermethods STATIC
    ${CMAKE_CURRENT_LIST_DIR}/../servermethods1client.h
    ${CMAKE_CURRENT_LIST_DIR}/../servermethods1client.cpp)
  target_include_directories(quarvel_servermethods PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(quarvel_servermethods PUBLIC quarvel_common quarvel_remote quarvel_data Qt6::Core)
endif()
