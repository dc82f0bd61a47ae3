// Reading and replaying --input files.
#include "app/inputscript.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <thread>
#include <cstdio>
#include <optional>
#include <utility>

#include "platform/messagequeue.h"

namespace {

using namespace platform;

constexpr std::uintptr_t kReplayTimer = 1;
constexpr int kWheelDelta = 120;

struct KeyName {
  std::string_view name;
  int vk;
};

// Names must be in capitals here, because VirtualKey raises the script's word to capitals before
// it compares.
constexpr KeyName kKeys[] = {
    {"BACK", VK_BACK},   {"TAB", VK_TAB},       {"RETURN", VK_RETURN}, {"ENTER", VK_RETURN},
    {"SHIFT", VK_SHIFT}, {"CONTROL", VK_CONTROL}, {"CTRL", VK_CONTROL}, {"ALT", VK_MENU},
    {"ESCAPE", VK_ESCAPE}, {"ESC", VK_ESCAPE},  {"SPACE", VK_SPACE},   {"PAGEUP", VK_PRIOR},
    {"PAGEDOWN", VK_NEXT}, {"END", VK_END},     {"HOME", VK_HOME},     {"LEFT", VK_LEFT},
    {"UP", VK_UP},       {"RIGHT", VK_RIGHT},   {"DOWN", VK_DOWN},
};

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The whole word must be digits: an empty word, a sign, trailing letters or a value above
// 4294967295 gives nullopt.
std::optional<std::uint32_t> Number(std::string_view w) {
  std::uint32_t n = 0;
  const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), n);
  if (ec != std::errc() || end != w.data() + w.size()) return std::nullopt;
  return n;
}

std::string Upper(std::string_view w) {
  std::string s(w);
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return s;
}

// The order of the tests settles what a word means: "5" is the digit key (code 53) because single
// characters come before plain codes, while "05" falls through to code 5. "F" alone is the letter,
// and "F13" matches nothing.
std::optional<int> VirtualKey(std::string_view w) {
  const std::string name = Upper(w);
  for (const KeyName& k : kKeys) {
    if (k.name == name) return k.vk;
  }
  // F1 to F12.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
    if (const auto n = Number(std::string_view(name).substr(1)); n && *n >= 1 && *n <= 12) return VK_F1 + static_cast<int>(*n) - 1;
  }
  if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'))) return name[0];
  if (const auto n = Number(w); n && *n >= 1 && *n <= 254) return static_cast<int>(*n);
  return std::nullopt;
}

}  // namespace

InputScript ParseInputScript(std::string_view text) {
  InputScript script;
  std::uint32_t previous = 0;
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
    ++lineNumber;
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const std::vector<std::string_view> w = Words(line);
    if (w.empty()) continue;
    const auto fail = [&](const std::string& why) {
      script.events.clear();
      script.error = std::to_string(lineNumber) + ": " + why;
      return script;
    };

    const bool relative = w[0][0] == '+';
    const std::optional<std::uint32_t> t = Number(relative ? w[0].substr(1) : w[0]);
    if (!t) return fail("'" + std::string(w[0]) + "' is no time (milliseconds, or +milliseconds after the last event)");
    const std::uint64_t at = relative ? std::uint64_t{previous} + *t : *t;
    if (at > 0xFFFFFFFFull) return fail("the time is too far off");
    if (at < previous) return fail("the time goes back before the event above");
    previous = static_cast<std::uint32_t>(at);
    if (w.size() < 2) return fail("an event is missing after the time");

    const std::string event = Upper(w[1]);
    const std::size_t argc = w.size() - 2;
    const auto add = [&](std::uint32_t msg, WPARAM wp, LPARAM lp, bool toProgram = false) {
      script.events.push_back({previous, msg, wp, lp, toProgram});
    };
    if (event == "CLICK" || event == "RCLICK" || event == "MOVE") {
      if (argc != 2) return fail(event + " needs X and Y");
      const auto x = Number(w[2]);
      const auto y = Number(w[3]);
      if (!x || !y || *x >= 640 || *y >= 480) return fail("X and Y must lie in the 640x480 window");
      const LPARAM pos = MakeLParam(static_cast<int>(*x), static_cast<int>(*y));
      if (event == "MOVE") {
        add(WM_MOUSEMOVE, 0, pos);
      } else if (event == "CLICK") {
        add(WM_MOUSEMOVE, 0, pos);
        add(WM_LBUTTONDOWN, MK_LBUTTON, pos);
        add(WM_LBUTTONUP, 0, pos);
      } else {
        add(WM_MOUSEMOVE, 0, pos);
        add(WM_RBUTTONDOWN, MK_RBUTTON, pos);
        add(WM_RBUTTONUP, 0, pos);
      }
    } else if (event == "KEY" || event == "KEYDOWN" || event == "KEYUP" || event == "SYSKEY") {
      if (argc != 1) return fail(event + " needs one key");
      const std::optional<int> vk = VirtualKey(w[2]);
      if (!vk) return fail("unknown key '" + std::string(w[2]) + "'");
      const auto key = static_cast<WPARAM>(*vk);
      if (event == "SYSKEY") {
        add(WM_SYSKEYDOWN, key, 1);
        add(WM_SYSKEYUP, key, 1);
      } else {
        if (event != "KEYUP") add(WM_KEYDOWN, key, 1);
        if (event != "KEYDOWN") add(WM_KEYUP, key, 1);
      }
    } else if (event == "WHEEL") {
      const std::string way = argc >= 1 ? Upper(w[2]) : std::string();
      const std::optional<std::uint32_t> notches = argc == 2 ? Number(w[3]) : std::optional<std::uint32_t>(1);
      if (argc < 1 || argc > 2 || (way != "UP" && way != "DOWN") || !notches || *notches < 1 || *notches > 100) {
        return fail("WHEEL needs UP or DOWN and a count of notches from 1 to 100");
      }
      // The delta in the high word, 120 a notch, positive away from the player.
      const int delta = static_cast<int>(*notches) * kWheelDelta * (way == "UP" ? 1 : -1);
      add(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<std::uint16_t>(delta)) << 16, 0);
    } else if (event == "STEP") {
      // The gamepad's direction pad or stick, pushed once.
      constexpr std::pair<std::string_view, PointerStep> kWays[] = {
          {"LEFT", STEP_LEFT}, {"UP", STEP_UP}, {"RIGHT", STEP_RIGHT}, {"DOWN", STEP_DOWN}};
      const std::string way = argc == 1 ? Upper(w[2]) : std::string();
      const auto it = std::find_if(std::begin(kWays), std::end(kWays), [&](const auto& k) { return k.first == way; });
      if (it == std::end(kWays)) return fail("STEP needs LEFT, UP, RIGHT or DOWN");
      add(WM_POINTER_STEP, it->second, 0);
    } else if (event == "CHAR") {
      if (argc != 1 || w[2].size() != 1 || static_cast<unsigned char>(w[2][0]) < 0x21 ||
          static_cast<unsigned char>(w[2][0]) > 0x7E) {
        return fail("CHAR needs one printable ASCII character");
      }
      add(WM_CHAR, static_cast<unsigned char>(w[2][0]), 1);
    } else if (event == "CLOSE") {
      if (argc != 0) return fail("CLOSE takes nothing");
      add(WM_CLOSE, 0, 0, true);
    } else {
      return fail("unknown event '" + std::string(w[1]) + "'");
    }
  }
  return script;
}

CInputReplay::CInputReplay(MessageQueue& queue, std::vector<InputEvent> events,
                           std::function<Window*()> inputWindow, std::function<Window*()> program,
                           std::function<void(int virtualKey, bool down)> holdKey)
    : Window(queue),
      events_(std::move(events)),
      inputWindow_(std::move(inputWindow)),
      program_(std::move(program)),
      holdKey_(std::move(holdKey)),
      inner_(queue.eventSource()) {
  PostDue();
  if (!finished() && !posting_ && events_[next_].timeMs > queue.clock().TimeGetTime()) {
    SetTimer(kReplayTimer, events_[next_].timeMs - queue.clock().TimeGetTime());
  }
  queue.SetEventSource(this);
}

// Puts back the source found at construction, so the queue is not left pointing at a destroyed
// replay; the queue must therefore outlive this object.
CInputReplay::~CInputReplay() { queue().SetEventSource(inner_); }

void CInputReplay::PollEvents() {
  if (inner_) inner_->PollEvents();
  PostDue();
}

void CInputReplay::WaitEvents(int timeoutMs) {
  // The replay's own timer bounds the wait; without a system source a post is seen within 10 ms.
  if (inner_) {
    inner_->WaitEvents(timeoutMs);
  } else {
    // A timeout of 3 sleeps 3 ms, while 500 or a negative one sleeps 10.
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs < 0 ? 10 : std::min(timeoutMs, 10)));
  }
}

void CInputReplay::Wake() {
  if (inner_) inner_->Wake();
}

LRESULT CInputReplay::WindowProc(std::uint32_t msg, WPARAM wParam, LPARAM) {
  if (msg == WM_TIMER && wParam == kReplayTimer) PostDue();
  return 0;
}

void CInputReplay::PostDue() {
  if (posting_ || finished()) return;
  const std::uint32_t now = queue().clock().TimeGetTime();
  if (events_[next_].timeMs > now) return;
  posting_ = true;
  KillTimer(kReplayTimer);
  for (; next_ < events_.size() && events_[next_].timeMs <= now; ++next_) {
    const InputEvent& e = events_[next_];
    Window* target = e.toProgram ? program_() : inputWindow_();
    if (target == nullptr) {
      std::fprintf(stderr, "orvex: input at %u ms dropped: no window takes input yet\n", e.timeMs);
      continue;
    }
    if (holdKey_ && (e.msg == WM_KEYDOWN || e.msg == WM_KEYUP)) holdKey_(static_cast<int>(e.wParam), e.msg == WM_KEYDOWN);
    target->PostMessage(e.msg, e.wParam, e.lParam);
  }
  if (next_ < events_.size()) SetTimer(kReplayTimer, events_[next_].timeMs - now);
  posting_ = false;
}
