/*
 * Turns one request into options on a curl handle, drives the transfer and sorts its outcome into
 * a reply or an error. `prepare` comes first, then `perform` (or `advance` and `wait_for_sockets`
 * in a loop of the caller's), then `finish` or `transfer_error`. Meanwhile curl calls `on_header`
 * and `on_body`, which record what they saw in the shared `Transfer`. Its flags outrank curl's
 * code afterwards, because a callback that ends a transfer on purpose looks like a write error to
 * curl.
 */
#include "network/https/curl_request.hpp"

#include <arpa/inet.h>

#include <cstdlib>

#include "core/text/ascii.hpp"
#include "network/https/service_test_hooks.hpp"

namespace network::https::detail {
namespace {

constexpr long kept_connection_seconds = 45;

// One mutex for each kind of shared data, picked by curl's own index. The access mode is ignored,
// so readers exclude one another too.
void lock_share(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  static_cast<Pool*>(user)->locks[static_cast<std::size_t>(data)].lock();
}

void unlock_share(CURL*, curl_lock_data data, void* user) {
  static_cast<Pool*>(user)->locks[static_cast<std::size_t>(data)].unlock();
}

}  // namespace

// Without a share the pool stays empty and `set_transfer` leaves the handles unshared: requests
// still work, but reuse nothing from each other.
Pool::Pool() {
  if (share == nullptr) return;
  curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &lock_share);
  curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &unlock_share);
  // curl keeps this address for the lock callbacks, so a pool must never be copied or moved.
  curl_share_setopt(share, CURLSHOPT_USERDATA, this);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
}

// curl refuses to free a share that a handle still uses, so the handles must be gone first. The
// clean-up itself takes the locks, which are still alive here because members are destroyed after
// this body.
Pool::~Pool() {
  if (share != nullptr) curl_share_cleanup(share);
}

namespace {

// Called once for each header line. Returning anything but the line's length makes curl abort the
// transfer.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  // A new status line begins the block of the next reply (after a 1xx).
  if (line.starts_with("HTTP/")) {
    transfer.response.raw_headers.clear();
    const auto space = line.find(' ');
    // The three characters after the first space: "HTTP/1.1 200 OK" gives 200. A line without a
    // space gives 0, which never counts as a final status below.
    transfer.status = space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
  }
  transfer.response.raw_headers.append(line);
  // The empty line ends a block; a 1xx block is followed by the real one,
  // and lines after the final block are a chunked body's trailers.
  const bool ends_final_block = (line == "\r\n" || line == "\n") && transfer.status >= 200;
  if (!ends_final_block || transfer.head_seen) return line.size();
  // Set before `on_head` runs, so that an empty line after trailers cannot call it a second time.
  transfer.head_seen = true;
  transfer.response.status = transfer.status;
  if (transfer.request.on_head && !transfer.request.on_head(transfer.response)) {
    transfer.stopped = true;
    return 0;
  }
  return line.size();
}

// Takes one piece of the body in one of three ways: buffered for a reader, handed to `on_body`, or
// kept up to the limit. A return of 0 for a piece that is not empty aborts the transfer, so a flag
// is set first to tell why.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::string_view piece(data, size * count);
  auto& body = transfer.response.body;
  // The buffer is checked before the piece is added, so it may pass `keep` by less than one piece.
  // In return a piece is never split, and a paused one is not lost.
  if (transfer.streamed) {
    // curl hands the same piece over again once the reader resumes it.
    if (body.size() >= transfer.keep) {
      transfer.paused = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    body.append(piece);
    return piece.size();
  }
  if (transfer.request.on_body) {
    if (transfer.request.on_body(transfer.status, piece)) return piece.size();
    transfer.stopped = true;
    return 0;
  }
  // With a limit of 10, `keep` is 11. If 8 bytes are held and 5 arrive, there is room for 3: the
  // body ends at 11 bytes and the transfer stops as capped. A body of exactly 10 bytes never fills
  // the room and ends normally.
  const std::size_t room = transfer.keep - body.size();
  if (piece.size() < room) {
    body.append(piece);
    return piece.size();
  }
  body.append(piece.substr(0, room));
  transfer.capped = true;
  return 0;
}

// Guards header names and the method, which go into the request unescaped. Bytes from 128 up are
// refused whether `char` is signed (they are negative, so below the space) or unsigned (they are
// above 126).
bool is_token(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (c <= ' ' || c >= 127 || c == ':' || c == '(' || c == ')' || c == ',' || c == '/' || c == '"') return false;
  return true;
}

// A CR or LF would start a header line of its own, and a NUL would cut the line short when it is
// passed as a C string. An empty value is allowed.
bool is_field_value(std::string_view text) {
  for (const char c : text)
    if (c == '\r' || c == '\n' || c == '\0') return false;
  return true;
}

// Appends "Name: value" (curl's "Name;" for an empty value); false for a
// header that would break the request's framing.
bool append_header(curl_slist*& list, const Header& header) {
  if (!is_token(header.name) || !is_field_value(header.value)) return false;
  // The semicolon form is needed because curl reads "Name:" with nothing after it as an order to
  // drop that header, not to send it empty.
  const std::string line = header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
  curl_slist* longer = curl_slist_append(list, line.c_str());
  // On failure the old list is untouched and still belongs to the handle, which frees it.
  if (longer == nullptr) return false;
  list = longer;
  return true;
}

bool has_header(const std::vector<Header>& headers, std::string_view name) {
  for (const auto& header : headers)
    if (core::text::ascii::equal_ignoring_case(header.name, name)) return true;
  return false;
}

// The request's headers: the defaults, the request's own, and the removal of
// the headers curl would add by itself to a body.
bool build_headers(CurlHandle& handle, const ClientSettings& settings, const Request& request) {
  // Nothing is merged: a name found in both the defaults and the request is sent twice, the
  // default first.
  for (const auto& header : settings.default_headers)
    if (!append_header(handle.headers, header)) return false;
  for (const auto& header : request.headers)
    if (!append_header(handle.headers, header)) return false;
  const bool typed =
      has_header(settings.default_headers, "Content-Type") || has_header(request.headers, "Content-Type");
  // curl gives a POST a form type of its own, an empty one too.
  if (!typed) handle.headers = curl_slist_append(handle.headers, "Content-Type:");
  // Keeps curl from announcing a larger body with "Expect: 100-continue" and then waiting for the
  // server's go-ahead.
  handle.headers = curl_slist_append(handle.headers, "Expect:");
  return handle.headers != nullptr;
}

// Uses curl's own parser, so the host compared with the service host is read by the same rules as
// the one curl connects to. No scheme is guessed: a URL without one gives none.
std::optional<std::string> url_host(const std::string& url) {
  CURLU* parsed = curl_url();
  if (parsed == nullptr) return std::nullopt;
  std::optional<std::string> host;
  char* text = nullptr;
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_HOST, &text, 0) == CURLUE_OK)
    host = text;
  // Reached on failure too, when `text` is still null, which `curl_free` accepts. The host has
  // been copied by now.
  curl_free(text);
  curl_url_cleanup(parsed);
  return host;
}

// The test root replaces the caller's trust altogether. Wherever a root is set, the directory path
// is cleared as well, or curl's built-in directory could still vouch for a certificate.
void set_trust(CURL* curl, const Trust& trust, const std::optional<std::string>& test_ca) {
  if (test_ca) {
    curl_easy_setopt(curl, CURLOPT_CAINFO, test_ca->c_str());
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    return;
  }
  switch (trust.kind) {
    case Trust::Kind::system: return;
    case Trust::Kind::ca_file:
      curl_easy_setopt(curl, CURLOPT_CAINFO, trust.value.c_str());
      curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
      return;
    case Trust::Kind::ca_pem: {
      // curl copies the blob's pointer and length, not the PEM text.
      curl_blob blob{const_cast<char*>(trust.value.data()), trust.value.size(), CURL_BLOB_NOCOPY};
      curl_easy_setopt(curl, CURLOPT_CAINFO, nullptr);
      curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
      curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
      return;
    }
  }
}

// False only for a connect header that cannot be sent. curl copies the strings given here but not
// the header list, which is why the handle owns it.
bool set_proxy(CurlHandle& handle, const std::optional<Proxy>& proxy) {
  CURL* curl = handle.curl;
  // "" for no proxy, and no host is exempt: the environment is never read.
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
  if (!proxy) {
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    return true;
  }
  curl_easy_setopt(curl, CURLOPT_PROXY, proxy->url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
  curl_easy_setopt(curl, CURLOPT_HTTPPROXYTUNNEL, 1L);
  // Keeps the proxy's CONNECT reply away from `on_header`, which would otherwise take its 200 for
  // the head of the final reply.
  curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  // Basic alone is sent with the first CONNECT, without a 407 round.
  curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
  curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxy->user.c_str());
  curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxy->password.c_str());
  for (const auto& header : proxy->connect_headers)
    if (!append_header(handle.proxy_headers, header)) return false;
  // Splits the two lists: the proxy's headers go with the CONNECT alone, the request's own only
  // through the tunnel.
  curl_easy_setopt(curl, CURLOPT_HEADEROPT, static_cast<long>(CURLHEADER_SEPARATE));
  curl_easy_setopt(curl, CURLOPT_PROXYHEADER, handle.proxy_headers);
  return true;
}

void set_method(CURL* curl, const Request& request) {
  if (request.method == "GET") {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    return;
  }
  if (request.method == "HEAD") {
    // Changing only the method's name would leave curl waiting for a body that a HEAD reply never
    // has.
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    return;
  }
  // POST, PUT and PATCH send a body even when it is empty, so they carry a length of 0. A DELETE
  // without a body sends none.
  const bool sends_body =
      !request.body.empty() || request.method == "POST" || request.method == "PUT" || request.method == "PATCH";
  if (sends_body) {
    // The explicit size lets the body hold NUL bytes. curl does not copy the data, so `request`
    // must outlive the transfer.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
  }
  // The body options make curl send a POST; this replaces only the word in the request line, such
  // as PUT.
  if (request.method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
}

void set_connect_to(CurlHandle& handle, const sockaddr_in& address) {
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  const std::string target = "::" + std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
  handle.connect_to = curl_slist_append(nullptr, target.c_str());
  curl_easy_setopt(handle.curl, CURLOPT_CONNECT_TO, handle.connect_to);
}

void set_transfer(CURL* curl, const ClientSettings& settings, const Pool& pool, Transfer& transfer) {
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.timeouts.connect.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.timeouts.total.count()));
  // Ends the transfer when its speed stays below 1 byte a second for the idle time. Left unset at
  // zero, curl applies no such limit.
  if (settings.timeouts.idle.count() > 0) {
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings.timeouts.idle.count()));
  }
  curl_easy_setopt(curl, CURLOPT_MAXAGE_CONN, kept_connection_seconds);
  if (pool.share != nullptr) curl_easy_setopt(curl, CURLOPT_SHARE, pool.share);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
}

// Judges by curl's code alone. Codes not named here become `transfer`, which `transfer_error` may
// still turn into `no_response`.
ErrorKind kind_of(CURLcode code) {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_BAD_FUNCTION_ARGUMENT:
    case CURLE_OUT_OF_MEMORY: return ErrorKind::setup;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT: return ErrorKind::connect;
    case CURLE_OPERATION_TIMEDOUT: return ErrorKind::timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE: return ErrorKind::tls;
    default: return ErrorKind::transfer;
  }
}

}  // namespace

// The curl handle goes first, because it holds bare pointers to the three lists. Freeing a null
// list does nothing.
CurlHandle::~CurlHandle() {
  if (curl != nullptr) curl_easy_cleanup(curl);
  curl_slist_free_all(headers);
  curl_slist_free_all(proxy_headers);
  curl_slist_free_all(connect_to);
}

// Detaches the handle without freeing it, since `CurlHandle` owns it. A `Multi` must therefore be
// destroyed before the handle it drives.
Multi::~Multi() {
  if (curl != nullptr) curl_multi_remove_handle(multi, curl);
  if (multi != nullptr) curl_multi_cleanup(multi);
}

bool Multi::add(CURL* handle) {
  if (multi == nullptr || curl_multi_add_handle(multi, handle) != CURLM_OK) return false;
  // Kept only after success, so the destructor never removes a handle that was not added.
  curl = handle;
  return true;
}

std::optional<CURLcode> advance(Multi& multi, const platform::StopDescriptor& stop, Transfer& transfer) {
  // Checked before curl moves any data, so a request begun after the stop sends nothing. The code
  // returned hardly matters: `transfer_error` looks at `cancelled` first.
  if (stop.raised()) {
    transfer.cancelled = true;
    return CURLE_ABORTED_BY_CALLBACK;
  }
  int running = 0;
  if (curl_multi_perform(multi.multi, &running) != CURLM_OK) return CURLE_RECV_ERROR;
  // A paused transfer still counts as running, so it gives none here too.
  if (running != 0) return std::nullopt;
  int left = 0;
  const CURLMsg* done = curl_multi_info_read(multi.multi, &left);
  return done != nullptr && done->msg == CURLMSG_DONE ? done->data.result : CURLE_RECV_ERROR;
}

void wait_for_sockets(Multi& multi, const platform::StopDescriptor& stop, int wait_ms) {
  curl_waitfd watched{stop.fd(), CURL_WAIT_POLLIN, 0};
  // A stop without a valid descriptor is left out of the poll; `advance` still asks it on each
  // round.
  const unsigned count = stop.valid() ? 1 : 0;
  curl_multi_poll(multi.multi, count == 0 ? nullptr : &watched, count, wait_ms, nullptr);
}

CURLcode perform(CurlHandle& handle, const platform::StopDescriptor& stop, Transfer& transfer) {
  Multi multi;
  if (!multi.add(handle.curl)) return CURLE_OUT_OF_MEMORY;
  // Moves first and waits second: curl has no sockets to watch until it has been driven once.
  for (;;) {
    if (const auto ended = advance(multi, stop, transfer)) return *ended;
    wait_for_sockets(multi, stop, longest_wait_ms);
  }
}

core::Unexpected<Error> failure(ErrorKind kind, std::string detail, long proxy_status) {
  return core::unexpected(Error{kind, proxy_status, std::move(detail)});
}

std::optional<Error> prepare(CurlHandle& handle, const ClientSettings& settings, const Pool& pool,
                             const Request& request, Transfer& transfer) {
  const auto host = url_host(request.url);
  if (!host || !request.url.starts_with("https://")) return failure(ErrorKind::setup, "not an HTTPS URL").error;
  if (!is_token(request.method)) return failure(ErrorKind::setup, "bad method").error;
  CURL* curl = handle.curl;
  if (curl == nullptr) return failure(ErrorKind::setup, "no handle").error;
  if (!build_headers(handle, settings, request) || !set_proxy(handle, settings.proxy))
    return failure(ErrorKind::setup, "bad header").error;

  // The test hooks are asked only for the service host; other hosts keep the caller's trust and
  // their own address.
  const bool service = is_service_host(*host);
  set_trust(curl, settings.trust, service ? service_test_ca() : std::nullopt);
  if (const auto address = service && !settings.proxy ? service_test_address() : std::nullopt)
    set_connect_to(handle, *address);

  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps curl from using signals for its time-outs, which would disturb a program with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  // This sets the lowest version allowed; a newer one may still be agreed.
  curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, handle.headers);
  set_method(curl, request);
  set_transfer(curl, settings, pool, transfer);
  return std::nullopt;
}

std::optional<Error> transfer_error(CURL* curl, CURLcode code, const Transfer& transfer) {
  // The order matters: a deliberate end also leaves curl with an error code, so the flags are read
  // before it. A capped body counts as success, although curl reports a write error for it.
  if (transfer.cancelled) return failure(ErrorKind::cancelled, "the program is stopping").error;
  if (transfer.stopped) return failure(ErrorKind::stopped, "stopped by the reader").error;
  if (code == CURLE_OK || transfer.capped) return std::nullopt;
  // Stays 0 when no proxy answered a CONNECT. A 407 gives `proxy_refused` with 407, while a 200
  // means the tunnel stood and the fault lies further on.
  long connect_status = 0;
  curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &connect_status);
  if (connect_status != 0 && (connect_status < 200 || connect_status > 299))
    return failure(ErrorKind::proxy_refused, curl_easy_strerror(code), connect_status).error;
  const ErrorKind kind = kind_of(code);
  // curl names a connection that closed before any answer as it names one
  // that broke off midway; only the head tells them apart.
  if (kind == ErrorKind::transfer && !transfer.head_seen)
    return failure(ErrorKind::no_response, curl_easy_strerror(code)).error;
  return failure(kind, curl_easy_strerror(code)).error;
}

// Moves the reply out, so `transfer.response` must not be used after a success.
core::Expected<Response, Error> finish(CURL* curl, CURLcode code, Transfer& transfer) {
  if (auto error = transfer_error(curl, code, transfer)) return core::unexpected(std::move(*error));
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &transfer.response.status);
  return std::move(transfer.response);
}

}  // namespace network::https::detail
