#pragma once
// What the output service starts from: the routes of output.json and the
// send journal, recovered after the last run and written back. A damaged
// file never stops the program: the service then starts with the fault text
// and refuses to send or to write its files until the next start.

#include <string>

#include "output/journal/journal.hpp"
#include "output/routes/route.hpp"

namespace output {

struct StartFiles {
  RouteList routes;
  journal::Journal journal;
  std::string error;  // the start fault; empty for a normal start
};

// Reads output.json (a fault: no routes and "Uitvoerconfiguratie
// beschadigd; bestand behouden, uitvoer uit"), then the journal beside it.
// A journal that loads is recovered (nothing left open is sent again) and
// saved, also when nothing changed; a load or save fault empties the journal
// and replaces the routes' fault. Only the journal is ever written, and only
// after it loaded.
[[nodiscard]] StartFiles load_start_files(const std::string& config_path);

}  // namespace output
