#pragma once
// The development console's command line: a table of named commands, each with its help, the output
// they print (kept to the last kMaxLines lines), the history of entered lines and the completion of
// command names. No screen: ConsoleUI draws it, scripts reach it through engine::IScriptConsole.
//
//   console.Register({"hints", "hints N", "gives N hints", [](DevConsole& c, const Args& a) { ... }});
//   console.Execute("hints 3");   // false and one "error: ..." line in the output when it failed
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Script.h"

namespace game {

class DevConsole : public engine::IScriptConsole {
 public:
  using Args = std::vector<std::string>;
  // Prints what it did; returns "" when it worked, else the one line that says what went wrong.
  using Run = std::function<std::string(DevConsole&, const Args&)>;

  struct Command {
    std::string name;
    std::string synopsis;  // e.g. "complete ID|PACK|CHAIN|all"
    std::string summary;
    Run run;
  };

  static constexpr std::size_t kMaxLines = 500;
  static constexpr std::size_t kMaxHistory = 100;
  // Longer lines are refused before they are split.
  static constexpr std::size_t kMaxLineLength = 1000;

  DevConsole();

  // A command of the same name is replaced.
  void Register(Command command);
  const Command* Find(std::string_view name) const;
  std::vector<std::string> Names() const;

  // Runs one line (remembered in the history when not blank). Output of the command and any error
  // go to the output; an error is also kept as LastError().
  bool Execute(std::string_view line);
  const std::string& LastError() const { return _lastError; }

  // Adds output lines (a text with newlines is split); each is logged under [Console] unless `log` is
  // false (what must not reach the log file, such as a full account id).
  void Print(std::string_view text, bool log = true);
  void Clear();
  const std::deque<std::string>& Lines() const { return _lines; }
  // Counts every line ever printed, so views know when to redraw.
  std::size_t Version() const { return _version; }

  // History, newest last. Older() / Newer() step through it from the line being typed.
  const std::deque<std::string>& History() const { return _history; }
  std::string Older(const std::string& typing);
  std::string Newer();
  void ResetHistoryCursor() { _historyCursor = _history.size(); }

  // Completes the command name being typed: the unique match plus a space, or the longest common
  // start of several (then listed in the output). Lines past the name are returned unchanged.
  std::string Complete(const std::string& typing);

  // Splits a line at spaces; "double quotes" keep spaces inside one argument.
  static Args Split(std::string_view line);

  bool RunScriptLine(const std::string& line, std::string& error) override;

 private:
  std::vector<Command> _commands;
  std::deque<std::string> _lines;
  std::deque<std::string> _history;
  std::size_t _historyCursor = 0;
  std::string _typingBeforeHistory;
  std::string _lastError;
  std::size_t _version = 0;
};

}  // namespace game
