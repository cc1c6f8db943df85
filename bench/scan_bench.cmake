# scan_bench TREE [--make]: the full play-list rebuild over a large tree, against find.
add_executable(scan_bench ${CMAKE_CURRENT_LIST_DIR}/scan_bench.cpp)
target_link_libraries(scan_bench PRIVATE tessa_playlist Qt6::Widgets)
