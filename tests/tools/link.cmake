# The tool tests read the bundled demo and run the tool programs themselves.
target_link_libraries(test_tools PRIVATE orvex_gamecheck)
add_dependencies(test_tools demo_game orvex-lint orvex-explore)
