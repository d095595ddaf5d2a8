#pragma once
// A Beast body of shared text pieces (internal to ipc/): the response is
// written from the pieces where they are, gathered into as few sends as the
// socket takes, and the pieces live as long as the response.

#include <cstdint>
#include <utility>
#include <vector>

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional.hpp>

#include "core/json/object_pieces.hpp"

namespace platform::ipc {

struct PiecesBody {
  using value_type = std::vector<core::json::SharedText>;

  static std::uint64_t size(const value_type& body) {
    std::uint64_t size = 0;
    for (const auto& piece : body) size += piece->size();
    return size;
  }

  class writer {
   public:
    using const_buffers_type = std::vector<boost::asio::const_buffer>;

    template <bool is_request, class Fields>
    writer(const boost::beast::http::header<is_request, Fields>&, const value_type& body) : body_(body) {}

    void init(boost::beast::error_code& error) { error = {}; }

    // Every piece at once; the serializer takes them in as many sends as needed.
    boost::optional<std::pair<const_buffers_type, bool>> get(boost::beast::error_code& error) {
      error = {};
      if (given_) return boost::none;
      given_ = true;
      const_buffers_type buffers;
      buffers.reserve(body_.size());
      for (const auto& piece : body_)
        if (!piece->empty()) buffers.emplace_back(piece->data(), piece->size());
      return std::make_pair(std::move(buffers), false);
    }

   private:
    const value_type& body_;
    bool given_ = false;
  };
};

}  // namespace platform::ipc
