#pragma once
// From a request of the general pallet list to its statement and header: which optional blocks
// of Q_Relatorio are on, which parameters are bound with which values, and the texts of the
// filter summary. A plain function; applying the result to the query and the report is a
// second one.
//
//   MapaRelacaoPallets mapa = mapeiaPedido(pedido, validacao.descricoes);
//   aplicaMapa(mapa, Q_Relatorio, ppReport1);   // blocks, parameters, texts, column mode
//   Q_Relatorio.open();

#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

#include "module/reports/pallets/PedidoRelacaoPallets.h"
#include "platform/db/query.h"

namespace platform::report {
class Report;
}

namespace module {

struct ParametroRelatorio {
    QString nome;
    platform::db::FieldType tipo;
    QVariant valor;  // double, QString or QDateTime, by tipo
};

struct MapaRelacaoPallets {
    QStringList blocos;                               // switched on, all others off
    std::vector<ParametroRelatorio> parametros;       // in binding order
    std::vector<std::pair<QString, QString>> textos;  // report label -> caption
    bool faixaValidade = false;                       // column mode "F"
    bool listarAtivas = false;                        // the header's check box
};

MapaRelacaoPallets mapeiaPedido(const PedidoRelacaoPallets& pedido, const Descricoes& descricoes);

// Switches every block of `query` off and the map's on, binds its parameters and writes its
// texts, column mode and check box into `report` (built by constroiRelacaoPallets). The query
// must be closed.
void aplicaMapa(const MapaRelacaoPallets& mapa, platform::db::Query& query,
                platform::report::Report& report);

// The name of the company `codigoEmpresa` (the session's for 0, all companies): the author of
// the report's files, set by the window and the batch alike. Asks Data_Base.
QString autorDoRelatorio(double codigoEmpresa);

}  // namespace module
