// plantdb: creates embedded plant databases (and, through further sub-commands, works on them).
// To add a sub-command, declare its function in commands.h and add a row to kCommands.
#include <cstdio>
#include <cstring>

#include "plantdb/cli/commands.h"

namespace {

struct Command {
    const char* name;
    const char* usage;
    int (*run)(const plantdb::cli::Arguments& args);
};

// The usage pointers live in other source files, so this table may be filled during dynamic
// initialisation. They are themselves initialised from string literals, which happens before that,
// so their values are already there to copy.
const Command kCommands[] = {
    {"create", plantdb::cli::kCreateUsage, plantdb::cli::runCreate},
    {"sql", plantdb::cli::kSqlUsage, plantdb::cli::runSql},
    {"upgrade", plantdb::cli::kUpgradeUsage, plantdb::cli::runUpgrade},
};

// The stream decides the exit code: help that was asked for goes to stdout and gives 0, wrong
// usage goes to stderr and gives 2.
int usage(std::FILE* out) {
    std::fprintf(out, "usage:\n");
    for (const Command& command : kCommands) std::fprintf(out, "  plantdb %s\n", command.usage);
    std::fprintf(out, "  plantdb --version | --help\n  plantdb COMMAND --help\n");
    return out == stdout ? 0 : 2;
}

bool isHelp(const char* arg) { return !std::strcmp(arg, "--help") || !std::strcmp(arg, "-h"); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage(stderr);
    if (isHelp(argv[1])) return usage(stdout);
    if (!std::strcmp(argv[1], "--version")) {
        std::printf("plantdb %s\n", PLANTDB_VERSION);
        return 0;
    }
    for (const Command& command : kCommands) {
        if (std::strcmp(argv[1], command.name) != 0) continue;
        // Help counts only as the sole argument; in "sql FILE --help" the word is passed on to the
        // command.
        if (argc == 3 && isHelp(argv[2])) {
            std::printf("usage: plantdb %s\n", command.usage);
            return 0;
        }
        // Skips the program and command names, so a command finds its first own argument at
        // args[0].
        return command.run(plantdb::cli::Arguments(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "plantdb: unknown command '%s'\n", argv[1]);
    return usage(stderr);
}
