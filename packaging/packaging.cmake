# Installing and packaging. src/app/CMakeLists.txt installs the program folder
# (share/tessaview: the skin, the pointers, the sample videos) and the icons; here go the program
# itself, the desktop entry, the AppStream metadata and the copyright note, and the Debian
# package that CPack makes of them (scripts/package builds it).
include(GNUInstallDirs)

# Everything the program links to lives in the system's own library folders: no search path of
# its own (Qt's project set-up would add $ORIGIN/../lib, which a /usr install must not carry).
set_target_properties(tessaview PROPERTIES INSTALL_RPATH "")
install(TARGETS tessaview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/com.kestrelix.Tessaview.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/com.kestrelix.Tessaview.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessaview)
set(CPACK_PACKAGE_VENDOR Kestrelix)
set(CPACK_PACKAGE_CONTACT "Kestrelix <${TESSAVIEW_SUPPORT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Plays many videos at once, each in a window of its own")
set(CPACK_PACKAGE_DESCRIPTION
  "Tessaview collects video files and folders of videos and plays them side by side: all at
once or a few at a time, in order or at random, looping, from a random place or for a set
number of seconds each. The player windows open in rows from the top-left corner of the screen
and move on to the next videos as theirs end. Plays wmv, flv, avi, mpg, mpeg, mov and mp4
files through libmpv.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# tessaview_<version>_<architecture>.deb, its runtime libraries found by dpkg-shlibdeps.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(TESSAVIEW_HOMEPAGE_URL)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TESSAVIEW_HOMEPAGE_URL}")
endif()
include(CPack)
