/*
 * Creates, stores and loads Ed25519 signing keys, and converts bytes to and from the text forms
 * used with them. Only the seed is written to disk: CreateKey saves it in a file named after the
 * key's id, and Load reads the files back, with FromSeed deriving the same pair again. FromKeys
 * then sorts the keys by creation time, the order ReplacedAt depends on. Code that makes or loads
 * keys calls EnsureSodium first, as libsodium must be started before use.
 */
#include "server/SigningKeys.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace server {
namespace {

namespace fs = std::filesystem;

// A key file is a few dozen bytes; anything larger is not one of ours.
constexpr std::uintmax_t kMaxKeyFileBytes = 4096;

// The id is 8 bytes of hash over the public half, written as 16 hex characters. The same seed
// therefore gets the same id each time it is loaded, and the id is computed without the secret
// half.
std::string KeyId(const std::array<unsigned char, 32>& publicKey) {
  unsigned char digest[8];
  crypto_generichash(digest, sizeof digest, publicKey.data(), publicKey.size(), nullptr, 0);
  return ToHex(digest, sizeof digest);
}

SigningKey FromSeed(const unsigned char* seed, std::int64_t createdAt) {
  SigningKey key;
  key.createdAt = createdAt;
  crypto_sign_seed_keypair(key.publicKey.data(), key.secretKey.data(), seed);
  key.id = KeyId(key.publicKey);
  return key;
}

SigningKey ReadKeyFile(const fs::path& file) {
  struct stat info {};
  // lstat looks at the link itself, so a symbolic link is refused here even if it points to a
  // regular file.
  if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    throw KeyError("key file " + file.string() + " is not a regular file");
  // The mask covers all rights of group and others: 0600 leaves 0 and passes, while 0640 leaves
  // 040 and is refused.
  if ((info.st_mode & 077) != 0)
    throw KeyError("key file " + file.string() + " may be read by other users (chmod 600 it, or make a new key)");
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxKeyFileBytes)
    throw KeyError("key file " + file.string() + " is too large");
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  const auto json = nlohmann::json::parse(text.str(), nullptr, false);
  // The file's content is never repeated in a message: it is the key.
  const auto bad = [&] { return KeyError("key file " + file.string() + " is not a key"); };
  // The types are checked before the values are taken, since nlohmann's getters throw their own
  // exceptions on a mismatch. Text that did not parse is not an object, so it ends here too.
  if (!in || !json.is_object() || !json.contains("seed") || !json["seed"].is_string() || !json.contains("created") ||
      !json["created"].is_number_integer())
    throw bad();
  const std::string& hex = json["seed"].get_ref<const std::string&>();
  unsigned char seed[crypto_sign_SEEDBYTES];
  std::size_t length = 0;
  // A 32-byte seed is exactly 64 hex characters; the decoded length is compared as well, so a
  // partly decoded seed is never used.
  if (hex.size() != 2 * sizeof seed ||
      sodium_hex2bin(seed, sizeof seed, hex.data(), hex.size(), nullptr, &length, nullptr) != 0 ||
      length != sizeof seed)
    throw bad();
  SigningKey key = FromSeed(seed, json["created"].get<std::int64_t>());
  // sodium_memzero is not optimised away, as a plain memset on an array about to go out of scope
  // could be.
  sodium_memzero(seed, sizeof seed);
  return key;
}

}  // namespace

void EnsureSodium() {
  // Thread-safe and idempotent; fails only when the system has no randomness at all.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
}

std::string ToHex(const unsigned char* bytes, std::size_t size) {
  // sodium_bin2hex also writes a closing NUL, so 2 bytes need room for 5 characters, of which 4
  // are kept.
  std::string out(size * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), bytes, size);
  out.pop_back();
  return out;
}

std::string Base64Url(const unsigned char* bytes, std::size_t size) {
  const int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  std::string out(sodium_base64_ENCODED_LEN(size, variant), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes, size, variant);
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

// Returns false for text that is not the exact encoding of some bytes; out may already have been
// overwritten by then, so use it only on true. Empty text is valid and gives empty output.
bool FromBase64Url(std::string_view text, std::string& out) {
  // libsodium's decoder reads some bytes past 0x7f as letters of the alphabet, and ignores the unused
  // low bits of the last letter: either way one token would have many spellings. Only the one
  // spelling that encoding makes is taken.
  constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  for (const char c : text) {
    if (kAlphabet.find(c) == std::string_view::npos) return false;
  }
  // One letter left over carries 6 bits, too few for a byte.
  if (text.size() % 4 == 1) return false;
  if (!text.empty() && text.size() % 4 != 0) {
    const auto last = kAlphabet.find(text.back());
    // Two letters left over carry 12 bits for 8, so the low 4 must be zero; three carry 18 for 16,
    // so the low 2 must be. "QQ" is the byte 0x41, while "QR" would decode to the same byte and is
    // refused.
    if ((last & (text.size() % 4 == 2 ? 0x0f : 0x03)) != 0) return false;
  }
  out.assign(text.size(), '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      end != text.data() + text.size()) {
    return false;
  }
  out.resize(length);
  return true;
}

// Makes a key that lives in memory only; CreateKey is the one that writes a file.
SigningKey SigningKey::Generate(std::int64_t createdAt) {
  EnsureSodium();
  unsigned char seed[crypto_sign_SEEDBYTES];
  randombytes_buf(seed, sizeof seed);
  SigningKey key = FromSeed(seed, createdAt);
  sodium_memzero(seed, sizeof seed);
  return key;
}

std::string KeyRing::CreateKey(const fs::path& dataDir, std::int64_t now) {
  EnsureSodium();
  const fs::path folder = dataDir / kFolder;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) throw KeyError("cannot create " + folder.string() + ": " + error.message());
  ::chmod(folder.c_str(), 0700);

  unsigned char seed[crypto_sign_SEEDBYTES];
  randombytes_buf(seed, sizeof seed);
  const SigningKey key = FromSeed(seed, now);
  const std::string text =
      nlohmann::json{{"id", key.id}, {"created", now}, {"seed", ToHex(seed, sizeof seed)}}.dump() + "\n";
  sodium_memzero(seed, sizeof seed);

  const fs::path file = folder / (key.id + ".key");
  // Made with its final mode, never replacing anything: a file at that name is not ours to overwrite.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw KeyError("cannot create " + file.string() + ": " + std::strerror(errno));
  // A short write counts as a failure, and fsync has to succeed before the key's id is handed out.
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  ::close(fd);
  // A partial file must not stay behind: Load throws on a .key file it cannot read as a key, which
  // would block the good keys too.
  if (!written) {
    ::unlink(file.c_str());
    throw KeyError("cannot write " + file.string());
  }
  return key.id;
}

KeyRing KeyRing::Load(const fs::path& dataDir) {
  EnsureSodium();
  const fs::path folder = dataDir / kFolder;
  std::vector<SigningKey> keys;
  std::error_code error;
  // A missing folder sets the error and gives an empty loop, so it ends in the "no signing key"
  // message below. Files with another extension are passed over.
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".key") keys.push_back(ReadKeyFile(entry.path()));
  }
  if (keys.empty())
    throw KeyError("no signing key in " + folder.string() + " (make one with: tessel-server keygen --data DIR)");
  return FromKeys(std::move(keys));
}

KeyRing KeyRing::FromKeys(std::vector<SigningKey> keys) {
  if (keys.empty()) throw KeyError("a key ring needs a key");
  // Oldest first, whatever order the folder listing gave; keys with equal times keep the order
  // they came in.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const SigningKey& a, const SigningKey& b) { return a.createdAt < b.createdAt; });
  KeyRing ring;
  ring._keys = std::move(keys);
  return ring;
}

// The pointer refers to the ring's own storage, so it must not outlive the ring. An unknown id
// gives nullptr.
const SigningKey* KeyRing::Find(std::string_view id) const {
  for (const SigningKey& key : _keys)
    if (key.id == id) return &key;
  return nullptr;
}

// A key is replaced when the next one is created: with keys from 100 and 200, the first gives 200
// and the newest INT64_MAX. Keys are compared by address, so pass one obtained from this ring; a
// copy would look like the newest.
std::int64_t KeyRing::ReplacedAt(const SigningKey& key) const {
  for (std::size_t i = 0; i + 1 < _keys.size(); ++i)
    if (&_keys[i] == &key) return _keys[i + 1].createdAt;
  return INT64_MAX;
}

}  // namespace server
