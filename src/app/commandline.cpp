// Parsing of the orvex program's options.
#include "app/commandline.h"

#include <cstdlib>

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Options that take a value accept both "--opt VALUE" and "--opt=VALUE".
    const auto value = [&](const std::string& name, std::string& out) {
      if (a == name) {
        if (i + 1 >= args.size()) {
          cl.error = name + " needs a value";
          return false;
        }
        out = args[++i];
        return true;
      }
      if (a.rfind(name + "=", 0) == 0) {
        out = a.substr(name.size() + 1);
        return true;
      }
      return false;
    };
    std::string v;
    if (a == "--headless") {
      cl.headless = true;
    } else if (a == "--debug") {
      cl.debug = true;
    } else if (a == "--help" || a == "-h") {
      cl.help = true;
    } else if (a == "--version") {
      cl.version = true;
    } else if (value("--run-for", v)) {
      char* end = nullptr;
      const double seconds = std::strtod(v.c_str(), &end);
      if (v.empty() || *end != '\0' || !(seconds >= 0) || seconds > 1e9) {
        cl.error = "--run-for needs a number of seconds, not '" + v + "'";
      } else {
        cl.runFor = seconds;
      }
    } else if (!cl.error.empty()) {
      break;
    } else if (a.size() > 1 && a[0] == '-') {
      cl.error = "unknown option '" + a + "'";
    } else if (!cl.gameDir.empty()) {
      cl.error = "more than one game folder given ('" + cl.gameDir + "', '" + a + "')";
    } else {
      cl.gameDir = a;
    }
    if (!cl.error.empty()) break;
  }
  return cl;
}

std::string CommandLineUsage() {
  return "usage: orvex [options] [GAME_DIR]\n"
         "Plays the game in GAME_DIR (the folder holding Orvex.cfg); without it, the bundled demo.\n"
         "\n"
         "  --headless          no window or sound device; time is virtual, so waits take no time\n"
         "  --run-for SECONDS   after SECONDS of program time, close the program normally\n"
         "  --debug             debug mode: log on the terminal, developer behaviour on\n"
         "  --version           print the version and end\n"
         "  --help              print this text and end\n";
}
