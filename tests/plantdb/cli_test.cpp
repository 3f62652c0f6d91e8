/*
 * Tests the logon settings file directly and then the plantdb tool as a separate process, judging
 * it by exit code, merged output and the files it leaves. The Cli fixture points each run at a
 * settings file and a home inside a temporary folder, and most tests first run `create`, which
 * writes both the settings and the plant that later steps use. Exit code 1 stands for an operation
 * that was refused or failed, 2 for wrong usage. Several tests compare bytes or folder listings
 * before and after a run, so the order of snapshot, run and comparison matters.
 */
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <thread>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include "plant_fixture.h"
#include "plantdb/logon_settings.h"
#include "server_fixture.h"

namespace plantdb::test {
namespace {

namespace fs = std::filesystem;

// The permissions must equal owner read and write exactly, so one extra bit for group or others
// gives false. A missing file gives false too.
bool ownerOnly(const QString& path) {
    return fs::status(path.toStdString()).permissions() ==
           (fs::perms::owner_read | fs::perms::owner_write);
}

TEST(LogonSettings, MissingValuesAreCreatedPrivatelyAndKept) {
    QTemporaryDir dir;
    // Neither of the two folders exists yet, so loading has to create the whole path. The loop
    // below checks that each one is closed to group and others, not just the file in it.
    const QString path = dir.filePath("config/palletreport/palletreport.ini");
    const LogonSettings created = loadOrCreateLogonSettings(path);
    EXPECT_TRUE(isValidRolePassword(created.rolePassword)) << "29 characters A-Z, 0-9";
    EXPECT_EQ(created.defaultUser, "DEMO");
    EXPECT_GE(created.defaultPassword.size(), 16u);
    EXPECT_TRUE(ownerOnly(path));
    for (const char* folder : {"config", "config/palletreport"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(fs::status(dir.filePath(folder).toStdString()).permissions(),
                  fs::perms::owner_all);
    }

    const LogonSettings again = loadOrCreateLogonSettings(path);
    EXPECT_EQ(again.rolePassword, created.rolePassword);
    EXPECT_EQ(again.defaultPassword, created.defaultPassword);
    // A second file gets a different password, which shows that the value is generated for each
    // file and is not a built-in constant.
    EXPECT_NE(loadOrCreateLogonSettings(dir.filePath("other.ini")).rolePassword,
              created.rolePassword);
}

TEST(LogonSettings, StoredValuesWinAndBadOnesAreRefusedUnshown) {
    QTemporaryDir dir;
    const QString path = dir.filePath("palletreport.ini");
    {
        // QSettings writes its changes out when it is destroyed, so the inner block has to end
        // before the file is loaded below. The file holds only the user, and loading adds what is
        // missing and narrows the permissions.
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue("database/default_user", "JOAO");
    }
    const LogonSettings settings = loadOrCreateLogonSettings(path);
    EXPECT_EQ(settings.defaultUser, "JOAO");
    EXPECT_TRUE(isValidRolePassword(settings.rolePassword));
    EXPECT_TRUE(ownerOnly(path));

    {
        QSettings broken(path, QSettings::IniFormat);
        broken.setValue("database/role_password", "CURTA77");
    }
    // The call has to throw; ADD_FAILURE is reached only if it returns. The exception is caught by
    // hand because its text matters: it must name the key at fault without repeating the rejected
    // value, which could be a mistyped password.
    try {
        loadOrCreateLogonSettings(path);
        ADD_FAILURE() << "a short role password was accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("role_password"), std::string::npos);
        EXPECT_EQ(std::string(error.what()).find("CURTA77"), std::string::npos) << error.what();
    }
}

// Runs the plantdb tool with its settings file in a temporary folder.
class Cli : public ::testing::Test {
  protected:
    struct Result {
        int exitCode;
        std::string output;  // stdout and stderr
    };

    // Runs the program to its end and returns its exit code with everything it printed. If it
    // takes longer than two minutes the expectation fails, but a result is still returned, so the
    // caller's own checks run as well. The program can be replaced so that a wrapper may start the
    // tool under another user.
    Result run(const QStringList& args, const QString& program = PLANTDB_CLI) {
        QProcess process;
        start(process, args, program);
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitCode(), process.readAll().toStdString()};
    }

    // Starts the program without waiting, for tests that signal it while it works. The environment
    // keeps the child away from the settings of whoever runs the tests. It and the merged channels
    // must be set before start(); merging is what lets a single readAll() in run() return stderr
    // too.
    void start(QProcess& process, const QStringList& args, const QString& program = PLANTDB_CLI) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PALLETREPORT_CONFIG", configPath);
        environment.insert("HOME", dir.path());
        environment.insert("XDG_CONFIG_HOME", dir.filePath("xdg"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, args);
    }

    static bool contains(const Result& r, const std::string& text) {
        return r.output.find(text) != std::string::npos;
    }

    // A file that cannot be opened gives a marker instead of an empty array, so a before-and-after
    // comparison tells a missing file from an empty one.
    QByteArray fileBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Opens a connection for each call, so the count comes from the file that is at the path now,
    // also after a forced `create` has replaced the earlier one.
    std::int64_t pallets() {
        Connection db = openConnection(dbPath.toStdString());
        return queryNumber(db.get(), "SELECT COUNT(*) FROM PALLET");
    }

    // Must stay the first member: the two paths below are initialised from it, and members are
    // initialised in the order of their declaration. Its destructor removes the folder with all
    // that the test put there.
    QTemporaryDir dir;
    QString configPath = dir.filePath("palletreport.ini");
    QString dbPath = dir.filePath("plant.db");
};

TEST_F(Cli, CreatesADatabaseForTheConfiguredLogonWithoutShowingIt) {
    const Result result =
        run({"create", dbPath, "--pallets", "5", "--lots-per-pallet", "4", "--seed", "3"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(pallets(), 5);
    EXPECT_TRUE(ownerOnly(configPath));
    EXPECT_TRUE(ownerOnly(dbPath)) << "the file holds password hashes";

    // The passwords were generated by the run above, so they are read back from its settings file
    // before the output can be searched for them.
    const LogonSettings logon = loadOrCreateLogonSettings(configPath);
    EXPECT_EQ(result.output.find(logon.rolePassword), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find(logon.defaultPassword), std::string::npos) << result.output;

    Connection db = openConnection(dbPath.toStdString());
    PlantServer server;
    // Proves that the plant was built for the stored logon: the user must authenticate with the
    // stored password, and the role must accept the stored role password in the session that
    // attach() returns.
    EXPECT_NO_THROW(server.authenticate(db.get(), logon.defaultUser, logon.defaultPassword));
    auto session = server.attach(db.get(), logon.defaultUser);
    EXPECT_NO_THROW(server.setRole(db.get(), *session, "DRAXO_USER", logon.rolePassword));
    for (const auto& entry : fs::directory_iterator(dir.path().toStdString()))
        EXPECT_EQ(entry.path().filename().string().find("partial"), std::string::npos)
            << entry.path();
}

TEST_F(Cli, ReplacesAnExistingFileOnlyWhenForced) {
    // The pallet counts differ on purpose: 2 afterwards means the old file is still there, 3 means
    // that it was replaced.
    ASSERT_EQ(run({"create", dbPath, "--pallets", "2", "--lots-per-pallet", "2"}).exitCode, 0);

    const Result refused = run({"create", dbPath, "--pallets", "3", "--lots-per-pallet", "2"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("already exists"), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find("--force"), std::string::npos) << refused.output;
    EXPECT_EQ(pallets(), 2);

    const Result forced =
        run({"create", dbPath, "--pallets", "3", "--lots-per-pallet", "2", "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.output;
    EXPECT_EQ(pallets(), 3);
}

// The tool's side of a plant on a server: the address passes through, its password and the
// plant's never show, a plant is never built over another, options for files are refused, an
// older plant's server functions are upgraded.
TEST_F(Cli, CreatesAndUpgradesAPlantOnAServerWithoutShowingSecrets) {
    const auto address = serverAddress();
    if (!address)
        GTEST_SKIP() << "the PostgreSQL suites need PALLET_PG_URI (scripts/test.sh sets it)";
    const std::string maintenance = "@/postgres?";
    // The address is split around this marker: the part before it is kept and gets a password, the
    // database name is exchanged, and the options after it are appended again. Without the marker
    // this cannot be done, so the test is skipped.
    const auto at = address->find(maintenance);
    if (at == std::string::npos)
        GTEST_SKIP() << "an address of another shape than scripts/test.sh's";
    const std::string database = uniqueDatabaseName("plant_cli");
    // The test cluster lets its superuser in through the socket without looking at a password.
    const std::string uri = address->substr(0, at) + ":hunter-secret-9@/" + database + "?" +
                            address->substr(at + maintenance.size());
    const QString target = QString::fromStdString(uri);
    // A plant user of this process's own: server roles are shared by the suites running beside
    // it, which reset the passwords of the users they build plants for.
    QFile config(configPath);
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // Only the user is given. The first `create` adds the missing passwords to this file, and the
    // secrets are read from it near the end of the test.
    config.write(("[database]\ndefault_user=CLI_" + std::to_string(::getpid()) + "\n").c_str());
    config.close();

    const Result created = run({"create", target, "--pallets", "3", "--lots-per-pallet", "2"});
    EXPECT_EQ(created.exitCode, 0) << created.output;
    EXPECT_TRUE(contains(created, ":***@/" + database)) << created.output;
    // The same command on a database that holds a plant is a refusal and exits with 1, whereas
    // --force with a server address is a wrong use of the option and exits with 2.
    const Result again = run({"create", target, "--pallets", "3"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(contains(again, "already holds a plant")) << again.output;
    const Result forced = run({"create", target, "--force"});
    EXPECT_EQ(forced.exitCode, 2);
    EXPECT_TRUE(contains(forced, "--force replaces a file")) << forced.output;

    // A plant whose server functions are of an older build: statements are refused with the
    // way out named, until `upgrade` installs this build's.
    pg::exec(pg::connect(pg::parseAddress(uri)).get(),
             "CREATE OR REPLACE FUNCTION ora_support.version() RETURNS text LANGUAGE sql AS "
             "$$ SELECT 'older'::text $$");
    // The replaced version function is enough to make the plant count as outdated. The same
    // statement is run again after `upgrade`, so the difference between the two results is due to
    // the upgrade alone.
    const Result stale = run({"sql", target, "select count(*) from dual"});
    EXPECT_EQ(stale.exitCode, 1);
    EXPECT_TRUE(contains(stale, "ORA-04065") && contains(stale, "plantdb upgrade")) << stale.output;
    const Result upgraded = run({"upgrade", target});
    EXPECT_EQ(upgraded.exitCode, 0) << upgraded.output;
    EXPECT_TRUE(contains(upgraded, ":***@/" + database)) << upgraded.output;
    const Result current = run({"sql", target, "select count(*) from dual"});
    EXPECT_EQ(current.exitCode, 0) << current.output;
    // A block that only calls a routine processes no rows, as on a file.
    const Result block = run({"sql", target, "begin draxo.pkg_draxo.set_empresa(1); end;"});
    EXPECT_TRUE(contains(block, "0 row(s) processed")) << block.output;
    // No file was created at dbPath in this test; the argument is refused as wrong usage because
    // it is not a server address.
    const Result notServer = run({"upgrade", dbPath});
    EXPECT_EQ(notServer.exitCode, 2);
    EXPECT_TRUE(contains(notServer, "only a plant on a server")) << notServer.output;

    const LogonSettings logon = loadOrCreateLogonSettings(configPath);
    // Failed runs are searched as well as successful ones, since error messages are where an
    // address or a password is easily repeated.
    for (const Result* result : {&created, &again, &forced, &stale, &upgraded}) {
        for (const std::string& secret :
             {std::string("hunter-secret-9"), logon.rolePassword, logon.defaultPassword})
            EXPECT_FALSE(contains(*result, secret)) << result->output;
    }
    // Had the address been taken for a file name, a file called like it would be left behind.
    EXPECT_FALSE(fs::exists(uri)) << "no file of the address's name";
    dropDatabase(*address, database);
}

TEST_F(Cli, WrongUsageExitsWithTwo) {
    // Numbers are tried just past their limits: 1000001 pallets against a maximum of 1000000, 0
    // and 101 lots, and a seed of 18446744073709551616, which is 2 to the power of 64 and so one
    // more than 64 unsigned bits hold. Others, such as 12abc, 1e3 and +5, would pass a lenient
    // parser that stops early or accepts signs and exponents.
    const QStringList wrong[] = {
        {},
        {"destroy", dbPath},
        {"create"},
        {"create", dbPath, "--pallets"},
        {"create", dbPath, "--pallets", "-4"},
        {"create", dbPath, "--lots-per-pallet", "0"},
        {"create", dbPath, "--seed", "12abc"},
        {"create", dbPath, "--seed", "-1"},
        {"create", dbPath, "--seed", "18446744073709551616"},
        {"create", dbPath, "--pallets", "2000000000"},
        {"create", dbPath, "--pallets", "1000001"},
        {"create", dbPath, "--pallets", "abc"},
        {"create", dbPath, "--pallets", "2.5"},
        {"create", dbPath, "--pallets", "1e3"},
        {"create", dbPath, "--pallets", "+5"},
        {"create", dbPath, "--pallets", ""},
        {"create", dbPath, "--lots-per-pallet", "101"},
        {"create", dbPath, dbPath},
        {"sql", dbPath},
        {"sql", dbPath, "select 1 from dual", "--num", "N=abc"},
        {"sql", dbPath, "select 1 from dual", "--date", "D=31/02/2025"},
        {"sql", dbPath, "select 1 from dual", "--verbose"},
    };
    for (const QStringList& args : wrong) {
        SCOPED_TRACE(args.join(' ').toStdString());
        EXPECT_EQ(run(args).exitCode, 2);
    }
    // The arguments are judged before anything is written: none of the `create` lines left a file.
    // The `sql` lines exit with 2 although there is no database at the path, so usage errors come
    // before opening it.
    EXPECT_FALSE(fs::exists(dbPath.toStdString()));
    const Result beyond = run({"create", dbPath, "--pallets", "2000000000"});
    EXPECT_TRUE(contains(beyond, "0 to 1000000"))
        << "the message states the maximum: " << beyond.output;
}

TEST_F(Cli, VersionAndHelpOfEveryCommand) {
    const struct {
        QStringList args;
        const char* shows;
    } cases[] = {
        {{"--version"}, "plantdb 0."},
        {{"--help"}, "plantdb sql FILE"},
        {{"create", "--help"}, "--lots-per-pallet"},
        {{"sql", "--help"}, "--date NAME"},
        {{"upgrade", "--help"}, "data are untouched"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Result r = run(c.args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(contains(r, c.shows)) << r.output;
    }
    EXPECT_FALSE(fs::exists(configPath.toStdString())) << "help writes no settings";
}

TEST_F(Cli, SqlNeverWritesTheSettingsFile) {
    ASSERT_EQ(run({"create", dbPath, "--pallets", "1", "--lots-per-pallet", "1"}).exitCode, 0);
    // The settings written by this `create` match the plant's logon. They are kept so that the
    // permission checks at the end can put back a file that works.
    const QByteArray good = fileBytes(configPath);
    const QString query = "select count(*) from dual";
    ASSERT_EQ(run({"sql", dbPath, query}).exitCode, 0);

    // The garbage case passes its length of 8 explicitly because its first byte is NUL: taken as a
    // C string it would be empty, and an empty content means here that no file is written.
    const struct {
        const char* name;
        QByteArray content;  // empty: no file
        const char* mentions;
    } cases[] = {
        {"missing file", {}, "not found"},
        {"no values", "[database]\n", "database/default_password"},
        {"garbage", QByteArray("\x00\x01\xff[[[=\n", 8), "not UTF-8"},
        {"a value missing", "[database]\ndefault_user=DEMO\ndefault_password=x\n",
         "database/role_password"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the file of the case before, so that the missing-file case really has none and
        // the others start from a new one.
        QFile::remove(configPath);
        if (!c.content.isEmpty()) {
            QFile file(configPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        // Taken after the file is set up and before the run. For the missing file it holds the
        // marker of fileBytes(), so a run that created one would be noticed too.
        const QByteArray before = fileBytes(configPath);
        const Result r = run({"sql", dbPath, query});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(contains(r, configPath.toStdString())) << r.output;
        EXPECT_TRUE(contains(r, c.mentions)) << r.output;
        EXPECT_TRUE(contains(r, "plantdb create")) << "says how to make one: " << r.output;
        EXPECT_EQ(fileBytes(configPath), before) << "left as it was";
    }

    QFile::remove(configPath);
    QFile file(configPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(good);
    // Closing writes out the buffered bytes; the tool, being another process, would otherwise read
    // an incomplete file.
    file.close();
    fs::permissions(configPath.toStdString(), fs::perms::others_read | fs::perms::group_read,
                    fs::perm_options::add);
    // Read access for others draws a warning but the statement still runs. The write bit added
    // next turns the same file into a refusal.
    const Result exposed = run({"sql", dbPath, query});
    EXPECT_EQ(exposed.exitCode, 0) << exposed.output;
    EXPECT_TRUE(contains(exposed, "warning")) << exposed.output;
    EXPECT_TRUE(contains(exposed, "chmod 600")) << exposed.output;
    // Writable by others: anyone could change the logon, so the file is refused.
    fs::permissions(configPath.toStdString(), fs::perms::others_write, fs::perm_options::add);
    const Result writable = run({"sql", dbPath, query});
    EXPECT_EQ(writable.exitCode, 1) << writable.output;
    EXPECT_TRUE(contains(writable, "chmod 600 " + configPath.toStdString())) << writable.output;
}

// A settings file that is there but is not INI text, or that others may change, is the user's
// to mend: `create` refuses it with the cause and leaves it byte for byte. A valid one gets the
// missing values and keeps its comments.
TEST_F(Cli, CreateNeverRewritesASettingsFileItCannotRead) {
    // Begins with the byte order mark of little-endian UTF-16 and then follows each ASCII
    // character with a zero byte, so '[' becomes 5B 00. The length 2 is given explicitly, as for
    // the garbage case below, whose content ends in zero bytes.
    QByteArray utf16("\xff\xfe", 2);
    for (char c : std::string("[database]\r\ndefault_user=JOAO\r\n"))
        utf16 += QByteArray(1, c) + '\0';
    const struct {
        const char* name;
        QByteArray content;
        fs::perms mode;
        const char* mentions;
    } cases[] = {
        {"saved as UTF-16", utf16, fs::perms::owner_read | fs::perms::owner_write, "UTF-16"},
        {"garbage", QByteArray("\x89PNG\r\n\x1a\n\x00\x00", 10),
         fs::perms::owner_read | fs::perms::owner_write, "not UTF-8"},
        {"a note, not settings", "remember to ask Ana for the password\n",
         fs::perms::owner_read | fs::perms::owner_write, "line 1"},
        {"writable by others", "[database]\ndefault_user=JOAO\n",
         fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec & ~fs::perms::others_exec,
         "chmod 600"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(configPath);
        QFile file(configPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        // Set after writing, because the mode of a newly created file depends on the umask. It
        // must be exact, since the run is also checked to leave the permissions as they were.
        fs::permissions(configPath.toStdString(), c.mode);
        const Result r = run({"create", dbPath, "--pallets", "1", "--lots-per-pallet", "1"});
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_TRUE(contains(r, configPath.toStdString())) << r.output;
        EXPECT_TRUE(contains(r, c.mentions)) << r.output;
        EXPECT_EQ(fileBytes(configPath), c.content) << "left as it was";
        EXPECT_EQ(fs::status(configPath.toStdString()).permissions(), c.mode);
        // The settings are checked before the plant is built, so a refusal leaves no database
        // behind.
        EXPECT_FALSE(fs::exists(dbPath.toStdString()));
    }

    QFile::remove(configPath);
    QFile file(configPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Has both comment styles, a key that must survive and a section after [database]. That last
    // section matters: keys simply appended to the end of the file would belong to [printing] and
    // would not be found as database settings.
    file.write(
        "; the plant of the second shift\n[database]\n# the clerk's login\ndefault_user=JOAO\n"
        "\n[printing]\ncopies=2\n");
    file.close();
    fs::permissions(configPath.toStdString(), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(run({"create", dbPath, "--pallets", "1", "--lots-per-pallet", "1"}).exitCode, 0);
    const QByteArray kept = fileBytes(configPath);
    for (const char* line : {"; the plant of the second shift\n", "# the clerk's login\n",
                             "default_user=JOAO\n", "[printing]\ncopies=2\n"})
        EXPECT_TRUE(kept.contains(line)) << line << " in " << kept.toStdString();
    // Loaded without the creating variant, which fills in missing values itself and would hide
    // that `create` had left one out.
    const LogonSettings logon = loadLogonSettings(configPath);
    EXPECT_EQ(logon.defaultUser, "JOAO");
    EXPECT_TRUE(isValidRolePassword(logon.rolePassword));
    EXPECT_EQ(QSettings(configPath, QSettings::IniFormat).value("printing/copies").toInt(), 2)
        << "the new values went into [database]";
    EXPECT_TRUE(ownerOnly(configPath));
}

// Whatever is at the path and is not a regular file is never replaced, --force or not.
TEST_F(Cli, CreateNeverReplacesWhatIsNotARegularFile) {
    const QString plant = dir.filePath("other.db");
    ASSERT_EQ(run({"create", plant, "--pallets", "1", "--lots-per-pallet", "1"}).exitCode, 0);
    // The link case below points at this plant. Its bytes are compared at the end, because
    // following the link would overwrite this file while the link itself still looked unchanged.
    const QByteArray plantBytes = fileBytes(plant);
    struct Case {
        const char* name;
        // Puts the object at the given path and tells whether that worked, so a failed setup stops
        // the test instead of passing for a refusal.
        std::function<bool(const std::string&)> make;
        fs::file_type type;
        const char* says;
    };
    std::vector<Case> cases = {
        {"a FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; },
         fs::file_type::fifo, "is a FIFO"},
        {"a symbolic link to a plant",
         [&](const std::string& p) {
             return ::symlink(plant.toStdString().c_str(), p.c_str()) == 0;
         },
         fs::file_type::symlink, "is a symbolic link"},
        {"a dangling symbolic link",
         [](const std::string& p) { return ::symlink("/nonexistent/plant.db", p.c_str()) == 0; },
         fs::file_type::symlink, "is a symbolic link"},
        {"a folder", [](const std::string& p) { return fs::create_directory(p); },
         fs::file_type::directory, "is a folder"},
    };
    if (::geteuid() == 0)  // the superuser may make a device: the null device's numbers
        cases.push_back({"a character device",
                         [](const std::string& p) {
                             return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
                         },
                         fs::file_type::character, "is a device"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = dir.filePath("target").toStdString();
        // Clears the path for the next object. remove_all deletes a symbolic link itself and does
        // not follow it, so the plant behind the link survives.
        fs::remove_all(target);
        ASSERT_TRUE(c.make(target));
        for (const QStringList& extra : {QStringList{"--force"}, QStringList{}}) {
            const Result r = run(QStringList{"create", QString::fromStdString(target), "--pallets",
                                             "1", "--lots-per-pallet", "1"} +
                                 extra);
            EXPECT_EQ(r.exitCode, 1) << r.output;
            EXPECT_TRUE(contains(r, c.says) && contains(r, "never replaced")) << r.output;
            // symlink_status looks at the link itself; status would follow it and report the
            // plant's regular file, or nothing for the dangling link.
            EXPECT_EQ(fs::symlink_status(target).type(), c.type);
        }
        fs::remove_all(target);
    }
    EXPECT_EQ(fileBytes(plant), plantBytes) << "the link's target is untouched";
}

TEST_F(Cli, SessionsCannotReadThePasswordHashes) {
    ASSERT_EQ(run({"create", dbPath, "--pallets", "1", "--lots-per-pallet", "1"}).exitCode, 0);
    // Reading, counting, deleting and updating are all tried, on both credential tables. The query
    // on papel_concedido at the end shows that the refusal depends on the table and is not
    // general.
    for (const char* sql :
         {"select hash_senha from usuario_banco", "select count(*) from papel_banco",
          "delete usuario_banco", "update papel_banco set salt = null"}) {
        SCOPED_TRACE(sql);
        const Result r = run({"sql", dbPath, sql});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(contains(r, "ORA-01031")) << r.output;
    }
    EXPECT_EQ(run({"sql", dbPath, "select count(*) from papel_concedido"}).exitCode, 0);
}

TEST_F(Cli, ALockHeldElsewhereIsResourceBusy) {
    ASSERT_EQ(run({"create", dbPath, "--pallets", "1", "--lots-per-pallet", "1"}).exitCode, 0);
    // Held by the test process while the tool runs as another one, so the two meet only through
    // SQLite's file locks. The connection has to stay open to the end of the test.
    Connection holder = openConnection(dbPath.toStdString());
    // A writer's exclusive transaction stops other writers; readers go on reading.
    ASSERT_EQ(sqlite3_exec(holder.get(), "BEGIN EXCLUSIVE; DELETE FROM LOTE_ENTRADA", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    const Result write = run({"sql", dbPath, "delete pallet"});
    EXPECT_EQ(write.exitCode, 1);
    EXPECT_TRUE(contains(write, "ORA-00054")) << write.output;
    // Works because of SQLite's write-ahead log, where an exclusive transaction shuts out writers
    // but not readers; in the other journal modes this read would be blocked as well.
    EXPECT_EQ(run({"sql", dbPath, "select count(*) from pallet"}).exitCode, 0);
    // A connection in exclusive locking mode keeps everyone out, from the logon on.
    ASSERT_EQ(sqlite3_exec(holder.get(),
                           "COMMIT; PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Setting the locking mode takes no lock by itself. The empty exclusive transaction after it
    // acquires one, and in this mode SQLite keeps it past the COMMIT, so here even a plain count
    // fails.
    const Result read = run({"sql", dbPath, "select count(*) from pallet"});
    EXPECT_EQ(read.exitCode, 1);
    EXPECT_TRUE(contains(read, "ORA-00054")) << read.output;
}

TEST_F(Cli, ReadOnlyFolderIsOpenedForReading) {
    ASSERT_EQ(run({"create", dbPath, "--pallets", "3", "--lots-per-pallet", "1"}).exitCode, 0);
    // The superuser writes everywhere: it runs the tool as the unprivileged user instead.
    QString program = PLANTDB_CLI;
    QStringList prefix;
    // setpriv takes the user and group options first and then the command to run, so the tool's
    // path ends the prefix and its own arguments follow. Both files were created for their owner
    // alone, so the other user needs the read bit; a write bit on the settings file would make the
    // tool refuse it.
    if (::geteuid() == 0) {
        program = QStandardPaths::findExecutable("setpriv");
        if (program.isEmpty()) GTEST_SKIP() << "running as the superuser without setpriv";
        prefix = {"--reuid=65534", "--regid=65534", "--clear-groups", PLANTDB_CLI};
        for (const QString& file : {configPath, dbPath})
            fs::permissions(file.toStdString(), fs::perms::others_read, fs::perm_options::add);
    }
    // Nobody gets the write bit on the folder, so no journal can be created beside the plant. The
    // execute bits remain, because without them the files inside could not be reached.
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                          fs::perms::others_exec;
    fs::permissions(dir.path().toStdString(), readOnly);
    const Result read =
        run(prefix + QStringList{"sql", dbPath, "select count(*) from pallet"}, program);
    const Result write = run(prefix + QStringList{"sql", dbPath, "delete pallet"}, program);
    // Given back before the checks: the temporary folder cannot be emptied by an ordinary user
    // while it is not writable.
    fs::permissions(dir.path().toStdString(), fs::perms::owner_all);
    EXPECT_EQ(read.exitCode, 0) << read.output;
    EXPECT_TRUE(contains(read, "\n3\n")) << read.output;
    EXPECT_EQ(write.exitCode, 1);
    EXPECT_TRUE(contains(write, "ORA-16000")) << write.output;
}

TEST_F(Cli, InterruptedCreateLeavesNothingBehind) {
    ASSERT_EQ(run({"create", dbPath, "--pallets", "1", "--lots-per-pallet", "1"}).exitCode, 0);
    // The signals must leave this earlier plant byte for byte, although --force would allow its
    // replacement once the new one was complete.
    const QByteArray old = fileBytes(dbPath);
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        QProcess process;
        // Asks for the largest number of pallets allowed, so that the run is still writing when
        // the signal arrives.
        start(process, {"create", dbPath, "--pallets", "1000000", "--force"});
        ASSERT_TRUE(process.waitForStarted());
        // Wait until the partial file is being written, then interrupt.
        bool writing = false;
        // Looks up to 200 times at intervals of 25 ms, about five seconds. A signal sent before
        // the partial file exists would leave nothing to clean up and prove nothing.
        for (int k = 0; k < 200 && !writing; ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            for (const auto& entry : fs::directory_iterator(dir.path().toStdString()))
                writing = writing ||
                          entry.path().filename().string().find("partial") != std::string::npos;
        }
        ASSERT_TRUE(writing);
        ::kill(static_cast<pid_t>(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_NE(process.exitCode(), 0);
        for (const auto& entry : fs::directory_iterator(dir.path().toStdString()))
            EXPECT_EQ(entry.path().filename().string().find("partial"), std::string::npos)
                << entry.path();
        EXPECT_EQ(fileBytes(dbPath), old) << "the old plant is kept";
    }
}

// A `create` killed outright cannot clean up: the next `create` of the same file removes what it
// left (the partial file and its journals, password hashes in them), but never the files of a
// run that is still alive.
TEST_F(Cli, TheNextCreateRemovesAKilledRunsLeftoversOnly) {
    QProcess process;
    start(process, {"create", dbPath, "--pallets", "1000000"});
    ASSERT_TRUE(process.waitForStarted());
    // Lists the folder anew on each call. The names are sorted because directory order is
    // unspecified and the last check compares whole lists.
    auto partials = [&] {
        QStringList names;
        for (const auto& entry : fs::directory_iterator(dir.path().toStdString()))
            if (entry.path().filename().string().find(".partial-") != std::string::npos)
                names << QString::fromStdString(entry.path().filename().string());
        names.sort();
        return names;
    };
    // Waits up to about ten seconds (400 times 25 ms) for two files, so that the kill leaves a
    // journal as well as the partial file.
    for (int k = 0; k < 400 && partials().size() < 2; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_GE(partials().size(), 2) << "the partial file and its journal";
    ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
    ASSERT_TRUE(process.waitForFinished(30000));
    // SIGKILL cannot be caught, so the files are still there. Without this check the clean-up
    // below could pass with nothing to remove.
    ASSERT_FALSE(partials().isEmpty());
    // A run that lives (this process stands for it) keeps its files.
    const QString live = "plant.db.partial-" + QString::number(::getpid());
    for (const QString& suffix : {"", "-wal"}) {
        QFile file(dir.filePath(live + suffix));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Needs no --force: the killed run had only its partial files, and nothing stood at dbPath
    // yet.
    const Result again = run({"create", dbPath, "--pallets", "1", "--lots-per-pallet", "1"});
    EXPECT_EQ(again.exitCode, 0) << again.output;
    EXPECT_EQ(partials(), QStringList({live, live + "-wal"}));
}

// A damaged plant is named as such, with its path; no message carries a statement of the
// server's own (the logon reads the credential table first).
TEST_F(Cli, ADamagedPlantIsNamedWithoutInternalStatements) {
    ASSERT_EQ(run({"create", dbPath, "--pallets", "20", "--lots-per-pallet", "2"}).exitCode, 0);
    QFile file(dbPath);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Leaves the first 8192 bytes alone and overwrites the rest without changing the file's size.
    // The file is thus still recognised as a database, and the damage shows only when a table is
    // read.
    const qint64 keep = 2 * 4096;  // the header page and the schema's
    ASSERT_GT(file.size(), keep);
    file.seek(keep);
    file.write(QByteArray(static_cast<int>(file.size() - keep), '\xA5'));
    file.close();
    const Result r = run({"sql", dbPath, "select count(*) from pallet"});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_TRUE(contains(r, "ORA-01578")) << r.output;
    EXPECT_TRUE(contains(r, dbPath.toStdString())) << r.output;
    // The search is case-sensitive and the statement above is in lower case, so an upper-case
    // SELECT in the output could only come from a statement of the server's own.
    for (const char* internal : {"SELECT", "HASH_SENHA", "USUARIO_BANCO", "malformed"})
        EXPECT_FALSE(contains(r, internal)) << r.output;
}

// Opening a file that is no plant refuses it and leaves nothing beside it; a plant that may
// only be read is read without journal files of this process left beside it.
TEST_F(Cli, OpeningLeavesNoJournalFilesBehind) {
    ASSERT_EQ(run({"create", dbPath, "--pallets", "2", "--lots-per-pallet", "1"}).exitCode, 0);
    // Hidden files are included, so a dot file left by the tool would count too. Sorting by name
    // makes two listings comparable.
    auto names = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); };
    // The garbage case gives its length of 18 because it contains a zero byte, where a C string
    // would end and lose the last two bytes.
    const struct {
        const char* name;
        QByteArray content;
    } notPlants[] = {
        {"garbage", QByteArray("\x13\x37garbage header\x00\xff", 18)},
        {"empty", {}},
        {"text", "Pallets of the night shift\n"},
    };
    for (const auto& c : notPlants) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString(c.name) + ".db");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        // Taken once the file itself exists, so any difference after the run is something that the
        // tool left.
        const QStringList before = names();
        const Result r = run({"sql", path, "select 1 from dual"});
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_TRUE(contains(r, "not a plant database file")) << r.output;
        EXPECT_EQ(names(), before);
        EXPECT_EQ(fileBytes(path), c.content);
    }

    // Another user's plant, readable but not writable, in a folder everyone may write.
    QString program = PLANTDB_CLI;
    QStringList prefix;
    if (::geteuid() == 0) {
        program = QStandardPaths::findExecutable("setpriv");
        if (program.isEmpty()) GTEST_SKIP() << "running as the superuser without setpriv";
        prefix = {"--reuid=65534", "--regid=65534", "--clear-groups", PLANTDB_CLI};
        fs::permissions(configPath.toStdString(), fs::perms::others_read, fs::perm_options::add);
    }
    // The plant is read-only for everyone but its folder is writable by all. Journal files could
    // therefore be created there, and their absence is due to how the tool opens the plant, not to
    // missing permission.
    fs::permissions(dbPath.toStdString(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir.path().toStdString(), fs::perms::all);
    const QStringList before = names();
    const Result read =
        run(prefix + QStringList{"sql", dbPath, "select count(*) from pallet"}, program);
    // Closes the folder to other users again before the results are checked.
    fs::permissions(dir.path().toStdString(), fs::perms::owner_all);
    EXPECT_EQ(read.exitCode, 0) << read.output;
    EXPECT_TRUE(contains(read, "\n2\n")) << read.output;
    EXPECT_EQ(names(), before) << "no -wal or -shm of the reader";
}

}  // namespace
}  // namespace plantdb::test
