# The folder picker, over the dialog seams of the platform library.
target_sources(tessa_scan PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/pickfolder.h ${CMAKE_CURRENT_LIST_DIR}/pickfolder.cpp
)
target_link_libraries(tessa_scan PUBLIC tessa_platform)
