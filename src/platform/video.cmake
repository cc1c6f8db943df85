# The video player over libmpv: the engine wrapper, its render thread, the picture widget
# and the control bar.
target_sources(tessa_platform PRIVATE
  mpvnames.h
  mpvevents.h mpvevents.cpp
  mpvoptions.h mpvoptions.cpp
  mpvplayer.h mpvplayer.cpp
  mpvteardown.h mpvteardown.cpp
  framerenderer.h framerenderer.cpp
  picturetransform.h picturetransform.cpp
  videoview.h videoview.cpp
  controlbar.h controlbar.cpp
)
target_link_libraries(tessa_platform PUBLIC PkgConfig::MPV)
find_package(Threads REQUIRED)
target_link_libraries(tessa_platform PRIVATE Threads::Threads)
