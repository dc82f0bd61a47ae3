// The script reader: one step of buffered reading that sorts text, commands, labels, speaker
// names and comments, and the speaker-name rule.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "common/sjis.h"
#include "common/utilities.h"
#include "platform/cp932.h"
#include "scenario/displayoperations.h"
#include "scenario/musiccontrol.h"
#include "scenario/readrecord.h"
#include "scenario/scenarioprocessor.h"
#include "scenario/scriptbytes.h"
#include "scenario/userdataoperations.h"

namespace {

using platform::cp932::IsLeadByte;

// Per-step texts are cut here: a damaged script (one endless line) never grows them without
// bound. Far above anything the message window can show.
constexpr std::size_t kStepTextLimit = 64 * 1024;
// A command keeps a little more than the interpreter accepts, so an overlong one is still refused.
constexpr std::size_t kCommandTextLimit = 4 * 1024;

enum class State { Line, Comment, Command, Name, Macro };

void Append(std::string& s, int c, std::size_t limit = kStepTextLimit) {
  if (s.size() < limit) s.push_back(static_cast<char>(c));
}

// A run of bytes as Append would add them one by one (a tab in it stays a tab).
void AppendRun(std::string& s, std::string_view run, std::size_t limit = kStepTextLimit) {
  s.append(run.substr(0, limit - std::min(s.size(), limit)));
}

// The bytes other than a tab that `inRun` takes, as a set: a run is then one look-up per byte. A
// tab ends a run; the reader reads it as a blank, which a run takes whenever it takes a tab.
template <typename InRun>
constexpr ByteSet RunBytes(InRun inRun) {
  char bytes[256] = {};
  std::size_t n = 0;
  for (int c = 0; c < 256; ++c) {
    if (c != '\t' && inRun(static_cast<unsigned char>(c))) bytes[n++] = static_cast<char>(c);
  }
  return ByteSet(std::string_view(bytes, n));
}

// How many bytes at the start of `bytes` are in `run`.
std::size_t RunLength(std::string_view bytes, const ByteSet& run) {
  std::size_t n = 0;
  while (n < bytes.size() && run.Has(static_cast<unsigned char>(bytes[n]))) ++n;
  return n;
}

// Bytes that go on a word (what may become a label) without ending it or starting anything.
constexpr ByteSet kWordBytes = RunBytes([](unsigned char c) {
  return !IsLeadByte(c) && c != ';' && c != '&' && c != '$' && c != '#' && c != '\n' && c != ':';
});
// Bytes of a command outside parentheses that neither end it nor open or close a parenthesis.
constexpr ByteSet kPlainCommandBytes =
    RunBytes([](unsigned char c) { return !scriptbytes::EndsCommand(c, false) && c != '(' && c != ')'; });
// Bytes inside a command's parentheses that leave the depth as it is.
constexpr ByteSet kParenthesisedBytes = RunBytes([](unsigned char c) { return c != '(' && c != ')' && c != '\n'; });

// Double-byte characters: one (lead, trail) and then `pairs`, whole characters; a character goes
// in only when both its bytes fit.
void AppendPairs(std::string& s, int lead, int trail, std::string_view pairs) {
  if (s.size() + 2 > kStepTextLimit) return;
  const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  s.append(pair, 2);
  s.append(pairs.substr(0, (kStepTextLimit - s.size()) / 2 * 2));
}

// How many bytes at the start of `bytes` are whole double-byte characters.
std::size_t PairRunLength(std::string_view bytes) {
  std::size_t n = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time: the run goes on while every even place holds a lead byte. With the
  // top bit flipped, the lead bytes 0x81-0x9F and 0xE0-0xFC are the signed 0x01-0x1F and 0x60-0x7C.
  const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
  for (; n + 16 <= bytes.size(); n += 16) {
    const __m128i x = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + n)), flip);
    const __m128i low = _mm_and_si128(_mm_cmpgt_epi8(x, _mm_setzero_si128()), _mm_cmplt_epi8(x, _mm_set1_epi8(0x20)));
    const __m128i high = _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(0x5F)), _mm_cmplt_epi8(x, _mm_set1_epi8(0x7D)));
    const unsigned notLead = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(low, high))) & 0x5555u;
    if (notLead != 0) return n + static_cast<std::size_t>(__builtin_ctz(notLead));
  }
#endif
  while (n + 1 < bytes.size() && IsLeadByte(static_cast<unsigned char>(bytes[n]))) n += 2;
  return n;
}

// Trailing white space of Shift-JIS text, character by character: a trail byte that happens to
// look like a blank stays with its lead byte.
void TrimRightText(std::string& s) {
  if (s.empty() || !IsWhiteSpace(static_cast<unsigned char>(s.back()))) return;
  std::size_t keep = 0;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t width = IsLeadByte(c) && i + 1 < s.size() ? 2 : 1;
    i += width;
    if (width == 2 || !IsWhiteSpace(c)) keep = i;
  }
  s.resize(keep);
}

// Steps back over the byte just read. After a command that may have moved the position it is a
// step back from where the command left it, so that after a jump the byte before the label is
// read again.
void StepBackAfterCommand(CScriptCursor& script, int c, bool moved) {
  if (moved) {
    script.Seek(script.Tell() - 1);
  } else {
    script.Unget(c);
  }
}

// An empty string with the capacity of `spare`, handed back to `spare` at the end of the scope.
struct Reused {
  explicit Reused(std::string& spare) : spare(spare), s(std::move(spare)) { s.clear(); }
  ~Reused() { spare = std::move(s); }
  Reused(const Reused&) = delete;
  Reused& operator=(const Reused&) = delete;

  std::string& spare;
  std::string s;
};

}  // namespace

std::string CScenarioProcessor::ResolveSpeakerName(std::string_view nameLine) {
  if (nameLine.empty()) return {};
  const std::string s = TrimBothCopy(nameLine);
  if (s.size() < 2 || s[0] != '#') return std::string(nameLine);
  auto isDigit = [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return !IsLeadByte(c) && c >= '0' && c <= '9';
  };
  std::string_view rest = std::string_view(s).substr(1);
  if (!isDigit(rest[0])) return std::string(rest);
  const int d = rest[0] - '0';
  rest.remove_prefix(1);
  if (d != 0) return context_.author.Names[static_cast<std::size_t>(d)];
  if (rest.empty()) return {};
  if (!isDigit(rest[0])) return std::string(rest);
  const int e = rest[0] - '0';
  if (e != 0) return context_.author.Names[static_cast<std::size_t>(e)];
  Log(SJIS("設定名インデックスが指定範囲（１～９）を越えています。 Index='%s'\n"), std::string(rest).c_str());
  return std::string(rest);
}

bool CScenarioProcessor::MarkRead(std::string_view nameLine, std::string_view text) {
  if (!readRecord_) return false;
  // The label read last tells apart the same words said at two places of a scenario.
  const std::vector<std::string>& labels = passedLabels_.names();
  const std::string place = scenarioName_ + '\n' + (labels.empty() ? std::string() : labels.back());
  const std::uint64_t key = CReadRecord::Key(place, nameLine, text);
  const bool read = readRecord_->Contains(key);
  readRecord_->Add(key);
  return read;
}

void CScenarioProcessor::ReadStep() {
  if (!script_.isOpen() || !display_ || !soundManager_) return;
  if (!CountReaderSteps(1)) return;
  if (commandPending_) Log("%s\n", SJIS("警告！：コマンド処理の途中で次のコマンド処理が指定されました。"));

  // Taken from the spares, not shared with them: a step inside this one (a nested message loop)
  // starts with empty buffers of its own.
  Reused textBuffer(spareText_), commandBuffer(spareCommand_);
  std::string& text = textBuffer.s;
  std::string& command = commandBuffer.s;
  std::string word, nameLine, macro, comment;
  int depth = 0;
  const std::uint64_t jumpsAtStart = jumpCount_;
  State state = State::Line;

  // The page break before a thing that follows two or more line ends: the byte is read again
  // after the player's click.
  auto pageBreak = [&](int c) {
    const int run = blankLineRun;
    blankLineRun = 0;
    if (run < 2) return false;
    script_.Unget(c);
    display_->WaitClick();
    return true;
  };

  // The buffered bytes after the one just handled that are in `run`, appended as one run.
  auto takeRun = [this](std::string& s, const ByteSet& run, std::size_t limit = kStepTextLimit) {
    const std::string_view ahead = script_.Buffered();
    const std::size_t n = RunLength(ahead, run);
    AppendRun(s, ahead.substr(0, n), limit);
    script_.Skip(n);
  };

  bool atEnd = false;  // the file ended while a byte was being handled
  while (!atEnd) {
    int c = script_.Get();
    if (c == EOF) break;
    if (c == '\t') c = ' ';
    bool again = true;
    while (again) {
      again = false;
      switch (state) {
        case State::Line:
          if (c == ';') {
            if (!word.empty() && text.empty()) {
              Log(SJIS("無効な文字列 '%s' を検出しました。ラベルの間違いではないか確認をして下さい。"), word.c_str());
              word.clear();
            }
            comment.clear();
            state = State::Comment;
            if (pageBreak(c)) return;
            again = true;
          } else if (c == '&' || c == '$' || c == '#') {
            std::string& target = c == '&' ? command : c == '$' ? macro : nameLine;
            target.clear();
            state = c == '&' ? State::Command : c == '$' ? State::Macro : State::Name;
            if (pageBreak(c)) return;
            again = true;
          } else if (c == '\n') {
            ++blankLineRun;
            TrimRightText(text);
            if (!text.empty()) {
              if (context_.author.ProcTextOutput) Log("text(%s):%s\n", nameLine.c_str(), text.c_str());
              const int noBrackets = nameLine.size() >= 2 && nameLine.compare(0, 2, "#0") == 0 ? 1 : 0;
              display_->SetTextRead(MarkRead(nameLine, text));
              display_->StartText(text, ResolveSpeakerName(nameLine), noBrackets, 0);
              return;
            }
            nameLine.clear();
            text.clear();
            word.clear();
          } else if (IsLeadByte(static_cast<unsigned char>(c))) {
            if (pageBreak(c)) return;
            // The rest of a run of double-byte characters needs no further check: nothing in it
            // can end a page. What is buffered of it goes in at once.
            for (;;) {
              const int trail = script_.Get();
              atEnd = trail == EOF;
              if (atEnd) break;
              const std::size_t n = PairRunLength(script_.Buffered());
              AppendPairs(text, c, trail, script_.Buffered().substr(0, n));
              script_.Skip(n);
              c = script_.Get();
              if (c == EOF || !IsLeadByte(static_cast<unsigned char>(c))) break;
            }
            if (atEnd) break;
            atEnd = c == EOF;
            if (atEnd) break;
            if (c == '\t') c = ' ';
            again = true;  // the byte after the run, in this same state
          } else if (c == ':') {
            if (pageBreak(c)) return;
            TrimRightText(word);
            if (!word.empty()) {
              Log("Label:%s\n", word.c_str());
              passedLabels_.Add(scenarioName_ + "/" + word);
              if (userData_) userData_->TakeSnapshot();
            } else {
              Log(SJIS("ラベルエラー\n"));
            }
          } else {
            if (pageBreak(c)) return;
            Append(word, c);
            // Nothing in the rest of the word can end a page either.
            takeRun(word, kWordBytes);
          }
          break;

        case State::Comment:
          if (c == '\n') {
            TrimRightText(comment);
            if (comment.size() >= 2) Log("Comment:%s\n", comment.c_str());
            state = State::Line;
          } else {
            Append(comment, c);
            // The rest of the line that is buffered, up to its line end, a tab read as a blank.
            const std::string_view ahead = script_.Buffered();
            const std::string_view rest = ahead.substr(0, std::min(ahead.find('\n'), ahead.size()));
            const std::size_t from = comment.size();
            AppendRun(comment, rest);
            if (rest.find('\t') != std::string_view::npos) {
              std::replace(comment.begin() + static_cast<std::ptrdiff_t>(from), comment.end(), '\t', ' ');
            }
            script_.Skip(rest.size());
          }
          break;

        case State::Command: {
          if (c == '(') ++depth;
          if (c == ')') --depth;
          if (depth < 0) {
            Log(SJIS("コマンド文字列 '%s'のパラメータは、括弧の対応が異常です。\n"), command.c_str());
            depth = 0;
            state = State::Line;
            break;
          }
          if (depth > 0) {
            if (c == '\n') {
              Log(SJIS("コマンド文字列 '%s'のパラメータは、括弧'(' が閉じられていません。\n"), command.c_str());
              depth = 0;
              state = State::Line;
            } else {
              Append(command, c, kCommandTextLimit);
              takeRun(command, kParenthesisedBytes, kCommandTextLimit);
            }
            break;
          }
          if (!scriptbytes::EndsCommand(c, command.empty())) {
            Append(command, c, kCommandTextLimit);
            takeRun(command, kPlainCommandBytes, kCommandTextLimit);
            break;
          }
          TrimRightText(command);
          Log("Command:%s\n", command.c_str());
          const std::uint64_t jumpsBefore = jumpCount_;
          const int r = ExecuteCommand(command);
          if (r == CR_WAIT_CHOICE || r == CR_STOP_STEP) commandPending_ = 1;
          if (r == CR_STOP_STEP) return;
          state = State::Line;
          // The step may have been given a new file by the command.
          if (!script_.isOpen()) return;
          if (scriptbytes::RereadAfterCommand(c)) StepBackAfterCommand(script_, c, jumpCount_ != jumpsBefore);
          if (r == CR_WAIT_CHOICE) return;
          if (jumpCount_ != jumpsBefore && !CountReaderSteps(jumpCount_ - jumpsBefore)) return;
          // A loop of jumps hands over to the message loop now and then, between lines.
          if (jumpCount_ - jumpsAtStart >= kJumpsPerStep && text.empty() && nameLine.empty() && word.empty()) {
            Resume();
            return;
          }
          break;
        }

        case State::Name:
          if (scriptbytes::EndsNameLine(c)) {
            state = State::Line;
          } else if (IsLeadByte(static_cast<unsigned char>(c))) {
            const int trail = script_.Get();
            atEnd = trail == EOF;
            if (atEnd) break;
            AppendPairs(nameLine, c, trail, {});
          } else {
            Append(nameLine, c);
          }
          break;

        case State::Macro:
          if (scriptbytes::EndsMacro(c, macro.empty())) {
            script_.Unget(c);
            Log(SJIS("未変換のマクロが存在します Macro='%s'\n"), macro.c_str());
            state = State::Line;
          } else {
            Append(macro, c);
          }
          break;
      }
    }
  }

  // End of the file: whatever was not completed is dropped.
  if (!script_.atEnd()) return;
  Log("[End Of File] - '%s'\n", scriptPath_.c_str());
  Log(SJIS("ファイルの実行を最後まで行ったのでタイトルに戻ります。\n"));
  EndGame();
  SetPhase(SP_PHASE_TITLE);
}
