# Run last by `cmake --install`: writes the record of what this install put under the prefix,
# TARVEN_INSTALL_RECORD (relative to the prefix), one path a line, relative to the prefix so that
# a moved tree still knows itself. What scripts/run added to an earlier record, absolute paths
# outside the prefix, is kept: a new install must not forget what an old one placed.
set(record "${CMAKE_INSTALL_PREFIX}/${TARVEN_INSTALL_RECORD}")
set(staged_record "$ENV{DESTDIR}${record}")
set(lines "")
foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  file(RELATIVE_PATH relative "${CMAKE_INSTALL_PREFIX}" "${file}")
  string(APPEND lines "${relative}\n")
endforeach()
string(APPEND lines "${TARVEN_INSTALL_RECORD}\n")
if(EXISTS "${staged_record}")
  file(STRINGS "${staged_record}" earlier)
  foreach(line IN LISTS earlier)
    if(line MATCHES "^/")
      string(APPEND lines "${line}\n")
    endif()
  endforeach()
endif()
file(WRITE "${staged_record}" "${lines}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${record}")
message(STATUS "Recorded: ${record}")
