// plantdb upgrade: brings a plant on a server up to this build's server functions (the
// dialect support the statements call and the plant's routines), without touching its data.
// A plant file needs no upgrade: its functions come with the program.
#include <cstdio>
#include <exception>
#include <string>

#include "plantdb/cli/commands.h"
#include "plantdb/postgresql/server_plant.h"
#include "plantdb/server_address.h"
#include "platform/db/postgresql/dialect_support.h"

namespace plantdb::cli {

const char* const kUpgradeUsage =
    "upgrade SERVER\n"
    "      installs this build's server functions into the plant SERVER names (a postgresql://\n"
    "      URI or libpq keyword string logging on the database's owner); data are untouched";

int runUpgrade(const Arguments& args) {
    if (args.size() != 1 || args[0].empty()) {
        std::fprintf(stderr, "usage: plantdb %s\n", kUpgradeUsage);
        return 2;
    }
    const std::string& address = args[0];
    if (!isServerAddress(address)) {
        std::fprintf(stderr,
                     "plantdb upgrade: %s is a plant file; only a plant on a server is upgraded\n",
                     address.c_str());
        return 2;
    }
    const std::string shown = displayedAddress(address);
    try {
        upgradeServerPlant(address, platform::db::postgresql::installDialectSupport);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "plantdb upgrade: %s: %s\n", shown.c_str(), e.what());
        return 1;
    }
    std::printf("plantdb: upgraded the plant at %s (server functions %s)\n", shown.c_str(),
                platform::db::postgresql::dialectSupportVersion().c_str());
    return 0;
}

}  // namespace plantdb::cli
