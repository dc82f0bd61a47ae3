// The exploration: a real processor reads the story on a silent display and a silent music
// control, step by step. Each state (scenario file, label, the tested parameters' values and the
// event picture on screen) is played once; at a menu every choice becomes a new state, and a
// path that passes a label whose state is known stops there, as a merge or, when the state is
// on its own way, a loop.
#include "gamecheck/explore.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <unordered_set>

#include "common/utilities.h"
#include "platform/cp932.h"
#include "scenario/scenariofiles.h"
#include "scenario/scenarioprocessor.h"
#include "scenario/silentdisplay.h"

namespace gamecheck {
namespace {

// Searches a game's stories depth first and gathers endings, loops, errors and unreached labels in
// one report, which the formatters at the end turn into text or JSON. Explorer keeps a stack of
// node numbers; Play puts a node's saved state back into the one shared processor and reads on
// until a menu, an end, an error or a known state. OfferedMenu pushes a state for each choice,
// while the label hook looks up the passing state during the reading. Both build their keys with
// Key and share owners_, so a state first met at a label is also recognised behind a menu.
std::string Utf8(std::string_view sjis) { return platform::cp932::ToUtf8(sjis); }

// A Graphviz string: its escapes are those of a JSON string.
std::string Quoted(const std::string& text) { return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

// Thrown from the label hook to end the reading of a path at once.
struct StopPath {};

// The display: nothing shown; it remembers a menu and the event pictures asked for.
class ExploreDisplay final : public CSilentDisplay {
 public:
  using CSilentDisplay::CSilentDisplay;
  // Only the title part of the name is kept. Collect moves the list into the report and empties
  // it.
  int ShowEventCG(const std::string& name, const std::string&) override {
    shown.push_back(FileTitle(name));
    return 0;
  }
  // Only raises a flag: Play clears it before each ReadStep and looks at it afterwards, so the
  // choices are read once the step is over.
  void ShowChoices() override { menu = true; }

  bool menu = false;
  std::vector<std::string> shown;
};

// The save-data side: no files; every label the reader passes comes to the explorer.
class LabelHook final : public CSilentUserData {
 public:
  // Must be set before a label is read, since calling an empty std::function throws; Explorer's
  // constructor does so before it calls Create.
  std::function<void()> onLabel;
  void TakeSnapshot() override { onLabel(); }
};

// All that Play needs to take up the story again. The parameters are kept in full, although Key
// compares only the tested ones.
struct State {
  std::string file;   // scenario name, upper case
  std::string label;  // upper case
  std::vector<ScenarioParam> params;
  std::string eventPicture;
};

// An entry of the search tree. The nodes of all stories share one vector, and the index serves as
// the number in the graph; a parent of -1 marks a story's root.
struct Node {
  int parent = -1;
  Pick pick;          // how the parent's menu led here
  std::string where;  // FILE/LABEL
  State state;
};

class Explorer {
 public:
  Explorer(Game& game, const LintReport& lint, const ExploreOptions& options, ExploreReport& report)
      : game_(game), lint_(lint), options_(options), report_(report), display_(game.backend().queue()),
        processor_(game.context()) {
    processor_.SetDisplay(&display_);
    processor_.SetMusicControl(&music_);
    processor_.SetUserData(&hook_);
    // The hook captures this, so an Explorer must stay where it was built and not be copied or
    // moved.
    hook_.onLabel = [this] { OnLabel(); };
    processor_.Create();
  }

  void Run() {
    graph_ = "digraph story {\n  rankdir=TB;\n  node [shape=box, fontsize=10];\n";
    for (const Story& story : game_.stories()) {
      // States and steps are counted over all stories together, so a limit hit in one story ends
      // the whole run.
      if (!report_.cut.empty()) break;
      ExploreStory(story);
    }
    graph_ += "}\n";
    report_.graph = graph_;
    report_.states = nodes_.size();
    report_.steps = steps_;
    std::sort(report_.cgRoom.begin(), report_.cgRoom.end());
    // Needs the labels of all stories played. After a cut the list also holds labels the search
    // had merely not got to yet.
    ListUnreached();
  }

 private:
  // ---- states ----

  // Values of the parameters no &IF tests cannot change the story's course and are left out;
  // a value beyond every number the scripts compare it with stands for all such values when the
  // scripts only ever move it further out.
  std::string Key(const std::string& file, const std::string& label, const std::vector<ScenarioParam>& params,
                  const std::string& eventPicture) const {
    std::vector<std::pair<std::string, std::int32_t>> values;
    for (const ScenarioParam& p : params) {
      auto it = lint_.parameters.find(p.strName);
      // Besides dropping untested parameters, this keeps empty sets away from rbegin and begin
      // below, which need an element.
      if (it == lint_.parameters.end() || it->second.tested.empty()) continue;
      const ParameterUse& use = it->second;
      std::int32_t v = p.nValue;
      const std::int32_t high = *use.tested.rbegin();
      const std::int32_t low = *use.tested.begin();
      // With tested values 1 and 5 and a parameter that never falls, 7 and 9 both become 6 and
      // share a key, while 5 stays 5. Likewise, when it never rises, -4 becomes 0. The inner
      // conditions keep the step beyond the limit from overflowing.
      if (!use.falls && v > high) v = high + (high < INT32_MAX ? 1 : 0);
      if (!use.rises && v < low) v = low - (low > INT32_MIN ? 1 : 0);
      values.emplace_back(p.strName, v);
    }
    // Sorted by name, so that the order in which a path came to set its parameters does not split
    // one state into two.
    std::sort(values.begin(), values.end());
    // The story's name comes first because two stories may use the same file and label names
    // without sharing a state.
    std::string key = story_ + '\n' + file + '/' + label + '\n' + eventPicture;
    for (const auto& [name, v] : values) key += '\n' + name + '=' + std::to_string(v);
    return key;
  }

  // Shows the real values for the graph, not the ones Key has pulled in: a node can read 9 where
  // its key holds 6.
  std::string ParamText(const std::vector<ScenarioParam>& params) const {
    std::string text;
    for (const ScenarioParam& p : params) {
      auto it = lint_.parameters.find(p.strName);
      if (it == lint_.parameters.end() || it->second.tested.empty()) continue;
      text += (text.empty() ? "" : " ") + Utf8(p.strName) + "=" + std::to_string(p.nValue);
    }
    return text;
  }

  std::vector<Pick> PicksTo(int node) const {
    std::vector<Pick> picks;
    // Climbs from the node to its root, whose pick is empty and left out. For a way 0, 3, 7 it
    // gathers the picks of 7 and 3, and the reversal puts them in playing order.
    for (int n = node; n > 0 && nodes_[static_cast<std::size_t>(n)].parent >= 0; n = nodes_[static_cast<std::size_t>(n)].parent) {
      picks.push_back(nodes_[static_cast<std::size_t>(n)].pick);
    }
    std::reverse(picks.begin(), picks.end());
    return picks;
  }

  // A node lies on its own way, so a path that returns to a label it passed itself counts as a
  // loop too.
  bool OnWay(int owner, int node) const {
    for (int n = node; n >= 0; n = nodes_[static_cast<std::size_t>(n)].parent) {
      if (n == owner) return true;
    }
    return false;
  }

  // The label is quoted here, but style goes in as it stands and must already be a Graphviz
  // attribute. With both, the edge ends in [label="x", style=dashed].
  void Edge(int from, int to, const std::string& label, const char* style = nullptr) {
    graph_ += "  n" + std::to_string(from) + " -> n" + std::to_string(to);
    std::string attributes;
    if (!label.empty()) attributes += "label=" + Quoted(label);
    if (style) attributes += std::string(attributes.empty() ? "" : ", ") + style;
    if (!attributes.empty()) graph_ += " [" + attributes + "]";
    graph_ += ";\n";
  }

  // A state reached again from `node`: a loop when it lies on node's own way. `from` is where
  // the path turns back (UTF-8), `to` the state's FILE/LABEL.
  void Meet(int owner, int node, const std::string& label, const char* style, const std::string& from, const std::string& to) {
    Edge(node, owner, label, style);
    if (!OnWay(owner, node)) return;
    // Paths with different parameters can turn back between the same two places; the set lets each
    // pair into the report once per story.
    if (loopsTold_.insert(story_ + '\n' + from + '\n' + to).second) report_.loops.push_back({story_, from, Utf8(to)});
  }

  // A new state, unless known: its node, or -1.
  int Push(int parent, Pick pick, State state) {
    // Built before state is moved into the node below, as it is needed again for owners_.
    const std::string key = Key(state.file, state.label, state.params, state.eventPicture);
    if (auto it = owners_.find(key); it != owners_.end()) {
      Meet(it->second, parent, pick.text, nullptr, pick.at, state.file + "/" + state.label);
      return -1;
    }
    // Tested only after the lookup, so that meeting a known state never counts against the limit.
    if (nodes_.size() >= options_.maxStates) {
      Cut("more than " + std::to_string(options_.maxStates) + " states (raise --max-states)");
      return -1;
    }
    const int id = static_cast<int>(nodes_.size());
    // Braces evaluate from left to right, so the file and label are read before the last member
    // moves the state away.
    Node node{parent, std::move(pick), state.file + "/" + state.label, std::move(state)};
    const std::string params = ParamText(node.state.params);
    // The line break between place and parameters is escaped by Quoted to a backslash and n, which
    // Graphviz draws as a new line.
    graph_ += "  n" + std::to_string(id) + " [label=" + Quoted(Utf8(node.where) + (params.empty() ? "" : "\n" + params)) + "];\n";
    if (parent >= 0) Edge(parent, id, node.pick.text);
    nodes_.push_back(std::move(node));
    // Entered when pushed, not when played: a second choice leading to the same state then only
    // draws an edge and does not stack it again.
    owners_.emplace(key, id);
    stack_.push_back(id);
    return id;
  }

  // The first reason stays. A text in report_.cut is also the signal that ends the loops in
  // ExploreStory and Run.
  void Cut(const std::string& why) {
    if (report_.cut.empty()) report_.cut = "exploration cut: " + why;
  }

  // Called for reading steps and for labels passed. With a limit of 3, three calls succeed and the
  // fourth makes the cut; that one is counted too, so the report says 4.
  bool CountStep() {
    if (++steps_ <= options_.maxSteps) return true;
    Cut("more than " + std::to_string(options_.maxSteps) + " reading steps (raise --max-steps)");
    return false;
  }

  // ---- playing ----

  void ExploreStory(const Story& story) {
    if (story.initialFile.empty()) return;
    game_.Enter(story);
    // Set before the first Push, because the keys and the sets of things already told all begin
    // with it.
    story_ = story.name;
    processor_.ResetStory();
    processor_.SetReloadMacros(1);
    const int root = Push(-1, {}, State{TrimUpperCopy(story.initialFile), "S", {}, {}});
    graph_ += "  n" + std::to_string(root) + " [style=bold];\n";
    while (!stack_.empty() && report_.cut.empty()) {
      const int node = stack_.back();
      // Taken off before playing, since Play may push the states of a menu on top.
      stack_.pop_back();
      Play(node);
    }
    stack_.clear();
  }

  void Play(int node) {
    current_ = node;
    firstLabel_ = true;
    // A copy and not a reference: OfferedMenu can grow nodes_ and move its elements, while the
    // file name is still needed afterwards.
    const State state = nodes_[static_cast<std::size_t>(node)].state;
    processor_.params().Assign(state.params);
    // What the previous path recorded is dropped here, so that Collect credits this node only with
    // what its own reading brings.
    processor_.endingList().Clear();
    processor_.seenCGList().Clear();
    display_.shown.clear();
    // The recorded boxes pile up over the whole run; only a count above this one means that this
    // path raised a message.
    const std::size_t boxes = game_.backend().recordedBoxes().shown().size();
    processor_.SetPhase(SP_PHASE_SCENARIO);
    bool opened = processor_.OpenScenario(state.file, state.label) == 0;
    // Has to be in place when the starting label is passed: OnLabel puts the picture into its key,
    // and with another picture the node would not know its own state.
    processor_.SetEventPictureName(state.eventPicture);
    try {
      // CountStep comes last, so a script that has closed uses up no step.
      while (opened && processor_.scriptOpen() && CountStep()) {
        display_.menu = false;
        processor_.ReadStep();
        Collect();
        if (display_.menu) {
          OfferedMenu(node);
          break;
        }
      }
    } catch (const StopPath&) {
      // StopPath leaves ReadStep before the Collect in the loop, so what that last step recorded
      // is gathered here.
      Collect();
    }
    // The next state is played by the same processor, so messages this path left waiting for it
    // are taken out of the queue.
    game_.backend().queue().Remove(&processor_, 0, 0xFFFF);
    const auto& shown = game_.backend().recordedBoxes().shown();
    // Looked at first, so a message of the engine's own is preferred to the general one below. A
    // path gives at most one error, with the text of its last box.
    if (shown.size() > boxes) {
      Failed(node, Utf8(shown.back().text));
    } else if (!opened) {
      Failed(node, "scenario file '" + Utf8(state.file) + "' cannot be opened");
    } else if (!processor_.scriptOpen() && processor_.phase() == SP_PHASE_TITLE && !display_.menu) {
      // Needs a closed script and the title phase; a path that ended at a menu is carried on by
      // its choices and not counted here.
      ++report_.finished;
    }
  }

  void Failed(int node, const std::string& message) {
    report_.errors.push_back({story_, message, PicksTo(node)});
    // Numbered after the entry is added, so the first error is e1; the letter keeps it apart from
    // the n nodes.
    const std::string id = "e" + std::to_string(report_.errors.size());
    graph_ += "  " + id + " [shape=octagon, color=red, label=" + Quoted(message) + "];\n";
    graph_ += "  n" + std::to_string(node) + " -> " + id + ";\n";
  }

  // Endings recorded and event pictures shown since the path began.
  void Collect() {
    for (const std::string& name : processor_.endingList().names) {
      const std::string utf8 = Utf8(name);
      // Each ending is told with the fewest picks that reach it.
      auto [told, fresh] = endingsTold_.emplace(story_ + '\n' + utf8, report_.endings.size());
      const std::string id = "end" + std::to_string(told->second + 1);
      // Every path to an ending has its edge, the ending its one node.
      if (!fresh) {
        std::vector<Pick> picks = PicksTo(current_);
        if (picks.size() < report_.endings[told->second].picks.size()) report_.endings[told->second].picks = std::move(picks);
      } else {
        report_.endings.push_back({story_, utf8, PicksTo(current_)});
        graph_ += "  " + id + " [shape=doubleoctagon, label=" + Quoted(utf8) + "];\n";
      }
      const std::string edge = "  n" + std::to_string(current_) + " -> " + id + ";\n";
      if (graph_.find(edge) == std::string::npos) graph_ += edge;
    }
    processor_.endingList().Clear();
    for (const std::string& name : processor_.seenCGList().names) {
      const std::string utf8 = Utf8(name);
      if (std::find(report_.cgRoom.begin(), report_.cgRoom.end(), utf8) == report_.cgRoom.end()) report_.cgRoom.push_back(utf8);
    }
    processor_.seenCGList().Clear();
    for (const std::string& name : display_.shown) {
      std::pair<std::string, std::string> seen{story_, Utf8(TrimUpperCopy(name))};
      if (std::find(report_.eventPictures.begin(), report_.eventPictures.end(), seen) == report_.eventPictures.end()) {
        report_.eventPictures.push_back(seen);
      }
    }
    display_.shown.clear();
  }

  void OfferedMenu(int node) {
    // The reading may have moved to another file since the node began, so the menu's file is asked
    // of the processor and not taken from the node.
    const std::string file = TrimUpperCopy(processor_.scenarioName());
    const std::vector<ChoiceTarget> choices = processor_.choices();
    // The menu's place: the last label read before it.
    const std::vector<std::string>& passed = processor_.passedLabels().names();
    const std::string at = Utf8(passed.empty() ? nodes_[static_cast<std::size_t>(node)].where : TrimUpperCopy(passed.back()));
    // Pushed last first, so the first choice is played first.
    for (auto it = choices.rbegin(); it != choices.rend(); ++it) {
      State next;
      // A choice without a file stays in this one and keeps the picture on screen. One with a file
      // starts without a picture, at S unless it names a label: file ev2 alone leads to EV2/S.
      if (it->strFile.empty()) {
        next = {file, it->strLabel, processor_.params().params(), processor_.eventPictureName()};
      } else {
        next = {TrimUpperCopy(it->strFile), it->strLabel.empty() ? std::string("S") : it->strLabel,
                processor_.params().params(), {}};
      }
      // Two choices with the same target give one node: the second Push finds the key and adds an
      // edge with its own text.
      Push(node, {at, Utf8(it->strText)}, std::move(next));
    }
  }

  // Every label the reader passes: where the path has got to.
  void OnLabel() {
    // The exception passes out through the processor's ReadStep and is caught in Play.
    if (!CountStep()) throw StopPath{};
    const std::string& passed = processor_.passedLabels().names().back();
    const std::string file = TrimUpperCopy(processor_.scenarioName());
    // A passed label is the scenario name, one separator and the label: for start/a the name takes
    // 5 characters, so the label begins at 6.
    const std::string label = TrimUpperCopy(std::string_view(passed).substr(processor_.scenarioName().size() + 1));
    // Noted before the path can stop, so a label where paths merge counts as reached. The shown
    // file name is used because the check lists its labels under it.
    reached_.insert(story_ + '\n' + ShownOf(processor_.scenarioName()) + '\n' + label);
    const std::string key = Key(file, label, processor_.params().params(), processor_.eventPictureName());
    auto it = owners_.find(key);
    if (it == owners_.end()) {
      // A label passed for the first time gets no node of its own. It belongs to the node being
      // played, and later paths that arrive here are drawn to that node.
      owners_.emplace(key, current_);
      firstLabel_ = false;
      return;
    }
    // The label the path was started at.
    if (firstLabel_ && it->second == current_) {
      firstLabel_ = false;
      return;
    }
    firstLabel_ = false;
    const std::vector<std::string>& passedLabels = processor_.passedLabels().names();
    // The newest label is the one turned back to, so the place left is the one before it. Reading
    // S, A, B and A again with equal values gives a loop from B to A.
    const std::string from = passedLabels.size() >= 2 ? Utf8(TrimUpperCopy(passedLabels[passedLabels.size() - 2]))
                                                      : Utf8(nodes_[static_cast<std::size_t>(current_)].where);
    Meet(it->second, current_, "", "style=dashed", from, file + "/" + label);
    throw StopPath{};
  }

  // The file a scenario name opens, as the check shows it.
  const std::string& ShownOf(const std::string& name) {
    // Kept per story, as the same scenario name can open a different file once the settings are
    // switched.
    auto it = shownOf_.find(story_ + '\n' + name);
    if (it != shownOf_.end()) return it->second;
    std::string path;
    std::string shown = FindScenarioFile(game_.context(), name, path) ? game_.Shown(path) : name;
    // The reference stays good when the map grows, because unordered_map does not move its
    // elements.
    return shownOf_.emplace(story_ + '\n' + name, shown).first->second;
  }

  void ListUnreached() {
    for (const ScriptFile& file : lint_.files) {
      for (const auto& [label, line] : file.labels) {
        // S is where a file starts when it is opened without a label: always an entry.
        if (label == "S") continue;
        // The key must be put together just as in OnLabel, or every label would seem unreached.
        if (reached_.count(file.story + '\n' + file.shown + '\n' + label)) continue;
        report_.unreached.push_back({file.story, file.shown, line, Utf8(label)});
      }
    }
  }

  Game& game_;
  const LintReport& lint_;
  const ExploreOptions& options_;
  ExploreReport& report_;
  ExploreDisplay display_;
  CSilentMusic music_;
  LabelHook hook_;
  // Declared after the display, music and hook it points to, so it is destroyed before them.
  CScenarioProcessor processor_;

  std::string story_;
  std::vector<Node> nodes_;
  std::unordered_map<std::string, int> owners_;  // state key → the node whose path first reached it
  std::vector<int> stack_;
  // The node being played; endings, merges and newly passed labels are put down to it.
  int current_ = 0;
  bool firstLabel_ = false;
  std::uint64_t steps_ = 0;
  std::unordered_set<std::string> reached_;
  std::unordered_map<std::string, std::size_t> endingsTold_;  // → report_.endings
  std::unordered_set<std::string> loopsTold_;
  std::unordered_map<std::string, std::string> shownOf_;
  std::string graph_;
};

// Picks in playing order, such as: Go in (START/S) > Left (START/HALL).
std::string PicksText(const std::vector<Pick>& picks) {
  if (picks.empty()) return "without a choice";
  std::string text;
  for (const Pick& p : picks) text += (text.empty() ? "" : " > ") + p.text + " (" + p.at + ")";
  return text;
}

nlohmann::ordered_json PicksJson(const std::vector<Pick>& picks) {
  // Made an array at once, so that an empty way is written as [] and not as null.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Pick& p : picks) list.push_back({{"at", p.at}, {"choice", p.text}});
  return list;
}

}  // namespace

ExploreReport Explore(Game& game, const LintReport& lint, const ExploreOptions& options) {
  ExploreReport report;
  // The temporary Explorer fills report through a reference and is gone, with its processor,
  // before the report is returned.
  Explorer(game, lint, options, report).Run();
  return report;
}

// Each heading is written even when its list is empty, with none in place of entries; only the cut
// line is left out when there was no cut.
std::string FormatExploreText(const ExploreReport& report) {
  std::string out;
  out += "Endings:\n";
  if (report.endings.empty()) out += "  none\n";
  for (const ReachedEnding& e : report.endings) out += "  " + e.name + " [" + e.story + "]: " + PicksText(e.picks) + "\n";
  out += "Labels no path reaches:\n";
  if (report.unreached.empty()) out += "  none\n";
  for (const UnreachedLabel& u : report.unreached) {
    out += "  " + u.file + ":" + std::to_string(u.line) + ": " + u.label + " [" + u.story + "]\n";
  }
  out += "Event pictures a player can see (CG room):";
  for (const std::string& p : report.cgRoom) out += " " + p;
  out += report.cgRoom.empty() ? " none\n" : "\n";
  for (const auto& [story, picture] : report.eventPictures) {
    // Pictures of the main story are passed over here; the JSON form lists those of all stories.
    if (story != "main") out += "  shown in the another story " + story + ": " + picture + "\n";
  }
  out += "Loops:\n";
  if (report.loops.empty()) out += "  none\n";
  for (const Loop& l : report.loops) out += "  " + l.from + " back to " + l.to + " [" + l.story + "]\n";
  out += "Paths that end in an error:\n";
  if (report.errors.empty()) out += "  none\n";
  for (const ErrorPath& e : report.errors) out += "  " + e.message + " [" + e.story + "]: " + PicksText(e.picks) + "\n";
  out += std::to_string(report.states) + " states, " + std::to_string(report.steps) + " reading steps, " +
         std::to_string(report.finished) + " paths to the end of a story\n";
  if (!report.cut.empty()) out += report.cut + "\n";
  return out;
}

// ordered_json keeps the keys in the order they are added, so the output has a fixed layout.
std::string FormatExploreJson(const ExploreReport& report) {
  nlohmann::ordered_json j;
  j["endings"] = nlohmann::ordered_json::array();
  for (const ReachedEnding& e : report.endings) j["endings"].push_back({{"story", e.story}, {"name", e.name}, {"choices", PicksJson(e.picks)}});
  j["unreachedLabels"] = nlohmann::ordered_json::array();
  for (const UnreachedLabel& u : report.unreached) {
    j["unreachedLabels"].push_back({{"story", u.story}, {"file", u.file}, {"line", u.line}, {"label", u.label}});
  }
  j["cgRoom"] = report.cgRoom;
  j["eventPictures"] = nlohmann::ordered_json::array();
  for (const auto& [story, picture] : report.eventPictures) j["eventPictures"].push_back({{"story", story}, {"picture", picture}});
  j["loops"] = nlohmann::ordered_json::array();
  for (const Loop& l : report.loops) j["loops"].push_back({{"story", l.story}, {"from", l.from}, {"to", l.to}});
  j["errors"] = nlohmann::ordered_json::array();
  for (const ErrorPath& e : report.errors) {
    j["errors"].push_back({{"story", e.story}, {"message", e.message}, {"choices", PicksJson(e.picks)}});
  }
  j["states"] = report.states;
  j["steps"] = report.steps;
  j["finished"] = report.finished;
  // null, and not an empty string, tells that the exploration ran to its end.
  j["cut"] = report.cut.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(report.cut);
  // Names from the disk may hold bytes that are not UTF-8; the replace handler writes a substitute
  // character where dump would otherwise throw.
  return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace gamecheck
