# The windowing seams: the screen, a window's outer frame in twips, the desktop-session choice.
target_sources(tessa_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/screen.h ${CMAKE_CURRENT_LIST_DIR}/screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/windowframe.h ${CMAKE_CURRENT_LIST_DIR}/windowframe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/displaysession.h ${CMAKE_CURRENT_LIST_DIR}/displaysession.cpp
)
