# Dependencies point down: no file of the subsystems below the application includes a header of
# app/.
# cmake -DSOURCE_DIR=<repository> -P include_scan.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "include_scan: SOURCE_DIR is not set")
endif()

set(files)
foreach(dir link setup reports store platform)
  file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${dir}/*.h ${SOURCE_DIR}/${dir}/*.cpp)
  list(APPEND files ${found})
endforeach()
list(SORT files)

set(failures)
foreach(file IN LISTS files)
  file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]app/")
  if(includes)
    list(GET includes 0 first)
    string(STRIP "${first}" first)
    list(APPEND failures "${file} includes a header of app/ (${first})")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "include scan:\n  ${text}")
endif()
list(LENGTH files count)
message(STATUS "include scan: none of ${count} files below app/ includes app/")
