/*
 * Cuts the name to 15 bytes first, since `pthread_setname_np` refuses a longer one outright.
 */
#include "platform/threads/thread_name.hpp"

#include <pthread.h>

#include <string>

namespace platform {

void name_this_thread(std::string_view name) {
  const std::string cut(name.substr(0, 15));
  (void)::pthread_setname_np(::pthread_self(), cut.c_str());
}

}  // namespace platform
