# The companion commands run as the real program, in a temporary folder with their own INI file.
add_sonikor_test(test_cli_workflow
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WorkflowCliTest.cpp ${PROJECT_SOURCE_DIR}/tests/workflow/Mp3Builder.cpp
  LIBS sonikor_core)
target_compile_definitions(test_cli_workflow PRIVATE SONIKOR_CLI="$<TARGET_FILE:sonikor-cli>")
add_dependencies(test_cli_workflow sonikor-cli)
if(SONIKOR_GETTEXT)
  target_compile_definitions(test_cli_workflow PRIVATE SONIKOR_CATALOGUE="${SONIKOR_BUILD_LOCALEDIR}")
endif()

# The companion in a pipeline into `head -1`.
add_test(NAME cli.pipes COMMAND ${SONIKOR_OWN_HOME} bash ${CMAKE_CURRENT_LIST_DIR}/pipes.sh $<TARGET_FILE:sonikor-cli>
  ${PROJECT_SOURCE_DIR}/tests/audio/data/cbr128-v23-latin1.mp3)

# Files of every format as ffmpeg makes them and mutagen tags them, suggested, renamed and taken
# back by the real program; skipped where those two aren't installed.
add_test(NAME cli.FormatsMadeByFfmpegAndTaggedByMutagen
  COMMAND ${SONIKOR_OWN_HOME} ${CMAKE_CURRENT_LIST_DIR}/formats_made_by_ffmpeg.sh $<TARGET_FILE:sonikor-cli>)
set_tests_properties(cli.FormatsMadeByFfmpegAndTaggedByMutagen PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
