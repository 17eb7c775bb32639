#pragma once

#include "faturamentonfe.h"

#include "kxvalues.h"

// What the NF-e sending run asks of invoicing: an open outgoing note billed
// with a number under the series lock, its titles made again when they no
// longer add up to the note, incoming notes let through only once received,
// and a denied note cancelled. Installed by InstalaFaturamento().
class TFaturamentoNfeImpl final : public TFaturamentoNfe {
public:
    QString FaturaNota(qint64 pkNota) override;
    QString ValidaNotaEntrada(qint64 pkNota, const std::function<void(const QString&)>& log) override;
    void CancelaNotaDenegada(qint64 pkNota, const QString& motivo) override;
    void GeraComissoesNota(qint64 pkNota) override;

    // The note's receivable titles (origin 215) with their withheld taxes.
    static TKxDecimal TotalTitulos(qint64 pkNota);
    // The one instance the program installs.
    static TFaturamentoNfeImpl& Instancia();
};
