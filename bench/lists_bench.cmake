# lists_bench [FILES]: a huge drop onto the file list, timed on the UI thread.
add_executable(lists_bench ${CMAKE_CURRENT_LIST_DIR}/lists_bench.cpp)
target_link_libraries(lists_bench PRIVATE tessa_listediting Qt6::Widgets)
