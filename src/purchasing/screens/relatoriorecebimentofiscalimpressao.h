#pragma once

#include "relatoriodocumento.h"

#include <QDate>
#include <QString>

#include <memory>

class TKxDataSet;
class TRelatorioProjeto;

// The printed incoming-note report, laid out in code: one layout for each
// kind and grouping (analytic by entry date, supplier, note or product;
// synthetic by entry date, supplier or note), a header band "Cab" with the
// report name, the kind and states, and the ranges, a group per grouping key
// with its totals, and the grand totals.
class TRelatorioRecebimentoFiscalImpressao final {
public:
    TRelatorioRecebimentoFiscalImpressao(bool analitico, const QString& ordem);
    ~TRelatorioRecebimentoFiscalImpressao();
    TRelatorioRecebimentoFiscalImpressao(const TRelatorioRecebimentoFiscalImpressao&) = delete;
    TRelatorioRecebimentoFiscalImpressao& operator=(const TRelatorioRecebimentoFiscalImpressao&) = delete;

    TRelatorioProjeto* Projeto() const { return m_projeto.get(); }

    // " Relatório de Notas de Entrada Por Data" and its sisters.
    static QString NomeRelatorio(const QString& ordem);
    // "Data de ... até ...", then the note range, each only when given.
    static QString TextoDatasNotas(const QDate& dataInicial, const QDate& dataFinal, const QString& notaInicial,
                                   const QString& notaFinal);
    // "Fornecedores de ... até ...", then the product range, each only when given.
    static QString TextoFornecedoresProdutos(const QString& fornecedorInicial, const QString& fornecedorFinal,
                                             const QString& produtoInicial, const QString& produtoFinal);

    // Takes the report's rows as shown; false, and nothing printed, when
    // they are not open.
    bool Conecta(TKxDataSet* dados);
    // The header texts and the display formats, before each printing.
    void Prepara(const QString& subtitulo, const QString& datasNotas, const QString& fornecedoresProdutos);
    TRelatorioDocumento Gera() const;
    void GeraPDF(const QString& fileName) const;

private:
    bool m_analitico;
    QString m_ordem;
    std::unique_ptr<TRelatorioProjeto> m_projeto;
};
