#pragma once
// The share sheet: hand a text, optionally with a file, to other apps. On desktop and headless there is
// no sheet; requests are logged and recorded for tests.
#include <filesystem>
#include <string>
#include <vector>

namespace platform::Share {

struct Request {
  std::string text;
  std::filesystem::path file;  // empty for a text-only share
};

void ShareText(const std::string& text);
void ShareFile(const std::filesystem::path& file, const std::string& text = {});

std::vector<Request> Requests();
void ClearRequests();

}  // namespace platform::Share
