# tarven_add_test(<name> GTEST|QTEST SOURCES <file>... [LINK <target>...] [OFFSCREEN]
#                 [LAUNCHER <command>...])
#
# One test program: built from SOURCES with the project's warnings, including from tests/ (the
# shared support), linked to LINK. A GTEST program links gtest_main and has each of its tests
# discovered as a test of its own; a QTEST program is one test, with moc run on it. OFFSCREEN
# runs it on Qt's offscreen platform, with no display; a QTEST program runs under LAUNCHER
# when one is given (a virtual display, say).
function(tarven_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "GTEST;QTEST;OFFSCREEN" "" "SOURCES;LINK;LAUNCHER")
  if(arg_GTEST STREQUAL arg_QTEST)
    message(FATAL_ERROR "tarven_add_test(${name}): say GTEST or QTEST")
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${arg_LINK} tarven_warnings)
  set(environment)
  if(arg_OFFSCREEN)
    set(environment ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  if(arg_GTEST)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${environment})
  else()
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE Qt6::Test)
    add_test(NAME ${name} COMMAND ${arg_LAUNCHER} $<TARGET_FILE:${name}>)
    if(environment)
      set_tests_properties(${name} PROPERTIES ${environment})
    endif()
  endif()
endfunction()
