// The command interpreter: normalising and splitting a command, the command table with its
// count rules, the command errors and every scenario command.
#include <cstdint>
#include <cstring>
#include <tuple>

#include "common/log.h"
#include "common/sjis.h"
#include "common/utilities.h"
#include "platform/cp932.h"
#include "scenario/displayoperations.h"
#include "scenario/musiccontrol.h"
#include "scenario/scenarioprocessor.h"

namespace {

// Token separators; all below 0x40, so never the second byte of a double-byte character.
constexpr ByteSet kSeparators(" \t,()\"");
// Pieces of a "file:label" or "file/label" target.
constexpr std::string_view kTargetSeparators = ":/";

// Strings once, not a new one for every command that passes an effect.
const std::string kEffectStripe = "ORVEX_DEF_WIPE_STRIPE_PROG_LR";
const std::string kEffectGrid = "ORVEX_DEF_WIPE_GRID";
const std::string kEffectOverlap = "ORVEX_DEF_OVERLAP_SCREEN";
const std::string kNoEffect;

// Throws the address of the caller's own `err`, so that object has to outlive the throw:
// ExecuteCommand and ExamineCommand both declare it outside their try block. The handler then
// still finds strText and strName as CommandFrame left them.
[[noreturn]] void Raise(CScenarioProcessor::CmdErr& err, std::int32_t kind, std::string message = {}) {
  err.nKind = kind;
  err.strMessage = std::move(message);
  throw &err;
}

// `required` counts the command word too, as minTokens does. ExecuteCommand takes one off before
// it logs the number of parameters.
[[noreturn]] void RaiseTooFew(CScenarioProcessor::CmdErr& err, std::int32_t required) {
  err.nRequired = required;
  Raise(err, CScenarioProcessor::CMDERR_TOO_FEW);
}

// Position of the last single-byte `ch` in Shift-JIS text (a trail byte never matches), or npos.
std::size_t FindLastChar(std::string_view s, char ch) {
  std::size_t found = std::string_view::npos;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (platform::cp932::IsLeadByte(static_cast<unsigned char>(s[i]))) {
      // Skips the trail byte. '_' is 0x5F, a value that a Shift-JIS trail byte can also have, so a
      // plain rfind could cut a character in half.
      ++i;
    } else if (s[i] == ch) {
      found = i;
    }
  }
  return found;
}

// 32-bit signed arithmetic that wraps, as the scripts' counters always have.
std::int32_t Wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

}  // namespace

// The match is exact, so the name must already be in upper case, as CommandFrame makes it. In each
// row the number is the least count of tokens with the command word included, and `true` marks a
// command whose parameters come in pairs. Handlers index tokens up to that minimum without
// checking; anything beyond it they must test themselves.
const CScenarioProcessor::CommandEntry* CScenarioProcessor::FindCommand(std::string_view name) {
  static const CommandEntry kCommands[] = {
      {"&CG_BG", 2, false, &CScenarioProcessor::CmdCgBg},
      {"&CHAR", 3, false, &CScenarioProcessor::CmdChar},
      {"&CHARCLEAR", 0, false, &CScenarioProcessor::CmdCharClear},
      {"&CG", 2, false, &CScenarioProcessor::CmdCg},
      {"&SABUN", 0, false, &CScenarioProcessor::CmdSabun},
      {"&LD", 2, false, &CScenarioProcessor::CmdLd},
      {"&LD_2", 2, false, &CScenarioProcessor::CmdLd2},
      {"&FI", 0, false, &CScenarioProcessor::CmdFi},
      {"&FO", 0, false, &CScenarioProcessor::CmdFo},
      {"&OL", 0, false, &CScenarioProcessor::CmdOl},
      {"&FLIP", 0, false, &CScenarioProcessor::CmdFlip},
      {"&JUMP", 2, true, &CScenarioProcessor::CmdJump},
      {"&IF", 8, false, &CScenarioProcessor::CmdIf},
      {"&PARAMATER", 2, false, &CScenarioProcessor::CmdParamater},
      {"&GOTO", 2, false, &CScenarioProcessor::CmdGoto},
      {"&SOUND", 2, false, &CScenarioProcessor::CmdSound},
      {"&SOUNDSTOP", 0, false, &CScenarioProcessor::CmdSoundStop},
      {"&SOUND_CTRL", 2, false, &CScenarioProcessor::CmdSoundCtrl},
      {"&WAIT", 0, false, &CScenarioProcessor::CmdWait},
      {"&JUMPTEXT", 2, true, &CScenarioProcessor::CmdJumpText},
      {"&GOTOTEXT", 2, false, &CScenarioProcessor::CmdGotoText},
      {"&TEXTMODE", 0, false, &CScenarioProcessor::CmdTextMode},
      {"&TEXTSPEED", 2, false, &CScenarioProcessor::CmdTextSpeed},
      {"&ENDING", 2, false, &CScenarioProcessor::CmdEnding},
  };
  for (const CommandEntry& entry : kCommands) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

const CScenarioProcessor::CommandEntry* CScenarioProcessor::CommandFrame(std::string_view text, Tokens& tokens, CmdErr& err) {
  // The error text is the normalised command itself: built once, in place.
  err.strText.assign(text);
  TrimBoth(err.strText);
  platform::cp932::ToUpper(err.strText);
  const std::string& normalised = err.strText;
  if (normalised.size() <= 2 || normalised[0] != '&' || normalised.size() > kMaxCommandText) {
    Raise(err, CMDERR_GENERAL);
  }
  tokens.Split(normalised, kSeparators);
  if (tokens.empty()) Raise(err, CMDERR_GENERAL);
  err.strName.assign(tokens[0]);
  const CommandEntry* entry = FindCommand(tokens[0]);
  if (!entry) return nullptr;
  const int count = static_cast<int>(tokens.size());
  if (count < entry->minTokens) RaiseTooFew(err, entry->minTokens);
  if (entry->odd && count % 2 == 0) Raise(err, CMDERR_PARAM_COUNT);
  return entry;
}

CScenarioProcessor::ExaminedCommand CScenarioProcessor::ExamineCommand(std::string_view text) {
  ExaminedCommand examined;
  CmdErr err;
  Tokens tokens;
  try {
    examined.known = CommandFrame(text, tokens, err) != nullptr;
  } catch (CmdErr* e) {
    examined.known = !e->strName.empty() && FindCommand(e->strName) != nullptr;
    examined.errorKind = e->nKind;
    examined.required = e->nRequired;
  }
  examined.tokens.reserve(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) examined.tokens.emplace_back(tokens[i]);
  examined.text = std::move(err.strText);
  return examined;
}

int CScenarioProcessor::ExecuteCommand(std::string_view text) {
  CmdErr err;
  // The normalised text goes into the spare's room, and its room back to the spare at the end; a
  // command run inside this one finds the spare empty and uses its own.
  err.strText = std::move(spareNormalised_);
  struct GiveBack {
    std::string& spare;
    std::string& text;
    ~GiveBack() { spare = std::move(text); }
  } giveBack{spareNormalised_, err.strText};
  try {
    Tokens tokens;
    const CommandEntry* entry = CommandFrame(text, tokens, err);
    if (entry) return (this->*entry->handler)(tokens, err);
    Log(SJIS("処理不可能なコマンド=%s\n"), std::string(text).c_str());
    return CR_CONTINUE;
  } catch (CmdErr* e) {
    switch (e->nKind) {
      case CMDERR_TOO_FEW:
        Log(SJIS("パラメータの不足 = '%s'\n　'%s'コマンドには %d個以上のパラメータが必要です。"), e->strText.c_str(),
            e->strName.c_str(), e->nRequired - 1);
        break;
      case CMDERR_PARAM_COUNT:
        Log(SJIS("パラメータ個数異常 = '%s'\n"), e->strText.c_str());
        break;
      case CMDERR_MESSAGE:
        Log(SJIS("コマンドエラー='%s'\n"), e->strText.c_str());
        Log("%s\n", e->strMessage.c_str());
        break;
      default:
        Log(SJIS("コマンドエラー='%s'\n"), e->strText.c_str());
        break;
    }
    return CR_ERROR;
  }
}

// ---- scene ----

int CScenarioProcessor::CmdCgBg(const Tokens& t, CmdErr&) {
  display_->ShowBackground(macros_.ResolveAlias(t[1]), kEffectStripe);
  return CR_CONTINUE;
}

int CScenarioProcessor::CmdChar(const Tokens& t, CmdErr& err) {
  const int r = display_->ShowCharacter(std::string(t[1]), std::string(t[2]), std::string(t[3]), kEffectGrid);
  if (r == -10) Raise(err, CMDERR_MESSAGE, SJIS("最初に実行する&CHARコマンドには服装指定が必要です。"));
  if (r != 0) Raise(err, CMDERR_GENERAL);
  return CR_CONTINUE;
}

int CScenarioProcessor::CmdCharClear(const Tokens& t, CmdErr&) {
  if (t.size() < 2) {
    display_->ClearAllCharacters(kEffectGrid);
  } else {
    display_->ClearCharacter(std::string(t[1]), kEffectGrid);
  }
  return CR_CONTINUE;
}

// Keeps the picture name as the base for a following &SABUN. That happens in another story as
// well; just the entry in the seen list is left out there.
void CScenarioProcessor::RecordEventPicture(const std::string& name) {
  eventPictureName_ = FileNamePart(name);
  if (context_.another.AnotherStoryActive != 1) seenCGList_.Add(FileTitle(name));
}

int CScenarioProcessor::CmdCg(const Tokens& t, CmdErr&) {
  const std::string name = macros_.ResolveAlias(t[1]);
  // A second word other than OL shows the picture as without one: the script meant to show it,
  // and the seen list records it as shown.
  display_->ShowEventCG(name, t.size() > 2 && t[2] == "OL" ? kEffectOverlap : kNoEffect);
  // Records the resolved name, not the alias, since &SABUN builds its file name from this one
  // without resolving it again.
  RecordEventPicture(name);
  return CR_CONTINUE;
}

// Replaces what follows the last underscore: "EV01_A.BMP" with "B" gives "EV01_B.BMP", and with no
// variant "EV01.BMP". A name without an underscore gets the variant added, so "EV01.BMP" with "B"
// also gives "EV01_B.BMP".
std::string CScenarioProcessor::SabunPictureName(std::string_view current, std::string_view variant) {
  std::string stem = FileTitle(current);
  const std::size_t underscore = FindLastChar(stem, '_');
  if (underscore != std::string::npos) stem.resize(underscore);
  const std::string extension = ExtensionPart(current);
  return variant.empty() ? stem + extension : stem + "_" + std::string(variant) + extension;
}

int CScenarioProcessor::CmdSabun(const Tokens& t, CmdErr& err) {
  if (eventPictureName_.empty()) {
    Raise(err, CMDERR_MESSAGE, SJIS("SABUNコマンドは、CGコマンドの実行後でなければ使用できません。"));
  }
  const std::string name = SabunPictureName(eventPictureName_, t[1]);
  display_->ShowEventCG(name, kEffectOverlap);
  RecordEventPicture(name);
  return CR_CONTINUE;
}

int CScenarioProcessor::CmdLd(const Tokens& t, CmdErr&) {
  display_->LoadLayerPicture(0, macros_.ResolveAlias(t[1]));
  return CR_CONTINUE;
}

int CScenarioProcessor::CmdLd2(const Tokens& t, CmdErr&) {
  display_->SetSceneKind(CDisplayOperations::SCENE_BACKGROUND);
  display_->LoadLayerPicture(1, macros_.ResolveAlias(t[1]));
  return CR_CONTINUE;
}

int CScenarioProcessor::CmdFi(const Tokens&, CmdErr&) {
  display_->FadeIn();
  return CR_CONTINUE;
}

int CScenarioProcessor::CmdFo(const Tokens& t, CmdErr&) {
  if (t.size() > 1 && t[1] == "WHITE") {
    display_->FadeOutWhite();
  } else {
    display_->FadeOut();
  }
  return CR_CONTINUE;
}

int CScenarioProcessor::CmdOl(const Tokens&, CmdErr&) {
  display_->Overlap();
  return CR_CONTINUE;
}

int CScenarioProcessor::CmdFlip(const Tokens&, CmdErr&) {
  display_->Flip();
  return CR_CONTINUE;
}

// ---- flow ----

void CScenarioProcessor::OfferChoices(const Tokens& t, bool withinFile) {
  display_->ClearChoices();
  choices_.clear();
  for (std::size_t i = 1; i + 1 < t.size(); i += 2) {
    ChoiceTarget target{std::string(t[i]), {}, std::string(t[i + 1])};
    if (withinFile) {
      if (!labelIndex_.Find(target.strLabel)) {
        Log(SJIS("存在しないラベル '%s' への選択ジャンプが指定されています\n"), target.strLabel.c_str());
        continue;
      }
    } else {
      std::tie(target.strFile, target.strLabel) = SplitFileTarget(t[i + 1]);
    }
    display_->AddChoice(target.strText);
    choices_.push_back(std::move(target));
  }
}

int CScenarioProcessor::CmdJump(const Tokens& t, CmdErr&) {
  OfferChoices(t, true);
  // With every label missing no pick could ever come: read on instead of waiting for ever.
  if (choices_.empty()) return CR_CONTINUE;
  display_->ShowChoices();
  return CR_WAIT_CHOICE;
}

int CScenarioProcessor::CmdJumpText(const Tokens& t, CmdErr&) {
  OfferChoices(t, false);
  display_->ShowChoices();
  // Unlike CR_WAIT_CHOICE, this makes ReadStep return at once, without putting back the byte that
  // ended the command.
  return CR_STOP_STEP;
}

int CScenarioProcessor::CmdGoto(const Tokens& t, CmdErr& err) {
  if (JumpToLabel(t[1]) != 0) Raise(err, CMDERR_GENERAL);
  return CR_CONTINUE;
}

void CScenarioProcessor::Tokens::Split(std::string_view text, const ByteSet& separators) {
  count_ = static_cast<std::size_t>(SplitTokenSpans(text, separators, items_, kMaxTokens));
}

std::pair<std::string, std::string> CScenarioProcessor::SplitFileTarget(std::string_view target) {
  std::string file = GetToken(target, kTargetSeparators, 0);
  // A script names the game's own scenario files; one that leads out of its folders is not opened.
  if (!StaysInside(file)) {
    ::Log("scenario name '%s' refused: it leads out of the game folder\n", file.c_str());
    file.clear();
  }
  return {std::move(file), GetToken(target, kTargetSeparators, 1)};
}

int CScenarioProcessor::CmdGotoText(const Tokens& t, CmdErr&) {
  const auto [file, label] = SplitFileTarget(t[1]);
  if (file.empty()) Log(SJIS("テキストジャンプのパラメータ '%s' が異常です\n"), std::string(t[1]).c_str());
  OpenScenario(file, label.empty() ? std::string("S") : label);
  return CR_STOP_STEP;
}

int CScenarioProcessor::CmdIf(const Tokens& t, CmdErr& err) {
  if (t[1] != "PARAMATER" || t[5] != "THEN") Raise(err, CMDERR_GENERAL);
  const std::string_view op = t[3];
  if (op != "=" && op != ">" && op != "<") Raise(err, CMDERR_GENERAL);
  const ScenarioParam* param = params_.Find(t[2]);
  if (!param) {
    Log(SJIS("初期化されていないパラメータ名 '%s' が使用されています\n"), std::string(t[2]).c_str());
    Raise(err, CMDERR_GENERAL);
  }
  const std::int32_t number = ScriptNumber(t[4]);
  const std::int32_t value = param->nValue;
  Log(SJIS("条件判断： パラメータ'%s'(%d) %s 数値(%d)  ... "), std::string(t[2]).c_str(), value, std::string(op).c_str(), number);
  const bool holds = op == "<" ? value < number : op == "=" ? value == number : value > number;
  Log(SJIS("結果:%s\n"), holds ? "TRUE" : "FALSE");
  if (holds && JumpToLabel(t[7]) != 0) Raise(err, CMDERR_GENERAL);
  return CR_CONTINUE;
}

int CScenarioProcessor::CmdParamater(const Tokens& t, CmdErr& err) {
  ParamaterChange change;
  if (!ParseParamaterExpression(t[1], t[2], t[3], change)) {
    Raise(err, CMDERR_GENERAL);
  }
  const std::string& name = change.name;
  const char op = change.op;
  const std::int32_t operand = change.operand;
  bool created = false;
  std::int32_t& slot = params_.Value(name, created);
  const std::int32_t old = slot;
  const std::int32_t value = op == '=' ? operand : op == '+' ? Wrap(std::int64_t{old} + operand) : Wrap(std::int64_t{old} - operand);
  slot = value;
  if (created) {
    Log(SJIS("パラメータ追加(%s) = '%d'\n"), name.c_str(), value);
  } else {
    Log(SJIS("パラメータ変化(%s) '%d' -> '%d'\n"), name.c_str(), old, value);
  }
  if (context_.author.IsDebugMode() && paramViewer_) paramViewer_->SetRow(name, FormatLong(value));
  return CR_CONTINUE;
}

int CScenarioProcessor::CmdEnding(const Tokens& t, CmdErr&) {
  Log(SJIS("エンディング登録=%d\n"), endingList_.Add(t[1]));
  return CR_CONTINUE;
}

// ---- sound ----

int CScenarioProcessor::CmdSound(const Tokens& t, CmdErr& err) {
  if (t[1] == "STOP") {
    if (soundManager_->StopMusic() != 0) Raise(err, CMDERR_GENERAL);
    return CR_CONTINUE;
  }
  const std::int32_t n = ScriptNumber(t[1]);
  // A number outside the track range is passed over without an error, and the music is left as it
  // was.
  if (!IsMusicTrackNumber(n)) return CR_CONTINUE;
  if (soundManager_->PlayTrack(n, -1) != 0) {
    Log(SJIS("音楽トラックNo.%dの再生に失敗\n"), n);
    Raise(err, CMDERR_GENERAL);
  }
  Log(SJIS("音楽トラックNo.%dの再生を開始\n"), n);
  // Set after playback has started, so a failed start leaves the former track number in place.
  musicTrack_ = n;
  return CR_CONTINUE;
}

int CScenarioProcessor::CmdSoundStop(const Tokens&, CmdErr& err) {
  if (soundManager_->StopMusic() != 0) Raise(err, CMDERR_GENERAL);
  musicTrack_ = -1;
  return CR_CONTINUE;
}

int CScenarioProcessor::CmdSoundCtrl(const Tokens& t, CmdErr& err) {
  if (t[1] == "LOOP") {
    // The table asks for 2 tokens because just LOOP needs a third; the check has to come before
    // t[2] is read.
    if (t.size() < 3) RaiseTooFew(err, 3);
    if (t[2] == "ON") soundManager_->SetLoopFlag(1);
    if (t[2] == "OFF") soundManager_->SetLoopFlag(0);
  }
  if (soundManager_->StopMusic() != 0) Raise(err, CMDERR_GENERAL);
  return CR_CONTINUE;
}

// ---- text ----

int CScenarioProcessor::CmdWait(const Tokens& t, CmdErr& err) {
  // Tested before the parameter count, so in no-wait mode a &WAIT without a number passes without
  // an error.
  if (context_.author.MessageNoWait) return CR_CONTINUE;
  if (t.size() < 2) RaiseTooFew(err, 2);
  // The script counts in units of 300 ms: "&WAIT 5" waits 1500 ms. A product too large for 32 bits
  // can wrap to a negative value, as 10000000 does, and the next line turns that into no wait.
  const std::int32_t ms = Wrap(std::int64_t{ScriptNumber(t[1])} * 300);
  PumpWait(queue(), ms > 0 ? static_cast<std::uint32_t>(ms) : 0);
  return CR_CONTINUE;
}

int CScenarioProcessor::CmdTextMode(const Tokens& t, CmdErr& err) {
  if (context_.author.MessageNoWait) return CR_CONTINUE;
  if (t.size() < 2) RaiseTooFew(err, 2);
  if (t[1] == "SLOW") {
    display_->SetOutputMode(CDisplayOperations::OUTPUT_SLOW);
  } else if (t[1] == "NORMAL") {
    display_->SetOutputMode(CDisplayOperations::OUTPUT_NORMAL);
  } else {
    Raise(err, CMDERR_MESSAGE, SJIS("パラメータに認識できない文字列が指定されています。"));
  }
  return CR_CONTINUE;
}

// NORMAL drops the override. A number from 1 to 1000 sets it in milliseconds, and any other number
// leaves the present speed unchanged without an error.
int CScenarioProcessor::CmdTextSpeed(const Tokens& t, CmdErr&) {
  if (t[1] == "NORMAL") {
    display_->SetSpeedOverride(0, false);
    return CR_CONTINUE;
  }
  const std::int32_t ms = ScriptNumber(t[1]);
  if (ms >= 1 && ms <= 1000) display_->SetSpeedOverride(ms, true);
  return CR_CONTINUE;
}
