// Runs a program of the build as a shell command line, the way the program-level tests do.
#pragma once

#include <string>

namespace testing_support {

// Runs a command, returns its exit status (-1 when it did not exit) and what it printed on both
// streams.
int RunCommand(const std::string& command, std::string* output = nullptr);

}  // namespace testing_support
