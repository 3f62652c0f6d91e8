#pragma once
// Sub-commands of the `plantdb` tool. Each gets the arguments after its own name and returns
// the process exit code: 0 success, 1 failure, 2 wrong usage. Messages go to stderr.

#include <string>
#include <vector>

namespace plantdb::cli {

using Arguments = std::vector<std::string>;

// plantdb create FILE [--pallets N] [--seed S] [--lots-per-pallet N] [--force]
int runCreate(const Arguments& args);
extern const char* const kCreateUsage;

// plantdb sql FILE STATEMENT [--text NAME=VALUE] [--num NAME=VALUE] [--date NAME=dd/mm/yyyy]
int runSql(const Arguments& args);
extern const char* const kSqlUsage;

// plantdb upgrade SERVER
int runUpgrade(const Arguments& args);
extern const char* const kUpgradeUsage;

}  // namespace plantdb::cli
