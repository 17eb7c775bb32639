#pragma once

#include "sqlcomando.h"

#include <QDate>
#include <QString>

// The page-1 filters of the borderô wizard; an empty field filters nothing.
struct TFiltroBordero {
    QDate pagamentoInicial, pagamentoFinal;  // payment dates of the write-offs
    bool porEmissao = false;                 // borderôs already issued: any situation
    QDate emissaoInicial, emissaoFinal;
    qint64 cliFor = 0;
    QString banco;
    QString numDocto;
};

// The title queries of the borderô wizard, every value bound.
class TBorderoDAO final {
public:
    TBorderoDAO() = delete;

    // Write-offs waiting for a borderô (any situation when `porEmissao`) of
    // the company, one row per title and write-off. `oracle` wraps it as
    // that server needs DISTINCT around the ordering.
    static TSqlComando SqlTitulos(qint64 empresa, const TFiltroBordero& filtro, bool oracle = false);
    // The partial and total write-offs of a recorded borderô, whatever the filters.
    static TSqlComando SqlReimpressao(qint64 empresa, qint64 cheque);
    // The bank of an account.
    static TSqlComando SqlBancoDaConta(qint64 conta);
};
