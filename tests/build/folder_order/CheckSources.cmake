# cmake -DDIR=<src/module> -DNAME=<module> -DFOLDERS=<folders, comma-separated> -P CheckSources.cmake
# The folder order of a module's sources as they are now, not as they were at the last configure.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/TalmireModule.cmake)
string(REPLACE "," ";" folders "${FOLDERS}")
talmire_folder_order_errors(${DIR} ${NAME} "${folders}" errors)
if(errors)
  list(JOIN errors "\n  " text)
  message(FATAL_ERROR "a folder includes only folders before it in: ${folders}\n  ${text}")
endif()
