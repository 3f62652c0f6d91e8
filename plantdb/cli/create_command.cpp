// plantdb create: writes a new plant database with generated data. The login and role password
// come from the logon settings file, which gets any missing value; no secret is ever printed.
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "plantdb/cli/commands.h"
#include "plantdb/database.h"
#include "plantdb/generator.h"
#include "plantdb/logon_settings.h"
#include "plantdb/postgresql/server_connection.h"
#include "plantdb/postgresql/server_plant.h"
#include "plantdb/server_address.h"
#include "platform/db/postgresql/dialect_support.h"

namespace plantdb::cli {

const char* const kCreateUsage =
    "create FILE|SERVER [--pallets N] [--seed S] [--lots-per-pallet N] [--force]\n"
    "      N pallets 0 to 1000000 (default 40), lots per pallet 1 to 100 (default 30),\n"
    "      seed 0 to 18446744073709551615 (default 1); the file is written under a temporary\n"
    "      name beside FILE and takes its name only when complete; SERVER, a postgresql:// URI or\n"
    "      libpq keyword string naming the plant's database, builds the plant on that server\n"
    "      (the database is created when missing; --force is for files only)";

namespace {

struct CreateRequest {
    std::string file;
    GeneratorOptions options;
    bool force = false;
};

// A whole number written in decimal digits within [min, max]: no sign, fraction or exponent.
template <class Number>
std::optional<Number> parseNumber(const std::string& text, Number min, Number max) {
    Number value{};
    const char* end = text.data() + text.size();
    if (text.empty() || text[0] < '0' || text[0] > '9') return std::nullopt;
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || value < min || value > max) return std::nullopt;
    return value;
}

// The files of the database being written, removed if the process is interrupted. Fixed
// buffers: the signal handler may only call async-signal-safe functions.
struct PartialFiles {
    static constexpr int kSuffixes = 4;
    char paths[kSuffixes][4096] = {};
    volatile std::sig_atomic_t armed = 0;
};
PartialFiles partialFiles;

extern "C" void removePartialAndExit(int signal) {
    if (partialFiles.armed)
        for (const auto& path : partialFiles.paths)
            if (path[0]) ::unlink(path);
    ::_exit(128 + signal);
}

// `handler` on SIGINT, SIGTERM and SIGHUP while it lives; the handlers before are restored.
class SignalScope {
  public:
    SignalScope(void (*handler)(int), int flags) {
        struct sigaction action = {};
        action.sa_handler = handler;
        action.sa_flags = flags;
        sigemptyset(&action.sa_mask);
        for (int k = 0; k < 3; ++k) sigaction(kSignals[k], &action, &previous_[k]);
    }
    ~SignalScope() {
        for (int k = 0; k < 3; ++k) sigaction(kSignals[k], &previous_[k], nullptr);
    }
    SignalScope(const SignalScope&) = delete;
    SignalScope& operator=(const SignalScope&) = delete;

  private:
    static constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction previous_[3] = {};
};

// Removes the partial files on SIGINT, SIGTERM and SIGHUP while it lives.
class InterruptCleanup {
  public:
    explicit InterruptCleanup(const std::string& partial) {
        const char* suffixes[PartialFiles::kSuffixes] = {"", "-wal", "-shm", "-journal"};
        for (int k = 0; k < PartialFiles::kSuffixes; ++k) {
            const std::string path = partial + suffixes[k];
            if (path.size() >= sizeof partialFiles.paths[k])
                throw std::runtime_error("path too long: " + partial);
            path.copy(partialFiles.paths[k], path.size());
            partialFiles.paths[k][path.size()] = '\0';
        }
        partialFiles.armed = 1;
        signals_.emplace(removePartialAndExit, 0);
    }
    ~InterruptCleanup() {
        signals_.reset();
        partialFiles.armed = 0;
    }
    InterruptCleanup(const InterruptCleanup&) = delete;
    InterruptCleanup& operator=(const InterruptCleanup&) = delete;

  private:
    std::optional<SignalScope> signals_;  // armed once the paths are in place
};

// What is at `file` and keeps it from being replaced (a device, a FIFO, a symbolic link, a
// folder); empty for a regular file or nothing.
std::string notReplaceable(const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code error;
    switch (fs::symlink_status(file, error).type()) {
        case fs::file_type::not_found:
        case fs::file_type::regular:
            return {};
        case fs::file_type::symlink:
            return "a symbolic link";
        case fs::file_type::directory:
            return "a folder";
        case fs::file_type::character:
        case fs::file_type::block:
            return "a device";
        case fs::file_type::fifo:
            return "a FIFO";
        default:
            return error ? error.message() : "not a regular file";
    }
}

// Removes what a `create` of `file` that was killed left behind: FILE.partial-PID and its
// journals, for a PID no process has any more. Another run's files, while it lives, stay.
void removeStaleLeftovers(const std::string& file) {
    namespace fs = std::filesystem;
    const fs::path target(file);
    const std::string prefix = target.filename().string() + ".partial-";
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        std::string rest = name.substr(prefix.size());
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            if (rest.size() > std::strlen(suffix) &&
                rest.compare(rest.size() - std::strlen(suffix), std::string::npos, suffix) == 0)
                rest.resize(rest.size() - std::strlen(suffix));
        const auto pid = parseNumber<long>(rest, 1, 4194304);
        if (!pid || *pid == ::getpid() || ::kill(static_cast<pid_t>(*pid), 0) == 0 ||
            errno != ESRCH)
            continue;
        fs::remove(entry.path(), error);
    }
}

// The backend's dialect support (functions its SQL emitter needs), installed into every plant
// built on a server after the extension orafce.
std::function<void(PGconn*)> dialectSupport() {
    return platform::db::postgresql::installDialectSupport;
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
            const bool pallets = arg == "--pallets";
            const int min = pallets ? 0 : 1, max = pallets ? kMaxPallets : kMaxLotsPerPallet;
            const auto n = hasValue ? parseNumber<int>(args[++i], min, max) : std::nullopt;
            if (!n) {
                std::fprintf(stderr, "plantdb create: %s needs a whole number from %d to %d%s\n",
                             arg.c_str(), min, max,
                             hasValue ? (", not '" + args[i] + "'").c_str() : "");
                return std::nullopt;
            }
            (pallets ? request.options.pallets : request.options.lotsPerPallet) = *n;
        } else if (arg == "--seed") {
            const auto seed =
                hasValue ? parseNumber<std::uint64_t>(args[++i], 0, UINT64_MAX) : std::nullopt;
            if (!seed) {
                std::fprintf(stderr, "plantdb create: --seed needs a whole number from 0 to %llu\n",
                             static_cast<unsigned long long>(UINT64_MAX));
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
    if (request.force && isServerAddress(request.file)) {
        std::fprintf(stderr,
                     "plantdb create: --force replaces a file; a plant on a server is never "
                     "replaced (drop its database first)\n");
        return std::nullopt;
    }
    return request;
}

volatile std::sig_atomic_t serverSignal = 0;
extern "C" void interruptServerBuild(int signal) {
    serverSignal = signal;
    pg::requestInterrupt();
}

// On SIGINT, SIGTERM or SIGHUP the build stops at once and drops the database it created; a
// second signal ends the process as it would have without this.
class ServerInterrupt {
  public:
    ServerInterrupt() : signals_(interruptServerBuild, SA_RESETHAND) {}

  private:
    SignalScope signals_;
};

int createOnServer(const CreateRequest& request, GeneratorOptions options,
                   const QString& settingsPath) {
    const std::string shown = displayedAddress(request.file);
    GenerationSummary summary;
    try {
        ServerInterrupt interrupt;
        summary = createServerPlant(request.file, options, dialectSupport());
    } catch (const std::exception&) {
        if (!serverSignal) throw;
        std::fprintf(stderr,
                     "plantdb create: interrupted; no plant was built at %s (a database this run "
                     "created was dropped again)\n",
                     shown.c_str());
        return 128 + serverSignal;
    }
    std::printf(
        "plantdb: created the plant at %s: %lld pallets, %lld lots (seed %llu); logon settings in "
        "%s\n",
        shown.c_str(), static_cast<long long>(summary.pallets),
        static_cast<long long>(summary.lots), static_cast<unsigned long long>(options.seed),
        settingsPath.toLocal8Bit().constData());
    return 0;
}

}  // namespace

int runCreate(const Arguments& args) {
    auto request = parse(args);
    if (!request) {
        std::fprintf(stderr, "usage: plantdb %s\n", kCreateUsage);
        return 2;
    }
    const std::string& file = request->file;
    const bool onServer = isServerAddress(file);
    if (const std::string what = onServer ? std::string() : notReplaceable(file); !what.empty()) {
        std::fprintf(stderr,
                     "plantdb create: %s is %s, not a plant file; it is never replaced (give "
                     "the path of a regular file)\n",
                     file.c_str(), what.c_str());
        return 1;
    }
    if (!onServer && std::filesystem::exists(file) && !request->force) {
        std::fprintf(stderr, "plantdb create: %s already exists; use --force to replace it\n",
                     file.c_str());
        return 1;
    }
    try {
        const QString settingsPath = logonSettingsPath();
        const LogonSettings logon = loadOrCreateLogonSettings(settingsPath);
        if (const std::string warning = exposureWarning(settingsPath); !warning.empty())
            std::fprintf(stderr, "plantdb create: warning: %s\n", warning.c_str());
        request->options.users = {{logon.defaultUser, logon.defaultPassword, {}}};
        request->options.rolePassword = logon.rolePassword;
        if (onServer) return createOnServer(*request, request->options, settingsPath);

        // Written beside the target under a name of this process and renamed over it only
        // when complete; an interruption or a failure removes it, a kill the next run.
        removeStaleLeftovers(file);
        const std::string partial = file + ".partial-" + std::to_string(::getpid());
        InterruptCleanup cleanup(partial);
        const GenerationSummary summary = createDatabase(partial, request->options);
        try {
            // The old file's journals must not be replayed onto the new one.
            if (request->force) removeDatabaseFiles(file, /*journalsOnly=*/true);
            std::filesystem::rename(partial, file);
        } catch (...) {
            removeDatabaseFiles(partial);
            throw;
        }

        std::printf(
            "plantdb: created %s: %lld pallets, %lld lots (seed %llu); logon settings in %s\n",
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
