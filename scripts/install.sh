#!/usr/bin/env bash
# Brings a fresh Debian 12 machine everything the build, the tests and the
# benchmarks need. Safe to run again: it does nothing when all is present.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # toolchain
  g++ cmake ninja-build ccache pkg-config git
  # libraries
  nlohmann-json3-dev libssl-dev openssl libboost1.81-dev libcurl4-openssl-dev libre2-dev
  libqrcodegencpp-dev
  # data that core's tables are generated from at build time (with python3)
  unicode-data tzdata
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev python3 locales
  # an independent peer of the encrypted channel (Noise)
  python3-dissononce
  # real peers of the output: MIDI bytes, OSC datagrams, mDNS announcements
  # (inside network namespaces that the tests make with ip)
  python3-mido liblo-tools python3-zeroconf iproute2
  # RTP-MIDI decoded from a capture on loopback (inside a network namespace)
  tshark
  # real peers of the bridge, the gateway and the imports: TLS and HTTP
  # clients, a QR reader and SVG rasteriser, a browser's certificate store,
  # independent iCalendar readers
  curl zbar-tools librsvg2-bin libnss3-tools python3-icalendar libical-dev
  # a faulty bridge for the browser tests; signature checks in the stand-ins
  python3-websockets python3-cryptography
  # the browser build of core
  clang-14 llvm-14 lld-14 wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32
  libclang-rt-14-dev-wasm32
  # fuzz targets: clang-14's libFuzzer and sanitizer runtimes
  libclang-rt-14-dev
  # the desktop window
  libgtk-3-dev libwebkit2gtk-4.1-dev
  # browser tests of the front end, and the window's smoke test under Xvfb
  chromium fonts-dejavu-core xvfb xauth x11-apps x11-utils netpbm
  # QR codes for the scanning tests: pictures and camera frames
  qrencode
)
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)

if ((${#missing[@]})); then
  echo "install: ${missing[*]}"
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# A locale with a decimal comma, so that tests can show that numbers are read
# and written without the C library's locale.
if ! locale -a 2>/dev/null | grep -qi '^nl_NL\.utf8$'; then
  "${sudo[@]}" localedef -i nl_NL -f UTF-8 nl_NL.UTF-8 || echo "install: nl_NL.UTF-8 not generated" >&2
fi

if [[ -f package-lock.json ]] && ! npm ls --silent >/dev/null 2>&1; then
  npm ci --no-audit --no-fund
fi

# An independent RTP-MIDI peer for the output's tests: the npm package
# rtpmidi, without its optional mDNS add-ons (the tests give it an address).
if ! (cd output/tests/rtpmidi-peer && npm ls --silent --omit=optional >/dev/null 2>&1); then
  (cd output/tests/rtpmidi-peer && npm ci --omit=optional --no-audit --no-fund)
fi
