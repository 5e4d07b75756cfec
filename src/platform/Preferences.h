#pragma once
// The persistent preferences store: small int and string values by key. Changes are kept in memory
// until Flush (or destruction) writes them. A key holds one value; setting it with the other kind
// replaces it.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace platform {

class IPreferences {
 public:
  virtual ~IPreferences() = default;
  virtual int GetInt(const std::string& key, int defaultValue = 0) const = 0;
  virtual void SetInt(const std::string& key, int value) = 0;
  virtual std::string GetString(const std::string& key, const std::string& defaultValue = {}) const = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;
  virtual bool HasKey(const std::string& key) const = 0;
  virtual void DeleteKey(const std::string& key) = 0;
  virtual void Flush() = 0;
};

// Kept as one JSON object in a file (by default "preferences.json" in the data root): numbers for
// int values, strings for string values. An unreadable or corrupt file is logged and the store
// starts empty; it may still hold what the player cannot lose (a sign-in's device identity), so the
// first Flush keeps it as ".preferences.json.unreadable-<unix time>" beside it before writing, and
// writes nothing when it can not be kept.
class FilePreferences final : public IPreferences {
 public:
  static constexpr const char* kFileName = "preferences.json";

  explicit FilePreferences(std::filesystem::path file);
  ~FilePreferences() override;
  FilePreferences(const FilePreferences&) = delete;
  FilePreferences& operator=(const FilePreferences&) = delete;

  // The store in the current data root.
  static std::unique_ptr<FilePreferences> InDataRoot();

  int GetInt(const std::string& key, int defaultValue = 0) const override;
  void SetInt(const std::string& key, int value) override;
  std::string GetString(const std::string& key, const std::string& defaultValue = {}) const override;
  void SetString(const std::string& key, const std::string& value) override;
  bool HasKey(const std::string& key) const override;
  void DeleteKey(const std::string& key) override;
  // Writes the store if anything changed since the last write; failures are logged.
  void Flush() override;

  const std::filesystem::path& File() const { return _file; }
  // Where the unreadable file was kept; empty when none was.
  const std::filesystem::path& KeptAside() const { return _keptAside; }

 private:
  void Read();
  bool KeepUnreadable();

  std::filesystem::path _file;
  std::map<std::string, std::variant<int, std::string>> _values;
  bool _dirty = false;
  // The file on disk failed to read and still holds its original bytes.
  bool _unreadable = false;
  std::filesystem::path _keptAside;
};

}  // namespace platform
