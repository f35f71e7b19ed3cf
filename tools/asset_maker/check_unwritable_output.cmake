# Runs the asset maker with an output folder below a regular file and checks
# that it fails loudly, names the file it could not write and does not touch
# the file that was in the way.
file(READ ${BLOCKER} before)
set(target ${BLOCKER}/x)
execute_process(COMMAND ${ASSET_MAKER} ${target}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)

if(result EQUAL 0)
  message(FATAL_ERROR "asset_maker succeeded although ${target} cannot be created")
endif()
string(REGEX MATCH "asset_maker: cannot write [^\n]*not_a_dir_file/x/[a-z_0-9]+\\.png: [^\n]+" line "${err}")
if(NOT line)
  message(FATAL_ERROR "missing or unclear error message, stderr was:\n${err}")
endif()
file(READ ${BLOCKER} after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the file in the way was modified")
endif()
message(STATUS "got expected failure: ${line}")
