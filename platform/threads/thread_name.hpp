#pragma once
// Names the calling thread for debuggers and `ps -L`.

#include <string_view>

namespace platform {

// Linux keeps at most 15 bytes of a thread name; a longer name is cut. A
// failure to name the thread is ignored: the name is only a help.
void name_this_thread(std::string_view name);

}  // namespace platform
