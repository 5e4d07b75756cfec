/*
 * Keeps a table of commands and turns typed lines into calls on them. Execute splits a line,
 * records it in the history, echoes it, looks up its first word and runs that command with the
 * rest; a non-empty string coming back is the error. Output goes through Print into a bounded
 * list, and a changed version number tells a view to redraw. Older, Newer and Complete serve the
 * text field and run no command.
 */
#include "console/DevConsole.h"

#include <algorithm>

#include "base/Log.h"

namespace game {

DevConsole::DevConsole() {
  Register({"help", "help [COMMAND]", "lists the commands, or tells how to use one",
            [](DevConsole& c, const Args& a) -> std::string {
              if (a.size() > 1) return "help takes at most one command name";
              if (a.size() == 1) {
                const Command* cmd = c.Find(a[0]);
                if (!cmd) return "no command \"" + a[0] + "\"; help lists them";
                c.Print(cmd->synopsis + " - " + cmd->summary);
                return {};
              }
              for (const Command& cmd : c._commands) c.Print(cmd.synopsis + " - " + cmd.summary);
              return {};
            }});
  Register({"clear", "clear", "empties this output", [](DevConsole& c, const Args& a) -> std::string {
              if (!a.empty()) return "clear takes no arguments";
              // Execute has echoed the line by now, so the "> clear" goes too and the output ends
              // up empty.
              c.Clear();
              return {};
            }});
}

void DevConsole::Register(Command command) {
  auto it = std::find_if(_commands.begin(), _commands.end(), [&](const Command& c) { return c.name == command.name; });
  if (it != _commands.end()) {
    *it = std::move(command);
    return;
  }
  _commands.push_back(std::move(command));
}

// The result points into _commands, so it holds only until a Register call makes that vector grow.
const DevConsole::Command* DevConsole::Find(std::string_view name) const {
  for (const Command& c : _commands)
    if (c.name == name) return &c;
  return nullptr;
}

std::vector<std::string> DevConsole::Names() const {
  std::vector<std::string> names;
  for (const Command& c : _commands) names.push_back(c.name);
  std::sort(names.begin(), names.end());
  return names;
}

DevConsole::Args DevConsole::Split(std::string_view line) {
  Args args;
  std::string current;
  bool quoted = false, any = false;
  for (char ch : line) {
    if (ch == '"') {
      // Quotes need not surround the whole argument: a"b c"d gives the single argument ab cd, and
      // an unclosed quote runs to the end of the line.
      quoted = !quoted;
      // A quote counts as content, so "" gives an empty argument rather than none.
      any = true;
    } else if ((ch == ' ' || ch == '\t') && !quoted) {
      if (any) args.push_back(std::move(current));
      current.clear();
      any = false;
    } else {
      current += ch;
      any = true;
    }
  }
  if (any) args.push_back(std::move(current));
  return args;
}

bool DevConsole::Execute(std::string_view line) {
  _lastError.clear();
  auto fail = [&](std::string why) {
    _lastError = std::move(why);
    Print("error: " + _lastError);
    return false;
  };
  if (line.size() > kMaxLineLength)
    return fail("the line is longer than " + std::to_string(kMaxLineLength) + " characters");
  Args args = Split(line);
  if (args.empty()) return true;
  const std::string text(line);
  // Only a repeat of the newest entry is skipped; the same line entered again after a different
  // one is stored again.
  if (_history.empty() || _history.back() != text) {
    _history.push_back(text);
    if (_history.size() > kMaxHistory) _history.pop_front();
  }
  ResetHistoryCursor();
  Print("> " + text);
  // Copied, because the erase below shifts the other arguments down over the first one.
  const std::string name = args.front();
  args.erase(args.begin());
  const Command* cmd = Find(name);
  if (!cmd) return fail("unknown command \"" + name + "\"; help lists the commands");
  std::string error;
  try {
    error = cmd->run(*this, args);
  } catch (const std::exception& e) {
    error = std::string("the command failed: ") + e.what();
  }
  if (!error.empty()) return fail(std::move(error));
  return true;
}

void DevConsole::Print(std::string_view text, bool log) {
  std::size_t start = 0;
  // The <= lets an empty text add one blank line, and a text ending in a newline add a blank line
  // after its last one.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (log) base::Log::Info("[Console] {0}", line);
    _lines.push_back(std::move(line));
    if (_lines.size() > kMaxLines) _lines.pop_front();
    ++_version;
    if (end == text.size()) break;
    start = end + 1;
  }
}

void DevConsole::Clear() {
  _lines.clear();
  // Raised, not reset, so a view comparing versions sees the emptying as a change.
  ++_version;
}

std::string DevConsole::Older(const std::string& typing) {
  if (_history.empty()) return typing;
  // A cursor at the end means no entry is shown yet, so the typed text is put aside. With two
  // entries the cursor goes from 2 to 1 to 0 and then stays at 0, the oldest.
  if (_historyCursor >= _history.size()) {
    _typingBeforeHistory = typing;
    _historyCursor = _history.size();
  }
  if (_historyCursor > 0) --_historyCursor;
  return _history[_historyCursor];
}

std::string DevConsole::Newer() {
  if (_historyCursor >= _history.size()) return _typingBeforeHistory;
  ++_historyCursor;
  if (_historyCursor >= _history.size()) return _typingBeforeHistory;
  return _history[_historyCursor];
}

std::string DevConsole::Complete(const std::string& typing) {
  const std::size_t first = typing.find_first_not_of(' ');
  if (first == std::string::npos) return typing;
  if (typing.find(' ', first) != std::string::npos) return typing;
  const std::string prefix = typing.substr(first);
  std::vector<std::string> matches;
  for (const std::string& name : Names())
    if (name.starts_with(prefix)) matches.push_back(name);
  if (matches.empty()) return typing;
  if (matches.size() == 1) return matches.front() + " ";
  std::string common = matches.front();
  for (const std::string& m : matches) {
    std::size_t n = 0;
    while (n < common.size() && n < m.size() && common[n] == m[n]) ++n;
    // For remote and reset, common starts as remote and the comparison stops after two letters,
    // leaving re.
    common.resize(n);
  }
  std::string list;
  for (const std::string& m : matches) list += (list.empty() ? "" : "  ") + m;
  Print(list, false);
  return common;
}

bool DevConsole::RunScriptLine(const std::string& line, std::string& error) {
  if (Execute(line)) return true;
  error = _lastError;
  return false;
}

}  // namespace game
