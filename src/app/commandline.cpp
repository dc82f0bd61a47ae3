// Parsing of the orvex program's options.
#include "app/commandline.h"

#include <cstdlib>

namespace {

// A decimal number that fits 32 unsigned bits, nothing else around it.
std::optional<std::uint32_t> ParseSeed(const std::string& v) {
  // Ten digits is the length of 4294967295, so the size check keeps strtoull far from overflow;
  // 4294967296 also has ten digits and is refused by the range check below. Leading zeros count
  // towards the length.
  if (v.empty() || v.size() > 10 || v.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const unsigned long long n = std::strtoull(v.c_str(), nullptr, 10);
  if (n > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

// Compares the last four characters with ASCII letters lowered, so "a.PNG" passes. The name needs
// something before the extension: ".png" is too short, and "out/.png" fails on the slash.
bool EndsWithPng(const std::string& path) {
  if (path.size() < 5) return false;
  std::string ext = path.substr(path.size() - 4);
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return ext == ".png" && path[path.size() - 5] != '/';
}

}  // namespace

// Walks the words once, left to right, and stops at the first error. Options read before it stay
// set in the result, so a caller has to look at the error field first.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Stays bound to the option word even after the lambda below moves i on to its value.
    const std::string& a = args[i];
    // Options that take a value accept both "--opt VALUE" and "--opt=VALUE".
    const auto value = [&](const std::string& name, std::string& out) {
      if (a == name) {
        // False here means "matched but unusable": the else-if chain runs on with the error set,
        // and the branch that tests for it keeps this message from being replaced by "unknown
        // option".
        if (i + 1 >= args.size()) {
          cl.error = name + " needs a value";
          return false;
        }
        // The next word is taken whatever it looks like: "--input --debug" reads a file named
        // "--debug".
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
    } else if (a == "--autoplay") {
      // The seed only in the "=" form: a separate word would be taken for the game folder.
      cl.autoplay = true;
    } else if (a.rfind("--autoplay=", 0) == 0) {
      cl.autoplay = true;
      v = a.substr(11);
      cl.autoplaySeed = ParseSeed(v);
      if (!cl.autoplaySeed) cl.error = "--autoplay needs a seed from 0 to 4294967295, not '" + v + "'";
    } else if (value("--run-for", v)) {
      char* end = nullptr;
      const double seconds = std::strtod(v.c_str(), &end);
      // An empty value needs its own test, since strtod then stops at the terminator as it does
      // after a full number. The negated comparison also refuses "nan", and the upper limit
      // refuses "inf".
      if (v.empty() || *end != '\0' || !(seconds >= 0) || seconds > 1e9) {
        cl.error = "--run-for needs a number of seconds, not '" + v + "'";
      } else {
        cl.runFor = seconds;
      }
    } else if (value("--scenario", v)) {
      // Splits at the first colon only: "START:A:B" gives label "A:B", while "START" and "START:"
      // both give an empty label.
      const std::size_t colon = v.find(':');
      cl.scenario = v.substr(0, colon);
      cl.scenarioLabel = colon == std::string::npos ? "" : v.substr(colon + 1);
      if (cl.scenario.empty()) cl.error = "--scenario needs a scenario name, as in START or START:LABEL";
    } else if (value("--screenshot", v)) {
      if (!EndsWithPng(v)) cl.error = "--screenshot needs a file name ending in .png, not '" + v + "'";
      cl.screenshot = v;
    } else if (value("--step-bound", v)) {
      // The order matters: stoull throws on text without digits or on overflow, so it runs only
      // once the value is known to be 1 to 18 digits.
      if (v.empty() || v.size() > 18 || v.find_first_not_of("0123456789") != std::string::npos || std::stoull(v) == 0) {
        cl.error = "--step-bound needs a number of steps from 1, not '" + v + "'";
      } else {
        cl.stepBound = std::stoull(v);
      }
    } else if (value("--input", v)) {
      if (v.empty()) cl.error = "--input needs a file name";
      cl.inputScript = v;
    } else if (!cl.error.empty()) {
      break;
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" is not an option and falls through to be the game folder.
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

// The step count in this text is written by hand and repeats the default of stepBound, so the two
// have to change together.
std::string CommandLineUsage() {
  return "usage: orvex [options] [GAME_DIR]\n"
         "Plays the game in GAME_DIR (the folder holding Orvex.cfg); without it, the bundled demo.\n"
         "\n"
         "  --headless              no window or sound device; time is virtual, so waits take no time\n"
         "  --run-for SECONDS       after SECONDS of program time, close the program normally\n"
         "  --scenario NAME[:LABEL] start the story in scenario NAME at once (at LABEL, else at S)\n"
         "  --autoplay[=SEED]       answer every click wait, pick the first choice (or one at random\n"
         "                          from SEED) and end when the story returns to the title\n"
         "  --screenshot FILE.png   write what the window shows when the program ends\n"
         "  --input FILE            replay the timed clicks and keys of FILE (see README.md)\n"
         "  --step-bound N          headless: end after N reader steps without any wait (1000000)\n"
         "  --debug                 debug mode: log on the terminal, developer behaviour on\n"
         "  --version               print the version and end\n"
         "  --help                  print this text and end\n";
}
