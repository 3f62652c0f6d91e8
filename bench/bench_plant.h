#pragma once
// The generated plants the benchmarks run on: plant-N.db in $PALLET_BENCH_DATA (default
// bench-data/ in the working folder), generated once with the benchmark login and reused.
//
//   std::string path = bench::plantPath(20000);
//   auto c = platform::db::openConnection({"ORACLE", path, bench::kUser, bench::kPassword});

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "plantdb/database.h"

namespace bench {

inline constexpr const char* kUser = "BENCH";
inline constexpr const char* kPassword = "bench-password";

inline std::string plantPath(int pallets) {
    QString dir = qEnvironmentVariable("PALLET_BENCH_DATA");
    if (dir.isEmpty()) dir = QDir::current().filePath("bench-data");
    QDir().mkpath(dir);
    const std::string path =
        QDir(dir).filePath(QStringLiteral("plant-%1.db").arg(pallets)).toStdString();
    if (!QFileInfo::exists(QString::fromStdString(path))) {
        std::fprintf(stderr, "generating %s ...\n", path.c_str());
        plantdb::GeneratorOptions o;
        o.pallets = pallets;
        o.users = {{kUser, kPassword, {}}};
        o.rolePassword = "BENCHROLEPASSWORD000000000001";
        o.passwordIterations = 2;
        plantdb::createDatabase(path, o);
    }
    return path;
}

// A memory figure of this process from /proc/self/status ("VmHWM:" is the peak), in MB.
inline double statusMb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::strlen(key))) / 1024.0;
    return 0.0;
}

}  // namespace bench
