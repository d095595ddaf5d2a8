// The gateway's two roads across namespaces the test makes: "svc" holds
// `openssl s_server -www` as the web service host, "b" reaches it and "a"
// (the test's own) shares only a LAN veth with "b". A gateway in b goes
// direct; the gateway in a has no road and answers 503 at once. Then an
// independent bridge in b (python3-dissononce behind a python3-zeroconf
// advertisement) carries a's request: it reads a's Open byte for byte and
// a's status shows the bridge. A direct-only request still gets 503, and a
// bridge of another band is never entered nor dialled.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>

#include <fstream>

#include "network/gateway/files.hpp"
#include "network/gateway/open_message.hpp"
#include "network/gateway/start.hpp"
#include "network/gateway/status.hpp"
#include "network/gateway/tunnel.hpp"
#include "network/tests/gateway/fake_state.hpp"
#include "network/tests/gateway/proxy_curl.hpp"
#include "network/tests/https/stand_ins.hpp"
#include "network/wire/labels.hpp"
#include "platform/tests/veth_pair.hpp"
#include "platform/tests/waiting.hpp"
#include "platform/tests/zeroconf_peer.hpp"
#include "test_paths/source_dir.hpp"

namespace network::gateway {
namespace {

// The bridge: "Goed" of this band on 17790 carries one tunnel per
// connection to the service; "Vreemd" of another band on 17791 only notes
// that it was dialled.
constexpr const char* bridge_script = R"(
import socket, sys, threading
from zeroconf import Zeroconf, ServiceInfo, IPVersion
log = open(sys.argv[1], 'a', buffering=1)
group, key, label, tests, service = sys.argv[2], bytes.fromhex(sys.argv[3]), sys.argv[4].encode(), sys.argv[5], sys.argv[6]
sys.path.insert(0, tests)
from noise_peer import handshake, read_frame, receive_text, write_frame, pieces
TYPE = '_divadi-gw._tcp.local.'
HERE = '10.77.0.2'

def listen(port):
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((HERE, port))
    listener.listen(8)
    return listener

def serve(listener, handler):
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=handler, args=(conn,), daemon=True).start()

def down(upstream, conn, send):
    try:
        while True:
            data = upstream.recv(16000)
            if not data:
                break
            write_frame(conn, send.encrypt_with_ad(b'', data))
    except Exception:
        pass
    conn.close()

def carry(conn):
    try:
        send, receive = handshake(conn, False, key, label)
        log.write('open ' + receive_text(conn, receive).decode() + '\n')
        for piece in pieces(b'{"ready":true}'):
            write_frame(conn, send.encrypt_with_ad(b'', piece))
        host, port = service.split(':')
        upstream = socket.create_connection((host, int(port)), timeout=20)
        threading.Thread(target=down, args=(upstream, conn, send), daemon=True).start()
        while True:
            upstream.sendall(receive.decrypt_with_ad(b'', read_frame(conn)))
    except Exception:
        pass

def dialled(conn):
    log.write('foreign dialled\n')
    conn.close()

threading.Thread(target=serve, args=(listen(17790), carry), daemon=True).start()
threading.Thread(target=serve, args=(listen(17791), dialled), daemon=True).start()
zc = Zeroconf(interfaces=[HERE], ip_version=IPVersion.V4Only)
def bridge(name, its_group, port):
    return ServiceInfo(TYPE, name + '.' + TYPE, addresses=[socket.inet_aton(HERE)], port=port,
                       server=name.lower() + '.local.',
                       properties={'group': its_group, 'version': '1', 'epoch': 'e-' + name.lower()})
zc.register_service(bridge('Vreemd', 'b' * 64, 17791))
zc.register_service(bridge('Goed', group, 17790))
for line in sys.stdin:
    if line.strip() == 'quit':
        break
zc.close()
)";

// The same text goes to s_server as its listening address, to both gateways through the
// environment, and to the bridge script, which splits it at the colon into host and port.
const std::string service_address = "10.78.0.2:4443";
// Written into a's settings and expected back in the Open that the bridge logs, so the whole
// message can be compared.
const std::string a_bridge_id = "5a1c0e2f-3b4d-4e6f-8a9b-0c1d2e3f4a5b";

// "svc" behind "b": 10.78.0.1 in b, 10.78.0.2 in svc; a has no route there.
struct ServiceNamespace {
  std::string name;
  // Empty when every step worked. The constructor reports nothing else, so the caller has to look
  // here before using the namespace.
  std::string failure;
  ServiceNamespace(const std::string& peer) : name("divadi-svc-" + std::to_string(::getpid())) {
    // Joined with && so that the first step that fails stops the rest. Each veth end is moved
    // before it gets its address, because an interface loses its addresses when it changes
    // namespace.
    const std::string steps = "ip netns add " + name + " && ip link add dvs0 type veth peer name dvs1" +
                              " && ip link set dvs0 netns " + peer + " && ip link set dvs1 netns " + name +
                              " && ip -n " + peer + " addr add 10.78.0.1/24 dev dvs0 && ip -n " + peer +
                              " link set dvs0 up && ip -n " + name + " addr add 10.78.0.2/24 dev dvs1 && ip -n " +
                              name + " link set dvs1 up";
    if (std::system(steps.c_str()) != 0) failure = "ip could not set up the service namespace";
  }
  // A copy would delete the same namespace a second time.
  ServiceNamespace(const ServiceNamespace&) = delete;
  ServiceNamespace& operator=(const ServiceNamespace&) = delete;
  // This also runs after a setup that stopped halfway, when there may be no namespace to delete,
  // so both the error text and the exit status are dropped.
  ~ServiceNamespace() { (void)std::system(("ip netns delete " + name + " 2>/dev/null").c_str()); }
};

// Runs `body` with this thread in the named namespace; the sockets and
// threads it makes stay there.
std::string in_namespace(const std::string& netns, const std::function<std::string()>& body) {
  // Both descriptors are opened before the switch: `home` is the only way back once the thread has
  // moved.
  const int home = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
  const int there = ::open(("/var/run/netns/" + netns).c_str(), O_RDONLY | O_CLOEXEC);
  // Stands unless the switch succeeds; from then on the result of `body` replaces it, where an
  // empty text means success.
  std::string failure = "cannot enter " + netns;
  if (home >= 0 && there >= 0 && ::setns(there, CLONE_NEWNET) == 0) {
    failure = body();
    // Failing to return outranks whatever `body` said, since the steps after it would run in the
    // wrong namespace.
    if (::setns(home, CLONE_NEWNET) != 0) failure = "cannot come back from " + netns;
  }
  if (home >= 0) ::close(home);
  if (there >= 0) ::close(there);
  return failure;
}

// Names in list order, each closed by a semicolon, so an exact comparison also catches one bridge
// too many. It takes the lock because the gateway is running while the test polls this.
std::string listed(GatewayState& state) {
  const std::lock_guard lock(state.bridges_lock);
  std::string text;
  for (const auto& entry : state.bridges) text += entry.name + ";";
  return text;
}

// curl's own error line may follow its summary, so the summary is looked for.
bool refused_with_503(const std::string& curl_output) { return curl_output.find("\n000 503") != std::string::npos; }

// Runs in a's namespace with `b` as the name of the other one, and returns the first failure as
// text or an empty string. `svc` is declared before the server process and the gateways, so it is
// destroyed after them.
std::string roads(const std::string& b) {
  ServiceNamespace svc(b);
  if (!svc.failure.empty()) return svc.failure;
  network::test::ScopedEnvironment environment;
  network::test::point_service_at(environment, 0);
  // Set before either gateway is created: both live in this process and share its environment.
  environment.set("DIVADI_SERVICE_TEST_ADDRESS", service_address);
  const std::string ca = network::test::certificate_folder() + "/ca.pem";
  // The output is read through a pipe, where stdio would normally hold it back in blocks; stdbuf
  // makes it come line by line, so the ACCEPT line is seen as soon as it is printed.
  network::test::Child service({"/usr/sbin/ip", "netns", "exec", svc.name, "/usr/bin/stdbuf", "-oL", "/usr/bin/openssl",
                                "s_server", "-www", "-accept", service_address, "-cert",
                                network::test::certificate_folder() + "/server.pem", "-key",
                                network::test::certificate_folder() + "/server.key"});
  bool accepting = false;
  // Waits for the listening socket, so the first request cannot come too early. If the lines run
  // out first, `accepting` is still false.
  while (const auto line = service.line()) {
    if ((accepting = line->starts_with("ACCEPT"))) break;
  }
  if (!accepting) return "s_server did not start in " + svc.name;

  const std::string b_folder = "/tmp/divadi-roads-b-" + std::to_string(::getpid());
  std::filesystem::create_directories(b_folder);
  // Creating the gateway and running curl both happen inside b, because the loopback address of
  // the proxy is a different one in each namespace.
  const std::string direct = in_namespace(b, [&]() -> std::string {
    auto created = Gateway::create(b_folder, system_parts());
    if (!created) return "gateway in b: " + created.error().message;
    const auto page = test::curl_through(**created, (*created)->password, ca, "/");
    // Copied after the request, so that it tells which road that request found, and before the
    // gateway is told to close.
    const bool direct_ok = (*created)->direct_ok;
    (*created)->closing = true;
    // The page is judged before the road, so a failed fetch is reported with curl's own output.
    // The s_server page repeats its command line, which is why this text proves the answer came
    // from svc.
    if (page.find("s_server -www") == std::string::npos) return "b did not reach the service: " + page;
    return direct_ok ? "" : "b's road was not direct";
  });
  std::filesystem::remove_all(b_folder);
  if (!direct.empty()) return direct;

  const std::string folder = "/tmp/divadi-roads-a-" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  // Both files have to be in place before the gateway is created on this folder: the settings
  // carry the fixed bridge id, peer.json the band key.
  std::ofstream(folder + "/gateway.json") << settings_text(Settings{false, a_bridge_id});
  std::ofstream(folder + "/peer.json") << "{\"key\":\"" << test::band_key << "\"}";
  // Worked out by the gateway's own reader from the key just written, then given to the script, so
  // that "Goed" advertises exactly the group that a looks for.
  const auto group = read_band_identity(folder)->group;
  auto created = Gateway::create(folder, system_parts());
  if (!created) return "gateway in a: " + created.error().message;
  auto a = std::move(created).value();
  const auto ask = [&](const std::string& extra, int most_seconds) {
    return test::curl_through(*a, a->password, ca, "/", extra, most_seconds);
  };

  // Asked before any bridge exists. The limit of 2 seconds is part of the check: a gateway that
  // waited for a road would run into curl's timeout and show no 503.
  const std::string nowhere = ask("", 2);
  platform::test::ZeroconfPeer bridge("/tmp/divadi-roads-bridge", bridge_script);
  // The bridge starts only if the first answer was right. After the log path, the script reads
  // these arguments in this order: group, key, label, tests folder, service address; the label is
  // quoted to stay one argument.
  const bool started = refused_with_503(nowhere) &&
                       bridge.start(b, group + " " + test::band_key + " '" + std::string(wire::labels::gateway) + "' " +
                                           DIVADI_SOURCE_DIR "/network/tests " + service_address);
  std::string failure;
  // Has to come before the check of `started`, which is false in this case too and would wrongly
  // blame python3.
  if (!refused_with_503(nowhere)) {
    failure = "a without a road: " + nowhere;
  } else if (!started) {
    failure = "python3 could not start";
  } else if (!platform::test::eventually([&] { return listed(*a) == "Goed._divadi-gw._tcp.local.;"; },
                                         std::chrono::seconds(20))) {
    // The script registers "Vreemd" before "Goed", so a list that never becomes "Goed" alone
    // points at the group filter or at discovery; the text shows what was found instead.
    failure = "a's bridges: " + listed(*a);
  } else {
    const std::string page = ask("", 20);
    // The closing newline makes the match run to the end of the logged line, so extra bytes after
    // the expected message fail too.
    const std::string open = "open " + open_text(Open{1, service_target(), a_bridge_id, false}) + "\n";
    // Sent after a page was asked for through the bridge, so the 503 comes from the header and not
    // from a missing road.
    const std::string refused = ask("--proxy-header 'x-divadi-direct-only: 1'", 20);
    // Both requests are finished by now, so the status below is read after the direct-only
    // refusal, and the list and the log are checked once more for a foreign bridge that turned up
    // late. Only the first failure is kept.
    if (page.find("s_server -www") == std::string::npos) failure = "a through the bridge: " + page;
    else if (bridge.log().find(open) == std::string::npos) failure = "the bridge read: " + bridge.log();
    else if (!status_snapshot(*a)["via_bridge"].get<bool>()) failure = "a does not show the bridge";
    else if (!refused_with_503(refused)) failure = "direct only: " + refused;
    else if (listed(*a) != "Goed._divadi-gw._tcp.local.;") failure = "a's bridges afterwards: " + listed(*a);
    else if (bridge.log().find("foreign dialled") != std::string::npos) failure = "another band's bridge was dialled";
  }
  a->closing = true;
  std::filesystem::remove_all(folder);
  // The "quit" line ends the script's loop over its input, after which it withdraws its
  // advertisements. A bridge that was not started has nothing to finish.
  return started ? bridge.finish("quit\n", failure) : failure;
}

TEST(GatewayRoads, DirectNoneAndThroughAnIndependentBridge) {
  (void)network::test::certificate_folder();  // made here, so that it goes when this process ends
  // `roads` gets the name of the peer namespace from this helper. A skip is handled first, because
  // its message is a reason and not a failure.
  const auto outcome = platform::testing::run_on_veth_pair(roads);
  if (outcome.skipped) GTEST_SKIP() << outcome.message;
  EXPECT_EQ(outcome.message, "");
}

}  // namespace
}  // namespace network::gateway
