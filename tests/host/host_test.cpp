// The host side: hand-over rows, loading the module with dlopen, and the batch run end to end.
#include <gtest/gtest.h>

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include "host/host_session.h"
#include "host/module_loader.h"
#include "plantdb/database.h"
#include "plantdb/plant_server.h"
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
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PALLETREPORT_CONFIG", config);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(HOST_PROGRAM, {"--db", db, "--batch", "--module", MODULE_LIBRARY});
        p.waitForFinished(120000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
    }
};

}  // namespace

TEST_F(Host, HandOverRowsCarryNoPasswordAndStayUncommitted) {
    HostSession session(options());
    session.writeHandOver();
    platform::db::RowCache rows;
    session.connection().execute("select name, c_value from draxo.draxo_session order by n_value", {}, &rows);
    QStringList names;
    for (int r = 0; r < rows.rowCount(); ++r) {
        names << QString::fromStdString(std::string(rows.text(r, 0)));
        EXPECT_NE(std::string(rows.text(r, 1)), kPassword);
    }
    EXPECT_EQ(names, QStringList({"*BDE*SERVER NAME", "*BDE*USER NAME", "*BDE*LANGUAGE", "*BDE*DEFAULT COMPANY"}));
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
    EXPECT_THROW(module.DBSync(0, session.handle() + 1, 0), std::exception) << "an unknown handle is refused";
    module.DBSync(0, session.handle(), 0);
    platform::db::RowCache rows;
    session.connection().execute("select count(*) from draxo.draxo_session", {}, &rows);
    EXPECT_EQ(rows.integer(0, 0), 0) << "the module read and deleted the rows through the host's connection";
    module.LibExit();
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
