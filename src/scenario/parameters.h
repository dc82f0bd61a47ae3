// The story's named integer parameters and the developer's parameter viewer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/window.h"
#include "scenario/nameindex.h"

class CScenarioProcessor;

// A number as scripts write it: leading white space, an optional sign, then decimal digits up to
// the first other byte; no digits reads as 0. Values beyond 32 bits are held at the nearest limit.
std::int32_t ScriptNumber(std::string_view text);

// What &PARAMATER(expression) asks: the expression is its first parameter followed directly by
// the second and third (so LOVE=3, "LOVE,=,3" and "LOVE,+,1" alike), cut at its first "=", "+"
// or "-" (never a trail byte). False when there is none, or it stands first or last.
struct ParamaterChange {
  std::string name;
  char op = '=';
  std::int32_t operand = 0;
};
bool ParseParamaterExpression(std::string_view first, std::string_view second, std::string_view third,
                              ParamaterChange& change);

struct ScenarioParam {
  std::string strName;  // trimmed, upper case
  std::int32_t nValue = 0;
};

// Parameters in order of creation; a name comes into being the first time it is set.
class CScenarioParams {
 public:
  // The value of the (trimmed, upper-cased) name, or 0 when it was never set.
  std::int32_t GetParam(std::string_view name) const;
  // 1 when the parameter was created, 0 when an existing one changed.
  int SetParam(std::string_view name, std::int32_t value);
  // The value of the (trimmed, upper-cased) name, created as 0 when it was never set (`created`
  // then true), found once for a read and a change. Valid until the next parameter is created.
  std::int32_t& Value(std::string_view name, bool& created);
  // The record whose name equals `name` byte for byte, or nullptr.
  const ScenarioParam* Find(std::string_view name) const;
  void Clear();
  const std::vector<ScenarioParam>& params() const { return params_; }
  // Replaces the whole store (a saved game being restored); of repeated names the first counts.
  void Assign(std::vector<ScenarioParam> params);

 private:
  std::vector<ScenarioParam> params_;
  // Names to their place in params_.
  NameIndex index_;
};

// Lists the parameters and a few engine variables once a second while the game runs. Its rows
// are (label, value) pairs; the window that draws them belongs to the display side.
class CParamaterViewer : public platform::Window {
 public:
  static constexpr std::uintptr_t kTimerId = 4097;
  static constexpr std::uint32_t kTimerPeriodMs = 1000;
  static constexpr const char* kTitle = "ORVEX - ParamaterViewer";
  using Row = std::pair<std::string, std::string>;

  CParamaterViewer(platform::MessageQueue& queue, const CScenarioProcessor& processor);
  ~CParamaterViewer() override;

  // Sets the value of the row labelled `label`; a new label goes in just below the first row.
  void SetRow(std::string_view label, std::string_view text);
  // The engine rows in their order, then every parameter in store order.
  void Refresh();
  const std::vector<Row>& rows() const { return rows_; }

  platform::LRESULT WindowProc(std::uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

 private:
  const CScenarioProcessor& processor_;
  std::vector<Row> rows_;
};
