#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QPair>
#include <QString>
#include <QVector>

#include <memory>

class TKxClientDataSet;

// What the credit analysis weighs for one client of a company before an
// order is released.
struct TAnaliseCreditoDados {
    TKxDecimal LimiteCredito;
    QDate DataCadastro;
    QString CondicaoPagamento;
    TKxDecimal TotalEmCarteira;    // orders released or billed in part
    TKxDecimal DuplicataEmAberto;  // what the open titles still lack
    TKxDecimal CreditoDisponivelTitulos;  // the limit less every title still open
    TKxDecimal TotalChq;           // third-party cheques still held
    QDate DataUltimaCompra;
    TKxDecimal ValorUltimaCompra;
    QDate DataMaiorCompra;
    TKxDecimal ValorMaiorCompra;
    bool TemMediaAtraso = false;
    TKxDecimal MediaAtraso;        // days, two decimals
    TKxDecimal DuplicataAVencer;

    TKxDecimal CreditoUtilizado() const { return DuplicataEmAberto + TotalEmCarteira + TotalChq; }
    TKxDecimal CreditoDisponivel() const { return CreditoDisponivelTitulos - TotalChq; }
};

// The credit analysis of a client: the one-field record its client look-up
// edits, and the figures read for a client and company.
class TAnaliseCreditoBufferHandle final {
public:
    TAnaliseCreditoBufferHandle();
    ~TAnaliseCreditoBufferHandle();
    TAnaliseCreditoBufferHandle(const TAnaliseCreditoBufferHandle&) = delete;
    TAnaliseCreditoBufferHandle& operator=(const TAnaliseCreditoBufferHandle&) = delete;

    // fk_CliFor, open and in edit state.
    TKxClientDataSet* Buffer() const { return m_buffer.get(); }
    // The chosen client; 0 when none.
    qint64 Cliente() const;
    void SetCliente(qint64 cliente);

    static TAnaliseCreditoDados Calcula(int empresa, qint64 cliente);
    // The grid's rows (label, value) in the order they are shown.
    static QVector<QPair<QString, QString>> Linhas(const TAnaliseCreditoDados& dados);

private:
    std::unique_ptr<TKxClientDataSet> m_buffer;
};
