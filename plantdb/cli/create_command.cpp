// plantdb create: writes a new plant database with generated data. The login and role password
// come from the logon settings file, which gets any missing value; no secret is ever printed.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "plantdb/cli/commands.h"
#include "plantdb/database.h"
#include "plantdb/logon_settings.h"

namespace plantdb::cli {

const char* const kCreateUsage =
    "create FILE [--pallets N] [--seed S] [--lots-per-pallet N] [--force]";

namespace {

struct CreateRequest {
    std::string file;
    GeneratorOptions options;
    bool force = false;
};

template <class Number>
std::optional<Number> parseNumber(const std::string& text, Number min) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value < min) return std::nullopt;
    return value;
}

// nullopt after printing what is wrong.
std::optional<CreateRequest> parse(const Arguments& args) {
    CreateRequest request;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--force") {
            request.force = true;
        } else if (arg == "--pallets" || arg == "--lots-per-pallet") {
            const auto n = hasValue ? parseNumber<int>(args[++i], arg == "--pallets" ? 0 : 1)
                                    : std::nullopt;
            if (!n) {
                std::fprintf(stderr, "plantdb create: %s needs a number\n", arg.c_str());
                return std::nullopt;
            }
            (arg == "--pallets" ? request.options.pallets : request.options.lotsPerPallet) = *n;
        } else if (arg == "--seed") {
            const auto seed = hasValue ? parseNumber<std::uint64_t>(args[++i], 0) : std::nullopt;
            if (!seed) {
                std::fprintf(stderr, "plantdb create: --seed needs a number\n");
                return std::nullopt;
            }
            request.options.seed = *seed;
        } else if (arg.rfind("--", 0) == 0 || !request.file.empty()) {
            std::fprintf(stderr, "plantdb create: unexpected argument '%s'\n", arg.c_str());
            return std::nullopt;
        } else {
            request.file = arg;
        }
    }
    if (request.file.empty()) {
        std::fprintf(stderr, "plantdb create: missing FILE\n");
        return std::nullopt;
    }
    return request;
}

}  // namespace

int runCreate(const Arguments& args) {
    auto request = parse(args);
    if (!request) {
        std::fprintf(stderr, "usage: plantdb %s\n", kCreateUsage);
        return 2;
    }
    const std::string& file = request->file;
    if (std::filesystem::exists(file) && !request->force) {
        std::fprintf(stderr, "plantdb create: %s already exists; use --force to replace it\n",
                     file.c_str());
        return 1;
    }
    try {
        const QString settingsPath = logonSettingsPath();
        const LogonSettings logon = loadOrCreateLogonSettings(settingsPath);
        request->options.users = {{logon.defaultUser, logon.defaultPassword, {}}};
        request->options.rolePassword = logon.rolePassword;

        // Written beside the target and renamed over it only when complete.
        const std::string partial = file + ".partial";
        removeDatabaseFiles(partial);
        const GenerationSummary summary = createDatabase(partial, request->options);
        if (request->force) removeDatabaseFiles(file);
        std::filesystem::rename(partial, file);

        std::printf("plantdb: created %s: %lld pallets, %lld lots (seed %llu); logon settings in %s\n",
                    file.c_str(), static_cast<long long>(summary.pallets),
                    static_cast<long long>(summary.lots),
                    static_cast<unsigned long long>(request->options.seed),
                    settingsPath.toLocal8Bit().constData());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "plantdb create: %s\n", error.what());
        return 1;
    }
}

}  // namespace plantdb::cli
