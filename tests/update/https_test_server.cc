#include "update/https_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace vorlane::testing {
namespace {

void run_openssl(const std::string& arguments) {
  const std::string command = "openssl " + arguments + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl failed: " + command);
}

void make_certificates(const TempDir& dir) {
  const std::string d = dir.path().string();
  { std::ofstream(d + "/server.ext") << "subjectAltName=IP:127.0.0.1,DNS:localhost\n"; }
  run_openssl(
      "req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
      "-subj /CN=Vorlane-Test-CA -addext basicConstraints=critical,CA:TRUE "
      "-addext keyUsage=critical,keyCertSign,cRLSign -keyout " +
      d + "/ca.key -out " + d + "/ca.pem");
  run_openssl(
      "req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=127.0.0.1 "
      "-keyout " +
      d + "/server.key -out " + d + "/server.csr");
  run_openssl("x509 -req -days 2 -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d +
              "/ca.key -CAcreateserial -extfile " + d + "/server.ext -out " + d + "/server.pem");
}

bool write_all_tls(SSL* ssl, std::string_view bytes) {
  while (!bytes.empty()) {
    const int written = SSL_write(ssl, bytes.data(),
                                  static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20)));
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

HttpsTestServer::HttpsTestServer() {
  // The client under test hangs up mid-answer on purpose (cut-off and
  // oversized downloads); the server's next write must then fail with
  // EPIPE, not end the whole test process with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  make_certificates(dir_);
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  if (context == nullptr ||
      SSL_CTX_use_certificate_file(context, dir_.file("server.pem").c_str(), SSL_FILETYPE_PEM) !=
          1 ||
      SSL_CTX_use_PrivateKey_file(context, dir_.file("server.key").c_str(), SSL_FILETYPE_PEM) != 1)
    throw std::runtime_error("the test server's TLS context cannot be made");
  context_ = context;

  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("the test server cannot listen");
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { run(); });
}

HttpsTestServer::~HttpsTestServer() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) ::close(listener_);
  SSL_CTX_free(static_cast<SSL_CTX*>(context_));
}

void HttpsTestServer::serve(const std::string& path, HttpsReply reply) {
  std::lock_guard lock(mutex_);
  replies_[path] = std::move(reply);
}

std::string HttpsTestServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

int HttpsTestServer::requests(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const auto found = counts_.find(path);
  return found == counts_.end() ? 0 : found->second;
}

void HttpsTestServer::run() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, 50) <= 0) continue;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    answer(fd);
    ::close(fd);
  }
}

void HttpsTestServer::answer(int fd) {
  SSL* ssl = SSL_new(static_cast<SSL_CTX*>(context_));
  SSL_set_fd(ssl, fd);
  if (SSL_accept(ssl) != 1) {
    SSL_free(ssl);
    return;
  }
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    const int got = SSL_read(ssl, buffer, sizeof buffer);
    if (got <= 0) break;
    request.append(buffer, static_cast<std::size_t>(got));
  }
  const std::size_t first_space = request.find(' ');
  const std::size_t second_space = request.find(' ', first_space + 1);
  const std::string path = first_space == std::string::npos || second_space == std::string::npos
                               ? std::string()
                               : request.substr(first_space + 1, second_space - first_space - 1);
  HttpsReply reply{"not found", 404, true, std::nullopt, std::nullopt};
  {
    std::lock_guard lock(mutex_);
    ++counts_[path];
    if (const auto found = replies_.find(path); found != replies_.end()) reply = found->second;
  }
  std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " Status\r\n";
  if (reply.announce_length)
    head +=
        "Content-Length: " + std::to_string(reply.announce_as.value_or(reply.body.size())) + "\r\n";
  head += "Connection: close\r\n\r\n";
  std::string_view body = reply.body;
  if (reply.cut_after) body = body.substr(0, *reply.cut_after);
  if (write_all_tls(ssl, head) && write_all_tls(ssl, body) && !reply.cut_after) SSL_shutdown(ssl);
  SSL_free(ssl);
}

}  // namespace vorlane::testing
