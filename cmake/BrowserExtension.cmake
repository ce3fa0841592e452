# Makes one browser's folder of the extension from the one source folder, at build time:
#   cmake -DSOURCE=DIR -DBROWSER=chromium|firefox -DOUTPUT=DIR [-DARCHIVE=FILE] -P BrowserExtension.cmake
# Each browser warns on the card about what only the other understands, so each manifest keeps
# only its own: Chromium the service worker and the key that pins its ID, Firefox the background
# script and its add-on settings. The code is copied as it is. ARCHIVE, when given, is a zip of
# the folder's contents (not of the folder), the form Firefox installs from a file.
foreach(required SOURCE BROWSER OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "BrowserExtension.cmake needs -D${required}=…")
  endif()
endforeach()

file(READ "${SOURCE}/manifest.json" manifest)
if(BROWSER STREQUAL "chromium")
  string(JSON manifest REMOVE "${manifest}" background scripts)
  string(JSON manifest REMOVE "${manifest}" browser_specific_settings)
elseif(BROWSER STREQUAL "firefox")
  string(JSON manifest REMOVE "${manifest}" background service_worker)
  string(JSON manifest REMOVE "${manifest}" key)
else()
  message(FATAL_ERROR "unknown browser: ${BROWSER}")
endif()

file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}")
file(WRITE "${OUTPUT}/manifest.json" "${manifest}\n")
# Everything else in the source folder is the extension's own, but for the files its Chromium ID
# was made from.
file(GLOB files RELATIVE "${SOURCE}" "${SOURCE}/*")
list(REMOVE_ITEM files manifest.json)
list(FILTER files EXCLUDE REGEX "^chromium_")
foreach(name IN LISTS files)
  file(COPY "${SOURCE}/${name}" DESTINATION "${OUTPUT}")
endforeach()

if(DEFINED ARCHIVE)
  file(GLOB contents RELATIVE "${OUTPUT}" "${OUTPUT}/*")
  list(SORT contents)
  file(REMOVE "${ARCHIVE}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${ARCHIVE}" --format=zip "--mtime=1980-01-01 00:00:00 UTC" -- ${contents}
                  WORKING_DIRECTORY "${OUTPUT}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not make ${ARCHIVE}")
  endif()
endif()
