add_sonikor_test(test_cli_probe SOURCES ProbeTest.cpp ProbeFixturesTest.cpp AllVersionsTest.cpp CodePageTest.cpp
  FormatsTest.cpp
  LIBS sonikor_cli_commands sonikor_audio_testsupport)
# The fixtures are compared through the real program, run with a fixed locale.
add_dependencies(test_cli_probe sonikor-cli)
target_compile_definitions(test_cli_probe PRIVATE
  SONIKOR_CLI_PATH="$<TARGET_FILE:sonikor-cli>"
  SONIKOR_AUDIO_FIXTURES="${PROJECT_SOURCE_DIR}/tests/audio/data")
# The code pages that the help, the refusal and the manual page must name.
target_compile_definitions(test_cli_probe PRIVATE SONIKOR_CODE_PAGES=${SONIKOR_CODE_PAGE_ITEMS})
if(NOT WIN32)
  target_compile_definitions(test_cli_probe PRIVATE
    SONIKOR_MAN_PAGE_SOURCE="${PROJECT_BINARY_DIR}/packaging/man/sonikor-cli.1.scd")
endif()
