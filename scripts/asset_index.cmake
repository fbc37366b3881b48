# Writes the list of the asset files (one name a line, relative to the folder, '/'-separated)
# that the game reads on Android, where the package's assets cannot be listed:
#   cmake -DASSETS=<assets folder> -DOUT=<folder>/assets.index -P scripts/asset_index.cmake
# Run it on the staged folder that goes into the package, and package the index with it.
if(NOT ASSETS OR NOT OUT)
  message(FATAL_ERROR "asset_index: give -DASSETS=<folder> and -DOUT=<file>")
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${ASSETS}" "${ASSETS}/*")
get_filename_component(index_name "${OUT}" NAME)
list(REMOVE_ITEM files "${index_name}")
list(SORT files)
list(JOIN files "\n" text)
file(WRITE "${OUT}" "${text}\n")
