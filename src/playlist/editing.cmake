# Filling and editing the lists: adding, drops, paths given from outside, removal, reordering,
# the sample videos and their scrambled record.
target_sources(tessa_playlist PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/adding.h ${CMAKE_CURRENT_LIST_DIR}/adding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/givenpaths.h ${CMAKE_CURRENT_LIST_DIR}/givenpaths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/listediting.h ${CMAKE_CURRENT_LIST_DIR}/listediting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/listeditor.h ${CMAKE_CURRENT_LIST_DIR}/listeditor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/listeditoroperation.h ${CMAKE_CURRENT_LIST_DIR}/listeditorinput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/listmenus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/samples.h ${CMAKE_CURRENT_LIST_DIR}/samples.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scrambler.h ${CMAKE_CURRENT_LIST_DIR}/scrambler.cpp
)
target_link_libraries(tessa_playlist PUBLIC tessa_settings tessa_platform Qt6::Widgets)
