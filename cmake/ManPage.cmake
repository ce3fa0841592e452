# tarven_man_page(TARGET NAME DESCRIPTION): the program's manual page, made at build time by
# help2man from its own --help and --version, gzipped for man1 and installed there.
function(tarven_man_page target name description)
  set(page ${PROJECT_BINARY_DIR}/man/${name}.1)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${HELP2MAN} --no-info --section 1 --name ${description}
            --include ${PROJECT_SOURCE_DIR}/docs/man/${name}.h2m --output ${page}
            $<TARGET_FILE:${target}>
    COMMAND gzip -9nf ${page}
    DEPENDS ${target} ${PROJECT_SOURCE_DIR}/docs/man/${name}.h2m
    COMMENT "Writing the manual page ${name}(1)"
    VERBATIM)
  add_custom_target(${name}-man ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
