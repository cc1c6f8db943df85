# The windowing seams: the screen, a window's outer frame in twips, the desktop-session choice,
# and what X11 offers beneath Qt (frame extents asked before mapping, device-pixel geometry).
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
target_sources(tessa_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/screen.h ${CMAKE_CURRENT_LIST_DIR}/screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/windowframe.h ${CMAKE_CURRENT_LIST_DIR}/windowframe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11window.h ${CMAKE_CURRENT_LIST_DIR}/x11window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/displaysession.h ${CMAKE_CURRENT_LIST_DIR}/displaysession.cpp
)
target_link_libraries(tessa_platform PRIVATE PkgConfig::XCB)
