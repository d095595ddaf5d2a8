#include "network/noise/cipher_state.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include <openssl/evp.h>

namespace network::noise {
namespace {

// OpenSSL uses up what is left of a ChaCha20 keystream block a byte at a
// time, so an update that starts inside a block (the data after a frame's
// 1-byte flag) pays that loop for up to 63 bytes. When the first piece does
// not fill the first block, the block is gathered from the pieces and goes
// in one update.
constexpr std::size_t keystream_block = 64;
using FirstBlock = std::array<std::uint8_t, keystream_block>;

// How many leading bytes of `pieces` go through a gathered first block: 0
// when the first piece fills it (or holds all there is).
template <class Piece>
std::size_t gathered_length(std::span<const Piece> pieces, std::size_t total) {
  const std::size_t first = std::min(keystream_block, total);
  return pieces.empty() || pieces.front().size() >= first ? 0 : first;
}

// Copies the first `n` bytes of the pieces into `block`, or back from it.
template <class Piece>
void gather(std::span<const Piece> pieces, std::size_t n, FirstBlock& block) {
  std::size_t at = 0;
  for (auto piece : pieces) {
    const std::size_t take = std::min(piece.size(), n - at);
    if (take > 0) std::memcpy(block.data() + at, piece.data(), take);
    at += take;
  }
}
void scatter(std::span<const std::span<std::uint8_t>> pieces, std::size_t n, const FirstBlock& block) {
  std::size_t at = 0;
  for (auto piece : pieces) {
    const std::size_t take = std::min(piece.size(), n - at);
    if (take > 0) std::memcpy(piece.data(), block.data() + at, take);
    at += take;
  }
}

// The pieces after their first `skip` bytes, in turn.
template <class Piece, class Each>
bool each_after(std::span<const Piece> pieces, std::size_t skip, Each each) {
  for (Piece piece : pieces) {
    const std::size_t skipped = std::min(skip, piece.size());
    skip -= skipped;
    if (piece.size() > skipped && !each(piece.subspan(skipped))) return false;
  }
  return true;
}

}  // namespace

CipherState::CipherState() = default;

CipherState::~CipherState() {
  wipe(key_);
  EVP_CIPHER_CTX_free(ctx_);
}

CipherState::CipherState(CipherState&& other) noexcept
    : key_(other.key_), counter_(other.counter_), has_key_(other.has_key_), ctx_(std::exchange(other.ctx_, nullptr)) {
  wipe(other.key_);
  other.has_key_ = false;
}

CipherState& CipherState::operator=(CipherState&& other) noexcept {
  if (this == &other) return *this;
  EVP_CIPHER_CTX_free(ctx_);
  key_ = other.key_;
  counter_ = other.counter_;
  has_key_ = other.has_key_;
  ctx_ = std::exchange(other.ctx_, nullptr);
  wipe(other.key_);
  other.has_key_ = false;
  return *this;
}

void CipherState::initialize_key(const Key& key) {
  key_ = key;
  counter_ = 0;
  has_key_ = true;
  EVP_CIPHER_CTX_free(ctx_);
  ctx_ = nullptr;
}

// The cipher and key are given once; later messages only change the nonce.
bool CipherState::start(int encrypting, ByteView ad) {
  if (!has_key_ || counter_ == exhausted) return false;
  std::uint8_t nonce[12] = {};
  for (int i = 0; i < 8; ++i) nonce[4 + i] = static_cast<std::uint8_t>(counter_ >> (8 * i));
  if (ctx_ == nullptr) {
    ctx_ = EVP_CIPHER_CTX_new();
    if (ctx_ == nullptr) return false;
    if (EVP_CipherInit_ex(ctx_, EVP_chacha20_poly1305(), nullptr, key_.data(), nonce, encrypting) != 1) {
      EVP_CIPHER_CTX_free(ctx_);
      ctx_ = nullptr;
      return false;
    }
  } else if (EVP_CipherInit_ex(ctx_, nullptr, nullptr, nullptr, nonce, encrypting) != 1) {
    return false;
  }
  int length = 0;
  return ad.empty() || EVP_CipherUpdate(ctx_, nullptr, &length, ad.data(), static_cast<int>(ad.size())) == 1;
}

bool CipherState::encrypt(ByteView ad, std::initializer_list<ByteView> plaintext, Bytes& out) {
  std::size_t total = 0;
  for (ByteView piece : plaintext) total += piece.size();
  const std::size_t at = out.size();
  out.resize(at + total + tag_length);
  if (!encrypt_into(ad, plaintext, std::span(out).subspan(at))) {
    out.resize(at);
    return false;
  }
  return true;
}

bool CipherState::encrypt_into(ByteView ad, std::initializer_list<ByteView> plaintext, std::span<std::uint8_t> out) {
  return encrypt_into(ad, std::span<const ByteView>(plaintext.begin(), plaintext.size()), out);
}

// The pieces are joined in `out` and encrypted there in one update: a
// message of thousands of small pieces (a store's revision texts) would pay
// OpenSSL's cost per update, and the rest of a keystream block a byte at a
// time, for every piece; that is several times the cost of the copy.
bool CipherState::encrypt_into(ByteView ad, std::span<const ByteView> plaintext, std::span<std::uint8_t> out) {
  std::size_t total = 0;
  for (ByteView piece : plaintext) total += piece.size();
  if (out.size() != total + tag_length || !start(1, ad)) return false;
  std::size_t joined = 0;
  for (ByteView piece : plaintext) {
    if (!piece.empty()) std::memcpy(out.data() + joined, piece.data(), piece.size());
    joined += piece.size();
  }
  int length = 0;
  bool fine = total == 0 || EVP_EncryptUpdate(ctx_, out.data(), &length, out.data(), static_cast<int>(total)) == 1;
  const std::size_t written = total == 0 ? 0 : static_cast<std::size_t>(length);
  fine = fine && EVP_EncryptFinal_ex(ctx_, out.data() + written, &length) == 1;
  fine = fine && EVP_CIPHER_CTX_ctrl(ctx_, EVP_CTRL_AEAD_GET_TAG, tag_length, out.data() + total) == 1;
  if (!fine) return false;
  ++counter_;
  return true;
}

bool CipherState::decrypt(ByteView ad, ByteView ciphertext, Bytes& out) {
  if (ciphertext.size() < tag_length) return false;
  const std::size_t at = out.size();
  out.resize(at + ciphertext.size() - tag_length);
  if (!decrypt_into(ad, ciphertext, {std::span(out).subspan(at)})) {
    wipe(std::span(out).subspan(at));
    out.resize(at);
    return false;
  }
  return true;
}

bool CipherState::decrypt_into(ByteView ad, ByteView ciphertext, std::initializer_list<std::span<std::uint8_t>> out) {
  if (ciphertext.size() < tag_length) return false;
  std::size_t room = 0;
  for (auto piece : out) room += piece.size();
  ByteView body = ciphertext.first(ciphertext.size() - tag_length);
  if (room < body.size() || !start(0, ad)) return false;
  int length = 0;
  for (auto piece : out) {
    const std::size_t n = std::min(piece.size(), body.size());
    if (n == 0) continue;
    if (EVP_DecryptUpdate(ctx_, piece.data(), &length, body.data(), static_cast<int>(n)) != 1) return false;
    body = body.subspan(n);
  }
  return finish_decrypt(ciphertext.last(tag_length));
}

bool CipherState::decrypt_in_place(ByteView ad, std::initializer_list<std::span<std::uint8_t>> pieces, ByteView tag) {
  if (tag.size() != tag_length || !start(0, ad)) return false;
  const std::span<const std::span<std::uint8_t>> all(pieces.begin(), pieces.size());
  std::size_t total = 0;
  for (auto piece : pieces) total += piece.size();
  int length = 0;
  auto decrypt = [&](std::span<std::uint8_t> piece) {
    return EVP_DecryptUpdate(ctx_, piece.data(), &length, piece.data(), static_cast<int>(piece.size())) == 1;
  };
  FirstBlock first;
  const std::size_t gathered = gathered_length(all, total);
  gather(all, gathered, first);
  if (gathered > 0 && !decrypt(std::span(first).first(gathered))) return false;
  scatter(all, gathered, first);
  return each_after(all, gathered, decrypt) && finish_decrypt(tag);
}

bool CipherState::finish_decrypt(ByteView tag) {
  // OpenSSL takes the expected tag through a non-const pointer but only reads it.
  auto* expected = const_cast<std::uint8_t*>(tag.data());
  std::uint8_t none[1];
  int length = 0;
  if (EVP_CIPHER_CTX_ctrl(ctx_, EVP_CTRL_AEAD_SET_TAG, tag_length, expected) != 1 ||
      EVP_DecryptFinal_ex(ctx_, none, &length) != 1)
    return false;
  ++counter_;
  return true;
}

}  // namespace network::noise
