#pragma once
// A python3-zeroconf peer for the tests that run across a veth pair: the
// test gives it its script, starts it inside the peer's namespace, reads
// the log the script writes, sends it lines on its standard input and, at
// the end, hears whether it exited cleanly. The script and its log lie in
// /tmp under the test's process id and go when the peer does.
//
// Each script runs after `zeroconf_peer_prelude`, which defines (and runs
// nothing): the peer's address `HERE`, `service(...)` for a record on it,
// `txt_strings(info)` and `browse_and_serve(...)`, the usual peer, which
// registers its own records, logs every other record it resolves, and
// withdraws one record on "unregister" until "quit".

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace platform::test {

inline constexpr const char* zeroconf_peer_prelude = R"(
import json, socket, sys
from zeroconf import Zeroconf, ServiceInfo, ServiceBrowser, ServiceStateChange, IPVersion
HERE = '10.77.0.2'

def service(type_, name, port, server, properties):
    return ServiceInfo(type_, name + '.' + type_, addresses=[socket.inet_aton(HERE)], port=port, server=server,
                       properties=properties)

def txt_strings(info):
    raw, strings = info.text, []
    while raw:
        strings.append(raw[1:1 + raw[0]].decode())
        raw = raw[1 + raw[0]:]
    return strings

# Registers `own`, then logs 'resolved' with `fields` of each other record
# of `type_` (and 'removed' for its goodbye when `log_removed`) until 'quit';
# 'unregister' withdraws `withdrawn`.
def browse_and_serve(type_, own, withdrawn, fields, log_removed=False):
    log = open(sys.argv[1], 'a', buffering=1)
    zc = Zeroconf(interfaces=[HERE], ip_version=IPVersion.V4Only)
    for info in own:
        zc.register_service(info)
    def changed(zeroconf, service_type, name, state_change):
        if any(name == info.name for info in own):
            return
        if state_change is ServiceStateChange.Removed:
            if log_removed:
                log.write('removed ' + name + '\n')
            return
        info = zeroconf.get_service_info(service_type, name, timeout=5000)
        if info is None:
            return
        found = {'name': name, 'server': info.server, 'port': info.port, 'addresses': info.parsed_addresses(),
                 'txt': txt_strings(info)}
        log.write('resolved ' + json.dumps({key: found[key] for key in fields}) + '\n')
    browser = ServiceBrowser(zc, type_, handlers=[changed])
    for line in sys.stdin:
        if line.strip() == 'unregister':
            zc.unregister_service(withdrawn)
        if line.strip() == 'quit':
            break
    browser.cancel()
    zc.close()
)";

class ZeroconfPeer {
 public:
  // Writes `script` to `base`-<pid>.py and clears its log.
  ZeroconfPeer(const std::string& base, const char* script)
      : script_(base + "-" + std::to_string(::getpid()) + ".py"),
        log_(base + "-" + std::to_string(::getpid()) + ".log") {
    std::ofstream(script_) << zeroconf_peer_prelude << script;
    std::remove(log_.c_str());
  }
  ZeroconfPeer(const ZeroconfPeer&) = delete;
  ZeroconfPeer& operator=(const ZeroconfPeer&) = delete;
  ~ZeroconfPeer() {
    if (python_ != nullptr) ::pclose(python_);
    std::remove(script_.c_str());
    std::remove(log_.c_str());
  }

  // Runs `python3 script log arguments` in namespace `netns`; false when
  // python3 could not start.
  bool start(const std::string& netns, const std::string& arguments = "") {
    const std::string command = "ip netns exec " + netns + " /usr/bin/python3 " + script_ + " " + log_ +
                                (arguments.empty() ? "" : " " + arguments);
    python_ = ::popen(command.c_str(), "w");
    return python_ != nullptr;
  }

  std::string log() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  void tell(const char* line) {
    std::fputs(line, python_);
    std::fflush(python_);
  }

  // Tells the peer `last` and waits for it to exit; `failure` when the test
  // already failed, else what went wrong with the peer, or "".
  std::string finish(const char* last, const std::string& failure) {
    tell(last);
    const int status = ::pclose(python_);
    python_ = nullptr;
    if (failure.empty() && status != 0) return "python3-zeroconf failed (exit " + std::to_string(status) + ")";
    return failure;
  }

 private:
  std::string script_;
  std::string log_;
  std::FILE* python_ = nullptr;
};

}  // namespace platform::test
