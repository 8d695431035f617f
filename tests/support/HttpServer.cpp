/*
 * Runs a scripted HTTP/1.1 server on loopback and makes the certificates for its TLS mode. Start
 * opens the listener and an acceptor thread; each accepted connection gets a worker thread that
 * reads a request head, logs it, copies the reply scripted for its path and writes that with the
 * delays, cuts or reset it asks for. Workers and the test thread share the scripts and the log
 * under mu_, while the waiting loops poll the atomic stop_ so that Stop can join the threads. A
 * TLS Start loads PEM files, such as those of MakeHttpCerts, so they must exist first.
 */
#include "tests/support/HttpServer.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>

namespace test {

namespace {

using Steady = std::chrono::steady_clock;

constexpr int kSliceMs = 20;       // how often the serving threads look at the stop flag
constexpr int kRequestMs = 10000;  // longest wait for a whole request
constexpr std::size_t kRequestMax = 1 << 16;

// A write to a client that went away then fails instead of raising SIGPIPE in the test process.
void BlockSigpipe() {
  // Plain sends pass MSG_NOSIGNAL, but the socket writes inside OpenSSL do not get that flag from
  // here, so the signal is blocked for the whole thread.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void SetTimeout(int fd, int opt, int ms) {
  // Splits the time into seconds and microseconds: 5000 ms gives 5 s and 0 us, 20 ms gives 0 s and
  // 20,000 us.
  timeval tv{};
  tv.tv_sec = ms / 1000;
  tv.tv_usec = (ms % 1000) * 1000;
  setsockopt(fd, SOL_SOCKET, opt, &tv, sizeof tv);
}

// One accepted connection, plain or TLS, on a blocking socket whose reads time out every slice.
struct Conn {
  int fd = -1;
  SSL* ssl = nullptr;
  const std::atomic<bool>* stop = nullptr;

  // Bytes read (> 0), 0 when closed or broken, -1 when nothing came within ms.
  long Read(char* buf, std::size_t n, int ms) {
    // The receive timeout set in Serve turns each blocking read into a short poll, so stop and the
    // deadline are looked at about every 20 ms. The deadline is tested after a read, so even a
    // very short ms tries once. A stop also returns 0, and callers treat it like a closed
    // connection.
    const Steady::time_point until = Steady::now() + std::chrono::milliseconds(ms);
    while (!stop->load()) {
      if (ssl) {
        const int r = SSL_read(ssl, buf, static_cast<int>(n));
        if (r > 0) return r;
        const int e = SSL_get_error(ssl, r);
        // A slice that ends without data shows up as SSL_ERROR_WANT_READ and only means to try
        // again.
        if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) return 0;
      } else {
        const long r = ::recv(fd, buf, n, 0);
        if (r > 0) return r;
        if (r == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return 0;
      }
      if (Steady::now() >= until) return -1;
    }
    return 0;
  }

  bool Write(const char* p, std::size_t n) {
    // One call may take only part of the data, so the loop moves p on until n is 0. A stop with
    // bytes left gives false.
    while (n && !stop->load()) {
      long r;
      if (ssl) {
        r = SSL_write(ssl, p, static_cast<int>(n));
        if (r <= 0) {
          const int e = SSL_get_error(ssl, static_cast<int>(r));
          // The retry passes the same p and n, as SSL_write demands after an unfinished write.
          if (e == SSL_ERROR_WANT_WRITE || e == SSL_ERROR_WANT_READ) continue;
          return false;
        }
      } else {
        r = ::send(fd, p, n, MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR) continue;
        // A plain send that moves nothing within the 5-second send timeout fails with EAGAIN and
        // ends the write here.
        if (r <= 0) return false;
      }
      p += r;
      n -= static_cast<std::size_t>(r);
    }
    return n == 0;
  }
};

// Sleeps ms in slices; false when the server stops meanwhile.
bool Pause(int ms, const std::atomic<bool>& stop) {
  const Steady::time_point until = Steady::now() + std::chrono::milliseconds(ms);
  while (Steady::now() < until) {
    if (stop.load()) return false;
    // The last slice is not shortened, so a pause can overrun: 50 ms normally sleeps 20 + 20 + 20.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, kSliceMs)));
  }
  return !stop.load();
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    default: return "Status";
  }
}

std::string Lower(std::string s) {
  // tolower is undefined for negative values, which a plain char above 127 may be, hence the cast
  // to unsigned char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

HttpRequest Parse(const std::string& head) {
  HttpRequest r;
  r.head = head;
  r.line = head.substr(0, head.find("\r\n"));
  const std::size_t a = r.line.find(' ');
  // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the path is the 6 characters from 4:
  // "/a?b=1". With fewer than two spaces the path stays empty.
  const std::size_t b = a == std::string::npos ? a : r.line.find(' ', a + 1);
  if (b != std::string::npos) r.path = r.line.substr(a + 1, b - a - 1);
  std::size_t at = head.find("\r\n");
  // at stands on the "\r\n" before the line to look at, so each line starts at at + 2. The request
  // line is skipped this way, and of repeated User-Agent lines the last one counts.
  while (at != std::string::npos && at + 2 < head.size()) {
    const std::size_t end = head.find("\r\n", at + 2);
    const std::string line = head.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
    if (Lower(line.substr(0, 11)) == "user-agent:") {
      std::size_t v = 11;
      while (v < line.size() && line[v] == ' ') ++v;
      r.agent = line.substr(v);
    }
    at = end;
  }
  return r;
}

}  // namespace

bool HttpServer::Start(const std::string& certFile, const std::string& keyFile) {
  // Allows a restart on the same object. Scripted replies, logged requests and the connection
  // count carry over, and stop_ must be cleared after this call because Stop sets it.
  Stop();
  stop_ = false;
  if (!certFile.empty()) {
    tls_ = SSL_CTX_new(TLS_server_method());
    if (!tls_ || SSL_CTX_use_certificate_file(tls_, certFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(tls_, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
      Stop();
      return false;
    }
  }
  if (!listener_.Open()) {
    Stop();
    return false;
  }
  // Started last: the threads read tls_ and listener_ without a lock, so both must be settled by
  // now.
  acceptor_ = std::thread(&HttpServer::Accept, this);
  return true;
}

void HttpServer::Stop() {
  stop_ = true;
  // The acceptor ends first, so no worker can be added after the swap below.
  if (acceptor_.joinable()) acceptor_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(mu_);
    workers.swap(workers_);
  }
  // Joined without mu_, because a worker takes that lock itself in Serve and would otherwise never
  // finish. The TLS context is freed after this, as workers create their sessions from it.
  for (std::thread& t : workers) t.join();
  listener_.Close();
  if (tls_) SSL_CTX_free(tls_);
  tls_ = nullptr;
}

std::string HttpServer::Url(const std::string& path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(Port()) + path;
}

void HttpServer::On(const std::string& path, HttpReply reply) {
  // May be called while the server runs: a later reply replaces the earlier one, and a request
  // that already copied its reply keeps the old one.
  std::lock_guard<std::mutex> lock(mu_);
  replies_[path] = std::move(reply);
}

std::vector<HttpRequest> HttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(mu_);
  return requests_;
}

void HttpServer::Accept() {
  BlockSigpipe();  // the workers inherit the mask
  while (!stop_.load()) {
    plat::Socket s = listener_.Accept(kSliceMs);
    if (!s.IsOpen()) continue;
    // Counts accepted connections, including those that never send a whole request.
    ++connections_;
    // Read before the socket moves into the lambda. The lambda owns the socket and closes it after
    // Serve, which only borrows the descriptor. Finished threads stay in workers_ until Stop joins
    // them.
    const int fd = s.Fd();
    std::lock_guard<std::mutex> lock(mu_);
    workers_.emplace_back([this, fd, sock = std::move(s)]() mutable {
      Serve(fd);
      sock.Close();
    });
  }
}

void HttpServer::Serve(int fd) {
  SetTimeout(fd, SO_RCVTIMEO, kSliceMs);
  SetTimeout(fd, SO_SNDTIMEO, 5000);
  Conn c;
  c.fd = fd;
  c.stop = &stop_;
  // Frees the session on every return path, before the worker closes the socket; c.ssl is only a
  // borrowed copy.
  struct Tls {
    SSL* ssl = nullptr;
    ~Tls() { SSL_free(ssl); }
  } tls;
  if (tls_) {
    tls.ssl = c.ssl = SSL_new(tls_);
    if (!c.ssl || SSL_set_fd(c.ssl, fd) != 1) return;
    // The handshake runs on the same sliced socket, so unfinished steps are retried until it
    // completes, fails, is stopped or has taken 10 seconds.
    const Steady::time_point until = Steady::now() + std::chrono::milliseconds(kRequestMs);
    for (;;) {
      const int r = SSL_accept(c.ssl);
      if (r == 1) break;
      const int e = SSL_get_error(c.ssl, r);
      if ((e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) || stop_.load() || Steady::now() >= until) return;
    }
  }

  std::string head;
  char buf[4096];
  // Searching everything gathered so far also finds an end mark that was split over two reads.
  while (head.find("\r\n\r\n") == std::string::npos) {
    // Tested before the read, so head can grow to 65,536 + 4,096 = 69,632 bytes before the
    // connection is dropped.
    if (head.size() > kRequestMax) return;
    const long n = c.Read(buf, sizeof buf, kRequestMs);
    if (n <= 0) return;
    head.append(buf, static_cast<std::size_t>(n));
  }
  const HttpRequest req = Parse(head);
  HttpReply r;
  {
    // The reply is copied so that slow sending happens without the lock. The request is logged
    // before any answer goes out, so a client that has its answer will find the request in
    // Requests.
    std::lock_guard<std::mutex> lock(mu_);
    requests_.push_back(req);
    auto it = replies_.find(req.path);
    if (it != replies_.end()) {
      r = it->second;
    } else {
      r.status = 404;
      r.body = "no such path";
    }
  }

  if (r.hangUp) {
    linger lg{1, 0};  // close with a reset
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
    return;
  }
  if (r.silent) {
    // Read gives -1 for a quiet slice and 0 for a closed connection or a stop; only 0 ends the
    // wait.
    while (!stop_.load() && c.Read(buf, sizeof buf, kSliceMs) != 0) {}
    return;
  }

  std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + Reason(r.status) + "\r\n";
  // announce may disagree with the body on purpose: 10 announced for a 5-byte body leaves the
  // client waiting for 5 more. An announce of 0 is sent as 0.
  if (r.length)
    out += "Content-Length: " + std::to_string(r.announce >= 0 ? r.announce : static_cast<long long>(r.body.size())) +
           "\r\n";
  out += r.headers + "Connection: close\r\n\r\n";
  if (!c.Write(out.data(), out.size())) return;
  // A 10-byte body with cut 7 and piece 3 goes out as 3, 3 and 1 bytes. The default cut is the
  // largest size_t, so the body's size wins.
  const std::size_t end = std::min(r.body.size(), r.cut);
  const std::size_t piece = r.piece ? r.piece : std::max<std::size_t>(end, 1);
  for (std::size_t at = 0; at < end; at += piece) {
    if (at > 0 && r.pauseMs > 0 && !Pause(r.pauseMs, stop_)) return;
    if (!c.Write(r.body.data() + at, std::min(piece, end - at))) return;
  }
  // Any cut that is set leaves here, even one beyond the body's end.
  if (r.cut != std::string::npos) return;  // ends without a TLS close either
  // One call sends the TLS close notice without waiting for the client's.
  if (c.ssl) SSL_shutdown(c.ssl);
  // Let the client read everything and close first, so that no reset overtakes the answer.
  ::shutdown(fd, SHUT_WR);
  const Steady::time_point until = Steady::now() + std::chrono::milliseconds(2000);
  while (Steady::now() < until && !stop_.load()) {
    // Reads raw bytes even under TLS, since only the end of the stream matters now. Closing a
    // socket with unread input can make the kernel send a reset.
    const long n = ::recv(fd, buf, sizeof buf, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) break;
  }
}

// ---- Certificates ----

namespace {

// Owns the key and certificate; both free functions accept null, so a half-made pair is fine.
struct Made {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  ~Made() {
    EVP_PKEY_free(key);
    X509_free(cert);
  }
};

bool AddExt(X509* x, X509V3_CTX* ctx, int nid, const char* value) {
  X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, ctx, nid, value);
  if (!e) return false;
  const bool ok = X509_add_ext(x, e, -1) == 1;
  // X509_add_ext stores a copy, so the extension is freed whether or not adding it worked.
  X509_EXTENSION_free(e);
  return ok;
}

// A P-256 key and a certificate for it: a CA when san is null, else a server certificate with that
// alternative name; self-signed when issuer is null.
bool MakeCert(Made& out, const char* cn, const char* san, const Made* issuer, long serial) {
  out.key = EVP_EC_gen("P-256");
  out.cert = X509_new();
  if (!out.key || !out.cert) return false;
  X509* x = out.cert;
  // The field counts from zero: 2 means X.509 version 3, which extensions need.
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
  // Valid from an hour ago, which tolerates a slightly different clock, until 30 days from now.
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 30L * 24 * 3600);
  // Must come before the subject key identifier, whose "hash" is computed from this key.
  X509_set_pubkey(x, out.key);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn),
                             -1, -1, 0);
  X509* signer = issuer ? issuer->cert : x;
  X509_set_issuer_name(x, X509_get_subject_name(signer));
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, signer, x, nullptr, nullptr, 0);
  bool ok = AddExt(x, &ctx, NID_subject_key_identifier, "hash");
  // Copies the key identifier out of the issuer's certificate, so the issuer must be complete
  // first.
  if (issuer) ok = ok && AddExt(x, &ctx, NID_authority_key_identifier, "keyid:always");
  if (!san) {
    ok = ok && AddExt(x, &ctx, NID_basic_constraints, "critical,CA:TRUE") &&
         AddExt(x, &ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    ok = ok && AddExt(x, &ctx, NID_basic_constraints, "critical,CA:FALSE") &&
         AddExt(x, &ctx, NID_key_usage, "critical,digitalSignature") &&
         AddExt(x, &ctx, NID_ext_key_usage, "serverAuth") && AddExt(x, &ctx, NID_subject_alt_name, san);
  }
  // Signed last, since the signature covers everything set above. X509_sign returns the
  // signature's size, hence the test for more than 0.
  return ok && X509_sign(x, issuer ? issuer->key : out.key, EVP_sha256()) > 0;
}

bool WritePem(const std::string& path, const Made& m, bool key) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  // No cipher is given, so the key is written unencrypted and loads without a passphrase.
  const bool ok =
      key ? PEM_write_PrivateKey(f, m.key, nullptr, nullptr, 0, nullptr, nullptr) == 1 : PEM_write_X509(f, m.cert) == 1;
  // fclose comes first so that the file is closed even after a failed write, and a failed flush
  // counts as failure too.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

bool MakeHttpCerts(HttpCerts& out) {
  static std::mutex mu;
  static bool made = false;
  static HttpCerts certs;
  // Held for the whole making, so parallel callers wait and then share one set. A failure leaves
  // made false, and the next call tries again.
  std::lock_guard<std::mutex> lock(mu);
  if (!made) {
    // The process id keeps test processes that run side by side out of each other's files.
    const std::string dir = testing::TempDir() + "httpcerts-" + std::to_string(getpid()) + "/";
    std::error_code ec;
    // A failure here is not tested; it shows when WritePem cannot open its file.
    std::filesystem::create_directories(dir, ec);
    Made ca, stranger, good, foreign, other;
    HttpCerts c;
    c.ca = dir + "ca.pem";
    c.cert = dir + "server.pem";
    c.key = dir + "server.key";
    c.strangerCert = dir + "stranger.pem";
    c.strangerKey = dir + "stranger.key";
    c.otherCert = dir + "other.pem";
    c.otherKey = dir + "other.key";
    // Both CAs are made before the certificates they sign.
    if (!MakeCert(ca, "Loopback Test CA", nullptr, nullptr, 1) ||
        !MakeCert(stranger, "Unknown Test CA", nullptr, nullptr, 2) ||
        !MakeCert(good, "127.0.0.1", "IP:127.0.0.1", &ca, 3) ||
        !MakeCert(foreign, "127.0.0.1", "IP:127.0.0.1", &stranger, 4) ||
        !MakeCert(other, "127.0.0.2", "IP:127.0.0.2", &ca, 5))
      return false;
    if (!WritePem(c.ca, ca, false) || !WritePem(c.cert, good, false) || !WritePem(c.key, good, true) ||
        !WritePem(c.strangerCert, foreign, false) || !WritePem(c.strangerKey, foreign, true) ||
        !WritePem(c.otherCert, other, false) || !WritePem(c.otherKey, other, true))
      return false;
    certs = c;
    made = true;
  }
  out = certs;
  return true;
}

}  // namespace test
