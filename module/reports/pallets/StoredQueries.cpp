/*
 * Supplies the SQL behind the pallet list as lists of text lines, together with the names of the
 * statement's optional conditions. The report statement has two halves joined by UNION ALL, one
 * for each date option, and the bound TIPO_DATA lets just one of them return rows. Optional
 * conditions sit between marker comments, (I) opening and (F) closing, which AtivaBlocosSQL
 * addresses by name. aplicaMapa switches the listed blocks off, turns on those the request needs
 * and binds their parameters. Marker names, parameter names and the block list therefore have to
 * agree with mapeiaPedido.
 */
#include "module/reports/pallets/StoredQueries.h"

namespace module {

// The 'D' half groups by pallet, address and both dates; the 'F' half leaves the dates out of the
// grouping and returns the earliest and latest validity. A pallet with 10 lots valid to 10/05 and
// 5 valid to 20/05, all produced on one day, gives two rows (10 and 5) under 'D', and one row of
// 15 with 10/05 and 20/05 under 'F'. UNION ALL pairs columns by position, so the NULL columns keep
// both halves aligned: a column added to one half needs a counterpart at the same place in the
// other.
QStringList Q_RelatorioStoredText() {
    // The outer joins (+) keep pallets without an address, shown as 'NÃO ENDEREÇADAS'. Their
    // chamber code counts as 0: with CODIGO_CAMARA 0 the filter compares the column with itself
    // and they pass, with 5 it compares 0 with 5 and they drop out. DECODE treats two nulls as
    // equal, so a null STATUS admits every non-null SITUACAO. The lot join is an inner one, and
    // P_ATIVAS filters lots before grouping: totals cover the remaining lots, and a pallet with
    // none left disappears. PESO_BRUTO adds rounded parts, so 10.004 and 1.004 give 11.00,
    // matching the printed PESO and TARA.
    static const QStringList lines = {
        QString::fromUtf8(R"sql(SELECT TMP.*)sql"),
        QString::fromUtf8(R"sql( FROM()sql"),
        QString::fromUtf8(R"sql(SELECT   PA.ID_PALLET PALLET)sql"),
        QString::fromUtf8(R"sql(       , P.CODIGO_PRODUTO)sql"),
        QString::fromUtf8(R"sql(       , P.DESCRICAO DESCRICAO_PRODUTO)sql"),
        QString::fromUtf8(R"sql(       , COUNT(L.QUANTIDADE) QUANTIDADE)sql"),
        QString::fromUtf8(R"sql(       , ROUND(SUM(L.PESO),2) PESO)sql"),
        QString::fromUtf8(R"sql(       , ROUND(SUM(L.TARA_TOTAL),2) TARA)sql"),
        QString::fromUtf8(
            R"sql(       , ROUND(SUM(L.PESO),2) + ROUND(SUM(L.TARA_TOTAL),2) PESO_BRUTO)sql"),
        QString::fromUtf8(R"sql(       , E.ID_ENDERECO_ALMOXARIFADO CODIGO_ENDERECO)sql"),
        QString::fromUtf8(R"sql(       , nvl(E.DESCRICAO, 'NÃO ENDEREÇADAS' ) ENDERECO)sql"),
        QString::fromUtf8(
            R"sql(       , DECODE(PA.SITUACAO,'C','COMPLETO','I','INCOMPLETO','A','ABERTO')STATUS)sql"),
        QString::fromUtf8(R"sql(       , L.DATA_PRODUCAO)sql"),
        QString::fromUtf8(R"sql(       , L.DATA_VALIDADE DATA_VENCIMENTO)sql"),
        QString::fromUtf8(
            R"sql(       , :CODIGO_EMPRESA || ' - ' ||(SELECT RAZAO_SOCIAL FROM DRAXO_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA) P_CODIGO_EMPRESA)sql"),
        QString::fromUtf8(R"sql(       , :DATA_INICIAL P_DATA_INICIAL)sql"),
        QString::fromUtf8(R"sql(       , :DATA_FINAL P_DATA_FINAL)sql"),
        QString::fromUtf8(R"sql(       , CA.CODIGO_CAMARA)sql"),
        QString::fromUtf8(R"sql(       , nvl(CA.DESCRICAO , 'NÃO ENDEREÇADAS' )  NOME_CAMARA)sql"),
        QString::fromUtf8(R"sql(       , NULL DATA_MINIMA_VALIDADE)sql"),
        QString::fromUtf8(R"sql(       , NULL DATA_MAXIMA_VALIDADE)sql"),
        QString::fromUtf8(R"sql(FROM   DRAXO_PCP.PALLET PA)sql"),
        QString::fromUtf8(R"sql(     , DRAXO_PCP.LOTE_ENTRADA L)sql"),
        QString::fromUtf8(R"sql(     , DRAXO_VEN.PRODUTO P)sql"),
        QString::fromUtf8(R"sql(     , DRAXO_MAT.ENDERECO_ALMOXARIFADO E)sql"),
        QString::fromUtf8(R"sql(     , DRAXO_MAT.ALMOXARIFADO A)sql"),
        QString::fromUtf8(R"sql(     , DRAXO_MAT.CAMARA CA)sql"),
        QString::fromUtf8(
            R"sql(WHERE PA.SEQUENCIAL_PRODUTO                 = P.SEQUENCIAL_PRODUTO)sql"),
        QString::fromUtf8(R"sql(  AND PA.ID_PALLET                          = L.ID_PALLET)sql"),
        QString::fromUtf8(
            R"sql(  AND PA.ID_ENDERECO_ALMOXARIFADO           = E.ID_ENDERECO_ALMOXARIFADO(+))sql"),
        QString::fromUtf8(R"sql(  AND E.ID_CAMARA                           = CA.ID_CAMARA(+))sql"),
        QString::fromUtf8(
            R"sql(  AND E.CODIGO_ALMOXARIFADO                 = A.CODIGO_ALMOXARIFADO(+))sql"),
        QString::fromUtf8(
            R"sql(  AND NVL(CA.CODIGO_CAMARA ,0)              = DECODE(:CODIGO_CAMARA,0, NVL(CA.CODIGO_CAMARA ,0) ,:CODIGO_CAMARA))sql"),
        QString::fromUtf8(
            R"sql(  AND PA.SITUACAO                           = DECODE(:STATUS,NULL,PA.SITUACAO,:STATUS))sql"),
        QString::fromUtf8(
            R"sql(  AND P.CODIGO_PRODUTO                      = DECODE(:CODIGO_PRODUTO,0,P.CODIGO_PRODUTO,:CODIGO_PRODUTO))sql"),
        QString::fromUtf8(R"sql(  AND NVL(A.CODIGO_EMPRESA,:CODIGO_EMPRESA) = :CODIGO_EMPRESA)sql"),
        QString::fromUtf8(R"sql(  AND :TIPO_DATA                            = 'D')sql"),
        QString::fromUtf8(
            R"sql(  /*P_DATA_PRODUCAO(I)*/ AND L.DATA_PRODUCAO   BETWEEN :DATA_PRODUCAO_INICIAL AND TO_DATE(:DATA_PRODUCAO_FINAL) + 0.99999 /*P_DATA_PRODUCAO(F)*/)sql"),
        QString::fromUtf8(
            R"sql(  /*P_DATA_VALIDADE(I)*/ AND L.DATA_VALIDADE   BETWEEN :DATA_VALIDADE_INICIAL AND TO_DATE(:DATA_VALIDADE_FINAL) + 0.99999 /*P_DATA_VALIDADE(F)*/)sql"),
        QString::fromUtf8(
            R"sql(  /*P_RUA(I)*/ AND TRIM(draxo_mat.pkg_endereco_almoxarifado.DADOS_ENDERECO(ca.id_camara,  UPPER( E.DESCRICAO) , 'RUA') ) = :RUA   /*P_RUA(F)*/)sql"),
        QString::fromUtf8(
            R"sql(  /*P_ESTANTE(I)*/ AND TRIM(draxo_mat.pkg_endereco_almoxarifado.DADOS_ENDERECO(ca.id_camara, UPPER(E.DESCRICAO), 'COLUNA')) = :ESTANTE   /*P_ESTANTE(F)*/)sql"),
        QString::fromUtf8(
            R"sql(  /*P_NIVEL(I)*/ AND  TRIM(draxo_mat.pkg_endereco_almoxarifado.DADOS_ENDERECO(ca.id_camara, UPPER( E.DESCRICAO), 'NIVEL')) = :NIVEL   /*P_NIVEL(F)*/)sql"),
        QString::fromUtf8(
            R"sql(  /*P_ATIVAS(I)*/ AND  L.EXPEDIDO = 0 AND L.CANCELADO = 0   /*P_ATIVAS(F)*/)sql"),
        QString::fromUtf8(
            R"sql(  /*P_ALOCADOS(I)*/ AND  PA.ID_ENDERECO_ALMOXARIFADO IS NOT NULL   /*P_ALOCADOS(F)*/)sql"),
        QString::fromUtf8(R"sql()sql"),
        QString::fromUtf8(R"sql(GROUP BY   PA.ID_PALLET)sql"),
        QString::fromUtf8(R"sql(         , P.CODIGO_PRODUTO)sql"),
        QString::fromUtf8(R"sql(         , P.DESCRICAO)sql"),
        QString::fromUtf8(R"sql(         , E.ID_ENDERECO_ALMOXARIFADO)sql"),
        QString::fromUtf8(R"sql(         , E.DESCRICAO)sql"),
        QString::fromUtf8(R"sql(         , PA.SITUACAO)sql"),
        QString::fromUtf8(R"sql(         , L.DATA_PRODUCAO)sql"),
        QString::fromUtf8(R"sql(         , L.DATA_VALIDADE)sql"),
        QString::fromUtf8(R"sql(         , CA.CODIGO_CAMARA)sql"),
        QString::fromUtf8(R"sql(         , CA.DESCRICAO)sql"),
        QString::fromUtf8(R"sql(    UNION ALL)sql"),
        QString::fromUtf8(R"sql( SELECT   PA.ID_PALLET PALLET)sql"),
        QString::fromUtf8(R"sql(       , P.CODIGO_PRODUTO)sql"),
        QString::fromUtf8(R"sql(       , P.DESCRICAO DESCRICAO_PRODUTO)sql"),
        QString::fromUtf8(R"sql(       , COUNT(L.QUANTIDADE) QUANTIDADE)sql"),
        QString::fromUtf8(R"sql(       , ROUND(SUM(L.PESO),2) PESO)sql"),
        QString::fromUtf8(R"sql(       , ROUND(SUM(L.TARA_TOTAL),2) TARA)sql"),
        QString::fromUtf8(
            R"sql(       , ROUND(SUM(L.PESO),2) + ROUND(SUM(L.TARA_TOTAL),2) PESO_BRUTO)sql"),
        QString::fromUtf8(R"sql(       , E.ID_ENDERECO_ALMOXARIFADO CODIGO_ENDERECO)sql"),
        QString::fromUtf8(R"sql(       , nvl(E.DESCRICAO, 'NÃO ENDEREÇADAS' ) ENDERECO)sql"),
        QString::fromUtf8(
            R"sql(       , DECODE(PA.SITUACAO,'C','COMPLETO','I','INCOMPLETO','A','ABERTO')STATUS)sql"),
        QString::fromUtf8(R"sql(       , NULL DATA_PRODUCAO)sql"),
        QString::fromUtf8(R"sql(       , NULL DATA_VENCIMENTO)sql"),
        QString::fromUtf8(
            R"sql(       , :CODIGO_EMPRESA || ' - ' ||(SELECT RAZAO_SOCIAL FROM DRAXO_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA) P_CODIGO_EMPRESA)sql"),
        QString::fromUtf8(R"sql(       , :DATA_INICIAL P_DATA_INICIAL)sql"),
        QString::fromUtf8(R"sql(       , :DATA_FINAL P_DATA_FINAL)sql"),
        QString::fromUtf8(R"sql(       , CA.CODIGO_CAMARA)sql"),
        QString::fromUtf8(R"sql(       , nvl(CA.DESCRICAO , 'NÃO ENDEREÇADAS' )  NOME_CAMARA)sql"),
        QString::fromUtf8(R"sql(       , MIN(L.DATA_VALIDADE) DATA_MINIMA_VALIDADE)sql"),
        QString::fromUtf8(R"sql(       , MAX(L.DATA_VALIDADE) DATA_MAXIMA_VALIDADE)sql"),
        QString::fromUtf8(R"sql(FROM   DRAXO_PCP.PALLET PA)sql"),
        QString::fromUtf8(R"sql(     , DRAXO_PCP.LOTE_ENTRADA L)sql"),
        QString::fromUtf8(R"sql(     , DRAXO_VEN.PRODUTO P)sql"),
        QString::fromUtf8(R"sql(     , DRAXO_MAT.ENDERECO_ALMOXARIFADO E)sql"),
        QString::fromUtf8(R"sql(     , DRAXO_MAT.ALMOXARIFADO A)sql"),
        QString::fromUtf8(R"sql(     , DRAXO_MAT.CAMARA CA)sql"),
        QString::fromUtf8(
            R"sql(WHERE PA.SEQUENCIAL_PRODUTO                 = P.SEQUENCIAL_PRODUTO)sql"),
        QString::fromUtf8(R"sql(  AND PA.ID_PALLET                          = L.ID_PALLET)sql"),
        QString::fromUtf8(
            R"sql(  AND PA.ID_ENDERECO_ALMOXARIFADO           = E.ID_ENDERECO_ALMOXARIFADO(+))sql"),
        QString::fromUtf8(R"sql(  AND E.ID_CAMARA                           = CA.ID_CAMARA(+))sql"),
        QString::fromUtf8(
            R"sql(  AND E.CODIGO_ALMOXARIFADO                 = A.CODIGO_ALMOXARIFADO(+))sql"),
        QString::fromUtf8(
            R"sql(  AND NVL(CA.CODIGO_CAMARA ,0)              = DECODE(:CODIGO_CAMARA,0, NVL(CA.CODIGO_CAMARA ,0) ,:CODIGO_CAMARA))sql"),
        QString::fromUtf8(
            R"sql(  AND PA.SITUACAO                           = DECODE(:STATUS,NULL,PA.SITUACAO,:STATUS))sql"),
        QString::fromUtf8(
            R"sql(  AND P.CODIGO_PRODUTO                      = DECODE(:CODIGO_PRODUTO,0,P.CODIGO_PRODUTO,:CODIGO_PRODUTO))sql"),
        QString::fromUtf8(R"sql(  AND NVL(A.CODIGO_EMPRESA,:CODIGO_EMPRESA) = :CODIGO_EMPRESA)sql"),
        QString::fromUtf8(R"sql(  AND :TIPO_DATA                            = 'F')sql"),
        QString::fromUtf8(
            R"sql(  /*P_DATA_PRODUCAO(I)*/ AND L.DATA_PRODUCAO   BETWEEN :DATA_PRODUCAO_INICIAL AND TO_DATE(:DATA_PRODUCAO_FINAL) + 0.99999 /*P_DATA_PRODUCAO(F)*/)sql"),
        QString::fromUtf8(
            R"sql(  /*P_DATA_VALIDADE(I)*/ AND L.DATA_VALIDADE   BETWEEN :DATA_VALIDADE_INICIAL AND TO_DATE(:DATA_VALIDADE_FINAL) + 0.99999 /*P_DATA_VALIDADE(F)*/)sql"),
        QString::fromUtf8(
            R"sql(  /*P_RUA(I)*/ AND TRIM(draxo_mat.pkg_endereco_almoxarifado.DADOS_ENDERECO(ca.id_camara,  UPPER( E.DESCRICAO) , 'RUA') ) = :RUA   /*P_RUA(F)*/)sql"),
        QString::fromUtf8(
            R"sql(  /*P_ESTANTE(I)*/ AND TRIM(draxo_mat.pkg_endereco_almoxarifado.DADOS_ENDERECO(ca.id_camara, UPPER(E.DESCRICAO), 'COLUNA')) = :ESTANTE   /*P_ESTANTE(F)*/)sql"),
        QString::fromUtf8(
            R"sql(  /*P_NIVEL(I)*/ AND  TRIM(draxo_mat.pkg_endereco_almoxarifado.DADOS_ENDERECO(ca.id_camara, UPPER( E.DESCRICAO), 'NIVEL')) = :NIVEL   /*P_NIVEL(F)*/)sql"),
        QString::fromUtf8(
            R"sql(  /*P_ATIVAS(I)*/ AND  L.EXPEDIDO = 0 AND L.CANCELADO = 0   /*P_ATIVAS(F)*/)sql"),
        QString::fromUtf8(
            R"sql(  /*P_ALOCADOS(I)*/ AND  PA.ID_ENDERECO_ALMOXARIFADO IS NOT NULL   /*P_ALOCADOS(F)*/)sql"),
        QString::fromUtf8(R"sql(GROUP BY   PA.ID_PALLET)sql"),
        QString::fromUtf8(R"sql(         , P.CODIGO_PRODUTO)sql"),
        QString::fromUtf8(R"sql(         , P.DESCRICAO)sql"),
        QString::fromUtf8(R"sql(         , E.ID_ENDERECO_ALMOXARIFADO)sql"),
        QString::fromUtf8(R"sql(         , E.DESCRICAO)sql"),
        QString::fromUtf8(R"sql(         , PA.SITUACAO)sql"),
        QString::fromUtf8(R"sql(         , CA.CODIGO_CAMARA)sql"),
        QString::fromUtf8(R"sql(         , CA.DESCRICAO)sql"),
        QString::fromUtf8(R"sql(  ) TMP)sql"),
        QString::fromUtf8(R"sql(ORDER BY TMP.CODIGO_CAMARA , TMP.ENDERECO)sql"),
        QString::fromUtf8(R"sql()sql"),
    };
    // Returned by value: QStringList shares its data until written to, so a caller that edits its
    // lines gets its own copy and the static text stays as it is. Rows come ordered by chamber and
    // address; Oracle sorts nulls last, which puts pallets without a chamber at the end.
    return lines;
}

// Lists the companies for which draxo.permissao_empresa returns 1, plus a fixed row with code 0
// for "<Todas>", the code PedidoRelacaoPallets::empresa uses for all companies. That row is added
// by UNION ALL outside the permission condition, so it is present even when no company passes. Its
// two values need no aliases, because a union takes its column names from the first SELECT.
QStringList Q_EmpresaStoredText() {
    // to_char with '09' pads to two digits and reserves a leading place for the sign, so code 1
    // becomes " 01" and the shown text starts with "( 01) ". Sorting is on that text, and the
    // padding keeps 2 ahead of 10. In the line that starts with a parenthesis, that character is
    // SQL and closes the derived table; the raw string ends only at the full sql delimiter.
    static const QStringList lines = {
        QString::fromUtf8(R"sql(select /*PRG #6932*/ * from()sql"),
        QString::fromUtf8(R"sql(select codigo_empresa,)sql"),
        QString::fromUtf8(
            R"sql(       '('||to_char(codigo_empresa,'09')||') '||razao_social razao_social)sql"),
        QString::fromUtf8(R"sql(from draxo_fis.empresa)sql"),
        QString::fromUtf8(R"sql(where draxo.permissao_empresa(empresa.codigo_empresa) = 1)sql"),
        QString::fromUtf8(R"sql(union all)sql"),
        QString::fromUtf8(R"sql(select 0, '<Todas>' from dual)sql"),
        QString::fromUtf8(R"sql()order by razao_social)sql"),
        QString::fromUtf8(R"sql( )sql"),
    };
    return lines;
}

// These names must match the markers in Q_RelatorioStoredText, where each block occurs twice, once
// in either half of the union. aplicaMapa relies on the list being complete: a block missing here
// would not be switched off before a run, and could go on filtering with parameters the request
// never bound. A new optional condition therefore needs its markers in both halves, its name here
// and its case in mapeiaPedido.
QStringList Q_RelatorioBlocks() {
    // P_ATIVAS and P_ALOCADOS hold fixed conditions without parameters; the date blocks use two
    // parameters apiece and the address blocks one.
    return {"P_DATA_PRODUCAO", "P_DATA_VALIDADE", "P_RUA",     "P_ESTANTE",
            "P_NIVEL",         "P_ATIVAS",        "P_ALOCADOS"};
}

}  // namespace module
