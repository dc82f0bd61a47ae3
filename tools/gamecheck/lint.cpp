// orvex-lint's checks. Each scenario file is read as the engine opens it (container, macro
// expansion into the copy, label index built from the copy's lines) and the copy is sorted byte by
// byte with the reader's classes; commands go through the interpreter's frame. The copy keeps the
// source's lines, so every finding is told by the line the author wrote.
#include "gamecheck/lint.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <string_view>
#include <type_traits>
#include <unordered_set>

#include "common/utilities.h"
#include "display/dib.h"
#include "display/videocontroller.h"
#include "platform/cp932.h"
#include "platform/filesystem.h"
#include "scenario/labelindex.h"
#include "scenario/macros.h"
#include "scenario/parameters.h"
#include "scenario/scenariofiles.h"
#include "scenario/scenarioprocessor.h"
#include "scenario/scriptbytes.h"
#include "scenario/tempfiles.h"
#include "sound/tracklist.h"

namespace gamecheck {
namespace {

using platform::cp932::IsLeadByte;

// The message font's cell: half-width step and line height.
constexpr int kCharStep = 12;
constexpr int kLineHeight = 25;
// Whole lines only: the integer division drops a rest smaller than one line height, so an area 110
// high would count as 4 lines.
constexpr int kPageLines = (CVideoController::kTextRect.bottom - CVideoController::kTextRect.top) / kLineHeight;
// Findings of one kind in one file are told this often, then summed up once.
constexpr int kMaxPerKindAndFile = 50;

// Names stay Shift-JIS inside the checks, where they serve as keys and are compared byte by byte;
// they are converted when put into a message or the report.
std::string Utf8(std::string_view sjis) { return platform::cp932::ToUtf8(sjis); }

// The attribute makes the compiler check each call's arguments against its format string, so a
// wrong %d or %zu shows at build time.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string s = FormatBounded(4096, format, args);
  va_end(args);
  return s;
}

// 0x7F is the gap between the two ranges. The argument must be a byte widened without sign: a
// plain char of 0x80 or more could arrive negative and fail. A line end (0x0A) is no trail byte
// either.
bool IsTrailByte(int c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }
// Bytes that are no Shift-JIS character on their own.
bool IsStrayByte(int c) { return c == 0x80 || c == 0xA0 || c >= 0xFD; }

// Only the space counts as blank. That is enough here because ScanLine has already turned tabs
// into spaces.
bool HasContent(std::string_view word) {
  return std::any_of(word.begin(), word.end(), [](char ch) { return ch != ' '; });
}

// Reading the bytes as unsigned char keeps high ones from turning negative, so the pair 0x81 0x20
// comes out as "0x81 0x20".
std::string Hex(std::string_view bytes) {
  std::string s;
  for (unsigned char c : bytes) s += Format("%s0x%02X", s.empty() ? "" : " ", c);
  return s;
}

// The whole file, or false when it cannot be read.
bool ReadAll(const std::string& path, std::string& bytes) { return platform::ReadWholeFile(path, bytes); }

// A reference to a label of the file being read.
struct LabelRef {
  // Held until the whole file has been read, because the label may stand below the command that
  // jumps to it.
  std::string label;
  int line;
  std::string command;
};

// A reference to another scenario file (a file change).
struct FileRef {
  std::string name;
  std::string label;  // empty: label S by default
  std::string from;   // the referring file, shown
  // 0 when the reference comes from the configuration file, which is told without a line.
  int line;
};

struct LintedFile {
  std::size_t index;  // in report.files
  std::unordered_map<std::string, int> labels;  // each label's first line
};

class Linter {
 public:
  Linter(Game& game, LintReport& report) : game_(game), report_(report), pictures_(game.context()) {
    // The picture search keeps a pointer to this one table, which LintStory clears and refills, so
    // it follows the aliases of the current story. It is set in the constructor's body because
    // macros_ is declared after pictures_ and exists only by then.
    pictures_.SetAliasTable(&macros_);
  }

  void Run() {
    ReadTrackList();
    for (const Story& story : game_.stories()) LintStory(story);
    for (const auto& [name, use] : report_.parameters) {
      if (!use.tested.empty() && !use.set) {
        const auto& [file, line] = firstTest_[name];
        Add(file, line, Severity::Error, "unset-parameter",
            [&] { return Format("&IF tests parameter '%s', which no script sets: the command always fails", Utf8(name).c_str()); });
      }
    }
    std::stable_sort(report_.diagnostics.begin(), report_.diagnostics.end(), [](const Diagnostic& a, const Diagnostic& b) {
      return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    for (const auto& [speaker, counts] : speakerCounts_) report_.statistics.speakers[Utf8(speaker)] = counts;
    tempFiles_.DeleteTempFiles();
  }

 private:
  // `message` is the text, or what makes it: past the limit of its kind a finding costs a count,
  // so a game that repeats one fault on every page lints as fast as one without it.
  template <typename Message>
  void Add(const std::string& file, int line, Severity severity, const char* kind, Message&& message) {
    int& told = told_[file][kind];
    if (++told > kMaxPerKindAndFile) {
      if (told == kMaxPerKindAndFile + 1) {
        report_.diagnostics.push_back({file, line, severity, kind, Format("further findings of this kind in %s are not told", file.c_str())});
      }
      return;
    }
    if constexpr (std::is_invocable_v<Message>) {
      report_.diagnostics.push_back({file, line, severity, kind, message()});
    } else {
      report_.diagnostics.push_back({file, line, severity, kind, std::string(std::forward<Message>(message))});
    }
  }
  template <typename Message>
  void AddHere(int line, Severity severity, const char* kind, Message&& message) {
    Add(shown_, line, severity, kind, std::forward<Message>(message));
  }

  ParameterUse& Parameter(const std::string& name) {
    ParameterUse*& use = parameterIndex_[name];
    if (use == nullptr) use = &report_.parameters[name];
    return *use;
  }

  void ReadTrackList() {
    const AuthorSettings& author = game_.settings().author;
    if (author.MusicTrackList.empty()) return;
    const std::string path = author.SoundDir + author.MusicTrackList;
    trackListLoaded_ = ReadMusicTrackList(path, tracks_);
    if (!trackListLoaded_) {
      Add("Orvex.cfg", 0, Severity::Warning, "missing-track-list",
          [&] { return Format("the music track list '%s' is not in the game folder", Utf8(path).c_str()); });
    }
  }

  // ---- stories and files ----

  void LintStory(const Story& story) {
    game_.Enter(story);
    story_ = &story;
    configFile_ = story.another ? game_.Shown(story.folder + "another.cfg") : std::string("Orvex.cfg");
    macros_.Clear();
    LoadMacros(story);
    files_.clear();
    usedAliases_.clear();
    if (story.initialFile.empty()) {
      Add(configFile_, 0, Severity::Error, "no-initial-file", "no InitialFile is set in [Scenario]: the story cannot start");
    } else {
      pending_.push_back({TrimUpperCopy(story.initialFile), {}, configFile_, 0});
    }
    // The files the story reaches, each once, then the labels asked of each.
    std::vector<FileRef> references;
    while (!pending_.empty()) {
      FileRef ref = pending_.front();
      pending_.pop_front();
      references.push_back(ref);
      std::string path;
      if (!FindScenarioFile(game_.context(), ref.name, path)) continue;
      const std::string key = platform::cp932::Upper(path);
      if (files_.count(key)) continue;
      LintFile(ref.name, path, key);
    }
    for (const FileRef& ref : references) {
      std::string path;
      if (!FindScenarioFile(game_.context(), ref.name, path)) {
        Add(ref.from, ref.line, Severity::Error, "missing-file",
            [&] { return Format("scenario file '%s' is not in the scenario folder", Utf8(ref.name).c_str()); });
        continue;
      }
      auto it = files_.find(platform::cp932::Upper(path));
      if (it == files_.end()) continue;  // not readable: told where it was read
      const std::string label = ref.label.empty() ? std::string("S") : ref.label;
      if (it->second.labels.count(label)) continue;
      const std::string& target = report_.files[it->second.index].shown;
      if (ref.label.empty()) {
        Add(ref.from, ref.line, Severity::Warning, "missing-label",
            [&] { return Format("%s has no label S: reading starts at its top", target.c_str()); });
      } else {
        Add(ref.from, ref.line, Severity::Error, "missing-label",
            [&] { return Format("label '%s' does not exist in %s", Utf8(label).c_str(), target.c_str()); });
      }
    }
    ReportUnusedAliases();
  }

  void LoadMacros(const Story& story) {
    macroShown_.clear();
    if (story.macroFile.empty()) return;
    std::string path = story.macroFile;
    if (!FileExists(path) && FileExists(StripExtension(path) + ".OLS")) path = StripExtension(path) + ".OLS";
    if (!FileExists(path)) {
      Add(configFile_, 0, Severity::Error, "missing-macro-file",
          [&] { return Format("the macro file '%s' is not in the game folder", Utf8(story.macroFile).c_str()); });
      return;
    }
    macroShown_ = game_.Shown(path);
    if (HasContainerExtension(path)) {
      const int result = CheckContainer(path);
      if (result == kNotAContainer) {
        Add(macroShown_, 0, Severity::Error, "not-a-container",
            "not a macro container (its first bytes are not the container's mark): the engine loads nothing from it");
        return;
      }
      if (result != 0) {
        Add(macroShown_, 0, Severity::Error, "damaged-container",
            "the compressed data is damaged or cut short: the engine reads only what inflates");
        report_.damaged = true;
      }
    }
    macros_.LoadMacroFile(path, tempFiles_);
    for (const MacroError& e : macros_.errors()) {
      Add(macroShown_, e.line, Severity::Error, "macro-line",
          [&] { return Format("the macro loader rejects this line: %s", Utf8(e.message).c_str()); });
    }
  }

  // The container's zlib data inflated to nowhere: 0, kNotAContainer or a CZStream failure.
  int CheckContainer(const std::string& path) {
    platform::FilePtr source = platform::OpenFile(path, "rb");
    platform::FilePtr sink(std::fopen("/dev/null", "wb"));
    // A file that fails to open must not give 0, which the caller would take for a sound
    // container.
    if (!source || !sink) return -1;
    return ReadContainer(source.get(), sink.get());
  }

  void LintFile(const std::string& name, const std::string& foundPath, const std::string& key) {
    shown_ = game_.Shown(foundPath);
    std::string path = foundPath;
    if (HasContainerExtension(path)) {
      const int expanded = ExpandScenarioContainer(path, tempFiles_);
      if (expanded == 0) {
        AddHere(0, Severity::Error, "damaged-container",
                "the container cannot be inflated (damaged or cut short): the engine cannot open this file");
        report_.damaged = true;
        return;
      }
      if (expanded == -2) {
        AddHere(0, Severity::Warning, "not-a-container", "named .OLS but not a container: the engine reads it as plain text");
      }
    }
    std::string bytes;
    if (!ReadAll(path, bytes)) {
      AddHere(0, Severity::Error, "unreadable", "the file cannot be read");
      report_.damaged = true;
      return;
    }
    if (const void* nul = std::memchr(bytes.data(), 0, bytes.size())) {
      const std::size_t at = static_cast<const char*>(nul) - bytes.data();
      AddHere(static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 1,
              Severity::Error, "binary", "binary data (a NUL byte), not a script");
      report_.damaged = true;
      return;
    }

    report_.files.push_back({story_->name, name, shown_, {}});
    LintedFile& linted = files_[key];
    linted.index = report_.files.size() - 1;
    ++report_.statistics.files;
    BeginFile();

    // The copy as the engine writes it, seen line by line as the reader reads it back.
    std::string copy;
    macros_.ExpandMacros(bytes, path, nullptr, "", copy);
    CLabelIndex index;
    index.AddText(copy);
    std::vector<std::int64_t> lineStarts;
    int number = 0;
    for (std::size_t start = 0; start < copy.size();) {
      const std::size_t lf = copy.find('\n', start);
      std::string_view line = std::string_view(copy).substr(start, lf - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lineStarts.push_back(static_cast<std::int64_t>(start));
      ScanLine(line, ++number);
      start = lf + 1;
    }
    EndFile(number);

    // Labels: the engine's index of the copy, told by source line.
    ScriptFile& file = report_.files[linted.index];
    linted.labels.reserve(index.entries().size());
    file.labels.reserve(index.entries().size());
    for (const LabelEntry& entry : index.entries()) {
      const int line = static_cast<int>(std::upper_bound(lineStarts.begin(), lineStarts.end(), entry.position) - lineStarts.begin());
      if (entry.name.empty()) continue;
      if (!std::binary_search(labelLines_.begin(), labelLines_.end(), line)) {
        AddHere(line, Severity::Warning, "comment-label",
                [&] { return Format("the label index takes '%s' from this line, which the reader does not read as a label (a ':' in a "
                       "comment or a name line): a jump to %s lands here",
                       Utf8(entry.name).c_str(), Utf8(entry.name).c_str()); });
        continue;
      }
      auto [it, fresh] = linted.labels.emplace(entry.name, line);
      if (!fresh) {
        AddHere(line, Severity::Warning, "duplicate-label",
                [&] {
                  return Format("label '%s' is defined again (first at line %d); jumps go to the first", Utf8(entry.name).c_str(),
                                it->second);
                });
        continue;
      }
      file.labels.emplace_back(entry.name, line);
      ++report_.statistics.labels;
    }
    for (const LabelRef& ref : labelRefs_) {
      if (!linted.labels.count(ref.label)) {
        AddHere(ref.line, Severity::Error, "missing-label",
                [&] { return Format("%s: label '%s' does not exist in this file", ref.command.c_str(), Utf8(ref.label).c_str()); });
      }
    }
  }

  // ---- the reader's sorting of the copy ----

  enum class State { Line, Comment, Command, Name, Macro };

  void BeginFile() {
    state_ = State::Line;
    text_.clear();
    nameLine_.clear();
    word_.clear();
    command_.clear();
    macro_.clear();
    depth_ = 0;
    wordIsLabel_ = false;
    labelRefs_.clear();
    labelLines_.clear();
    costumes_.clear();
    eventPicture_.clear();
    // Another file is opened by a choice or a jump: what came before is not known here.
    blankLines_ = 0;
    unreadText_ = 0;
    layerPictureLine_ = 0;
  }

  void EndFile(int lastLine) {
    if (unreadText_ != 0) {
      AddHere(unreadText_, Severity::Warning, "no-click-wait",
              "the file ends with no click wait after this text: the game goes back to the title at once (a comment "
              "after an empty line waits for the click)");
    }
    // What the end of the file cuts off is dropped, as the reader drops it.
    if (state_ == State::Command && !command_.empty()) {
      AddHere(lastLine, Severity::Warning, "unfinished-command", "the file ends inside this command: it is never run");
    }
  }

  void ScanLine(std::string_view line, int number) {
    const std::size_t n = line.size();
    for (std::size_t i = 0; i <= n; ++i) {
      int c = i < n ? static_cast<unsigned char>(line[i]) : '\n';
      if (c == '\t') c = ' ';
      // A lead byte takes the next byte, whatever it is, as its second byte.
      auto trail = [&]() -> int {
        ++i;
        const int t = i < n ? static_cast<unsigned char>(line[i]) : '\n';
        if (i >= n) {
          AddHere(number, Severity::Error, "invalid-text",
                  [&] { return Format("byte 0x%02X ends the line: it takes the line end as its second byte and joins the next line", c); });
        } else if (!IsTrailByte(t)) {
          AddHere(number, Severity::Error, "invalid-text",
                  [&] { return Format("bytes %s are not a Shift-JIS character", Hex(line.substr(i - 1, 2)).c_str()); });
        }
        return t;
      };
      for (bool again = true; again;) {
        again = false;
        switch (state_) {
          case State::Line:
            if (c != '\n') {
              if (blankLines_ >= 2) unreadText_ = 0;
              blankLines_ = 0;
            }
            if (c == ';') {
              WarnWord(number);
              state_ = State::Comment;
            } else if (c == '&') {
              command_.clear();
              commandLine_ = number;
              state_ = State::Command;
              again = true;
            } else if (c == '$') {
              macro_.clear();
              state_ = State::Macro;
              again = true;
            } else if (c == '#') {
              nameLine_.clear();
              state_ = State::Name;
              again = true;
            } else if (c == '\n') {
              EndLine(number);
            } else if (IsLeadByte(static_cast<unsigned char>(c))) {
              if (text_.empty()) textLine_ = number;
              // A run of whole characters goes in at once; a lead byte at the line's end, or one
              // before a byte that is no trail byte, is taken by itself.
              std::size_t end = i;
              while (end + 1 < n && IsLeadByte(static_cast<unsigned char>(line[end])) &&
                     IsTrailByte(static_cast<unsigned char>(line[end + 1]))) {
                end += 2;
              }
              if (end > i) {
                text_.append(line.data() + i, end - i);
                i = end - 1;
              } else {
                const int t = trail();
                text_.push_back(static_cast<char>(c));
                text_.push_back(static_cast<char>(t));
              }
            } else if (c == ':') {
              if (HasContent(word_)) {
                wordIsLabel_ = true;
                if (labelLines_.empty() || labelLines_.back() != number) labelLines_.push_back(number);
              } else {
                AddHere(number, Severity::Warning, "empty-label", "':' with no label name before it");
              }
            } else {
              if (IsStrayByte(c)) {
                AddHere(number, Severity::Error, "invalid-text", [&] { return Format("byte 0x%02X is not a Shift-JIS character", c); });
              }
              word_.push_back(static_cast<char>(c));
            }
            break;

          case State::Comment:
            if (c == '\n') {
              state_ = State::Line;
            } else {
              i = n - 1;  // nothing before the line end matters
            }
            break;

          case State::Command:
            if (c == '(') ++depth_;
            if (c == ')') --depth_;
            if (depth_ < 0) {
              AddHere(number, Severity::Error, "parenthesis",
                      [&] { return Format("')' without its '(' in '%s': the command is dropped", Utf8(command_).c_str()); });
              depth_ = 0;
              state_ = State::Line;
            } else if (depth_ > 0) {
              if (c == '\n') {
                AddHere(number, Severity::Error, "parenthesis",
                        [&] {
                          return Format("'(' not closed before the line ends in '%s': the command is dropped", Utf8(command_).c_str());
                        });
                depth_ = 0;
                state_ = State::Line;
              } else {
                command_.push_back(static_cast<char>(c));
              }
            } else if (!scriptbytes::EndsCommand(c, command_.empty())) {
              command_.push_back(static_cast<char>(c));
            } else {
              CheckCommand(command_, commandLine_);
              state_ = State::Line;
              if (c == '&') {
                AddHere(number, Severity::Warning, "second-command",
                        "a second command on the line: only the first runs, the rest is read as text and dropped");
              }
              if (scriptbytes::RereadAfterCommand(c)) again = true;
            }
            break;

          case State::Name:
            if (scriptbytes::EndsNameLine(c)) {
              state_ = State::Line;
            } else if (IsLeadByte(static_cast<unsigned char>(c))) {
              const int t = trail();
              nameLine_.push_back(static_cast<char>(c));
              nameLine_.push_back(static_cast<char>(t));
            } else {
              nameLine_.push_back(static_cast<char>(c));
            }
            break;

          case State::Macro:
            if (scriptbytes::EndsMacro(c, macro_.empty())) {
              UnexpandedMacro(macro_, number);
              state_ = State::Line;
              again = true;
            } else {
              macro_.push_back(static_cast<char>(c));
            }
            break;
        }
      }
    }
  }

  void WarnWord(int number) {
    if (HasContent(word_) && !wordIsLabel_) {
      AddHere(number, Severity::Warning, "hidden-text",
              [&] { return Format("single-byte text '%s' is never shown (only double-byte characters reach the message window; a label "
                     "needs ':')",
                     Utf8(TrimBothCopy(word_)).c_str()); });
    }
    word_.clear();
    wordIsLabel_ = false;
  }

  // A line end read between things: a text block is complete, or the line held none.
  void EndLine(int number) {
    ++blankLines_;
    if (text_.empty()) {
      WarnWord(number);
    } else {
      if (HasContent(word_) && !wordIsLabel_) {
        AddHere(number, Severity::Warning, "hidden-text",
                [&] { return Format("single-byte characters '%s' in a text line are not shown", Utf8(TrimBothCopy(word_)).c_str()); });
      }
      CheckText(text_, textLine_);
      ShownWithoutWait([&] { return "the text of line " + std::to_string(textLine_); });
      unreadText_ = textLine_;
    }
    // A block shown ends the reader's step, and the next step starts with nothing collected.
    text_.clear();
    nameLine_.clear();
    word_.clear();
    wordIsLabel_ = false;
  }

  void CheckText(const std::string& text, int line) {
    // Most blocks follow the same few name lines.
    if (nameLine_ != lastNameLine_ || !speakerKnown_) {
      lastNameLine_ = nameLine_;
      lastSpeaker_ = speakers_.ResolveSpeakerName(nameLine_);
      speakerKnown_ = true;
    }
    const std::string& speaker = lastSpeaker_;
    const std::string name = TrimBothCopy(nameLine_);
    if (speaker.empty() && name.size() >= 2 && name != "#0") {
      AddHere(line, Severity::Warning, "unset-name",
              [&] { return Format("the name line '%s' shows no name: that Name is not set in the configuration", Utf8(name).c_str()); });
    }
    // A spoken line carries its own closing bracket and leaves the opening one to the window; with
    // no name line before it (a name line holds for one page only) it shows as narration.
    if (nameLine_.empty() && text.size() >= 2 && text.compare(text.size() - 2, 2, "\x81\x76") == 0 &&
        text.find("\x81\x75") == std::string::npos) {
      AddHere(line, Severity::Warning, "missing-name",
              "this spoken line (it ends in its closing bracket) has no name line before it on its page: it shows as "
              "narration");
    }
    const int noBrackets = nameLine_.size() >= 2 && nameLine_.compare(0, 2, "#0") == 0 ? 1 : 0;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
      if (!IsCharacter(text[i], text[i + 1])) {
        AddHere(line, Severity::Error, "invalid-text",
                [&] { return Format("bytes %s are no character of code page 932 and cannot be shown", Hex(text.substr(i, 2)).c_str()); });
        break;
      }
    }
    // A full line holds at least its width in cells less one (a double-byte character may wrap
    // a cell early), so a block within that many lines' worth needs no layout.
    const CRect area = CVideoController::TextAreaFor(speaker.size(), kCharStep);
    // A name too long for the window leaves no room at all: every character takes a line.
    const int perLine = (area.right - area.left) / kCharStep - 1;
    const bool fits = perLine > 0 && text.size() + 2 <= static_cast<std::size_t>(kPageLines * perLine);
    const int lines = fits ? 1 : CVideoController::CountTextLines(text, speaker, noBrackets, kCharStep);
    if (lines > kPageLines) {
      AddHere(line, Severity::Warning, "text-too-long",
              [&] { return Format("this text takes %d lines; the message window shows %d", lines, kPageLines); });
    }
    LintStatistics& stats = report_.statistics;
    ++stats.textBlocks;
    const std::int64_t characters = static_cast<std::int64_t>(text.size() / 2);
    stats.characters += characters;
    auto& [count, blocks] = speakerCounts_[speaker];
    count += characters;
    ++blocks;
  }

  // Whether a double-byte pair is a character of code page 932, learnt once per pair.
  bool IsCharacter(char lead, char trail) {
    // Lead 0x82 and trail 0xA0 give 0x82A0. Two bytes cannot exceed 0xFFFF, so the index stays
    // inside the tables of 0x10000 entries.
    const std::size_t code = static_cast<unsigned char>(lead) << 8 | static_cast<unsigned char>(trail);
    if (!pairKnown_[code]) {
      pairKnown_[code] = true;
      // EF BF BD is U+FFFD in UTF-8, the replacement character; finding it in the result means the
      // pair had no character of its own.
      pairValid_[code] = Utf8(std::string{lead, trail}).find("\xEF\xBF\xBD") == std::string::npos;
    }
    return pairValid_[code];
  }

  void UnexpandedMacro(std::string_view macroText, int line) {
    std::size_t end = 1;
    while (end < macroText.size() && (std::isalnum(static_cast<unsigned char>(macroText[end])) || macroText[end] == '_')) ++end;
    const std::string name = platform::cp932::Upper(macroText.substr(1, end - 1));
    if (name.empty()) {
      AddHere(line, Severity::Warning, "stray-dollar", "a '$' with no macro name after it");
    } else if (macros_.FindMacro(name)) {
      AddHere(line, Severity::Error, "macro-runaway",
              [&] { return Format("the expansion of '$%s' was cut off: the macros grow without bound here", Utf8(name).c_str()); });
      report_.damaged = true;
    } else {
      AddHere(line, Severity::Error, "undefined-macro", [&] { return Format("undefined macro '$%s'", Utf8(name).c_str()); });
    }
  }

  // ---- commands ----

  // The interpreter's frame trims the text as it normalises it.
  void CheckCommand(std::string_view text, int line) {
    const CScenarioProcessor::ExaminedCommand ex = CScenarioProcessor::ExamineCommand(text);
    if (const std::size_t dollar = ex.text.find('$'); dollar != std::string::npos) {
      UnexpandedMacro(std::string_view(ex.text).substr(dollar), line);
      return;
    }
    const std::string name = ex.errorKind >= 0 || !ex.known ? Utf8(ex.tokens.empty() ? std::string() : ex.tokens[0]) : std::string();
    switch (ex.errorKind) {
      case CScenarioProcessor::CMDERR_TOO_FEW:
        AddHere(line, Severity::Error, "parameter-count",
                [&] { return Format("%s needs at least %d parameter(s)", name.c_str(), ex.required - 1); });
        return;
      case CScenarioProcessor::CMDERR_PARAM_COUNT:
        AddHere(line, Severity::Error, "parameter-count",
                [&] { return Format("%s takes its choices in pairs (text, target); %zu parameter(s) given", name.c_str(),
                       ex.tokens.size() - 1); });
        return;
      case CScenarioProcessor::CMDERR_GENERAL:
        if (ex.text.size() > CScenarioProcessor::kMaxCommandText) {
          AddHere(line, Severity::Error, "command-too-long",
                  [&] { return Format("the command text is %zu bytes; the interpreter refuses more than %zu", ex.text.size(),
                         CScenarioProcessor::kMaxCommandText); });
        } else {
          AddHere(line, Severity::Error, "malformed-command",
                  [&] { return Format("'%s' is not a command the interpreter can read", Utf8(ex.text).c_str()); });
        }
        return;
      default:
        break;
    }
    if (!ex.known) {
      AddHere(line, Severity::Error, "unknown-command", [&] { return Format("unknown command %s", name.c_str()); });
      return;
    }
    const std::vector<std::string>& t = ex.tokens;
    const std::string& command = t[0];
    // Compared as a view: the length is looked at first, so most words need no byte compare.
    const std::string_view op = command;
    if (op == "&JUMP" || op == "&JUMPTEXT") ShownWithoutWait([] { return "the choices"; });
    // Characters are drawn on the background or event picture last shown: a picture &LD_2 put
    // in the scene's place is dropped by the next character change.
    if (op == "&CG_BG" || op == "&CG" || op == "&SABUN") layerPictureLine_ = 0;
    if ((op == "&CHAR" || op == "&CHARCLEAR") && layerPictureLine_ != 0) {
      AddHere(line, Severity::Warning, "layer-picture",
              [&] { return Format("%s draws the characters on the last background or event picture: the picture &LD_2 loaded at line %d "
                     "is dropped (show it with &CG_BG to keep it under the characters)",
                     command.c_str(), layerPictureLine_); });
      layerPictureLine_ = 0;
    }
    if (op == "&LD_2") layerPictureLine_ = line;
    // A wait shows the text for its time; after a jump the reading goes on elsewhere.
    if (op == "&WAIT" || op == "&GOTO" || op == "&IF" || op == "&GOTOTEXT") unreadText_ = 0;
    auto param = [&](std::size_t i) -> const std::string& {
      static const std::string kNone;
      return i < t.size() ? t[i] : kNone;
    };
    if (op == "&CG_BG") {
      CheckPicture(t[1], CVideoController::PICTURE_BACKGROUND, line);
    } else if (op == "&CG") {
      const std::string resolved = CheckPicture(t[1], CVideoController::PICTURE_EVENT, line);
      CheckEventPictureShape(resolved, line);
      eventPicture_ = FileNamePart(resolved);
      // Any other second word shows the picture as without one.
      if (t.size() > 2) CheckWord(t[2], {"OL"}, "&CG", line);
    } else if (op == "&SABUN") {
      if (eventPicture_.empty()) {
        AddHere(line, Severity::Error, "sabun-without-cg", "&SABUN before any &CG in this file: the engine refuses it");
      } else {
        eventPicture_ = CScenarioProcessor::SabunPictureName(eventPicture_, param(1));
        CheckPicture(eventPicture_, CVideoController::PICTURE_EVENT, line, false);
        CheckEventPictureShape(eventPicture_, line);
      }
    } else if (op == "&LD" || op == "&LD_2") {
      CheckLayerPicture(t[1], line);
    } else if (op == "&CHAR") {
      CheckCharacter(t[1], t[2], param(3), line);
    } else if (op == "&JUMP" || op == "&JUMPTEXT") {
      ++report_.statistics.menus;
      for (std::size_t i = 1; i + 1 < t.size(); i += 2) {
        ++report_.statistics.choices;
        if (op == "&JUMP") {
          labelRefs_.push_back({t[i + 1], line, "&JUMP"});
        } else {
          FileChange(t[i + 1], line);
        }
      }
    } else if (op == "&GOTOTEXT") {
      FileChange(t[1], line);
    } else if (op == "&GOTO") {
      labelRefs_.push_back({t[1], line, "&GOTO"});
    } else if (op == "&IF") {
      if (t[1] != "PARAMATER" || t[5] != "THEN" || (t[3] != "=" && t[3] != "<" && t[3] != ">")) {
        AddHere(line, Severity::Error, "malformed-command",
                "&IF is written &IF(PARAMATER, name, = or < or >, number, THEN, GOTO, label): the engine refuses this one");
        return;
      }
      CheckNumber(t[4], "&IF", line);
      ParameterUse& use = Parameter(t[2]);
      use.tested.insert(ScriptNumber(t[4]));
      firstTest_.try_emplace(t[2], shown_, line);
      labelRefs_.push_back({t[7], line, "&IF"});
    } else if (op == "&PARAMATER") {
      ParamaterChange change;
      if (!ParseParamaterExpression(t[1], param(2), param(3), change)) {
        AddHere(line, Severity::Error, "malformed-command",
                "&PARAMATER needs name=number, name+number or name-number: the engine refuses this one");
        return;
      }
      CheckNumber((t[1] + param(2) + param(3)).substr(change.name.size() + 1), "&PARAMATER", line);
      ParameterUse& use = Parameter(TrimUpperCopy(change.name));
      use.set = true;
      const std::int64_t delta = change.op == '+' ? change.operand : change.op == '-' ? -std::int64_t{change.operand} : 0;
      if (delta > 0) use.rises = true;
      if (delta < 0) use.falls = true;
    } else if (op == "&ENDING") {
      report_.statistics.endings.insert(Utf8(TrimUpperCopy(t[1])));
    } else if (op == "&SOUND") {
      if (t[1] != "STOP" && CheckNumber(t[1], "&SOUND", line, 0, 99, "plays music numbers 0 to 99")) {
        CheckMusic(ScriptNumber(t[1]), line);
      }
    } else if (op == "&TEXTSPEED") {
      if (t[1] != "NORMAL") CheckNumber(t[1], "&TEXTSPEED", line, 1, 1000, "takes NORMAL or 1 to 1000 ms a character");
    } else if (op == "&WAIT" || op == "&TEXTMODE") {
      // Their count rule is their own (a debug setting turns them off altogether).
      if (t.size() < 2) {
        AddHere(line, Severity::Error, "parameter-count", [&] { return Format("%s needs at least 1 parameter(s)", command.c_str()); });
      } else if (op == "&TEXTMODE" && t[1] != "SLOW" && t[1] != "NORMAL") {
        AddHere(line, Severity::Error, "malformed-command", "&TEXTMODE takes SLOW or NORMAL");
      } else if (op == "&WAIT") {
        CheckNumber(t[1], "&WAIT", line);
      }
    } else if (op == "&SOUND_CTRL") {
      if (std::string_view(t[1]) == "LOOP" && t.size() < 3) {
        AddHere(line, Severity::Error, "parameter-count", "&SOUND_CTRL(LOOP, ...) needs ON or OFF");
      } else if (std::string_view(t[1]) == "LOOP") {
        CheckWord(t[2], {"ON", "OFF"}, "&SOUND_CTRL(LOOP, ...)", line);
      } else {
        CheckWord(t[1], {"LOOP"}, "&SOUND_CTRL", line);
      }
    }
  }

  // A parameter the interpreter reads as a number: anything but a sign and digits reads as 0 or
  // stops at the first other byte; a number outside lowest..highest (where `range` says what
  // the command takes) is passed over. Whether it is a number the command uses.
  bool CheckNumber(const std::string& token, const char* command, int line, std::int32_t lowest = INT32_MIN,
                   std::int32_t highest = INT32_MAX, const char* range = "") {
    const std::size_t digits = !token.empty() && (token[0] == '+' || token[0] == '-') ? 1 : 0;
    const std::int32_t value = ScriptNumber(token);
    if (token.size() <= digits || token.find_first_not_of("0123456789", digits) != std::string::npos) {
      AddHere(line, Severity::Warning, "bad-parameter",
              [&] { return Format("%s reads '%s' as the number %d", command, Utf8(token).c_str(), value); });
      return false;
    }
    if (value < lowest || value > highest) {
      AddHere(line, Severity::Warning, "bad-parameter", [&] { return Format("%s %s: %d is passed over", command, range, value); });
      return false;
    }
    return true;
  }

  // A parameter the interpreter compares with a few words: any other word changes nothing.
  void CheckWord(const std::string& token, std::initializer_list<const char*> words, const char* command, int line) {
    std::string list;
    for (const char* w : words) {
      if (token == w) return;
      list += list.empty() ? w : std::string(" or ") + w;
    }
    AddHere(line, Severity::Warning, "bad-parameter",
            [&] { return Format("%s takes %s here: '%s' is passed over", command, list.c_str(), Utf8(token).c_str()); });
  }

  // A text block or a choice list takes the message window while the last text shown still waits
  // for no click: the player never gets to read it.
  // `what` names what comes in the text's place, made only when it is told.
  template <typename What>
  void ShownWithoutWait(const What& what) {
    if (unreadText_ == 0) return;
    AddHere(unreadText_, Severity::Warning, "no-click-wait", [&] {
      return Format("no click wait after this text: %s replaces it at once (an empty line after it, with nothing on it, "
                    "waits for the click)",
                    std::string(what()).c_str());
    });
    unreadText_ = 0;
  }

  void FileChange(const std::string& target, int line) {
    auto [file, label] = CScenarioProcessor::SplitFileTarget(target);
    if (file.empty()) {
      AddHere(line, Severity::Error, "missing-file", [&] { return Format("the target '%s' names no file", Utf8(target).c_str()); });
      return;
    }
    pending_.push_back({file, label, shown_, line});
  }

  bool PictureFound(const std::string& name, int kind) {
    // Each kind has its own cache, as the same name can be found for one kind and missing for
    // another. at() throws for a kind outside the array's four.
    auto& cache = pictureCache_.at(static_cast<std::size_t>(kind));
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    const std::string path = pictures_.FindPictureFile(name, kind);
    // The search returns a path whether or not it leads anywhere, so the file itself is tested.
    // Misses are remembered too.
    const bool found = FileExists(CVideoController::GameFilePath(path));
    cache.emplace(name, found);
    return found;
  }

  // Checks the picture a command names (through its alias when `alias`); the name it stands for.
  std::string CheckPicture(const std::string& name, int kind, int line, bool alias = true) {
    const std::string resolved = alias ? macros_.ResolveAlias(name) : name;
    const bool isAlias = alias && resolved != name;
    // Counted as used even if the picture is missing, so ReportUnusedAliases does not tell the
    // same alias as unused.
    if (isAlias) usedAliases_.insert(name);
    if (!PictureFound(resolved, kind)) {
      AddHere(line, Severity::Error, "missing-picture",
              isAlias ? Format("picture '%s' (alias %s) is not in any picture folder", Utf8(resolved).c_str(), Utf8(name).c_str())
                      : Format("picture '%s' is not in any picture folder", Utf8(resolved).c_str()));
      // A second finding, at the alias's own line in the macro file, beside the one at the
      // command.
      if (isAlias) AliasNowhere(name);
    }
    return resolved;
  }

  // An event picture is shown as a 640x480 24-bit screen: another size is cut or padded with
  // black from its top-left, and a depth other than 24 or 8 bits converts to black. Told at the
  // picture's first use; a picture that does not load is the engine's own log line.
  void CheckEventPictureShape(const std::string& name, int line) {
    if (!eventShapeChecked_.insert(name).second || !PictureFound(name, CVideoController::PICTURE_EVENT)) return;
    CDib picture;
    if (picture.Load(CVideoController::GameFilePath(pictures_.FindPictureFile(name, CVideoController::PICTURE_EVENT))) != 0) return;
    if (picture.bitsPerPixel() != 24 && picture.bitsPerPixel() != 8) {
      AddHere(line, Severity::Warning, "event-picture",
              [&] { return Format("event picture '%s' has %d bits per pixel: the engine shows it black (save it with 24 or 8)",
                     Utf8(name).c_str(), picture.bitsPerPixel()); });
    } else if (picture.width() != 640 || picture.height() != 480) {
      AddHere(line, Severity::Warning, "event-picture",
              [&] { return Format("event picture '%s' is %dx%d: the engine shows its top-left 640x480, black where it has none",
                     Utf8(name).c_str(), picture.width(), picture.height()); });
    }
  }

  void CheckLayerPicture(const std::string& name, int line) {
    const std::string resolved = macros_.ResolveAlias(name);
    if (resolved != name) usedAliases_.insert(name);
    if (!FileExists(CVideoController::GameFilePath(resolved))) {
      AddHere(line, Severity::Error, "missing-picture",
              [&] { return Format("picture file '%s' is not in the game folder", Utf8(resolved).c_str()); });
      if (resolved != name) AliasNowhere(name);
    }
  }

  void CheckCharacter(const std::string& who, const std::string& pose, const std::string& costumeGiven, int line) {
    std::string costume = costumeGiven;
    if (costume.empty()) {
      auto it = costumes_.find(who);
      if (it == costumes_.end()) {
        AddHere(line, Severity::Error, "character-costume",
                [&] { return Format("the first &CHAR for %s in this file needs a costume: the engine refuses it", Utf8(who).c_str()); });
        return;
      }
      costume = it->second;
    }
    costumes_[who] = costume;
    for (const std::string* part : {&who, &pose, static_cast<const std::string*>(&costume)}) {
      if (macros_.ResolveAlias(*part) != *part) usedAliases_.insert(*part);
    }
    const std::string name = pictures_.CharacterPictureName(who, costume, pose);
    if (!PictureFound(name, CVideoController::PICTURE_CHARACTER)) {
      AddHere(line, Severity::Error, "missing-picture",
              [&] { return Format("character picture '%s' (character %s, costume %s, pose %s) is not in any picture folder",
                     Utf8(name).c_str(), Utf8(who).c_str(), Utf8(costume).c_str(), Utf8(pose).c_str()); });
    }
  }

  void CheckMusic(std::int32_t number, int line) {
    if (number < 0 || number > 99 || !trackListLoaded_) return;
    const MusicTrack* track = FindMusicTrack(tracks_, number);
    if (!track) {
      AddHere(line, Severity::Warning, "missing-music",
              [&] { return Format("music number %d is not in the track list (the engine then tries CD track %d)", number, number + 1); });
      return;
    }
    const AuthorSettings& author = game_.settings().author;
    auto check = [&](int source, const std::string& file, const char* what) {
      if ((track->sources & source) == 0 || FileExists(author.SoundDir + file)) return;
      AddHere(line, Severity::Error, "missing-music",
              [&] { return Format("the %s file '%s' of music number %d is not in the sound folder", what, Utf8(file).c_str(), number); });
    };
    check(MusicTrack::SOURCE_WAVE, track->waveFile, "WAVE");
    check(MusicTrack::SOURCE_MIDI, track->midiFile, "MIDI");
  }

  // ---- aliases ----

  int AliasLine(std::string_view name) const {
    const auto& aliases = macros_.aliases();
    for (std::size_t i = 0; i < aliases.size(); ++i) {
      if (aliases[i].first == name) return macros_.aliasLine(i);
    }
    // 0 is told like any finding without a line.
    return 0;
  }

  void AliasNowhere(const std::string& name) {
    if (!reportedAliases_.insert(story_->name + '\n' + name).second) return;
    Add(macroShown_, AliasLine(name), Severity::Error, "alias-nowhere",
        [&] { return Format("alias %s points nowhere: no picture '%s'", Utf8(name).c_str(), Utf8(macros_.ResolveAlias(name)).c_str()); });
  }

  // Aliases no command uses and whose value is no picture at all.
  void ReportUnusedAliases() {
    const auto& aliases = macros_.aliases();
    for (std::size_t i = 0; i < aliases.size(); ++i) {
      const auto& [name, value] = aliases[i];
      if (usedAliases_.count(name) || PictureFound(value, CVideoController::PICTURE_GENERAL)) continue;
      Add(macroShown_, macros_.aliasLine(i), Severity::Warning, "alias-nowhere",
          [&] {
            return Format("alias %s points nowhere: no script uses it and there is no picture '%s'", Utf8(name).c_str(),
                          Utf8(value).c_str());
          });
    }
  }

  Game& game_;
  LintReport& report_;
  CVideoController pictures_;  // the engine's picture search, never shown
  CScenarioProcessor speakers_{game_.context()};  // the engine's speaker rule
  CMacroDefinitions macros_{game_.settings().author.Names};
  CTempFileList tempFiles_;
  std::vector<MusicTrack> tracks_;
  bool trackListLoaded_ = false;
  std::array<std::unordered_map<std::string, bool>, 4> pictureCache_;  // one per PictureKind
  std::unordered_set<std::string> eventShapeChecked_;
  std::vector<bool> pairKnown_ = std::vector<bool>(0x10000), pairValid_ = std::vector<bool>(0x10000);
  std::unordered_map<std::string, std::pair<std::int64_t, int>> speakerCounts_;
  std::string lastNameLine_, lastSpeaker_;
  bool speakerKnown_ = false;
  // Findings told so far, by file and kind (the kinds are literals).
  std::unordered_map<std::string, std::unordered_map<std::string_view, int>> told_;
  std::map<std::string, std::pair<std::string, int>> firstTest_;

  // Set by LintStory and meant for use only during that call.
  const Story* story_ = nullptr;
  std::string configFile_;
  std::string macroShown_;
  // Keyed by the upper-cased path, not by the name a script uses.
  std::unordered_map<std::string, LintedFile> files_;
  std::deque<FileRef> pending_;
  std::unordered_set<std::string> usedAliases_;
  std::unordered_set<std::string> reportedAliases_;

  // The file being read.
  std::string shown_;
  State state_ = State::Line;
  std::string text_, nameLine_, word_, command_, macro_;
  int depth_ = 0;
  int textLine_ = 0;
  int commandLine_ = 0;
  // The reader's page-break rule: line ends read between things since the last other byte, and
  // the line of a text block shown with no click wait after it yet (0: none).
  int blankLines_ = 0;
  int unreadText_ = 0;
  int layerPictureLine_ = 0;  // of the last &LD_2 while its picture stands in the scene's place
  bool wordIsLabel_ = false;
  std::vector<LabelRef> labelRefs_;
  std::vector<int> labelLines_;  // lines where the reader reads a label, in order
  // The report's parameters by name, found without the ordered map's compares.
  std::unordered_map<std::string, ParameterUse*> parameterIndex_;
  std::unordered_map<std::string, std::string> costumes_;
  // Empty until the file's first &CG, which is how &SABUN knows that none came before it.
  std::string eventPicture_;
};

const char* SeverityName(Severity s) { return s == Severity::Error ? "error" : "warning"; }

std::string Thousands(std::int64_t n) {
  std::string digits = std::to_string(n);
  // Goes from right to left, so an inserted comma does not shift the places still to come: 1234567
  // becomes 1234,567 at place 4 and then 1,234,567 at place 1. Numbers of up to three digits skip
  // the loop. It is meant for counts, which are never negative.
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
  return digits;
}

}  // namespace

// Counts the diagnostics told, so a summing up from Add counts as one, with the severity of the
// finding it replaced.
int LintReport::Count(Severity severity) const {
  return static_cast<int>(std::count_if(diagnostics.begin(), diagnostics.end(),
                                        [&](const Diagnostic& d) { return d.severity == severity; }));
}

LintReport Lint(Game& game) {
  LintReport report;
  // The linter holds a reference to the report and is gone at the end of this statement, before
  // the report is returned.
  Linter(game, report).Run();
  return report;
}

std::string FormatLintText(const LintReport& report) {
  std::string out;
  for (const Diagnostic& d : report.diagnostics) {
    out += d.file + ":" + std::to_string(d.line) + ": " + SeverityName(d.severity) + ": " + d.message + " [" + d.kind + "]\n";
  }
  const LintStatistics& s = report.statistics;
  out += Format("\n%d scenario files, %d labels, %d choices in %d menus, %zu endings\n", s.files, s.labels, s.choices, s.menus,
                s.endings.size());
  out += Format("%d text blocks with %s characters\n", s.textBlocks, Thousands(s.characters).c_str());
  // Copied into a vector because the order wanted is by characters, not by name. Speakers with
  // equal counts keep the order they had.
  std::vector<std::pair<std::string, std::pair<std::int64_t, int>>> speakers(s.speakers.begin(), s.speakers.end());
  std::stable_sort(speakers.begin(), speakers.end(), [](const auto& a, const auto& b) { return a.second.first > b.second.first; });
  for (const auto& [speaker, counts] : speakers) {
    // Text without a name line can have an empty speaker, which would leave a blank in the list.
    out += Format("  %s: %s characters in %d blocks\n", speaker.empty() ? "(narration)" : speaker.c_str(),
                  Thousands(counts.first).c_str(), counts.second);
  }
  out += Format("%d error(s), %d warning(s)\n", report.Count(Severity::Error), report.Count(Severity::Warning));
  return out;
}

std::string FormatLintJson(const LintReport& report) {
  nlohmann::ordered_json j;
  // Set up in advance, so that a report without findings gives an empty array and not a missing
  // key.
  j["diagnostics"] = nlohmann::ordered_json::array();
  for (const Diagnostic& d : report.diagnostics) {
    j["diagnostics"].push_back(
        {{"file", d.file}, {"line", d.line}, {"severity", SeverityName(d.severity)}, {"kind", d.kind}, {"message", d.message}});
  }
  const LintStatistics& s = report.statistics;
  // Made an object in advance for the same reason: without speakers it is written as {} and not as
  // null.
  nlohmann::ordered_json speakers = nlohmann::ordered_json::object();
  for (const auto& [speaker, counts] : s.speakers) speakers[speaker] = {{"characters", counts.first}, {"blocks", counts.second}};
  j["statistics"] = {{"files", s.files},          {"labels", s.labels},         {"menus", s.menus},
                     {"choices", s.choices},      {"endings", s.endings},       {"textBlocks", s.textBlocks},
                     {"characters", s.characters}, {"speakers", speakers}};
  j["errors"] = report.Count(Severity::Error);
  j["warnings"] = report.Count(Severity::Warning);
  // The replace handler puts U+FFFD in place of invalid UTF-8, where the default would throw and
  // lose the whole report. Other characters are written as they are, not as escapes.
  return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace gamecheck
