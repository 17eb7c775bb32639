#pragma once

#include "kxprint.h"
#include "kxvalues.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVector>

// The commissions of a range of sellers, per seller and client, on the
// character grid: the lines whose receivable title was settled in the period
// or which were generated in it, client and seller totals and the block the
// seller signs when he is paid. "Sintético" sums the lines of one seller,
// client, title and rate into one.
class TComissoesPrintHandle final : public TKxPrint {
public:
    TComissoesPrintHandle();
    ~TComissoesPrintHandle() override;

    // Whole days, both included.
    void SetDataInicial(const QDate& data) { m_dataInicial = data; }
    void SetDataFinal(const QDate& data) { m_dataFinal = data; }
    void SetVendedorInicial(qint64 vendedor) { m_vendedorInicial = vendedor; }
    void SetVendedorFinal(qint64 vendedor) { m_vendedorFinal = vendedor; }
    void SetSintetico(bool sintetico) { m_sintetico = sintetico; }
    QDate DataInicial() const { return m_dataInicial; }
    QDate DataFinal() const { return m_dataFinal; }
    qint64 VendedorInicial() const { return m_vendedorInicial; }
    qint64 VendedorFinal() const { return m_vendedorFinal; }
    bool Sintetico() const { return m_sintetico; }

    // One line of the report as the selection gives it, with the two working
    // columns: Imprime marks the line that stands for its group in summary
    // mode, Cob the contract instalment the line was collected by.
    struct TLinha {
        qint64 PkComissao = 0;
        QString Referencia;
        QString Observacao;
        TKxDecimal ValorCobranca;
        TKxDecimal ValorBaseComissao;
        TKxDecimal PercComissao;
        TKxDecimal ValorComissao;
        int Parcela = 0;
        qint64 Vendedor = 0;
        QString Nome;
        qint64 Cliente = 0;
        qint64 PkCRec = 0;
        QDate DtVencimento;
        QDate DtLiquidacao;
        QDate DtEmissao;
        QDate DtBasePagamentoComissao;
        qint64 OrigemDocId = 0;
        int Situacao = 0;
        int PagtoComissao = 0;
        int Imprime = 0;
        int Cob = 0;
    };

    // Whether the line's title makes it due in the period: paid on receipt
    // (3) when the title is settled (situation 10) and its settlement or its
    // base payment date is in the period; paid on issue (2) when the title
    // was issued in it; never otherwise.
    static bool DentroDoPeriodo(const TLinha& linha, const QDate& dataInicial, const QDate& dataFinal);
    // Summary mode: consecutive lines of one seller, client, title and rate
    // become one, the first, marked and holding the group's sums.
    static void Consolida(QVector<TLinha>& linhas);
    // The reference a summary line prints: what follows the order's (or
    // else the contract's) tag, up to 100 characters.
    static QString ReferenciaSintetica(const QString& referencia);

    // The lines of the last run, in printing order.
    const QVector<TLinha>& Linhas() const { return m_linhas; }
    int Pagina() const { return m_pagina; }

protected:
    void PrintReport() override;

private:
    void ImprimeRelatorio();
    void CarregaLinhas();
    void ParcelasContrato();
    void QuebraPagina(int linhas, bool forca);
    void CabecalhoPagina(const QString& vendedor);
    void CabecalhoCliente(qint64 cliente);
    void Detalhe(const TLinha& linha);
    void Total(const QString& rotulo, const TKxDecimal& total);
    void Assinatura(const QString& vendedor);
    QString NomeCliente(qint64 cliente);

    QDate m_dataInicial;
    QDate m_dataFinal;
    qint64 m_vendedorInicial = 0;
    qint64 m_vendedorFinal = 0;
    bool m_sintetico = false;

    QVector<TLinha> m_linhas;
    QHash<qint64, QString> m_nomesClientes;
    QString m_nomeEmpresa;
    int m_linha = 0;
    int m_pagina = 0;
    bool m_paginaNova = true;
};
