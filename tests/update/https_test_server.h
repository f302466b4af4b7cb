// A loopback HTTPS server for the updater's tests, with a certificate
// authority and server certificate made by the openssl tool when it
// starts. Each path answers a fixed reply; a reply may leave out its
// Content-Length or stop partway through its body.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "support/fake_shell.h"

namespace vorlane::testing {

struct HttpsReply {
  std::string body;
  int status = 200;
  // False: no Content-Length, the body ends when the connection closes.
  bool announce_length = true;
  // Closes the connection after this many body bytes (the announced
  // length stays that of the whole body).
  std::optional<std::size_t> cut_after;
  // Announces this Content-Length instead of the body's (and closes the
  // connection after the body).
  std::optional<std::uint64_t> announce_as;
};

class HttpsTestServer {
 public:
  // Makes the certificates and starts listening on 127.0.0.1; throws when
  // either fails.
  HttpsTestServer();
  ~HttpsTestServer();
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  void serve(const std::string& path, HttpsReply reply);
  // "https://127.0.0.1:PORT" + path.
  std::string url(const std::string& path) const;
  // The PEM file of the authority that signed the server's certificate.
  std::string ca_file() const { return dir_.file("ca.pem"); }
  // How many requests reached `path`.
  int requests(const std::string& path) const;

 private:
  void run();
  void answer(int fd);

  TempDir dir_;
  int listener_ = -1;
  int port_ = 0;
  void* context_ = nullptr;  // SSL_CTX
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::map<std::string, HttpsReply> replies_;
  std::map<std::string, int> counts_;
  std::thread thread_;
};

}  // namespace vorlane::testing
