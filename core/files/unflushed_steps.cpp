/*
 * Answers 0 for the three flushing steps and inherits the others, so a failed write or rename is
 * still reported.
 */
#include "core/files/unflushed_steps.hpp"

namespace core::files {
namespace {

class UnflushedSteps final : public FileSteps {
 public:
  int start_writeback(int, std::size_t, std::size_t) const override { return 0; }
  int flush(int) const override { return 0; }
  int flush_folder(int) const override { return 0; }
};

}  // namespace

const FileSteps& unflushed_file_steps() {
  static const UnflushedSteps steps;
  return steps;
}

}  // namespace core::files
