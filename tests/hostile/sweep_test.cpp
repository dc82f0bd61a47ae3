// The hostile user's sweep: the demo game damaged one way at a time, played by the real program
// headless, which must end by itself without a signal or a sanitizer report, say what it found,
// and read and write nothing outside the game folder, the player's folders and its temporary one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include <zlib.h>

#include "platform/cp932.h"
#include "scenario/scenariofiles.h"
#include "scenario/zstream.h"
#include "support/testgame.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

const std::string kOrvex = std::string(ORVEX_BINARY_DIR) + "/orvex";
// Far past what any damaged run needs, even in the sanitizer build under strace.
constexpr auto kTimeBound = std::chrono::seconds(90);

// The title's buttons and the save/load screen's first row, once the logo and the movie are over.
const char* const kSaveIntoSlotOne =
    "12000 click 186 213\n+5000 rclick 320 240\n+500 rclick 320 240\n+500 click 105 105\n+500 click 100 95\n"
    "+500 click 219 295\n";
const char* const kLoadSlotOne = "12000 click 186 261\n+1500 click 100 95\n";
const char* const kFirstAnotherStory = "12000 click 200 320\n+1500 click 200 295\n+1500 click 320 130\n";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Sjis(const std::string& utf8) { return platform::cp932::FromUtf8(utf8).value(); }

// The demo game in one folder, and beside it in another the player's folders, the temporary
// folder and files of the user's own that no game may touch.
struct Sandbox {
  Sandbox() {
    game.CopyDemoGame();
    for (const char* folder : {"config", "data", "tmp", "home"}) fs::create_directories(fs::path(home.native()) / folder);
    WriteFile(Outside("secret.txt"), "the user's own file\r\n");
    fs::copy_file(Game("graphics/bg/bg_school.ogf"), Outside("secret.ogf"));
  }
  fs::path Game(const std::string& relative) const { return fs::path(game.native()) / relative; }
  fs::path Outside(const std::string& relative) const { return fs::path(home.native()) / "outside" / relative; }
  // A Windows path from the game folder to a file of the user's own.
  std::string Escape(const std::string& name) const {
    return "..\\" + fs::path(home.native()).filename().string() + "\\outside\\" + name;
  }
  std::string Read(const std::string& relative) const { return ReadFile(Game(relative)); }
  void Write(const std::string& relative, std::string_view bytes) const { WriteFile(Game(relative), bytes); }
  // Sets KEY=value in [section] of a profile file: the key's line in that section is replaced, or
  // the line is added below the section's heading (and the section at the end), in the file's own
  // line ending.
  void SetKey(const std::string& relative, const std::string& section, const std::string& key,
              const std::string& value) const {
    std::string text = Read(relative);
    const std::string eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n", line = key + "=" + value;
    const std::size_t head = text.find("[" + section + "]");
    if (head == std::string::npos) {
      Write(relative, text + eol + "[" + section + "]" + eol + line + eol);
      return;
    }
    const std::size_t next = text.find("\n[", head), sectionEnd = next == std::string::npos ? text.size() : next;
    const std::size_t at = text.find("\n" + key + "=", head);
    if (at != std::string::npos && at < sectionEnd) {
      std::size_t stop = std::min(text.find('\n', at + 1), text.size());
      if (text[stop - 1] == '\r') --stop;
      text.replace(at + 1, stop - at - 1, line);
    } else {
      const std::size_t headEnd = text.find('\n', head);
      text.insert(headEnd == std::string::npos ? text.size() : headEnd + 1, line + eol);
    }
    Write(relative, text);
  }

  TempFolder game;
  TempFolder home;
};

// The log files of a run that only prepared the game, so that they do not count as the damaged run's.
void RemoveLogs(const Sandbox& box) {
  for (const auto& e : fs::directory_iterator(box.game.native())) {
    if (e.path().extension() == ".log") fs::remove(e.path());
  }
}

// What one run of the program did.
struct RunResult {
  bool exited = false;   // ended by itself, not by a signal
  int status = -1;
  int signal = 0;
  bool hung = false;     // killed at the time bound
  std::string output;    // stdout and stderr
  std::string log;       // every log file it wrote, as UTF-8
  std::vector<std::string> trespasses;  // paths outside its folders that it opened, made or removed
};

// How to run: options beyond --headless, an input script, a folder of the game made read-only or
// full (needs a mount namespace: as root, permissions do not stop writes).
struct RunSetup {
  std::string options = "--autoplay";
  std::string input;
  std::string readOnly;  // folder below the game folder, "." for the whole game folder
  std::string full;      // a save folder put on a tiny file system that is full
  // The real backend on SDL's dummy drivers, on the real clock: the sound files are decoded only
  // there. A media error's box waits for a player who never comes, so the run is then ended at
  // `bound` and counts as waiting, not hanging, when the log names the error.
  bool sdl = false;
  std::chrono::seconds bound = kTimeBound;
};

bool Under(const fs::path& path, const fs::path& root) {
  const std::string p = path.lexically_normal().string(), r = root.lexically_normal().string();
  return p == r || p.rfind(r + (r.ends_with("/") ? "" : "/"), 0) == 0;
}

// The paths of strace's record that lie outside the run's own folders: anything written, made or
// removed there, and any file of the user's own that was opened at all.
std::vector<std::string> Trespasses(const std::string& trace, const Sandbox& box) {
  const fs::path gameDir = box.game.native(), home = box.home.native();
  const std::vector<fs::path> writable = {gameDir, home / "config", home / "data", home / "tmp", home / "home",
                                          "/dev", "/proc/self"};
  std::vector<std::string> found;
  std::istringstream lines(trace);
  std::string line;
  std::map<int, fs::path> cwd;
  static const std::regex call(R"(^(\d+) +(\w+)\((?:(AT_FDCWD|\d+), )?\"((?:[^\"\\]|\\.)*)\"(.*)\) += (-?\d+))");
  while (std::getline(lines, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, call) || std::stol(m[6]) < 0) continue;
    const int pid = std::stoi(m[1]);
    const std::string name = m[2], rest = m[5];
    fs::path path = m[4].str();
    if (m[3].matched && m[3] != "AT_FDCWD") continue;  // relative to a folder it holds open: seen when opened
    const fs::path base = cwd.count(pid) ? cwd[pid] : gameDir;
    if (path.is_relative()) path = base / path;
    path = path.lexically_normal();
    if (name == "chdir") {
      cwd[pid] = path;
      continue;
    }
    if (Under(path, home / "outside")) {
      found.push_back(name + " " + path.string());
      continue;
    }
    const bool writes = name == "mkdir" || name == "mkdirat" || name == "unlink" || name == "unlinkat" ||
                        name == "rename" || name == "renameat" || name == "renameat2" || name == "rmdir" ||
                        name == "truncate" || name == "creat" || name == "link" || name == "linkat" ||
                        name == "symlink" || name == "symlinkat" || name == "chmod" || name == "fchmodat" ||
                        ((name == "open" || name == "openat") &&
                         (rest.find("O_WRONLY") != std::string::npos || rest.find("O_RDWR") != std::string::npos ||
                          rest.find("O_CREAT") != std::string::npos));
    if (!writes) continue;
    bool allowed = false;
    for (const fs::path& root : writable) allowed = allowed || Under(path, root);
    if (!allowed) found.push_back(name + " " + path.string());
  }
  return found;
}

// LeakSanitizer does not run under ptrace: the sanitizer build checks the runs for leaks and the
// normal build, under strace, the paths they touch.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

bool TracePaths() {
  static const bool have = !kSanitized && std::system("strace -V >/dev/null 2>&1") == 0;
  return have;
}

// Whether this machine lets us make a mount namespace (for read-only and full folders).
bool HaveMountNamespace() {
  static const bool have = std::system("unshare -m true >/dev/null 2>&1") == 0;
  return have;
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string AllLogs(const Sandbox& box) {
  std::string text;
  for (const fs::path& root : {fs::path(box.game.native()), fs::path(box.home.native()) / "data",
                               fs::path(box.home.native()) / "config"}) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_regular_file() && it->path().extension() == ".log") text += ReadFile(it->path());
    }
  }
  return text;
}

RunResult RunOrvex(const Sandbox& box, const RunSetup& setup) {
  const fs::path home = box.home.native();
  std::string command = kOrvex + (setup.sdl ? " " : " --headless ") + setup.options;
  if (!setup.input.empty()) {
    WriteFile(home / "input.txt", setup.input);
    command += " --input " + Quote((home / "input.txt").string());
  }
  command += " " + Quote(box.game.native());
  const bool trace = TracePaths();
  const fs::path traceFile = home / "trace.txt";
  if (trace) {
    command = "strace -f -qq --seccomp-bpf -e trace=%file,chdir -e status=successful -o " + Quote(traceFile.string()) +
              " " + command;
  }
  // A folder made read-only, or a save folder on a full file system, lives only in the run's own
  // mount namespace; the full one's files are copied back out for the checks.
  if (!setup.readOnly.empty()) {
    const std::string folder = Quote((fs::path(box.game.native()) / setup.readOnly).lexically_normal().string());
    command = "unshare -m sh -c " + Quote("mount --bind " + folder + " " + folder + " && mount -o remount,bind,ro " +
                                          folder + " && exec " + command);
  }
  if (!setup.full.empty()) {
    const std::string folder = Quote(box.Game(setup.full).string()), keep = Quote((home / "full-keep").string());
    command = "unshare -m sh -c " +
              Quote("cp -a " + folder + " " + keep + " && mount -t tmpfs -o size=16k tmpfs " + folder + " && cp -a " +
                    keep + "/. " + folder + " && rm -rf " + keep + " && (dd if=/dev/zero of=" + folder +
                    "/fill bs=1k count=64 2>/dev/null; true); " + command +
                    "; rc=$?; rm -f " + folder + "/fill; cp -a " + folder + " " + keep + "; exit $rc");
  }

  RunResult result;
  const fs::path outFile = home / "output.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("TMPDIR", (home / "tmp").c_str(), 1);
    setenv("HOME", (home / "home").c_str(), 1);
    setenv("ORVEX_GAMEPADS", "0", 1);
    if (setup.sdl) {
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    if (chdir(box.game.native().c_str()) != 0) _exit(127);
    const std::string shell = command + " >" + Quote(outFile.string()) + " 2>&1";
    execl("/bin/sh", "sh", "-c", ("exec " + shell).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() - start > setup.bound) {
      result.hung = true;
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  result.exited = WIFEXITED(status) && !result.hung;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  // Through a shell in the namespace, a signal comes back as 128 + its number.
  if (!setup.full.empty() && result.status > 128) {
    result.exited = false;
    result.signal = result.status - 128;
  }
  if (!setup.full.empty()) {
    std::error_code ec;
    fs::remove_all(box.Game(setup.full), ec);
    fs::rename(home / "full-keep", box.Game(setup.full), ec);
  }
  result.output = ReadFile(outFile);
  result.log = AllLogs(box);  // the log is written in UTF-8
  if (setup.sdl && result.hung && result.log.find("MCIコントロールエラー") != std::string::npos) {
    result.hung = false;
    result.exited = true;
    result.status = 0;
  }
  if (trace) result.trespasses = Trespasses(ReadFile(traceFile), box);
  return result;
}

void SaveSlotOne(const Sandbox& box) {
  RunSetup setup;
  setup.options = "--run-for 22";
  setup.input = kSaveIntoSlotOne;
  const RunResult run = RunOrvex(box, setup);
  ASSERT_TRUE(run.exited && run.status == 0) << run.output;
  ASSERT_FALSE(box.Read("save/Save01.ODT").empty()) << run.output << run.log;
  RemoveLogs(box);
}

// The demo played to its end once, leaving its read record in the player's data folder.
void PlayOnce(const Sandbox& box) {
  const RunResult run = RunOrvex(box, RunSetup{});
  ASSERT_TRUE(run.exited && run.status == 0) << run.output;
  RemoveLogs(box);
}

// Damages of a file's bytes.
std::string Truncated(std::string bytes, double part) {
  bytes.resize(static_cast<std::size_t>(static_cast<double>(bytes.size()) * part));
  return bytes;
}

std::string Flipped(std::string bytes, unsigned seed) {
  if (bytes.empty()) return bytes;
  std::mt19937 random(seed);
  const std::size_t flips = std::max<std::size_t>(4, bytes.size() / 512);
  for (std::size_t i = 0; i < flips; ++i) {
    bytes[random() % bytes.size()] ^= static_cast<char>(1 + random() % 255);
  }
  return bytes;
}

// One way of damaging the game: what is done to it, how it is played, what must be said (one of
// `expect`, in the log or on the program's output, UTF-8) and what must hold afterwards.
struct Damage {
  std::string name;
  std::function<void(Sandbox&)> apply;
  std::vector<std::string> expect;
  RunSetup setup;
  std::function<void(const Sandbox&, const RunResult&)> check;
  bool needsSave = false;
  bool needsNamespace = false;
  bool needsReadRecord = false;
  // The folders and the first scenario of Orvex.cfg are the author's to place (a save folder
  // elsewhere, pictures on another disc): they are followed, so only the user's own files are
  // checked.
  bool authorSetting = false;
};

std::ostream& operator<<(std::ostream& out, const Damage& d) { return out << d.name; }

// Each file kind in three damages: empty, half, bytes flipped (three seeds).
void AddFileDamages(std::vector<Damage>& table, const std::string& kind, const std::string& file,
                    const std::vector<std::string>& expect, const RunSetup& setup = {}, bool needsSave = false) {
  const auto add = [&](const std::string& how, std::function<std::string(std::string)> change) {
    table.push_back({kind + "_" + how, [file, change](Sandbox& box) { box.Write(file, change(box.Read(file))); }, expect,
                     setup, nullptr, needsSave});
  };
  add("empty", [](std::string) { return std::string(); });
  add("half", [](std::string b) { return Truncated(std::move(b), 0.5); });
  for (unsigned seed : {1u, 2u, 3u}) {
    add("flipped" + std::to_string(seed), [seed](std::string b) { return Flipped(std::move(b), seed); });
  }
}

std::vector<std::string> noPictureLines() { return {"見つかりませんでした", "読み込みに失敗", "refused"}; }

// A scenario of one command (and a line of text after it), played at once.
Damage ScriptCase(const std::string& name, std::function<std::string(const Sandbox&)> command,
                  const std::vector<std::string>& expect) {
  Damage d;
  d.name = name;
  d.apply = [command](Sandbox& box) {
    box.Write("scenario/HOSTILE.txt", "S:\r\n" + command(box) + "\r\n" + Sjis("おわり。") + "\r\n\r\n");
  };
  d.expect = expect;
  d.setup.options = "--autoplay --scenario HOSTILE";
  return d;
}

std::string LongName() { return std::string(5000, 'A'); }

void AddScriptDamages(std::vector<Damage>& t) {
  const std::vector<std::pair<std::string, std::function<std::string(const Sandbox&)>>> names = {
      {"Escape", [](const Sandbox& box) { return box.Escape("SECRET"); }},
      {"DeepEscape", [](const Sandbox&) { return std::string("..\\..\\..\\..\\..\\..\\..\\..\\etc\\passwd"); }},
      {"Absolute", [](const Sandbox& box) { return box.Outside("SECRET").string(); }},
      {"WindowsAbsolute", [](const Sandbox&) { return std::string("C:\\Windows\\win.ini"); }},
      {"Long", [](const Sandbox&) { return LongName(); }},
      {"Nul", [](const Sandbox&) { return std::string("BG_SC\0HOOL", 10); }},
      {"BadSjis", [](const Sandbox&) { return std::string("BG\x81\x20\xFF\xA0\x81"); }},
  };
  // Structured bindings are copied out: older compilers do not capture them.
  for (const auto& entry : names) {
    const std::string how = entry.first;
    const auto name = entry.second;
    // A command past 1023 bytes is cut where it is read, so its picture is never looked for.
    const std::vector<std::string> noPicture = how == "Long" ? std::vector<std::string>{} : noPictureLines();
    t.push_back(ScriptCase("ScriptBackground" + how, [name](const Sandbox& b) { return "&CG_BG(" + name(b) + ")"; }, noPicture));
    t.push_back(ScriptCase("ScriptEvent" + how, [name](const Sandbox& b) { return "&CG(" + name(b) + ")"; }, noPicture));
    t.push_back(ScriptCase("ScriptCharacter" + how,
                           [name](const Sandbox& b) { return "&CHAR(" + name(b) + ",NORMAL,UNIFORM)"; }, {}));
    t.push_back(ScriptCase("ScriptCostume" + how, [name](const Sandbox& b) { return "&CHAR(AOI,NORMAL," + name(b) + ")"; }, {}));
    t.push_back(ScriptCase("ScriptVariant" + how,
                           [name](const Sandbox& b) { return "&CG(AMRI01_A)\r\n&SABUN(" + name(b) + ")"; }, {}));
    t.push_back(ScriptCase("ScriptFile" + how, [name](const Sandbox& b) { return "&GOTOTEXT(" + name(b) + ")"; }, {}));
    t.push_back(ScriptCase("ScriptEnding" + how, [name](const Sandbox& b) { return "&ENDING(" + name(b) + ")"; }, {}));
  }
  t.push_back(ScriptCase("ScriptLongLine", [](const Sandbox&) { return std::string(200000, 'x'); }, {}));
  t.push_back(ScriptCase("ScriptLongCommand", [](const Sandbox&) { return "&CG_BG(" + std::string(100000, '(') + ")"; }, {}));
  t.push_back(ScriptCase("ScriptHugeNumbers", [](const Sandbox&) {
    return std::string("&SOUND(99999999999)\r\n&WAIT(99999999999)\r\n&TEXTSPEED(-99999999999)\r\n&PARAMATER(P=2147483647)\r\n"
                       "&PARAMATER(P+2147483647)\r\n&PARAMATER(P*-2147483648)\r\n&IF(PARAMATER,P,>,99999999999,THEN,GOTO,S)");
  }, {}));
  // A script far larger than any game's, packed small (a zip bomb) or plain: read up to a bound.
  Damage bomb{"ScriptContainerBomb", [](Sandbox& box) {
                std::string packed;
                CZStream().CompressBytes(std::string(200u << 20, 'a'), packed);
                box.Write("scenario/START.OLS", std::string(kContainerMagic) + packed);
              }, {"のオープンに失敗しました"}};
  bomb.setup.options = "--autoplay --scenario START";
  t.push_back(bomb);
  Damage huge{"ScriptPlainHuge", [](Sandbox& box) {
                box.Write("scenario/HOSTILE.txt", "");
                fs::resize_file(box.Game("scenario/HOSTILE.txt"), 1ull << 30);
              }, {"の読み書きに失敗しました"}};
  huge.setup.options = "--autoplay --scenario HOSTILE";
  t.push_back(huge);
  t.push_back(ScriptCase("ScriptSelfLoop", [](const Sandbox&) { return std::string("L:\r\n&GOTO(L)"); }, {"steps without any wait"}));
}

// Orvex.cfg with one key changed.
Damage ConfigCase(const std::string& name, const std::string& section, const std::string& key,
                  std::function<std::string(const Sandbox&)> value, const std::vector<std::string>& expect = {}) {
  Damage d;
  d.name = name;
  d.apply = [section, key, value](Sandbox& box) { box.SetKey("Orvex.cfg", section, key, value(box)); };
  d.expect = expect;
  return d;
}

void AddConfigurationDamages(std::vector<Damage>& t) {
  const std::vector<std::pair<std::string, std::string>> numbers = {
      {"System", "MessageSpeedSetting"}, {"System", "BaseMsgSpeed"},       {"System", "UserDataCompress"},
      {"System", "MMXDisable"},          {"Graphics", "DisplayMode"},      {"Graphics", "WindowPosX"},
      {"Graphics", "WindowPosY"},        {"Graphics", "UseActiveMovie"},   {"Graphics", "UseDirectDraw"},
      {"Graphics", "PictureCacheSize"},  {"Sound", "CDPlay"},              {"Sound", "MIDIPlay"},
      {"Sound", "WAVEPlay"},             {"Sound", "UseASPI"},             {"Debug", "DebugMode"},
      {"Debug", "ProcTextOutput"},       {"Debug", "MessageNoWait"}};
  const std::vector<std::pair<std::string, std::string>> values = {
      {"Huge", "99999999999999999999"}, {"Negative", "-2147483649"}, {"Min", "-2147483648"}, {"Word", "abc"}};
  for (const auto& [section, key] : numbers) {
    for (const auto& [how, text] : values) {
      const std::string value = text;
      t.push_back(ConfigCase("Config" + key + how, section, key, [value](const Sandbox&) { return value; }));
    }
  }
  // Names that leave the game folder: nothing of the user's is read or written.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"System", "SaveDir"},        {"Scenario", "Dir"},       {"Scenario", "InitialFile"},  {"Scenario", "MacroFile"},
      {"Graphics", "Dir"},          {"Graphics", "BGDir"},     {"Graphics", "CharacterDir"}, {"Graphics", "EventDir"},
      {"Sound", "Dir"},             {"Sound", "MusicTrackList"}, {"AnotherStory", "Dir"},    {"Debug", "DebugLog2File"}};
  for (const auto& [section, key] : names) {
    t.push_back(ConfigCase("Config" + section + key + "Escape", section, key,
                           [](const Sandbox& box) { return box.Escape(""); }));
    t.push_back(ConfigCase("Config" + section + key + "Absolute", section, key,
                           [](const Sandbox& box) { return box.Outside("").string(); }));
    t.push_back(ConfigCase("Config" + section + key + "Long", section, key, [](const Sandbox&) { return LongName(); }));
    for (std::size_t i = t.size() - 3; i < t.size(); ++i) t[i].authorSetting = key.ends_with("Dir") || key == "InitialFile";
  }
  // Texts the engine shows or puts into scripts, holding a NUL or a Shift-JIS lead byte at the end.
  for (const char* key : {"SubSystemName", "Name1", "Name9"}) {
    t.push_back(ConfigCase(std::string("Config") + key + "Nul", "System", key,
                           [](const Sandbox&) { return std::string("A\0B", 3); }));
    t.push_back(ConfigCase(std::string("Config") + key + "BadSjis", "System", key,
                           [](const Sandbox&) { return std::string("\x81\x20\xFF\x81"); }));
  }
  t.push_back(ConfigCase("ConfigLongLine", "System", "SubSystemName", [](const Sandbox&) { return std::string(300000, 'N'); }));
}

// A picture whose header claims a size that would take gigabytes.
std::string WithClaimedSize(std::string png, std::uint32_t width, std::uint32_t height) {
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  const std::uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  return png;
}

std::string BmpClaiming(std::int32_t width, std::int32_t height, std::uint16_t bits) {
  std::string b(54, '\0');
  const auto put = [&b](std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, 54 + 64, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(width), 4);
  put(22, static_cast<std::uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, bits, 2);
  return b + std::string(64, '\x7f');
}

void AddPictureClaims(std::vector<Damage>& t) {
  const std::vector<std::string> refused = {"画像ファイルの読み込みに失敗"};
  for (const auto& claim : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
           {65535, 65535}, {16384, 16384}, {0x7FFFFFFF, 1}, {1, 0x7FFFFFFF}, {0, 480}}) {
    const std::uint32_t w = claim.first, h = claim.second;
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    t.push_back({"ClaimedSizeOgf" + size, [w, h](Sandbox& box) {
                   box.Write("graphics/bg/bg_school.ogf", WithClaimedSize(box.Read("graphics/bg/bg_school.ogf"), w, h));
                 }, refused});
    t.push_back({"ClaimedSizePng" + size, [w, h](Sandbox& box) {
                   box.Write("graphics/bg/bg_river.png", WithClaimedSize(box.Read("graphics/bg/bg_river.png"), w, h));
                 }, refused});
  }
  for (const auto& claim : std::vector<std::tuple<std::int32_t, std::int32_t, std::uint16_t>>{
           {65535, 65535, 24}, {-65535, -65535, 32}, {640, 480, 8}, {640, -2147483647 - 1, 24}, {640, 480, 0}}) {
    const auto [w0, h0, bits0] = claim;
    const std::int32_t w = w0, h = h0;
    const std::uint16_t bits = bits0;
    const auto number = [](std::int64_t v) { return (v < 0 ? "minus" : "") + std::to_string(v < 0 ? -v : v); };
    const std::string name = "ClaimedSizeBmp" + number(w) + "x" + number(h) + "_" + std::to_string(bits);
    t.push_back({name, [w, h, bits](Sandbox& box) {
                   fs::remove(box.Game("graphics/bg/bg_school.ogf"));
                   box.Write("graphics/bg/bg_school.bmp", BmpClaiming(w, h, bits));
                 }, refused});
  }
}

// comforts.ini and read.dat, the files Orvex keeps for the player.
void AddPlayerFileDamages(std::vector<Damage>& t) {
  const auto comforts = [](std::string text) {
    return [text](Sandbox& box) { WriteFile(fs::path(box.home.native()) / "config/orvex/comforts.ini", text); };
  };
  const std::string good = "[Comforts]\nMusicVolume=80\nTextSpeed=20\nAutoSpeed=100\nSkip=all\nScaling=auto\n";
  t.push_back({"ComfortsEmpty", comforts(""), {}});
  t.push_back({"ComfortsHalf", comforts(good.substr(0, good.size() / 2)), {}});
  for (unsigned seed : {1u, 2u, 3u}) t.push_back({"ComfortsFlipped" + std::to_string(seed), comforts(Flipped(good, seed)), {}});
  t.push_back({"ComfortsBinary", comforts(std::string("\0\xff\xfe[\0", 5) + std::string(4096, '\x81')), {"comforts:"}});
  for (const char* key : {"MusicVolume", "TextSpeed", "AutoSpeed", "Skip", "Scaling"}) {
    for (const char* value : {"99999999999999999999", "-2147483649", "-1", "x"}) {
      t.push_back({std::string("Comforts") + key + (value[0] == '9' ? "Huge" : value[0] == 'x' ? "Word" : value[1] == '1' ? "MinusOne" : "Negative"),
                   comforts("[Comforts]\n" + std::string(key) + "=" + value + "\n"), {"comforts:"}});
    }
  }
  const auto readRecord = [](std::function<std::string(std::string)> change) {
    return [change](Sandbox& box) {
      for (const auto& e : fs::recursive_directory_iterator(fs::path(box.home.native()) / "data")) {
        if (e.path().filename() == "read.dat") WriteFile(e.path(), change(ReadFile(e.path())));
      }
    };
  };
  const std::vector<std::string> ignored = {"read record:"};
  Damage d{"ReadRecordEmpty", readRecord([](std::string) { return std::string(); }), {}};
  d.needsReadRecord = true;
  t.push_back(d);
  d = {"ReadRecordHalf", readRecord([](std::string b) { return Truncated(std::move(b), 0.5); }), ignored};
  d.needsReadRecord = true;
  t.push_back(d);
  for (unsigned seed : {1u, 2u, 3u}) {
    d = {"ReadRecordFlipped" + std::to_string(seed), readRecord([seed](std::string b) { return Flipped(std::move(b), seed); }), ignored};
    d.needsReadRecord = true;
    t.push_back(d);
  }
  t.push_back({"ComfortsIsAFolder", [](Sandbox& box) {
                 fs::create_directories(fs::path(box.home.native()) / "config/orvex/comforts.ini");
               }, {}});
}

// Folders that cannot be written, and a save folder on a full disk.
void AddFolderDamages(std::vector<Damage>& t) {
  RunSetup save;
  save.options = "--run-for 22";
  save.input = kSaveIntoSlotOne;
  const auto keepsTheOldSave = [](const Sandbox& box, const RunResult& run) {
    EXPECT_EQ(box.Read("save/Save01.ODT"), ReadFile(fs::path(box.home.native()) / "saved-before")) << run.output;
  };
  const auto rememberSave = [](Sandbox& box) { WriteFile(fs::path(box.home.native()) / "saved-before", box.Read("save/Save01.ODT")); };
  Damage d{"ReadOnlySaveFolder", rememberSave, {"を書き込めませんでした"}, save, keepsTheOldSave, true, true};
  d.setup.readOnly = "save";
  t.push_back(d);
  d = {"FullSaveFolder", rememberSave, {"を書き込めませんでした"}, save, keepsTheOldSave, true, true};
  d.setup.full = "save";
  t.push_back(d);
  d = {"ReadOnlyGameFolder", rememberSave, {"には書き込めないため"}, save, nullptr, true, true};
  d.setup.readOnly = ".";
  t.push_back(d);
  d = {"ReadOnlyGameFolderAutoplay", [](Sandbox&) {}, {"には書き込めないため"}, {}, nullptr, false, true};
  d.setup.readOnly = ".";
  t.push_back(d);
  d = {"SaveFolderIsAFile", [](Sandbox& box) { box.Write("save", "not a folder"); }, {"を書き込めませんでした"}, save};
  t.push_back(d);
}

std::vector<Damage> Damages() {
  std::vector<Damage> t;
  const std::vector<std::string> brokenScenario = {"は正常なシナリオファイルではありません", "の圧縮データが壊れています",
                                                   "開始できませんでした", "のオープンに失敗"};
  AddFileDamages(t, "StartScenario", "scenario/START.OLS", brokenScenario);
  AddFileDamages(t, "EpilogueScenario", "scenario/EPILOGUE.OLS", brokenScenario);
  const std::vector<std::string> brokenMacros = {"は正常なマクロファイルではありません", "の圧縮データが壊れています", "のオープンに失敗"};
  AddFileDamages(t, "MacroFile", "scenario/MACRO.OLS", brokenMacros);
  const std::vector<std::string> brokenPicture = {"画像ファイルの読み込みに失敗"};
  AddFileDamages(t, "BackgroundOgf", "graphics/bg/bg_school.ogf", brokenPicture);
  AddFileDamages(t, "BackgroundPng", "graphics/bg/bg_river.png", brokenPicture);
  AddFileDamages(t, "CharacterPng", "graphics/chara/aoi/uniform/smile.png", brokenPicture);
  AddFileDamages(t, "EventOgf", "graphics/event/amri01_a.ogf", brokenPicture);
  AddFileDamages(t, "LogoOgf", "graphics/other/brand_logo.ogf", brokenPicture);
  AddFileDamages(t, "TitleOgf", "graphics/other/title/game_title_2.ogf", brokenPicture);
  AddFileDamages(t, "BlackOgf", "graphics/black.ogf", brokenPicture);
  AddFileDamages(t, "Movie", "graphics/open.mpg", {"を再生できません", "PlayMovie"});
  AddFileDamages(t, "TrackList", "sound/tracks.txt", {"音楽トラック"});
  AddFileDamages(t, "OrvexCfg", "Orvex.cfg", {});
  // The music at the story's start, decoded by the real backend; the MIDI file takes its number.
  RunSetup music;
  music.options = "--scenario START --run-for 2";
  music.sdl = true;
  music.bound = std::chrono::seconds(8);
  AddFileDamages(t, "WaveFile", "sound/bgm01.wav", {"音楽トラックNo.2の再生", "MCIコントロールエラー"}, music);
  const std::size_t midi = t.size();
  AddFileDamages(t, "MidiFile", "sound/bgm02.mid", {"音楽トラックNo.2の再生", "MCIコントロールエラー"}, music);
  for (std::size_t i = midi; i < t.size(); ++i) {
    t[i].apply = [damage = t[i].apply](Sandbox& box) {
      box.Write("sound/tracks.txt", "2=0,\"\",\"bgm02.mid\",midi\r\n");
      damage(box);
    };
  }
  RunSetup another;
  another.options = "--run-for 30";
  another.input = kFirstAnotherStory;
  AddFileDamages(t, "AnotherCfg", "another/amayadori/Another.cfg", {}, another);
  AddFileDamages(t, "AnotherComment", "another/amayadori/comment.txt", {}, another);
  // The story's own places lead out of its folder: they are not used.
  for (const auto& place : std::vector<std::pair<std::string, std::string>>{{"Info", "Comment"},
                                                                            {"Scenario", "InitialFile"},
                                                                            {"Scenario", "Dir"},
                                                                            {"Scenario", "MacroFile"},
                                                                            {"Graphics", "Dir"},
                                                                            {"Graphics", "BGDir"},
                                                                            {"Graphics", "CharacterDir"},
                                                                            {"Graphics", "EventDir"}}) {
    const std::string section = place.first, key = place.second;
    t.push_back({"AnotherCfg" + section + key + "Escape",
                 [section, key](Sandbox& box) { box.SetKey("another/amayadori/Another.cfg", section, key, "..\\..\\..\\" + box.Escape("")); },
                 {"ストーリーのフォルダの外を指している"}, another});
    t.push_back({"AnotherCfg" + section + key + "Absolute",
                 [section, key](Sandbox& box) {
                   box.SetKey("another/amayadori/Another.cfg", section, key, box.Outside("").string());
                 },
                 {"ストーリーのフォルダの外を指している"}, another});
  }
  // The catalogue's numbers and date out of range: the list still draws and the story starts.
  const std::vector<std::pair<std::string, std::string>> catalogueValues = {
      {"Huge", "99999999999999999999"}, {"Negative", "-2147483649"}, {"MinusOne", "-1"},
      {"Max", "2147483647"},            {"BadDate", "9999/99/99"},   {"Word", "x/y/z"}};
  for (const char* key : {"Character", "Genre", "TextSize", "TotalSize", "Date"}) {
    for (const auto& entry : catalogueValues) {
      const std::string k = key, v = entry.second;
      t.push_back({"AnotherCfg" + k + entry.first,
                   [k, v](Sandbox& box) { box.SetKey("another/amayadori/Another.cfg", "Info", k, v); }, {}, another});
    }
  }
  AddFileDamages(t, "AnotherScenario", "another/amayadori/scenario/AMAYADORI.OLS", brokenScenario, another);
  AddFileDamages(t, "AnotherMacro", "another/amayadori/scenario/MACRO.OLS", brokenMacros, another);
  RunSetup load;
  load.options = "--run-for 25";
  load.input = kLoadSlotOne;
  AddFileDamages(t, "SaveSlot", "save/Save01.ODT", {"セーブデータ"}, load, true);
  // Past the header: the data part alone damaged.
  for (unsigned seed : {1u, 2u, 3u}) {
    t.push_back({"SaveSlotData_flipped" + std::to_string(seed),
                 [seed](Sandbox& box) {
                   const std::string file = box.Read("save/Save01.ODT");
                   box.Write("save/Save01.ODT", file.substr(0, 29) + Flipped(file.substr(29), seed));
                 },
                 {"セーブデータ異常", "シナリオ開始"}, load, nullptr, true});
  }
  AddFileDamages(t, "SystemData", "save/System.ODT", {"システムユーザーデータの読み込みに失敗しました"}, load, true);
  AddScriptDamages(t);
  AddConfigurationDamages(t);
  AddPictureClaims(t);
  AddPlayerFileDamages(t);
  AddFolderDamages(t);
  return t;
}

class Sweep : public ::testing::TestWithParam<Damage> {};

TEST_P(Sweep, TheProgramEndsSaysWhatItFoundAndStaysInItsFolders) {
  const Damage& damage = GetParam();
  if (damage.needsNamespace && !HaveMountNamespace()) GTEST_SKIP() << "no mount namespace on this machine";
  Sandbox box;
  if (damage.needsSave) SaveSlotOne(box);
  if (damage.needsReadRecord) PlayOnce(box);
  if (HasFatalFailure()) return;
  damage.apply(box);
  const std::string secret = ReadFile(box.Outside("secret.txt"));
  const RunResult run = RunOrvex(box, damage.setup);
  const std::string said = run.output + run.log;
  EXPECT_FALSE(run.hung) << "still running after " << damage.setup.bound.count() << " s\n" << run.output;
  EXPECT_TRUE(run.exited) << "signal " << run.signal << "\n" << run.output;
  EXPECT_LE(run.status, 1) << run.output;
  for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error:", "terminate called"}) {
    EXPECT_EQ(run.output.find(report), std::string::npos) << run.output;
  }
  if (!damage.expect.empty()) {
    bool found = false;
    for (const std::string& e : damage.expect) found = found || said.find(e) != std::string::npos;
    EXPECT_TRUE(found) << "none of the expected lines; output:\n" << run.output << "\nlog:\n" << run.log;
  }
  if (!damage.authorSetting) {
    EXPECT_TRUE(run.trespasses.empty()) << ::testing::PrintToString(run.trespasses);
  }
  EXPECT_EQ(ReadFile(box.Outside("secret.txt")), secret);
  if (damage.check) damage.check(box, run);
}

INSTANTIATE_TEST_SUITE_P(Hostile, Sweep, ::testing::ValuesIn(Damages()),
                         [](const ::testing::TestParamInfo<Damage>& info) { return info.param.name; });

}  // namespace
