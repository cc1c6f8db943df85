# player_bench --tall: CPU and memory of player windows of the default size and of an absurd
# height, through the real main window; a mode of player_bench that needs the program's own
# library.
target_sources(player_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tall_bench.cpp)
target_link_libraries(player_bench PRIVATE tessa_app tessa_playback Qt6::Test)
