// The debug log: the log file in the game folder and, in debug mode, the log pane and terminal.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

struct AuthorSettings;
namespace platform {
class TextWindow;
}

// The settings whose DebugMode and DebugLog2File the log obeys, read at every line; whoever owns
// the settings of the run sets them for its lifetime. With none set, nothing is logged.
void SetLogSettings(const AuthorSettings* settings);
// Forgets `settings` when the log still reads them (their owner goes).
void DetachLogSettings(const AuthorSettings* settings);
// The folder the log file is written in; empty (as at start) is the game folder.
void SetLogFolder(std::string_view folder);

// printf-style; a formatted line is cut at 1023 bytes. Does nothing unless DebugMode is set or a
// log file is configured. CScenarioProcessor::Log forwards here.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogV(const char* format, std::va_list args);
// Writes to the log file only, whatever DebugMode says.
void LogToFile(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The processor window's log pane. Our port has no edit control: the pane keeps its text in
// memory (so LogClear and the overflow rule hold), shows it in a text window of its own when it
// has one, and echoes each line to the terminal.
class CLogPane {
 public:
  static constexpr std::size_t kTextLimit = 30000;  // the edit control's default limit
  static CLogPane& Instance();

  // Appends a line whose ends are already CR LF; when the pane is full it is emptied and the
  // line is lost, as the control's overflow notification does.
  void Append(std::string_view line);
  void Clear();
  const std::string& text() const { return text_; }
  void SetEcho(bool echo) { echo_ = echo; }
  // The window that shows the pane from now on (it is given the text so far); null for none.
  void SetView(platform::TextWindow* view);

 private:
  std::string text_;
  platform::TextWindow* view_ = nullptr;
  bool echo_ = true;
};

// The line as the pane shows it: every "\n" becomes "\r\n", then every "\r\r" becomes "\r".
std::string PaneLineEnds(std::string_view line);
// The full engine path of the log file, or empty when none is configured.
std::string LogFilePath();
