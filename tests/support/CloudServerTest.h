#pragma once
// A journey against the real tessel-server: a signing key made in a fresh data folder, the server on a
// free loopback port, and the game's copy of the content pointed at it. Stopped after the test.
//
//   class MyJourney : public tessel_test::CloudServerTest {};
//   TEST_F(MyJourney, X) { ... port, assets, dir / "server.log" ... }
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <httplib.h>

#include "support/TesselBinary.h"

namespace tessel_test {

inline int FreeLoopbackPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  const int port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

class CloudServerTest : public TesselBinaryTest {
 protected:
  void SetUp() override {
    TesselBinaryTest::SetUp();
    port = FreeLoopbackPort();
    assets = dir / "assets";
    std::filesystem::copy(path(TESSEL_SOURCE_DIR) / "assets", assets, std::filesystem::copy_options::recursive);
    auto settings = Json(assets / "config/settings.json");
    settings["cloudSaveBaseUrl"] = "http://127.0.0.1:" + std::to_string(port);
    std::ofstream(assets / "config/settings.json") << settings.dump(2);
    const path server = path(TESSEL_BINARY_DIR) / "tessel-server";
    std::filesystem::create_directories(dir / "server");
    const std::string keygen =
        "'" + server.string() + "' keygen --data '" + (dir / "server").string() + "' > /dev/null";
    ASSERT_EQ(std::system(keygen.c_str()), 0);
    const std::string cmd = "'" + server.string() + "' --listen 127.0.0.1:" + std::to_string(port) + " --data '" +
                            (dir / "server").string() + "' > '" + (dir / "server.log").string() +
                            "' 2>&1 & echo $! > '" + (dir / "server.pid").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    httplib::Client probe("127.0.0.1", port);
    for (int i = 0; i < 100 && !probe.Get("/user_data/download"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  void TearDown() override {
    std::ifstream pid(dir / "server.pid");
    int p = 0;
    if (pid >> p && p > 0) ::kill(p, SIGTERM);
    TesselBinaryTest::TearDown();
  }

  int port = 0;
  path assets;
};

}  // namespace tessel_test
