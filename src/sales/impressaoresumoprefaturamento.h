#pragma once

#include "kxvalues.h"

#include <QDate>
#include <QString>
#include <QVariantHash>

#include <functional>
#include <memory>

class TKxClientDataSet;
class TKxPrinterText;

// The billing summary of service and rental contracts on a text printer, 80
// columns by 65 lines: per contract the client, contract and note numbers,
// the billing, collection and delivery addresses, one pair of lines per
// billed pre-billing row with its period, the contract total and the
// observation; the company's address at the foot of every page. Pages of
// each contract are numbered from 1.
class TImpressaoResumoPreFaturamento final {
public:
    TImpressaoResumoPreFaturamento();
    ~TImpressaoResumoPreFaturamento();
    TImpressaoResumoPreFaturamento(const TImpressaoResumoPreFaturamento&) = delete;
    TImpressaoResumoPreFaturamento& operator=(const TImpressaoResumoPreFaturamento&) = delete;

    static constexpr int kLinhasPagina = 65;
    static constexpr int kUltimaLinha = kLinhasPagina - 4;

    // One contract row per contract number (ordered by it), one item row per
    // pre-billing row, from the rows of the pre-billing statements.
    void CarregaTabelas(TKxClientDataSet* origem);
    TKxClientDataSet* Contratos() const { return m_contratos.get(); }
    TKxClientDataSet* Itens() const { return m_itens.get(); }
    // The items of the current contract only.
    void FiltraItens();

    // The contract's addresses and contact (the columns of the contract
    // statement, by name in upper case) and the note that billed a row;
    // the database unless replaced.
    std::function<QVariantHash(int contrato)> DadosContrato;
    std::function<QString(int preFaturamento)> NumeroNota;
    // The company row, by column name in upper case.
    QVariantHash Empresa;

    // The contracts whose keys are given (in the contracts' order), each from
    // a new page; every page is sent to the printer as it is finished.
    void Imprime(TKxPrinterText& impressora, const QList<int>& contratos);

    // The period a row was billed for: from the day after its last billing,
    // else the equipment's exit, else the billing date; up to the equipment's
    // return, else the billing date.
    static void PeriodoFaturado(const QDate& ultimoFaturamento, const QDate& saida, const QDate& entrada,
                                const QDate& faturamento, QDate& inicio, QDate& fim);
    // The column that centres a text in 80, a half column away from zero.
    static int ColunaCentro(const QString& texto);

private:
    void Cabecalho();
    void Contrato();
    void Item();
    void Total();
    void Observacao();
    void Rodape();
    void Escreve(int linha, int coluna, const QString& texto);

    std::unique_ptr<TKxClientDataSet> m_contratos;
    std::unique_ptr<TKxClientDataSet> m_itens;
    TKxPrinterText* m_impressora = nullptr;
    int m_linha = 0;
    int m_pagina = 0;
    TKxDecimal m_totalContrato;
};
