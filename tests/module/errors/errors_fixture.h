/*
 * Gives the error tests a common base whose helpers reach the database through the same
 * "Data_Base" name as the code under test. Tests insert rows, trigger the module and then count
 * what it left behind. The plant session is declared first, so it exists before the UI services
 * and the application and is destroyed after them.
 */
#pragma once
// A plant adopted by "Data_Base", the scripted UI services and the module's application
// object, with helpers to read and fill the accounting inconsistency table.

#include <gtest/gtest.h>

#include <QString>

#include "../support/plant_session.h"
#include "platform/db/query.h"
#include "platform/ui/application.h"
#include "platform/ui/testing/scripted_services.h"

namespace errorstest {

struct Inconsistencia {
    double data;  // day number
    int chave;
    QString especie;
    QString descricao;
};

class ErrorsTest : public ::testing::Test {
  protected:
    void exec(const QString& sql) {
        platform::db::Query query{"Data_Base"};
        query.setSql({sql});
        query.execSql();
    }
    void insere(const Inconsistencia& row) {
        platform::db::Query query{"Data_Base"};
        // The company is fixed at 1, so tests that depend on the current company have to select
        // that one.
        query.setSql({"insert into draxo_fis.inconsistencia_contabilizacao",
                      "  (codigo_empresa, data, chave, especie, documento, descricao_erro)",
                      "values (1, :data, :chave, :especie, :documento, :descricao)"});
        query.paramByName("data").setAsDayNumber(row.data);
        query.paramByName("chave").setAsFloat(row.chave);
        query.paramByName("especie").setAsString(row.especie);
        // The document number is derived from the key, padded to nine digits: 7 is stored as
        // "000000007".
        query.paramByName("documento")
            .setAsString(QString::number(row.chave).rightJustified(9, '0'));
        query.paramByName("descricao").setAsString(row.descricao);
        query.execSql();
    }
    int registradas() {
        platform::db::Query query{"Data_Base"};
        query.setSql({"select count(*) N from draxo_fis.inconsistencia_contabilizacao"});
        query.open();
        return static_cast<int>(query.fieldByName("N").asInteger());
    }

    moduletest::PlantSession plant;
    platform::ui::ScriptedServices ui;
    platform::ui::Application app;
};

}  // namespace errorstest
