#pragma once

#include <QDate>
#include <QString>

// The optional filters of the closing's contract items; 0 leaves one out.
struct TFiltroFechamento {
    qint64 fk_GrupoProd = 0;
    qint64 fk_contratoTipo = 0;
    qint64 fk_clifor = 0;
    QDate DataInicial;
    QDate DataFim;
};

// The queries of the monthly closing by service-order hours.
class TContratoFechamentoDAO final {
public:
    TContratoFechamentoDAO() = delete;

    // One row per active item of the company's active contracts (status 8)
    // valid on the first day, with its prices per kind of hour.
    static QString GetSQLContratos(int empresa, const TFiltroFechamento& filtro);
    // The finished time entries of the contract started between the dates.
    static QString GetSQLOS(qint64 contrato, const QDate& dataInicial, const QDate& dataFim);
    // The contract's closings not billed yet, with their detail.
    static QString GetSQLApuracoes(qint64 contrato);
    // The working-hour table of one entry's contract with the entry's times;
    // no row when the contract has no table or the client no default billing
    // address.
    static QString GetSQLQuadroOS(qint64 osti);

    // A date as a quoted SQL literal.
    static QString DataSQL(const QDate& data);
};
