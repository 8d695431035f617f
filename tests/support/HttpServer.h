#pragma once
// A scriptable HTTP server on a loopback port, plain or over TLS, for the HTTP fetch's tests.
//
// Each connection carries one request: the server reads it, records its request line and user agent, answers
// with the reply scripted for its path (404 for any other path) and closes. TLS certificates for it are made
// at test start with libcrypto (MakeHttpCerts).
#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/FakeServer.h"

struct ssl_ctx_st;

namespace test {

// One scripted answer.
struct HttpReply {
  int status = 200;
  std::string body;
  bool length = true;                   // send Content-Length; else the close ends the body
  long long announce = -1;              // the Content-Length sent; -1: the body's size
  std::size_t piece = 0;                // write the body in pieces of this many bytes (0: in one write)
  int pauseMs = 0;                      // pause before every piece but the first
  std::size_t cut = std::string::npos;  // close after this many body bytes
  bool silent = false;                  // read the request and never answer (until the client or Stop ends it)
  bool hangUp = false;                  // read the request and reset the connection without answering
  std::string headers;                  // more header lines, each ending in "\r\n"
};

// One request as received.
struct HttpRequest {
  std::string line;  // "GET /path HTTP/1.1"
  std::string path;
  std::string agent;  // the User-Agent header's value
  std::string head;   // the whole request head as received
};

class HttpServer {
 public:
  HttpServer() = default;
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;
  ~HttpServer() { Stop(); }

  // Listens on an ephemeral port of 127.0.0.1: plain, or TLS with the PEM certificate and key files.
  bool Start(const std::string& certFile = "", const std::string& keyFile = "");
  // Ends every connection and joins the threads.
  void Stop();
  int Port() const { return listener_.Port(); }
  // "http://127.0.0.1:<port>" (or https) followed by path.
  std::string Url(const std::string& path) const;

  // The reply for requests of this path (the request target as sent, query included).
  void On(const std::string& path, HttpReply reply);
  std::vector<HttpRequest> Requests() const;
  int Connections() const { return connections_.load(); }

 private:
  void Accept();
  void Serve(int fd);

  Listener listener_;
  ssl_ctx_st* tls_ = nullptr;
  std::thread acceptor_;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mu_;  // guards the members below
  std::vector<std::thread> workers_;
  std::map<std::string, HttpReply> replies_;
  std::vector<HttpRequest> requests_;
};

// PEM files of the loopback TLS server's certificates.
struct HttpCerts {
  std::string ca;                         // the test CA's certificate: what a client is told to trust
  std::string cert, key;                  // for 127.0.0.1, issued by the test CA
  std::string strangerCert, strangerKey;  // for 127.0.0.1, issued by a CA nobody trusts
  std::string otherCert, otherKey;        // for 127.0.0.2, issued by the test CA
};
// Makes the certificates (once per process) in a folder below the test temp folder; false when libcrypto
// fails.
bool MakeHttpCerts(HttpCerts& out);

}  // namespace test
