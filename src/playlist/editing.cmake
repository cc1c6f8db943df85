# Filling and editing the lists on the main window: adding, drops, paths given from outside,
# removal, reordering, the lists' menus and the sample videos.
add_library(tessa_listediting STATIC
  ${CMAKE_CURRENT_LIST_DIR}/adding.h ${CMAKE_CURRENT_LIST_DIR}/adding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/givenpaths.h ${CMAKE_CURRENT_LIST_DIR}/givenpaths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/listediting.h ${CMAKE_CURRENT_LIST_DIR}/listediting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/listeditor.h ${CMAKE_CURRENT_LIST_DIR}/listeditor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/listeditoroperation.h ${CMAKE_CURRENT_LIST_DIR}/listeditorinput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/listmenus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/samples.h ${CMAKE_CURRENT_LIST_DIR}/samples.cpp
)
target_link_libraries(tessa_listediting PUBLIC tessa_playlist tessa_settings tessa_ui Qt6::Widgets)
