/*
 * Holds the newest kMaxLines log lines, dropping the oldest beyond that.
 */
#include "services/cloud/CrashReport.h"

namespace game {

void LocalCrashReport::Log(const std::string& line) {
  _lines.push_back(line);
  if (_lines.size() > kMaxLines) _lines.pop_front();
}

}  // namespace game
