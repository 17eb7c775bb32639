#pragma once

#include "entidadecustom.h"
#include "kxvalues.h"

#include <QDate>
#include <QString>

class TfinCPag;

// The one way a payable title is created from another document (incoming
// notes, commissions, expenses, imports) and the title through which a tax
// withheld from a supplier is paid to the tax's creditor. The title comes
// back inserted and validated, not saved: the caller adds apportionment and
// tax rows, saves and applies it in its own transaction.
class TContasPagarHandle final {
public:
    TContasPagarHandle() = delete;

    // `previsao` invalid = none; `contaCorrente` 0 or less = none. A due date
    // before the emission is accepted without asking. Raises "-Erro na
    // geração de lançamentos em Contas a Pagar: " + the errors.
    static TEntidadeCustom::Ptr<TfinCPag>
    GeraTitulo(const QString& numDocto, int empresaOrigem, const QDate& vencimento, const TKxDecimal& valor,
               int empresa, int cliFor, const QString& indice, const QDate& emissao, const QDate& entrada,
               const QString& descricao, int tipoDoc, int origemDoc, qint64 origemDocId, const QDate& previsao,
               int contaCorrente, const TKxDecimal& desconto);

    // The creditor and the due date come from the company's payables
    // preference for the tax (`cliFor` is replaced); the document type is the
    // tax. A due date before the emission is asked about, and No aborts.
    static TEntidadeCustom::Ptr<TfinCPag>
    GeraTituloImposto(const QString& numDocto, int empresaOrigem, const QDate& dataBase, const TKxDecimal& valor,
                      int empresa, int cliFor, const QString& indice, const QDate& emissao, const QDate& entrada,
                      const QString& descricao, int imposto, int origemDoc, qint64 origemDocId);
};
