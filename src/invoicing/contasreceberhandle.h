#pragma once

#include "entidadecustom.h"
#include "kxvalues.h"

#include <QDate>
#include <QString>

class TfinCRec;

// The one way a receivable title is created from another document: every
// column filled the same way and the row validated, not saved. The caller
// adds what it needs, saves and applies it in its own transaction.
class TContasReceberHandle final {
public:
    TContasReceberHandle() = delete;

    // `previsao` invalid = none; `contaCorrente` 0 or less = none. Raises
    // "-Erro na geração de lançamentos em Contas a Receber: " + the errors.
    static TEntidadeCustom::Ptr<TfinCRec>
    GeraTitulo(const QString& numDocto, int empresaOrigem, const QDate& vencimento, const TKxDecimal& valor,
               int empresa, int cliFor, const QString& indice, const QDate& emissao, const QString& descricao,
               int tipoDoc, int origemDoc, qint64 origemDocId, const QDate& previsao, const QDate& liquidacao,
               int contaCorrente, const TKxDecimal& desconto, const QString& doctoInterno);
};
