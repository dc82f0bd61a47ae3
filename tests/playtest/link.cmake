# The play-test game folder (build/playtest-game): painted and converted by its generator from
# tests/playtest/game, with the demo game's system pictures and music; played by orvex itself.
set(PLAYTEST_DIR ${CMAKE_BINARY_DIR}/playtest-game)
add_executable(orvex-playtest-generate ${dir}/generator/generate.cpp ${CMAKE_SOURCE_DIR}/demo/canvas.cpp
               ${CMAKE_SOURCE_DIR}/demo/gamefiles.cpp ${CMAKE_SOURCE_DIR}/demo/music.cpp)
target_include_directories(orvex-playtest-generate PRIVATE ${CMAKE_SOURCE_DIR}/demo)
target_link_libraries(orvex-playtest-generate PRIVATE orvex_engine orvex_platform_null)
file(GLOB_RECURSE PLAYTEST_SOURCES CONFIGURE_DEPENDS ${dir}/game/*)
set(PLAYTEST_STAMP ${CMAKE_CURRENT_BINARY_DIR}/playtest-game.stamp)
add_custom_command(OUTPUT ${PLAYTEST_STAMP}
  COMMAND orvex-playtest-generate ${PLAYTEST_DIR} ${dir}/game ${ORVEX_DEMO_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${PLAYTEST_STAMP}
  DEPENDS orvex-playtest-generate demo_game ${PLAYTEST_SOURCES}
  COMMENT "Building the play-test game folder"
  VERBATIM)
add_custom_target(playtest_game ALL DEPENDS ${PLAYTEST_STAMP})
add_dependencies(test_${name} playtest_game orvex orvex-lint orvex-explore)
target_compile_definitions(test_${name} PRIVATE ORVEX_PLAYTEST_DIR="${PLAYTEST_DIR}")
