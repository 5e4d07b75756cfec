// render, sheet and check in tessel-levels: run tessel-levels-render from this program's folder with the same
// arguments (it replaces this process, so its output and exit status are the command's).
#include "Drawing.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace levels {
namespace {

int RunDrawingProgram(const Args& args) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    std::fprintf(stderr, "cannot find this program's folder: %s\n", error.message().c_str());
    return 1;
  }
  const std::string program = (self.parent_path() / kDrawingProgram).string();
  std::vector<std::string> argv = {program, "--assets", args.assets.string(), args.command};
  argv.insert(argv.end(), args.rest.begin(), args.rest.end());
  std::vector<char*> pointers;
  for (auto& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  std::fflush(nullptr);
  execv(program.c_str(), pointers.data());
  std::fprintf(stderr, "cannot run %s: %s\n", program.c_str(), std::strerror(errno));
  return 1;
}

const CommandRegistration kRender{RenderCommand(RunDrawingProgram)};
const CommandRegistration kSheet{SheetCommand(RunDrawingProgram)};
const CommandRegistration kCheck{CheckCommand(RunDrawingProgram)};

}  // namespace
}  // namespace levels
