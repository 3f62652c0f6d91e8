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

const Command kCommands[] = {
    {"create", plantdb::cli::kCreateUsage, plantdb::cli::runCreate},
    {"sql", plantdb::cli::kSqlUsage, plantdb::cli::runSql},
};

int usage(std::FILE* out) {
    std::fprintf(out, "usage:\n");
    for (const Command& command : kCommands) std::fprintf(out, "  plantdb %s\n", command.usage);
    return out == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage(stderr);
    if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) return usage(stdout);
    for (const Command& command : kCommands) {
        if (std::strcmp(argv[1], command.name) == 0)
            return command.run(plantdb::cli::Arguments(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "plantdb: unknown command '%s'\n", argv[1]);
    return usage(stderr);
}
