# Writes the build information resource from the git checkout at SOURCE_DIR:
#   cmake -DSOURCE_DIR=... -DOUTPUT=.../build.yaml -DVERSION=0.1.0 -DBUILD_ID=0 -P build_info.cmake
# Without git (or outside a checkout) the commit and branch read "unknown" and the number 0.
set(commit "unknown")
set(branch "unknown")
set(number 0)
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse HEAD WORKING_DIRECTORY ${SOURCE_DIR}
                  OUTPUT_VARIABLE out RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(rc EQUAL 0 AND out MATCHES "^[0-9a-f]+$")
    set(commit "${out}")
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD WORKING_DIRECTORY ${SOURCE_DIR}
                    OUTPUT_VARIABLE out RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(rc EQUAL 0 AND out MATCHES "^[0-9]+$")
      set(number "${out}")
    endif()
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --abbrev-ref HEAD WORKING_DIRECTORY ${SOURCE_DIR}
                    OUTPUT_VARIABLE out RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(rc EQUAL 0 AND NOT out STREQUAL "")
      set(branch "${out}")
    endif()
  endif()
endif()
if(NOT BUILD_ID MATCHES "^[0-9]+$")
  set(BUILD_ID 0)
endif()
# Branch names may hold characters YAML reads specially: the value is quoted, quotes escaped.
string(REPLACE "\\" "\\\\" branch "${branch}")
string(REPLACE "\"" "\\\"" branch "${branch}")
set(text "# Written by the build; not kept in git.\nid: ${BUILD_ID}\nnumber: ${number}\nversion: \"${VERSION}\"\ncommit: \"${commit}\"\nbranch: \"${branch}\"\n")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
