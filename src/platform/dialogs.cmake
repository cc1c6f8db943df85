# The file-open dialog, folder picker and text prompt seams, and the shell's "open a folder".
target_sources(tessa_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dialogs.h ${CMAKE_CURRENT_LIST_DIR}/dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell.h ${CMAKE_CURRENT_LIST_DIR}/shell.cpp
)
