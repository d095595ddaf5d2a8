/*
 * Seals the device token for storage and opens it again, with the key in a file in the same
 * folder. Sealing reads that key, or makes it when it cannot be read; opening only reads it, since
 * a new key could not open an old text. Both sides must agree on the layout: version, nonce,
 * ciphertext, tag. Nothing is kept in memory between calls, and every failure comes back as none.
 */
#include "cloud/token_seal.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "cloud/config.hpp"
#include "core/text/base64.hpp"

namespace cloud {
namespace {

using Key = std::array<std::uint8_t, 32>;
constexpr std::uint8_t seal_version = 1;
constexpr std::size_t nonce_length = 12;
constexpr std::size_t tag_length = 16;

// Holds -1 when the open failed, and then closes nothing. A copy would close the same descriptor
// twice, so it is only made in place.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// `ctx` is null when allocation fails; the users test it first, and freeing null does nothing.
struct CipherContext {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

std::string key_path(const std::string& folder) { return folder + "/" + std::string(token_key_name); }

std::optional<Key> read_key(const std::string& path) {
  const Descriptor file{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
  struct stat info {};
  // The checks go through the open descriptor, so they concern the same file that is read below. A
  // file of another length counts as no key.
  if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != 32) return std::nullopt;
  Key key{};
  if (::read(file.fd, key.data(), key.size()) != static_cast<ssize_t>(key.size())) return std::nullopt;
  return key;
}

// Flushing a file does not secure its name in the folder. Without this a crash could lose the key
// while a token sealed under it remains.
bool flush_folder(const std::string& folder) {
  const Descriptor dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  return dir.fd >= 0 && ::fsync(dir.fd) == 0;
}

// A new key, written whole and flushed before anyone reads it; when another
// writer made one first, that one.
std::optional<Key> make_key(const std::string& folder) {
  const std::string path = key_path(folder);
  Key key{};
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) return std::nullopt;
  // `O_EXCL` lets one writer win. The loser reads the winner's key, and gets none if that file
  // does not hold 32 bytes yet.
  const Descriptor file{::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
  if (file.fd < 0) return errno == EEXIST ? read_key(path) : std::nullopt;
  const bool written = ::write(file.fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
                       ::fsync(file.fd) == 0 && flush_folder(folder);
  // A partial key left behind would make each later `O_EXCL` open fail, so it is removed.
  if (!written) {
    ::unlink(path.c_str());
    return std::nullopt;
  }
  return key;
}

}  // namespace

std::optional<std::string> seal_token(const std::string& folder, std::string_view token) {
  auto key = read_key(key_path(folder));
  if (!key) key = make_key(folder);
  if (!key) return std::nullopt;
  // A token of 78 bytes gives 1 + 12 + 78 + 16 = 107 bytes, or 144 characters of base64.
  std::vector<std::uint8_t> sealed(1 + nonce_length + token.size() + tag_length);
  sealed[0] = seal_version;
  std::uint8_t* nonce = sealed.data() + 1;
  std::uint8_t* cipher = nonce + nonce_length;
  // A nonce must not repeat under one key, so each seal draws a new one and the same token gives a
  // different text each time.
  if (RAND_bytes(nonce, static_cast<int>(nonce_length)) != 1) return std::nullopt;
  CipherContext c;
  int length = 0;
  // The order matters: a null output feeds the version byte as associated data before any text,
  // and the tag exists only after the final call. The ciphertext is as long as the token, so the
  // tag starts at `token.size()`.
  const bool sealed_ok = c.ctx != nullptr &&
                         EVP_EncryptInit_ex(c.ctx, EVP_chacha20_poly1305(), nullptr, key->data(), nonce) == 1 &&
                         EVP_EncryptUpdate(c.ctx, nullptr, &length, sealed.data(), 1) == 1 &&
                         EVP_EncryptUpdate(c.ctx, cipher, &length, reinterpret_cast<const std::uint8_t*>(token.data()),
                                           static_cast<int>(token.size())) == 1 &&
                         EVP_EncryptFinal_ex(c.ctx, cipher + length, &length) == 1 &&
                         EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_AEAD_GET_TAG, tag_length, cipher + token.size()) == 1;
  if (!sealed_ok) return std::nullopt;
  return core::text::base64_encode(sealed);
}

std::optional<std::string> open_token(const std::string& folder, std::string_view stored) {
  if (is_device_token(stored)) return std::string(stored);
  auto sealed = core::text::base64_decode(stored);
  // At least 30 bytes are needed, 29 of overhead and one of text, which also keeps the subtraction
  // for `cipher_length` from wrapping.
  if (!sealed || sealed->size() <= 1 + nonce_length + tag_length || (*sealed)[0] != seal_version) return std::nullopt;
  const auto key = read_key(key_path(folder));
  if (!key) return std::nullopt;
  std::uint8_t* nonce = sealed->data() + 1;
  std::uint8_t* cipher = nonce + nonce_length;
  const std::size_t cipher_length = sealed->size() - 1 - nonce_length - tag_length;
  std::string token(cipher_length, '\0');
  CipherContext c;
  int length = 0;
  // The final call compares the tag, which must be set before it. Until it succeeds the decrypted
  // bytes are unproven, so `token` is not returned earlier.
  const bool opened = c.ctx != nullptr &&
                      EVP_DecryptInit_ex(c.ctx, EVP_chacha20_poly1305(), nullptr, key->data(), nonce) == 1 &&
                      EVP_DecryptUpdate(c.ctx, nullptr, &length, sealed->data(), 1) == 1 &&
                      EVP_DecryptUpdate(c.ctx, reinterpret_cast<std::uint8_t*>(token.data()), &length, cipher,
                                        static_cast<int>(cipher_length)) == 1 &&
                      EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_AEAD_SET_TAG, tag_length, cipher + cipher_length) == 1 &&
                      EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<std::uint8_t*>(token.data()) + length, &length) == 1;
  // `seal_token` does not check the form of what it seals, so that check is made here.
  if (!opened || !is_device_token(token)) return std::nullopt;
  return token;
}

}  // namespace cloud
