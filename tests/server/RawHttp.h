#pragma once
// Bytes on a socket, for the tests of the HTTP front that an ordinary client cannot send: dripping,
// pipelining, broken framing. A connection may come from any 127.x.y.z address, which the loopback
// device answers for, so tests can act as many clients.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace server::testing {

class RawConnection {
 public:
  RawConnection(int port, const std::string& from = "127.0.0.1") {
    _fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (_fd < 0) return;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    timeval timeout{5, 0};
    ::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(_fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    int yes = 1;
    ::setsockopt(_fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    if (::bind(_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(_fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
      ::close(_fd);
      _fd = -1;
    }
  }
  ~RawConnection() {
    if (_fd >= 0) ::close(_fd);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool Connected() const { return _fd >= 0; }
  int Fd() const { return _fd; }

  // False once the peer has closed or reset.
  bool Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  // Everything until the peer closes (or 5 s pass without a byte).
  std::string ReadToEnd() {
    std::string out;
    char buffer[8192];
    for (;;) {
      const ssize_t n = ::recv(_fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  // True when the peer closed (or reset) within `wait`; bytes it sent first are kept in Received().
  bool ClosedWithin(std::chrono::milliseconds wait) {
    const auto end = std::chrono::steady_clock::now() + wait;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      pollfd p{_fd, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0))) <= 0) return false;
      char buffer[4096];
      const ssize_t n = ::recv(_fd, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n <= 0) return true;
      _received.append(buffer, static_cast<std::size_t>(n));
    }
  }
  const std::string& Received() const { return _received; }

 private:
  int _fd = -1;
  std::string _received;
};

struct RawResponse {
  int status = 0;
  std::string headers;
  std::string body;
};

// The responses in `bytes`, in order; each must carry a Content-Length (the server's do).
inline std::vector<RawResponse> ParseResponses(std::string_view bytes) {
  std::vector<RawResponse> out;
  while (bytes.starts_with("HTTP/1.1 ")) {
    const auto end = bytes.find("\r\n\r\n");
    if (end == std::string_view::npos) break;
    RawResponse r;
    r.status = std::stoi(std::string(bytes.substr(9, 3)));
    r.headers = std::string(bytes.substr(0, end));
    std::size_t length = 0;
    const auto at = r.headers.find("Content-Length: ");
    if (at != std::string::npos) length = std::stoul(r.headers.substr(at + 16));
    r.body = std::string(bytes.substr(end + 4, length));
    bytes.remove_prefix(std::min(bytes.size(), end + 4 + length));
    out.push_back(std::move(r));
  }
  return out;
}

// A chunked body: `text` in pieces of `piece` bytes, then the last chunk.
inline std::string Chunked(std::string_view text, std::size_t piece) {
  std::string out;
  char size[32];
  for (std::size_t at = 0; at < text.size(); at += piece) {
    const auto part = text.substr(at, piece);
    std::snprintf(size, sizeof size, "%zx\r\n", part.size());
    out += size;
    out += part;
    out += "\r\n";
  }
  return out + "0\r\n\r\n";
}

}  // namespace server::testing
