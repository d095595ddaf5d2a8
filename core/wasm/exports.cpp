// The exports of the browser core's WebAssembly module.
//
// The host copies its bytes into memory from divadi_alloc, names an
// operation with divadi_call and reads the answer from divadi_output_ptr /
// divadi_output_len. Buffers the host allocated are the host's to free; the
// output belongs to the module and stays valid until the next call. Memory
// may grow during any call, so the host takes a fresh view of it afterwards.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/browser/calls.hpp"
#include "core/wasm/host_inputs.hpp"

#define DIVADI_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

// Never destroyed: a reactor module has no end at which to run destructors.
std::string* last_output = nullptr;

std::string_view bytes_at(const void* at, std::size_t length) { return {static_cast<const char*>(at), length}; }

}  // namespace

// wasi-libc has no thread exits to register with, and the module's one
// thread never ends: the destructors of thread-local values never need to run.
extern "C" int __cxa_thread_atexit(void (*)(void*), void*, void*) { return 0; }

// A block of at least `size` bytes, or 0 when memory cannot grow.
DIVADI_EXPORT(divadi_alloc) void* divadi_alloc(std::size_t size) { return std::malloc(size == 0 ? 1 : size); }

DIVADI_EXPORT(divadi_free) void divadi_free(void* block) { std::free(block); }

// Runs one operation; answers its core::browser::Status.
DIVADI_EXPORT(divadi_call)
std::int32_t divadi_call(const void* operation, std::size_t operation_length, const void* input,
                         std::size_t input_length) {
  auto answer = core::browser::call(bytes_at(operation, operation_length), bytes_at(input, input_length),
                                    core::wasm::host_inputs());
  if (last_output == nullptr) last_output = new std::string();
  *last_output = std::move(answer.output);
  return static_cast<std::int32_t>(answer.status);
}

DIVADI_EXPORT(divadi_output_ptr) const char* divadi_output_ptr() {
  return last_output == nullptr ? nullptr : last_output->data();
}

DIVADI_EXPORT(divadi_output_len) std::size_t divadi_output_len() {
  return last_output == nullptr ? 0 : last_output->size();
}
