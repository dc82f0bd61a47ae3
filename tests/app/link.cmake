# The demo game is played by the app tests, so it must be built first.
add_dependencies(test_${name} demo_game orvex)
# Tests that play or show in real time take turns, so they never starve one another of the CPU.
set(TEST_PROPERTIES RESOURCE_LOCK real_time)
