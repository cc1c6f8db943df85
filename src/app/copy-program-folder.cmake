# Copies the program folder's resources from SOURCE to DESTINATION (cmake -P); files that are
# already up to date are left alone, and a resource that does not exist yet is skipped.
foreach(item HAND-M.CUR drag.ico x Samples)
  if(EXISTS "${SOURCE}/${item}")
    file(COPY "${SOURCE}/${item}" DESTINATION "${DESTINATION}")
  endif()
endforeach()
