# The demo game is played by the app tests, so it must be built first.
add_dependencies(test_${name} demo_game orvex)
