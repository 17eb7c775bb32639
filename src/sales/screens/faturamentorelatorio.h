#pragma once

#include "relatoriodocumento.h"

#include <QString>

#include <memory>

class TKxClientDataSet;
class TKxDataSet;
class TRelatorioProjeto;

// The four billing-against-cancellation reports.
enum class TTipoFaturamento { Produto, Cliente, ClienteAnalitico, Dia };

// The banded report of a billing wizard, built in code: Letter landscape,
// page header, one group per product, client or day with its totals, and the
// grand totals. It prints a copy of the computed rows in which the note
// columns are left blank past the note's first row and the situation is
// written out, so that the report needs no logic of its own.
class TFaturamentoRelatorio final {
public:
    explicit TFaturamentoRelatorio(TTipoFaturamento tipo);
    ~TFaturamentoRelatorio();
    TFaturamentoRelatorio(const TFaturamentoRelatorio&) = delete;
    TFaturamentoRelatorio& operator=(const TFaturamentoRelatorio&) = delete;

    TTipoFaturamento Tipo() const { return m_tipo; }
    TRelatorioProjeto* Projeto() const { return m_projeto.get(); }
    // "Faturamento X Cancelamento Por Produto" and its sisters.
    static QString TituloRelatorio(TTipoFaturamento tipo);
    // The title of the print job.
    static QString TituloImpressora(TTipoFaturamento tipo);
    // The name of the data connection of the report.
    static QString NomeConexao(TTipoFaturamento tipo);

    // Takes the computed rows; false, and nothing changed, when they are not open.
    bool Conecta(TKxDataSet* dados);
    // The header texts and the display formats, before each printing.
    void Prepara(const QString& dataInicial, const QString& dataFinal, const QString& usuario,
                 const QString& empresa);
    // The sheets, with their page numbers.
    TRelatorioDocumento Gera() const;
    void GeraPDF(const QString& fileName) const;

private:
    TTipoFaturamento m_tipo;
    std::unique_ptr<TRelatorioProjeto> m_projeto;
    std::unique_ptr<TKxClientDataSet> m_impressao;
};
