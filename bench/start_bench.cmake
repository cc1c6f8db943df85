# player_bench --start: start-to-first-frame through the real main window; a mode of
# player_bench that needs the program's own library.
target_sources(player_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/start_bench.cpp)
target_link_libraries(player_bench PRIVATE tessa_app tessa_playback Qt6::Test)
