# add_unittest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [GUI])
# One GoogleTest executable per area; tests link the libraries, never their sources. CTest lists
# every test case as NAME.Suite.Case; `ctest -R NAME` still selects the whole program.
include(GoogleTest)

function(add_unittest name)
  cmake_parse_arguments(UT "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${UT_SOURCES})
  target_link_libraries(${name} PRIVATE ${UT_LIBS} GTest::gtest GTest::gtest_main)
  set(env "QT_QPA_PLATFORM=offscreen")
  # Discovery runs when CTest starts, so building never runs a test program. The programs
  # only list their tests when asked to (no application object, no display needed).
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()

# add_x11_test(NAME SOURCES a.cpp LIBS lib1 lib2)
# A program of the real windows on a real X server (x11_test_main.cpp starts its own Xvfb): the
# real dialogs, modality, focus and fonts that the scripted services double cannot show. Its
# test cases carry the label x11 (`ctest -L x11`); without Xvfb or xdotool they are skipped
# saying why. Each test case is a process with a display of its own.
function(add_x11_test name)
  cmake_parse_arguments(UT "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${UT_SOURCES})
  target_link_libraries(${name} PRIVATE ${UT_LIBS} platform_ui_x11_test_main GTest::gtest)
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS x11 TIMEOUT 300)
endfunction()
