#pragma once
// Tessel accounts, apart from HTTP: the server is the identity provider of the desktop and browser
// games. A device account is a player id and a long random device secret that only the device keeps
// (the server stores its hash); the secret is exchanged for short-lived access tokens, the only
// credential the other endpoints take. A signed-in device asks for a one-time link code that a second
// device redeems to become another device of the same player. Bodies and answers are JSON in the
// cloud service's shape; the abused requests have budgets per address and per install (429).
//
//   POST /account/create     {"installId"?}                   -> playerId, deviceSecret, accessToken, expiresIn
//   POST /account/token      {"deviceSecret", "installId"?}   -> playerId, accessToken, expiresIn
//   POST /account/link_code  (Bearer)                         -> code, expiresIn
//   POST /account/link       {"code", "deviceSecret"?, "installId"?}
//                                                             -> playerId, deviceSecret, accessToken, expiresIn
//   POST /account/sign_out   (Bearer)  revokes this device's secret
//   POST /account/delete     (Bearer)  revokes every device, erases the cloud record and reports
#include <cstdint>
#include <string>
#include <string_view>

#include "server/CloudService.h"
#include "server/RateLimiter.h"
#include "server/Storage.h"
#include "server/TokenAuthority.h"

namespace server {

struct AccountLimits {
  RateRule createPerAddress{.burst = 20, .per = 3600};
  RateRule createPerInstall{.burst = 3, .per = 3600};
  RateRule codePerAddress{.burst = 10, .per = 600};
  RateRule codePerDevice{.burst = 5, .per = 600};
  RateRule redeemPerAddress{.burst = 10, .per = 600};
  RateRule redeemPerInstall{.burst = 10, .per = 600};
  // Wrong codes from everyone together. With 31^8 (about 8.5e11) codes, a lifetime's worth of these
  // (600 guesses) finds one of a thousand live codes with odds below one in a million.
  RateRule redeemFailures{.burst = 600, .per = 600};
  std::int64_t codeLifetimeSeconds = 600;
  std::size_t maxSecret = 256;
};

class AccountService {
 public:
  // Codes are this long, drawn from kCodeAlphabet: no 0/O, 1/I/L to misread.
  static constexpr std::size_t kCodeLength = 8;
  static constexpr std::string_view kCodeAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";

  AccountService(IStorage& storage, const TokenAuthority& tokens, AccountLimits limits = {}, ServiceLimits common = {});

  // address: the sender's, for the budgets.
  Answer Create(std::string_view body, std::string_view address) const;
  Answer Token(std::string_view body, std::string_view address) const;
  Answer LinkCode(std::string_view authorization, std::string_view address) const;
  Answer Link(std::string_view body, std::string_view address) const;
  Answer SignOut(std::string_view authorization) const;
  Answer Delete(std::string_view authorization) const;

  // A typed code as the server compares it: capitals, without spaces or dashes.
  static std::string NormalizeCode(std::string_view typed);

 private:
  struct NewDevice {
    std::string deviceId;
    std::string secret;
  };
  NewDevice AddDevice(const std::string& playerId) const;
  // The device of a secret, when it is one and may still sign in.
  std::optional<DeviceRecord> DeviceOf(std::string_view secret) const;
  void Join(const std::string& installId, const std::string& playerId) const;
  Answer Signed(const std::string& playerId, const std::string& deviceId, const std::string* secret) const;

  IStorage& _storage;
  const TokenAuthority& _tokens;
  AccountLimits _limits;
  ServiceLimits _common;
  mutable RateLimiter _rates;
};

}  // namespace server
