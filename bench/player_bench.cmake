# player_bench: the video player's speed and memory under a running X server.
# Every bench/player_bench*.cpp is one mode of it (see player_bench.h).
file(GLOB player_bench_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/player_bench*.cpp ${CMAKE_CURRENT_LIST_DIR}/player_bench*.h)
add_executable(player_bench ${player_bench_sources})
target_include_directories(player_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(player_bench PRIVATE tessa_video Qt6::Widgets)
# Modes that need more than the player (start_bench.cmake) add their sources and links
# from their own list files.
# The screen counter of the player_bench modes watches the windows through X DAMAGE; the
# mpv anchor talks to each mpv over its JSON IPC socket.
pkg_check_modules(XCB_DAMAGE REQUIRED IMPORTED_TARGET xcb xcb-damage)
find_package(Qt6 REQUIRED COMPONENTS Network)
target_link_libraries(player_bench PRIVATE PkgConfig::XCB_DAMAGE Qt6::Network)
