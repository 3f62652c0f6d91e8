// The host side: hand-over rows, loading the module with dlopen, and the batch run end to end.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <sqlite3.h>

#include "host/host_session.h"
#include "host/module_loader.h"
#include "host/options.h"
#include "plantdb/database.h"
#include "plantdb/postgresql/server_connection.h"
#include "plantdb/postgresql/server_plant.h"
#include "plantdb/sqlite/plant_server.h"
#include "platform/db/postgresql/dialect_support.h"
#include "platform/db/sqlite/server_extension.h"

namespace {

constexpr const char* kUser = "OPERADOR";
constexpr const char* kPassword = "senha-do-operador";

class Host : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString db = dir.filePath("plant.db");
    QString config = dir.filePath("palletreport.ini");
    plantdb::PlantServer server;

    void SetUp() override {
        platform::db::sqlite::setServerExtension(&server);
        plantdb::GeneratorOptions o;
        o.users = {{kUser, kPassword, {}}};
        o.rolePassword = "ROLEPASSWORD00000000000000001";
        o.passwordIterations = 2;
        plantdb::createDatabase(db.toStdString(), o);
        writeConfig(kPassword);
    }
    void TearDown() override { platform::db::sqlite::setServerExtension(nullptr); }

    void writeConfig(const QString& password) {
        QSettings ini(config, QSettings::IniFormat);
        ini.setValue("database/default_user", kUser);
        ini.setValue("database/default_password", password);
        ini.sync();
    }

    HostOptions options() const { return {db, kUser, kPassword, 2, 1}; }

    std::pair<int, QString> runHost() {
        return run({"--db", db, "--batch", "--module", MODULE_LIBRARY});
    }

    // The host with `arguments`, its output and errors merged. With `staleDisplay`, DISPLAY
    // names a display that does not exist and QT_QPA_PLATFORM is unset; `workDir` is the
    // working folder.
    std::pair<int, QString> run(const QStringList& arguments, bool staleDisplay = false,
                                const QString& workDir = QString()) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        start(p, arguments, staleDisplay, workDir);
        return finish(p);
    }

    // The host started as run() starts it (under `runAs`, setpriv's arguments, when set), with
    // its channels apart.
    void start(QProcess& p, const QStringList& arguments, bool staleDisplay = false,
               const QString& workDir = QString()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PALLETREPORT_CONFIG", config);
        env.insert("LC_ALL", "C");
        env.remove("XDG_RUNTIME_DIR");  // as outside a login session
        if (staleDisplay) {
            env.insert("DISPLAY", ":97");
            env.remove("QT_QPA_PLATFORM");
            env.remove("WAYLAND_DISPLAY");
        } else {
            env.insert("QT_QPA_PLATFORM", "offscreen");
        }
        p.setProcessEnvironment(env);
        if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
        if (runAs.isEmpty())
            p.start(HOST_PROGRAM, arguments);
        else
            p.start(QStandardPaths::findExecutable("setpriv"),
                    runAs + QStringList{HOST_PROGRAM} + arguments);
    }

    static std::pair<int, QString> finish(QProcess& p) {
        p.waitForFinished(300000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAll())};
    }

    QStringList runAs;

    QStringList filesInDir() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    }
};

}  // namespace

TEST_F(Host, HandOverRowsCarryNoPasswordAndStayUncommitted) {
    HostSession session(options());
    session.writeHandOver();
    platform::db::RowCache rows;
    session.connection().execute("select name, c_value from draxo.draxo_session order by n_value",
                                 {}, &rows);
    QStringList names;
    for (int r = 0; r < rows.rowCount(); ++r) {
        names << QString::fromStdString(std::string(rows.text(r, 0)));
        EXPECT_NE(std::string(rows.text(r, 1)), kPassword);
    }
    EXPECT_EQ(names, QStringList({"*BDE*SERVER NAME", "*BDE*USER NAME", "*BDE*LANGUAGE",
                                  "*BDE*DEFAULT COMPANY"}));
    EXPECT_TRUE(session.connection().inTransaction());
    auto other = platform::db::openConnection({"ORACLE", db.toStdString(), kUser, kPassword});
    other->execute("select count(*) from draxo.draxo_session", {}, &rows);
    EXPECT_EQ(rows.integer(0, 0), 0) << "another session does not see uncommitted rows";
}

TEST_F(Host, ModuleExportsLoadWithDlopen) {
    ModuleLoader module(MODULE_LIBRARY);
    ASSERT_NE(module.DBSync, nullptr);
    ASSERT_NE(module.Ex_F_RRelacaoGeralPallets, nullptr);
    ASSERT_NE(module.LibExit, nullptr);
    HostSession session(options());
    session.writeHandOver();
    EXPECT_THROW(module.DBSync(0, session.handle() + 1, 0), std::exception)
        << "an unknown handle is refused";
    module.DBSync(0, session.handle(), 0);
    platform::db::RowCache rows;
    session.connection().execute("select count(*) from draxo.draxo_session", {}, &rows);
    EXPECT_EQ(rows.integer(0, 0), 0)
        << "the module read and deleted the rows through the host's connection";
    // The hand-over transaction ends: a second session writes beside the host's window.
    session.endHandOver();
    EXPECT_FALSE(session.connection().inTransaction());
    auto other = platform::db::openConnection({"ORACLE", db.toStdString(), kUser, kPassword});
    const auto started = std::chrono::steady_clock::now();
    other->execute("update draxo.draxo_session set c_value = c_value where 1 = 0", {}, nullptr);
    other->commit();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1))
        << "no wait for the host's lock";
    module.LibExit();
}

// Another session holding the plant's write lock: the report, which only reads, runs beside
// it; the hand-over rows of a window wait for the lock as any statement does, instead of
// failing at once.
TEST_F(Host, BesideAWriterTheReportReadsAndTheHandOverWaits) {
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(db.toUtf8().constData(), &holder), SQLITE_OK);
    auto hold = [&] {
        return sqlite3_exec(holder, "BEGIN IMMEDIATE; DELETE FROM LOTE_ENTRADA WHERE 1 = 0",
                            nullptr, nullptr, nullptr);
    };
    ASSERT_EQ(hold(), SQLITE_OK);
    auto [code, output] =
        run({"--db", db, "--module", MODULE_LIBRARY, "--pdf", dir.filePath("beside.pdf")});
    EXPECT_EQ(code, 0) << qPrintable(output);

    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    });
    std::tie(code, output) = runHost();
    release.join();
    EXPECT_EQ(code, 0) << qPrintable(output);
    sqlite3_close(holder);
}

// The report reads the plant and writes nothing into it: it runs on a plant file this user may
// only read (in a folder it may write, and in one it may not), the plant left as it was and no
// journal files beside it. The window's hand-over needs to write.
TEST_F(Host, TheReportRunsOnAPlantItMayOnlyRead) {
    namespace fs = std::filesystem;
    if (::geteuid() == 0) {  // the superuser writes everywhere: the unprivileged user runs it
        if (QStandardPaths::findExecutable("setpriv").isEmpty())
            GTEST_SKIP() << "running as the superuser without setpriv";
        runAs = {"--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    const QString out = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));
    fs::permissions(out.toStdString(), fs::perms::all);
    fs::permissions(config.toStdString(), fs::perms::others_read, fs::perm_options::add);
    const QByteArray plant = [&] {
        QFile f(db);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const auto searchable = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    const struct {
        const char* name;
        fs::perms folder;
    } cases[] = {
        {"a read-only file in a folder anyone may write", fs::perms::all},
        {"a read-only file in a read-only folder", readOnly | searchable},
    };
    fs::permissions(db.toStdString(), readOnly);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = out + "/" + QString::number(&c - cases) + ".pdf";
        fs::permissions(dir.path().toStdString(), c.folder);
        auto [code, output] = run({"--db", db, "--module", MODULE_LIBRARY, "--pdf", pdf, "--xlsx",
                                   pdf.chopped(3) + "xlsx"});
        auto [window, windowOutput] = runHost();
        fs::permissions(dir.path().toStdString(), fs::perms::owner_all);
        EXPECT_EQ(code, 0) << qPrintable(output);
        EXPECT_TRUE(QFileInfo(pdf).size() > 0);
        EXPECT_EQ(window, 1) << qPrintable(windowOutput);
        EXPECT_TRUE(windowOutput.contains("ORA-16000")) << qPrintable(windowOutput);
        EXPECT_EQ(filesInDir(), QStringList({"palletreport.ini", "plant.db"}));
        QFile f(db);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly) && f.readAll() == plant) << "the plant unchanged";
    }
}

// A value the report cannot take, or outputs naming one file, is refused before the host logs
// on: a wrong password never shows, nothing is written.
TEST_F(Host, OptionValuesAreCheckedBeforeLoggingOn) {
    writeConfig("wrong-password");
    const QString pdf = dir.filePath("um.pdf");  // the report of yesterday, and a link to it
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    ASSERT_TRUE(QFile::link(pdf, dir.filePath("link.xlsx")));
    const struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{"--status", "ATIVO"}, "--status: \"ATIVO\" is none of COMPLETO, INCOMPLETO, VAGO, TODOS"},
        {{"--opcao", "X"}, "--opcao: \"X\" is none of D, F"},
        {{"--enderecos", "Z"}, "--enderecos"},
        {{"--ativas", "2"}, "--ativas"},
        {{"--xlsx", pdf}, "name the same file"},
        {{"--xlsx", dir.path() + "/../" + QFileInfo(dir.path()).fileName() + "/./um.pdf"},
         "name the same file"},
        {{"--xlsx", dir.filePath("link.xlsx")}, "name the same file"},
        {{"--bogus"}, "Unknown option 'bogus'"},
        {{"--xlsx"}, "Missing value after '--xlsx'"},
    };
    const QStringList before = filesInDir();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        auto [code, output] =
            run(QStringList{"--db", db, "--module", MODULE_LIBRARY, "--pdf", pdf} + c.arguments);
        EXPECT_EQ(code, 2);
        EXPECT_TRUE(output.contains(c.message)) << qPrintable(output);
        EXPECT_FALSE(output.contains("ORA-")) << qPrintable(output);
        EXPECT_EQ(filesInDir(), before);
    }
    auto [code, output] = run({"--db", db, "--module", MODULE_LIBRARY, "--pdf", pdf, "--status",
                               " completo ", "--opcao", "d"});
    EXPECT_TRUE(output.contains("ORA-01017")) << "accepted as the module reads them";
}

// The runs without windows print on standard error only what is theirs, also where Qt would
// tell of its own (no runtime folder, a platform that cannot raise a window).
TEST_F(Host, RunsWithoutWindowsKeepQtsNotesOffStandardError) {
    for (const QStringList& mode :
         {QStringList{"--batch"}, QStringList{"--pdf", dir.filePath("q.pdf")}}) {
        SCOPED_TRACE(mode.join(' ').toStdString());
        QProcess p;
        start(p, QStringList{"--db", db, "--module", MODULE_LIBRARY} + mode);
        p.waitForFinished(300000);
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()), QString());
    }
}

TEST_F(Host, BatchRunEndToEnd) {
    auto [code, output] = runHost();
    EXPECT_EQ(code, 0) << qPrintable(output);
    EXPECT_TRUE(output.contains("synchronised with the host's session")) << qPrintable(output);
    EXPECT_TRUE(output.contains("LibExit done")) << qPrintable(output);
    EXPECT_FALSE(output.contains(kPassword));

    writeConfig("wrong-password");
    std::tie(code, output) = runHost();
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(output.contains("ORA-01017")) << qPrintable(output);
    EXPECT_FALSE(output.contains("wrong-password"));
}

// The plant as a file manager or the desktop entry passes it (one argument), or, with none, the
// one the settings name; more than one is refused.
TEST_F(Host, ThePlantWithoutDbComesFromTheArgumentOrTheSettings) {
    auto [code, output] = run({db, "--batch", "--module", MODULE_LIBRARY});
    EXPECT_EQ(code, 0) << qPrintable(output);

    std::tie(code, output) = run({"--batch", "--module", MODULE_LIBRARY});
    EXPECT_EQ(code, 2) << qPrintable(output);
    EXPECT_TRUE(output.contains("database/server_name")) << qPrintable(output);

    {
        QSettings ini(config, QSettings::IniFormat);
        ini.setValue("database/server_name", db);
    }
    std::tie(code, output) = run({"--batch", "--module", MODULE_LIBRARY});
    EXPECT_EQ(code, 0) << qPrintable(output);
    EXPECT_TRUE(output.contains("Logged on to " + QFileInfo(db).absoluteFilePath()))
        << qPrintable(output);

    std::tie(code, output) = run({db, db, "--batch", "--module", MODULE_LIBRARY});
    EXPECT_EQ(code, 2) << qPrintable(output);
    std::tie(code, output) = run({db, "--db", db, "--batch", "--module", MODULE_LIBRARY});
    EXPECT_EQ(code, 2) << qPrintable(output);
}

namespace {

QString tool(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A number as the report prints it, as a plain number. The host runs with LC_ALL=C, a system
// without formats, so it prints Brazilian Portuguese ones: "1.234,50".
double printed(const QString& text) {
    bool ok = false;
    const double value = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(text, &ok);
    EXPECT_TRUE(ok) << qPrintable(text);
    return value;
}

}  // namespace

// The report written without a window, no display (a stale one) and the module found by a
// relative path: its text carries the header, every chamber of the plant and a grand total
// equal to an independent aggregate of the same plant; the workbook's cells are typed.
TEST_F(Host, BatchPdfAndWorkbookOfTheReport) {
    const QString pdf = dir.filePath("relacao.pdf");
    const QString xlsx = dir.filePath("relacao.xlsx");
    const QFileInfo module(MODULE_LIBRARY);
    auto [code, output] = run({"--db", db, "--module", module.fileName(), "--pdf", pdf, "--xlsx",
                               xlsx, "--enderecos", "T", "--ativas", "0"},
                              true, module.absolutePath());
    ASSERT_EQ(code, 0) << qPrintable(output);
    EXPECT_TRUE(output.contains("written to " + pdf)) << qPrintable(output);
    EXPECT_EQ(filesInDir(),
              QStringList({"palletreport.ini", "plant.db", "relacao.pdf", "relacao.xlsx"}))
        << "no temporary left";

    const QString text = tool("pdftotext", {"-layout", pdf, "-"});
    if (text.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
    for (const char* header :
         {"Relação Geral de Pallets", "Empresa:", "Situação:", "TODOS",
          "Listar Endereços:", "por Faixa de Validade", "Inicial", "Final", "Usuário: OPERADOR"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(header))) << header;

    auto connection = platform::db::openConnection({"ORACLE", db.toStdString(), kUser, kPassword});
    platform::db::RowCache rows;
    // The chambers of company 1's pallets (and of the pallets without a warehouse company).
    connection->execute(
        "select nvl(ca.descricao, 'NÃO ENDEREÇADAS') from draxo_pcp.pallet pa, "
        "draxo_pcp.lote_entrada l, "
        "draxo_mat.endereco_almoxarifado e, draxo_mat.almoxarifado a, draxo_mat.camara ca "
        "where l.id_pallet = pa.id_pallet and pa.id_endereco_almoxarifado = "
        "e.id_endereco_almoxarifado(+) "
        "and e.id_camara = ca.id_camara(+) and e.codigo_almoxarifado = a.codigo_almoxarifado(+) "
        "and nvl(a.codigo_empresa, 1) = 1 group by nvl(ca.descricao, 'NÃO ENDEREÇADAS')",
        {}, &rows);
    ASSERT_GT(rows.rowCount(), 1);
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString camara = QString::fromStdString(std::string(rows.text(r, 0)));
        EXPECT_TRUE(text.contains(QString::fromUtf8("Câmara: ") + camara)) << camara.toStdString();
    }
    // Company 1 and the pallets without a warehouse company, every lot, one row per pallet.
    connection->execute(
        "select count(*), sum(q), sum(peso) from (select pa.id_pallet, count(l.quantidade) q, "
        "round(sum(l.peso), 2) + round(sum(l.tara_total), 2) peso from draxo_pcp.pallet pa, "
        "draxo_pcp.lote_entrada l, draxo_mat.endereco_almoxarifado e, draxo_mat.almoxarifado a "
        "where l.id_pallet = pa.id_pallet and pa.id_endereco_almoxarifado = "
        "e.id_endereco_almoxarifado(+) "
        "and e.codigo_almoxarifado = a.codigo_almoxarifado(+) and nvl(a.codigo_empresa, 1) = 1 "
        "group by pa.id_pallet)",
        {}, &rows);
    const QRegularExpression total(R"(TOTAL\s+([-\d.]+)\s+([-\d,.]+))");
    QRegularExpressionMatch last;
    for (auto it = total.globalMatch(text); it.hasNext();) last = it.next();
    ASSERT_TRUE(last.hasMatch()) << qPrintable(text.left(3000));
    const int64_t pallets = rows.integer(0, 0);
    EXPECT_EQ(printed(last.captured(1)), rows.real(0, 1));
    EXPECT_NEAR(printed(last.captured(2)), rows.real(0, 2), 0.005);

    const QString info = tool("pdfinfo", {pdf});
    EXPECT_TRUE(
        info.contains(QRegularExpression(QString::fromUtf8("Title:\\s+Relação Geral de Pallets"))))
        << qPrintable(info);
    connection->execute("select razao_social from draxo_fis.empresa where codigo_empresa = 1", {},
                        &rows);
    const QString company = QString::fromStdString(std::string(rows.text(0, 0)));
    EXPECT_TRUE(tool("pdfinfo", {"-meta", pdf}).contains("<dc:creator><rdf:Seq><rdf:li>" + company))
        << "the company as author";
    EXPECT_FALSE(info.contains("Report")) << "no internal names";

    // The workbook: a header row of texts, then numbers as numbers, dates as dated numbers.
    const QString sheet = tool("unzip", {"-p", xlsx, "xl/worksheets/sheet1.xml"});
    if (sheet.isEmpty()) GTEST_SKIP() << "unzip is not installed";
    auto cell = [&](const QString& ref) {
        const QRegularExpression c("<c r=\"" + ref + "\"([^>]*)>(?:<v>([^<]*)</v>)?");
        return c.match(sheet);
    };
    for (const char* ref : {"A1", "B1", "F1", "G1", "H1", "J1"})
        EXPECT_TRUE(cell(ref).captured(1).contains("t=\"s\"")) << ref;
    EXPECT_FALSE(cell("B2").captured(1).contains("t=")) << "pallet as a number";
    EXPECT_GT(cell("B2").captured(2).toDouble(), 0);
    EXPECT_FALSE(cell("F2").captured(1).contains("t=")) << "quantity as a number";
    // The report's dates are days: whole day numbers in a dd/mm/yyyy style.
    const QString styles = tool("unzip", {"-p", xlsx, "xl/styles.xml"});
    const QString style =
        QRegularExpression("s=\"(\\d+)\"").match(cell("H2").captured(1)).captured(1);
    ASSERT_FALSE(style.isEmpty()) << "a date: a number with a date style";
    const QStringList formats =
        QRegularExpression("<cellXfs[^>]*>(.*?)</cellXfs>").match(styles).captured(1).split("<xf ");
    const QString format = QRegularExpression("numFmtId=\"(\\d+)\"")
                               .match(formats.value(style.toInt() + 1))
                               .captured(1);
    EXPECT_TRUE(styles.contains("<numFmt numFmtId=\"" + format + "\" formatCode=\"dd/mm/yyyy\"/>"))
        << qPrintable(styles);
    for (const char* ref : {"H2", "I2", "H3", "I3"}) {
        const double day = cell(ref).captured(2).toDouble();
        EXPECT_GT(day, 40000) << ref << ": a day number";
        EXPECT_EQ(day, std::floor(day)) << ref << ": no time of day";
    }
    EXPECT_TRUE(cell("J2").captured(1).contains("t=\"s\"")) << "status as text";
    const int linhas = static_cast<int>(sheet.count("<row "));
    EXPECT_EQ(linhas, pallets + 1) << "one row per pallet under one header row";
    const QString core = tool("unzip", {"-p", xlsx, "docProps/core.xml"});
    EXPECT_TRUE(core.contains("<dc:creator>" + company + "</dc:creator>")) << qPrintable(core);
    EXPECT_TRUE(core.contains(QString::fromUtf8("<dc:title>Relação Geral de Pallets</dc:title>")))
        << qPrintable(core);
}

TEST_F(Host, BadOptionsFailWithAMessageAndWriteNothing) {
    const QString pdf = dir.filePath("nada.pdf");
    struct Case {
        QStringList arguments;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{"--produto", "abc"}, "--produto: \"abc\" is not a whole number"},
        {{"--camara", "1.5"}, "--camara: \"1.5\" is not a whole number"},
        {{"--language", "7"}, "--language: \"7\" is not a whole number from 1 to 3"},
        {{"--company", "abc"}, "--company"},
        {{"--company", "2000000000"}, "--company"},
        {{"--status", "CHEIO"}, "COMPLETO, INCOMPLETO, VAGO, TODOS"},
        {{"--opcao", "X"}, "opcao"},
        {{"--produto", "999999"}, "Produto não cadastrado no Sistema!"},
        {{"--camara", "999999"}, "Câmara não cadastrada no Sistema!"},
        {{"--producao", "31/01/2024:01/01/2024"}, "Data de Produção inicial maior que a final!"},
        {{"--validade", "2024-01-01:2024-01-31"}, "Data de Validade inválida!"},
        {{"--empresa", "77"}, "Empresa 77"},
        {{"--cor", "azul"}, "Unknown option 'cor'"},
        {{"--locale", "xx_QQ"}, "unknown locale xx_QQ"},
    };
    const QStringList before = filesInDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        auto [code, output] =
            run(QStringList{"--db", db, "--module", MODULE_LIBRARY, "--pdf", pdf} + c.arguments);
        EXPECT_NE(code, 0);
        EXPECT_TRUE(output.contains(QString::fromUtf8(c.message))) << qPrintable(output);
        EXPECT_EQ(filesInDir(), before);
    }
    // An output that cannot be written: the cause, and the old file as it was.
    QFile old(dir.filePath("velho.xlsx"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("velho");
    old.close();
    auto [code, output] =
        run({"--db", db, "--module", MODULE_LIBRARY, "--pdf", dir.filePath("sem/pasta.pdf")});
    EXPECT_NE(code, 0);
    // The system's cause, in the module's language (Portuguese by default).
    EXPECT_TRUE(output.contains(QString::fromUtf8("Não existe o arquivo ou pasta")))
        << qPrintable(output);
    std::tie(code, output) = run({"--db", db, "--module", MODULE_LIBRARY, "--xlsx", "/dev/full"});
    EXPECT_NE(code, 0);
    EXPECT_TRUE(output.contains("not a regular file")) << qPrintable(output);
}

TEST(HostLocale, TheOptionThenTheSystemThenBrazilianPortuguese) {
    struct Case {
        const char* name;
        const char* given;
        QLocale system;
        const char* want;  // locale name; empty: an error
    } cases[] = {
        {"the system's formats", "", QLocale(QLocale::German, QLocale::Germany), "de_DE"},
        {"a system without formats gets the plant's country's", "", QLocale::c(), "pt_BR"},
        {"the option wins over the system", "en_US", QLocale(QLocale::German, QLocale::Germany),
         "en_US"},
        {"and over a system without formats", "es_ES", QLocale::c(), "es_ES"},
        {"C on purpose", "C", QLocale(QLocale::German, QLocale::Germany), "C"},
        {"an unknown language", "xx_QQ", QLocale::c(), ""},
        {"not a locale name at all", "pt_BR; rm -rf", QLocale::c(), ""},
        {"a language code alone", "pt", QLocale::c(), "pt_BR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const host::LocaleChoice got = host::hostLocale(QString::fromUtf8(c.given), c.system);
        if (*c.want) {
            EXPECT_TRUE(got.error.isEmpty()) << qPrintable(got.error);
            EXPECT_EQ(got.locale.name().toStdString(), c.want);
        } else {
            EXPECT_FALSE(got.error.isEmpty());
        }
    }
}

// The host reads its login through the plant's one reader of the settings file, and says why
// there is none, without ever writing the file.
TEST_F(Host, SettingsWithoutALoginFailWithTheCause) {
    struct Case {
        const char* name;
        QByteArray ini;  // nullptr: no file at all
        const char* cause;
    };
    const Case cases[] = {
        {"no file", QByteArray(), "settings file not found"},
        {"no user", "[database]\ndefault_password=x\n", "lacks database/default_user"},
        {"a user name the server cannot have", "[database]\ndefault_user=1 drop\n",
         "is not a valid user name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(config);
        if (!c.ini.isNull()) {
            QFile file(config);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.ini);
        }
        const QByteArray before = c.ini;
        auto [code, output] = run({"--db", db, "--batch", "--module", MODULE_LIBRARY});
        EXPECT_EQ(code, 2) << qPrintable(output);
        EXPECT_TRUE(output.contains("no logon in " + config)) << qPrintable(output);
        EXPECT_TRUE(output.contains(c.cause)) << qPrintable(output);
        QFile file(config);
        EXPECT_EQ(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), before)
            << "the file as it was";
    }
}

TEST_F(Host, HelpAndVersionNeedNoDisplay) {
    auto [code, output] = run({"--help"}, true);
    EXPECT_EQ(code, 0) << qPrintable(output);
    for (const char* option :
         {"--pdf", "--xlsx", "--produto", "--validade", "--enderecos", "--version"})
        EXPECT_TRUE(output.contains(option)) << option;
    std::tie(code, output) = run({"--version"}, true);
    EXPECT_EQ(code, 0) << qPrintable(output);
    EXPECT_TRUE(output.contains(QRegularExpression("palletreport-host \\d+\\.\\d+")))
        << qPrintable(output);
}

// The batch report from a plant on the PostgreSQL server is the one the file plant of the same
// seed gives: the same PDF text and the same workbook rows, for the defaults and for a filtered
// run with several rows per pallet.
TEST_F(Host, BatchReportFromTheServerIsTheFilePlants) {
    const char* admin = std::getenv("PALLET_PG_URI");
    if (!admin || !*admin)
        GTEST_SKIP() << "the PostgreSQL suites need PALLET_PG_URI (scripts/test.sh sets it)";
    // A user of its own: logins are the whole server's, and other suites' plants reset theirs.
    constexpr const char* kEmitter = "EMISSOR";
    constexpr const char* kEmitterPassword = "senha-do-emissor";
    plantdb::GeneratorOptions o;
    o.users = {{kEmitter, kEmitterPassword, {}}};
    o.rolePassword = "ROLEPASSWORD00000000000000001";
    o.passwordIterations = 2;
    const QString file = dir.filePath("same-seed.db");
    plantdb::createDatabase(file.toStdString(), o);

    plantdb::pg::Options options = plantdb::pg::parseAddress(admin);
    const std::string database = "host_" + std::to_string(::getpid());
    options["dbname"] = database;
    std::string owner, server;
    for (const auto& [key, value] : options) {
        owner += key + "='" + value + "' ";
        if (key != "user" && key != "password") server += key + "='" + value + "' ";
    }
    plantdb::createServerPlant(owner, o, platform::db::postgresql::installDialectSupport);
    struct Drop {
        std::string admin, database;
        ~Drop() {
            plantdb::pg::Connection c = plantdb::pg::connect(plantdb::pg::parseAddress(admin));
            plantdb::pg::exec(c.get(), "DROP DATABASE IF EXISTS " +
                                           plantdb::pg::identifier(c.get(), database) +
                                           " WITH (FORCE)");
        }
    } drop{admin, database};

    {
        QSettings ini(config, QSettings::IniFormat);
        ini.setValue("database/default_user", kEmitter);
        ini.setValue("database/default_password", kEmitterPassword);
    }
    // The report orders by chamber and address only, so rows that tie on both may come in
    // either order (as on the production server): the texts are compared as sorted lines, the
    // workbooks as sorted rows with their shared strings resolved. Emission times differ too.
    auto lines = [](QString text) {
        text.replace(QRegularExpression(R"(\d?\d:\d\d(:\d\d)?)"), "hh:mm");  // 4:54 too
        QStringList l = text.split('\n');
        l.sort();
        return l;
    };
    auto rows = [](const QString& xlsx) {
        QStringList strings;
        const QString shared = tool("unzip", {"-p", xlsx, "xl/sharedStrings.xml"});
        for (auto it = QRegularExpression("<si>(.*?)</si>").globalMatch(shared); it.hasNext();)
            strings << it.next().captured(1);
        const QString sheet = tool("unzip", {"-p", xlsx, "xl/worksheets/sheet1.xml"});
        const QRegularExpression cell(R"re(<c r="[A-Z]+\d+"([^>]*)>(?:<v>([^<]*)</v>)?</c>)re");
        QStringList out;
        for (auto it = QRegularExpression("<row[^>]*>(.*?)</row>").globalMatch(sheet);
             it.hasNext();) {
            QString row;
            for (auto c = cell.globalMatch(it.next().captured(1)); c.hasNext();) {
                const auto m = c.next();
                const bool text = m.captured(1).contains("t=\"s\"");
                row += "|" + (text ? strings.value(m.captured(2).toInt())
                                   : m.captured(1) + m.captured(2));
            }
            out << row;
        }
        out.sort();
        return out;
    };
    const std::vector<QStringList> filters = {
        {},
        {"--enderecos", "T", "--ativas", "0", "--opcao", "D", "--status", "COMPLETO"},
    };
    for (size_t i = 0; i < filters.size(); ++i) {
        SCOPED_TRACE("filters " + filters[i].join(' ').toStdString());
        QStringList texts[2], sheets[2];
        const QString sources[2] = {file, QString::fromStdString(server)};
        for (int k = 0; k < 2; ++k) {
            const QString pdf = dir.filePath(QString("r%1-%2.pdf").arg(i).arg(k));
            const QString xlsx = dir.filePath(QString("r%1-%2.xlsx").arg(i).arg(k));
            auto [code, output] = run(QStringList{"--db", sources[k], "--module", MODULE_LIBRARY,
                                                  "--pdf", pdf, "--xlsx", xlsx} +
                                      filters[i]);
            ASSERT_EQ(code, 0) << qPrintable(output);
            EXPECT_FALSE(output.contains(kEmitterPassword));
            texts[k] = lines(tool("pdftotext", {"-layout", pdf, "-"}));
            sheets[k] = rows(xlsx);
        }
        if (texts[0].size() < 2) GTEST_SKIP() << "pdftotext is not installed";
        ASSERT_GT(sheets[0].size(), 2) << "unzip is not installed, or an empty workbook";
        EXPECT_EQ(texts[1], texts[0]);
        EXPECT_EQ(sheets[1], sheets[0]);
    }
}
