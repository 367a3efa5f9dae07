# One test executable per area; CTest lists each of its GoogleTest cases, so
# that a failure names its test.
#   orbitra_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib... [ENV VAR=VALUE...])
include(GoogleTest)
function(orbitra_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;ENV" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    ORBITRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ORBITRA_BUILD_DIR="${PROJECT_BINARY_DIR}")
  # The environment comes through env(1) as the program's launcher, which
  # the listing of the cases and every case's run both use: the tests'
  # ENVIRONMENT property would lose all but the first variable on its way
  # through the case discovery.
  set_property(TARGET ${T_NAME} PROPERTY CROSSCOMPILING_EMULATOR
    env LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen ${T_ENV})
  # The cases are listed when the tests run, not at build time, so that a
  # build never runs a test program.
  gtest_discover_tests(${T_NAME}
    TEST_PREFIX "${T_NAME}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60)
endfunction()
