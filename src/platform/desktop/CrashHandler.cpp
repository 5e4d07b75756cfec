/*
 * Turns a fatal signal or std::terminate into one line of JSON in a file opened beforehand.
 * InstallCrashHandler does the work that needs memory or the loader, filling the global g with the
 * descriptor, the module ranges and a preformatted piece of the line. On a crash, OnSignal or
 * OnTerminate calls WriteReport, which builds the line from g in fixed buffers, and the process
 * then ends. A later start parses the lines with ReadCrashReports and empties the file with
 * ClearCrashReports.
 */
#include "platform/desktop/CrashHandler.h"

#include <cstdlib>
#ifndef __EMSCRIPTEN__
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <sstream>

#include "base/Log.h"
#include "platform/Files.h"

#ifndef __EMSCRIPTEN__
namespace platform {
namespace {

constexpr int kMaxModules = 96;
constexpr int kMaxFrames = 32;
constexpr std::size_t kNameLength = 48;

struct Module {
  // Addresses from start up to, but not including, end belong to the module; bias is what the
  // loader added to its link-time addresses, so pc - bias can be looked up in the debug info.
  std::uintptr_t start = 0, end = 0, bias = 0;
  char name[kNameLength] = {};
};

// All of it is filled at install; the handler only reads it.
struct State {
  int fd = -1;
  char head[256] = {};  // ","parameter":"<version> build <id>","value":"  preformatted
  Module modules[kMaxModules];
  int moduleCount = 0;
  // Whichever thread or handler sets it first writes the report; it is never reset, so a process
  // leaves at most one.
  std::atomic<bool> written{false};
  char line[4096] = {};
  void* frames[kMaxFrames] = {};
};
State g;

const int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
std::string g_buildId;
alignas(16) char g_altStack[64 * 1024];

// ---- async-signal-safe formatting into g.line

struct Writer {
  // Invariant: at never passes end; text that does not fit is cut without an error. No terminating
  // zero is written, so the length is at minus the buffer's start.
  char* at;
  char* end;
  void Put(const char* s) {
    while (*s && at < end) *at++ = *s++;
  }
  void Hex(std::uintptr_t v) {
    char digits[2 * sizeof v];
    int n = 0;
    do {
      digits[n++] = "0123456789abcdef"[v & 15];
      v >>= 4;
    } while (v && n < static_cast<int>(sizeof digits));
    Put("0x");
    while (n > 0 && at < end) *at++ = digits[--n];
  }
  void Dec(std::int64_t v) {
    char digits[24];
    int n = 0;
    const bool negative = v < 0;
    // Negating in unsigned arithmetic keeps the lowest value defined: INT64_MIN becomes
    // 9223372036854775808, whose 19 digits fit the buffer.
    std::uint64_t u = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    do {
      digits[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u && n < 24);
    if (negative) Put("-");
    while (n > 0 && at < end) *at++ = digits[--n];
  }
};

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

void WriteReport(const char* what) {
  if (g.fd < 0 || g.written.exchange(true)) return;
  const int count = backtrace(g.frames, kMaxFrames);
  Writer w{g.line, g.line + sizeof g.line - 3};
  w.Put("{\"kind\":\"crash\",\"time\":");
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  w.Dec(now.tv_sec);
  w.Put(",\"name\":\"");
  w.Put(what);
  w.Put(g.head);
  // The handler's own frames say nothing; they are the first two or three.
  for (int i = 0, put = 0; i < count; ++i) {
    const auto pc = reinterpret_cast<std::uintptr_t>(g.frames[i]);
    const Module* module = nullptr;
    for (int m = 0; m < g.moduleCount; ++m) {
      if (pc >= g.modules[m].start && pc < g.modules[m].end) module = &g.modules[m];
    }
    if (put++) w.Put(" ");
    if (module) {
      w.Put(module->name);
      w.Put("+");
      // With bias 0x7f0000000000, a pc of 0x7f0000027249 is written as 0x27249, which stays the
      // same from run to run wherever the module is loaded.
      w.Hex(pc - module->bias);
    } else {
      w.Hex(pc);
    }
    // A frame adds at most 67 bytes with 64-bit addresses: a space, 47 name characters, a plus
    // sign and 18 for the number. Checked after each frame, the line therefore ends by 2070 bytes,
    // well inside the 4096-byte buffer.
    if (w.at - g.line > 2000) break;  // the server keeps texts of up to 2048 bytes
  }
  w.Put("\"}\n");
  const char* p = g.line;
  std::size_t left = static_cast<std::size_t>(w.at - g.line);
  while (left > 0) {
    const ssize_t n = ::write(g.fd, p, left);
    if (n <= 0) break;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  ::fsync(g.fd);
}

// The raised signal is the one being handled, so it stays blocked until this function returns and
// only then takes its default action.
void OnSignal(int signal, siginfo_t*, void*) {
  WriteReport(SignalName(signal));
  // SA_RESETHAND put the default back: raising again ends the process as the signal would have.
  ::raise(signal);
}

void OnTerminate() {
  WriteReport("terminate");
  // abort's SIGABRT finds the report written and only ends the process.
  std::abort();
}

// ---- install-time work

void CopyName(char (&out)[kNameLength], const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* base = slash ? slash + 1 : path;
  std::size_t i = 0;
  // Only characters that need no escaping inside the JSON text.
  for (; base[i] && i + 1 < kNameLength; ++i)
    out[i] = (base[i] == '"' || base[i] == '\\' || base[i] < 32) ? '_' : base[i];
  out[i] = 0;
}

// Called by dl_iterate_phdr once per loaded object, the main program first, which is why an empty
// list marks it. Returning 0 keeps the iteration going, so modules beyond kMaxModules are passed
// over without ending it.
int CollectModule(dl_phdr_info* info, std::size_t, void* data) {
  auto* buildId = static_cast<std::string*>(data);
  const bool main = g.moduleCount == 0;
  if (g.moduleCount >= kMaxModules) return 0;
  Module& m = g.modules[g.moduleCount];
  std::uintptr_t lo = UINTPTR_MAX, hi = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& ph = info->dlpi_phdr[i];
    if (ph.p_type == PT_LOAD) {
      // The module spans its lowest to its highest loaded byte, gaps included: segments at
      // 0x0-0x1000 and 0x3000-0x4500 give lo 0 and hi 0x4500.
      lo = std::min<std::uintptr_t>(lo, ph.p_vaddr);
      hi = std::max<std::uintptr_t>(hi, ph.p_vaddr + ph.p_memsz);
    } else if (main && ph.p_type == PT_NOTE && buildId->empty()) {
      const char* at = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
      const char* end = at + ph.p_memsz;
      while (at + sizeof(ElfW(Nhdr)) <= end) {
        const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(at);
        const char* name = at + sizeof(ElfW(Nhdr));
        // Name and description are each padded to four bytes: a size of 5 advances by 8, while the
        // 4 of "GNU" with its zero stays 4.
        const char* desc = name + ((note->n_namesz + 3) & ~3u);
        if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
          for (unsigned k = 0; k < note->n_descsz; ++k) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(desc[k]));
            *buildId += hex;
          }
          break;
        }
        at = desc + ((note->n_descsz + 3) & ~3u);
      }
    }
  }
  if (lo >= hi) return 0;
  m.bias = info->dlpi_addr;
  m.start = info->dlpi_addr + lo;
  m.end = info->dlpi_addr + hi;
  if (main) {
    char exe[512] = {};
    // The loader gives no usable name for the main program, so the link supplies it. readlink adds
    // no terminating zero; the zeroed buffer with one byte held back does.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    CopyName(m.name, n > 0 ? exe : "main");
  } else {
    CopyName(m.name, info->dlpi_name && *info->dlpi_name ? info->dlpi_name : "module");
  }
  ++g.moduleCount;
  return 0;
}

std::string CollectModules() {
  std::string buildId;
  g.moduleCount = 0;
  dl_iterate_phdr(&CollectModule, &buildId);
  return buildId;
}

}  // namespace

std::string ExecutableBuildId() {
  // Before an install the module list is free to fill; after it, the install's answer stands.
  if (g.fd < 0) g_buildId = CollectModules();
  return g_buildId;
}

// The new file is opened before the old one is closed, so when the open fails an earlier
// installation goes on working. A folder that can not be made only warns here, because the open
// decides.
bool InstallCrashHandler(const std::filesystem::path& file, const std::string& version) {
  try {
    if (!file.parent_path().empty()) Files::CreateFolders(file.parent_path());
  } catch (const std::exception& e) {
    base::Log::Warning("[Crash] Can not make {0}: {1}", file.parent_path().string(), e.what());
  }
  // O_APPEND puts each write at the current end of the file, so after ClearCrashReports has
  // emptied it the next report starts at its beginning and not at an old offset.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) {
    base::Log::Warning("[Crash] Can not open {0}; crashes leave no report", file.string());
    return false;
  }
  if (g.fd >= 0) ::close(g.fd);
  g.fd = fd;
  const std::string buildId = g_buildId = CollectModules();
  std::string head = "\",\"parameter\":\"";
  for (char c : version) head += (c == '"' || c == '\\' || c < 32) ? '_' : c;
  head += " build " + (buildId.empty() ? std::string("unknown") : buildId) + "\",\"value\":\"";
  std::snprintf(g.head, sizeof g.head, "%s", head.c_str());
  // The first backtrace loads the unwinder; in the handler it must not need to.
  void* warm[2];
  backtrace(warm, 2);

  stack_t stack{};
  stack.ss_sp = g_altStack;
  stack.ss_size = sizeof g_altStack;
  ::sigaltstack(&stack, nullptr);  // a stack overflow still has room to report
  struct sigaction action {};
  action.sa_sigaction = &OnSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
  std::set_terminate(&OnTerminate);
  base::Log::Info("[Crash] Handler installed (build {0})", buildId.empty() ? "unknown" : buildId);
  return true;
}

std::vector<nlohmann::json> ReadCrashReports(const std::filesystem::path& file) {
  std::vector<nlohmann::json> reports;
  if (!Files::Exists(file)) return reports;
  try {
    std::istringstream lines(Files::ReadText(file));
    std::string line;
    while (std::getline(lines, line)) {
      if (line.empty()) continue;
      // With exceptions turned off a broken line parses to a discarded value, which is no object,
      // so reading goes on with the next line.
      auto value = nlohmann::json::parse(line, nullptr, false);
      if (value.is_object() && value.value("kind", "") == "crash")
        reports.push_back(std::move(value));
      else
        base::Log::Warning("[Crash] An unreadable crash report was dropped");
    }
  } catch (const std::exception& e) {
    base::Log::Warning("[Crash] Can not read {0}: {1}", file.string(), e.what());
  }
  return reports;
}

void ClearCrashReports(const std::filesystem::path& file) {
  try {
    // Emptied in place: a handler installed in this process appends to the same open file.
    if (Files::Exists(file)) Files::WriteText(file, "");
  } catch (const std::exception& e) {
    base::Log::Warning("[Crash] Can not empty {0}: {1}", file.string(), e.what());
  }
}

namespace {
// Not inlined, so the report's stack names it.
[[gnu::noinline]] void CrashBySegv() {
  // An address the compiler can not see is null, so the store is really made.
  volatile std::uintptr_t address = 8;
  *reinterpret_cast<volatile int*>(address) = 1;
}
}  // namespace

void CrashForTest(const std::string& how) {
  base::Log::Warning("[Crash] Crashing on purpose ({0})", how);
  if (how == "abort") std::abort();
  if (how == "terminate") std::terminate();
  // Reached for "segv" and for any other text not matched above; the abort below keeps the
  // noreturn promise should the store not fault.
  CrashBySegv();
  std::abort();
}

}  // namespace platform

#endif  // The browser build has its own: src/platform/web/WebCrash.cpp.
