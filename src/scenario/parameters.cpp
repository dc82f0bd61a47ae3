// The parameter store, script numbers and the parameter viewer's rows.
#include "scenario/parameters.h"

#include <algorithm>
#include <limits>

#include "common/sjis.h"
#include "common/utilities.h"
#include "platform/cp932.h"
#include "platform/messagequeue.h"
#include "scenario/processormessages.h"
#include "scenario/scenarioprocessor.h"

std::int32_t ScriptNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsWhiteSpace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  // One sign at most is taken: "+-5" stops at the second sign, finds no digits and gives 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  // The limit is 2147483648, one above the largest 32-bit value, because that is the magnitude of
  // the smallest negative one.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Clamping after each digit keeps value * 10 + 9 far inside 64 bits, however long the digit
    // string is.
    value = std::min(value * 10 + (text[i] - '0'), kLimit);
  }
  if (negative) return static_cast<std::int32_t>(-value);
  // Only the negative side may use the full limit: "-2147483648" comes out exact, while
  // "2147483648" is held at 2147483647.
  return static_cast<std::int32_t>(std::min(value, kLimit - 1));
}

const ScenarioParam* CScenarioParams::Find(std::string_view name) const {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : &params_[it->second];
}

void CScenarioParams::Clear() {
  params_.clear();
  index_.clear();
}

void CScenarioParams::Assign(std::vector<ScenarioParam> params) {
  Clear();
  for (ScenarioParam& p : params) {
    // emplace copies the name before the record is moved, and size() is the position the record is
    // about to take. Names are stored as given, so they must already be trimmed and upper-cased,
    // or GetParam and SetParam will miss them.
    if (index_.emplace(p.strName, params_.size()).second) params_.push_back(std::move(p));
  }
}

bool ParseParamaterExpression(std::string_view first, std::string_view second, std::string_view third,
                              ParamaterChange& change) {
  std::string expression(first);
  expression.append(second).append(third);
  std::size_t at = std::string::npos;
  for (std::size_t i = 0; i < expression.size(); ++i) {
    if (platform::cp932::IsLeadByte(static_cast<unsigned char>(expression[i]))) {
      ++i;
    } else if (expression[i] == '=' || expression[i] == '+' || expression[i] == '-') {
      at = i;
      break;
    }
  }
  // "=3" and "LOVE=" are both refused, and change is left untouched.
  if (at == std::string::npos || at == 0 || at + 1 == expression.size()) return false;
  change.name = expression.substr(0, at);
  change.op = expression[at];
  // Only the first operator cuts, so "LOVE=-2" gives op '=' and operand -2, while "LOVE-2" gives
  // op '-' and operand 2. The name keeps its case and spaces; GetParam and SetParam normalise it.
  change.operand = ScriptNumber(std::string_view(expression).substr(at + 1));
  return true;
}

std::int32_t CScenarioParams::GetParam(std::string_view name) const {
  const ScenarioParam* p = Find(TrimUpperCopy(name));
  return p ? p->nValue : 0;
}

int CScenarioParams::SetParam(std::string_view name, std::int32_t value) {
  bool created = false;
  Value(name, created) = value;
  return created ? 1 : 0;
}

std::int32_t& CScenarioParams::Value(std::string_view name, bool& created) {
  std::string key = TrimUpperCopy(name);
  // Looking up first: most calls change a parameter that exists, and need no new index entry.
  created = false;
  if (auto it = index_.find(key); it != index_.end()) return params_[it->second].nValue;
  created = true;
  index_.emplace(key, params_.size());
  params_.push_back({std::move(key), 0});
  return params_.back().nValue;
}

CParamaterViewer::CParamaterViewer(platform::MessageQueue& queue, const CScenarioProcessor& processor)
    : platform::Window(queue), processor_(processor) {
  SetBackgroundTimer(kTimerId, kTimerPeriodMs);
}

CParamaterViewer::~CParamaterViewer() { KillTimer(kTimerId); }

void CParamaterViewer::SetRow(std::string_view label, std::string_view text) {
  auto it = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.first == label; });
  if (it == rows_.end()) {
    // With no rows yet the minimum is 0, since begin() + 1 would lie past the end.
    it = rows_.insert(rows_.begin() + std::min<std::size_t>(1, rows_.size()), Row{std::string(label), {}});
  }
  it->second = std::string(text);
}

void CParamaterViewer::Refresh() {
  SetRow(SJIS("処理中のシナリオ"), processor_.scenarioName());
  SetRow("SP_Phase", FormatLong(processor_.phase()));
  SetRow("VC_Phase", FormatLong(processor_.displayPhase()));
  SetRow("VCfrmSP_Phase", FormatLong(processor_.requestedDisplayPhase()));
  SetRow(SJIS("現在表示中のＣＧ"), processor_.eventPictureName());
  for (const ScenarioParam& p : processor_.params().params()) SetRow(p.strName, FormatLong(p.nValue));
}

platform::LRESULT CParamaterViewer::WindowProc(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  switch (msg) {
    case platform::WM_TIMER:
      if (wParam == kTimerId) Refresh();
      return 0;
    case WM_PV_REFRESH:
      // Refresh only updates or adds rows, so without this the parameters of a story that was
      // reset would stay listed.
      rows_.clear();
      Refresh();
      return 0;
    default:
      return platform::Window::WindowProc(msg, wParam, lParam);
  }
}
