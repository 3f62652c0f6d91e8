// The data module: session hand-over, own connection with its after-connect step, and the
// translation file of the grid controls.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "../support/plant_session.h"
#include "module/data/U_DRAXO.h"
#include "module/data/U_Datamodule_Library.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/testing/scripted_services.h"

using platform::db::FieldType;

namespace {

// Fixture whose tests each build their own TDataModule_Library on top of a PlantSession. SetUp
// writes an ini file and names it in PALLETREPORT_CONFIG before a test creates the module. A test
// then either inserts hand-over rows and lets the module adopt the plant's handle, or calls
// GetEmpresa and leaves the module to open its own connection. Members are built in declaration
// order, and configPath needs configDir to exist first.
class DataModule : public ::testing::Test {
  protected:
    QTemporaryDir configDir;
    QString configPath = configDir.filePath("palletreport.ini");
    moduletest::PlantSession plant{false};
    platform::ui::Application app;
    platform::ui::ScriptedServices ui;

    void SetUp() override {
        writeConfig(moduletest::kRolePassword);
        qputenv("PALLETREPORT_CONFIG", configPath.toLocal8Bit());
    }
    // The variable belongs to the whole process, and the path it names disappears with configDir.
    void TearDown() override { qunsetenv("PALLETREPORT_CONFIG"); }

    void writeConfig(const QString& rolePassword) {
        QSettings ini(configPath, QSettings::IniFormat);
        ini.setValue("database/role_password", rolePassword);
        ini.setValue("database/default_user", moduletest::kUser);
        ini.setValue("database/default_password", moduletest::kPassword);
        ini.setValue("database/server_name", QString::fromStdString(plant.path));
        // Puts the values on disk at once, so a module that connects next reads this password and
        // not the previous one.
        ini.sync();
    }

    // Inserts through the plant's connection and does not commit, so the rows are visible only to
    // code that shares this session. The number n sets the reading order.
    void handOver(const char* name, const QVariant& value, double n) {
        plant.connection->execute(
            "insert into draxo.draxo_session (name, c_value, n_value) values (:a, :b, :c)",
            {{"A", FieldType::String, QString::fromUtf8(name)},
             {"B", FieldType::String, value},
             {"C", FieldType::Float, n}},
            nullptr);
    }
};

}  // namespace

// Only names that begin with *BDE* count, and every occurrence of the marker is dropped:
// "*BDE*A*BDE*B" becomes "AB". The two DUP rows go in as 5, then 4, and must come out as 4, then
// 5. A null value still gives a line.
TEST_F(DataModule, HandOverRowsAreReadInOrderAndDeletedWithoutCommit) {
    TDataModule_Library dm;
    handOver("*BDE*SERVER NAME", "srv", 1);
    handOver("X*BDE*MIDDLE", "not mine", 2);
    handOver("*BDE*A*BDE*B", "twice", 3);
    handOver("*BDE*DUP", "second", 5);
    handOver("*BDE*DUP", "first", 4);
    handOver("*BDE*NULL VALUE", QVariant(), 6);
    handOver("OTHER", "kept", 7);
    dm.Database1.adoptHandle(plant.handle);
    EXPECT_EQ(dm.LeParametrosSessao(),
              "SERVER NAME=srv\r\nAB=twice\r\nDUP=first\r\nDUP=second\r\nNULL VALUE=\r\n");

    platform::db::Query left{"Data_Base"};
    left.setSql({"select name from draxo.draxo_session order by n_value"});
    left.open();
    QStringList names;
    for (; !left.eof(); left.next()) names << left.fieldByName("NAME").asString();
    EXPECT_EQ(names, QStringList({"X*BDE*MIDDLE", "OTHER"}));
    left.close();
    EXPECT_TRUE(plant.connection->inTransaction()) << "the module commits nothing";
    // Undoes the host's inserts and the module's deletes together, so the second read finds no
    // rows at all.
    plant.connection->rollback();
    EXPECT_EQ(dm.LeParametrosSessao().count("\r\n"), 0)
        << "the rows were never committed by the host";
}

TEST_F(DataModule, OwnConnectionEnablesTheRoleAndSetsTheCompany) {
    struct Case {
        const char* name;
        QString defaultCompany;  // empty: no line
        int company;
    };
    for (const Case& c :
         {Case{"DEFAULT COMPANY given", "10", 10}, Case{"DEFAULT COMPANY missing", "", 1},
          Case{"DEFAULT COMPANY not a number", "x", 1}}) {
        SCOPED_TRACE(c.name);
        TDataModule_Library dm;
        QStringList params = dm.Database1.params();
        // Drops a line that is already in the parameters, so that the "missing" case really has
        // none.
        params.removeIf([](const QString& l) { return l.startsWith("DEFAULT COMPANY="); });
        if (!c.defaultCompany.isEmpty()) params << "DEFAULT COMPANY=" + c.defaultCompany;
        dm.Database1.setParams(params);
        EXPECT_EQ(GetEmpresa().toInt(), c.company)
            << "the first query opens the module's own connection";
        EXPECT_EQ(dm.Database1.state(), platform::db::Database::State::OwnConnection);
        EXPECT_EQ(GetUsuario(), moduletest::kUser);
    }
}

TEST_F(DataModule, RolePasswordNeverAppearsInErrors) {
    const QString wrong = "WRONGPASSWORD1234567890ABCDEF";
    writeConfig(wrong);
    TDataModule_Library dm;
    try {
        GetEmpresa();
        // FAIL records the failure and returns instead of throwing, so the catch below cannot
        // swallow it.
        FAIL() << "a wrong role password must fail";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString(e.what()).indexOf(wrong), -1) << e.what();
        EXPECT_NE(QString(e.what()).indexOf("ORA-01979"), -1) << e.what();
    }
    // The next GetEmpresa must connect again; an open connection would not pick up the rewritten
    // password.
    dm.Database1.close();
    writeConfig("abc'; drop table x --");
    try {
        GetEmpresa();
        FAIL() << "a malformed role password must be refused before it reaches a statement";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString(e.what()).indexOf("drop table"), -1) << e.what();
        EXPECT_NE(QString(e.what()).indexOf("role_password"), -1) << e.what();
    }
}

TEST_F(DataModule, TranslationFileNextToTheHostProgram) {
    const QString path =
        QDir(QCoreApplication::applicationDirPath()).filePath("traducaodevexpress.ini");
    // The program's directory outlives the test, so a file left by an earlier run would spoil the
    // "no file" case.
    QFile::remove(path);
    {
        TDataModule_Library dm;
        EXPECT_FALSE(dm.cxLocalizer.active());
        EXPECT_TRUE(ui.messageBoxes().empty()) << "no file: start-up stays silent";
    }
    struct Case {
        const char* content;
        const char* expected;
    };
    // Files from Windows hosts: UTF-8 with or without a byte order mark, or Windows-1252
    // (where "€" is 0x80 and "“" 0x93, not Latin-1 control codes).
    for (Case c :
         {Case{"[English]\nHoje=Today\n[Portuguese]\nHoje=Hoje!\n[Spanish]\nHoje=Hoy\n", "Hoje!"},
          Case{"[Only]\nHoje=Only one\n", "Only one"},
          Case{"\xEF\xBB\xBF[en]\r\nHoje=Today\r\n[pt]\r\nHoje=Ol\xC3\xA1 \xE2\x82\xAC\r\n",
               "Olá €"},
          Case{"[en]\r\nHoje=Today\r\n[pt]\r\nHoje=Ol\xE1 \x80 \x93x\x94\r\n", "Olá € “x”"}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        // Flushes the content before the module looks for the file.
        f.close();
        TDataModule_Library dm;
        EXPECT_TRUE(dm.cxLocalizer.active());
        EXPECT_EQ(dm.cxLocalizer.text("Hoje", "fallback"), QString::fromUtf8(c.expected));
    }
    QFile::remove(path);
    QDir().mkpath(path);  // a file that exists but cannot be read
    {
        TDataModule_Library dm;
        EXPECT_FALSE(dm.cxLocalizer.active());
        // The list covers the whole test, so a count of one also shows that none of the successful
        // loads raised a message.
        ASSERT_EQ(ui.messageBoxes().size(), 1u);
    }
    QDir().rmdir(path);
}
