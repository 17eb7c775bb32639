#pragma once

#include "relatorio.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

class TKxClientDataSet;
class TKxDataSet;

// What the printed cash flows share: the inputs the wizard hands them, the
// page header ("F L U X O    D E   C A I X A", the kind title QRLabel2, the
// companies, accounts, printing moment, period and sheet), the copy of the
// engine's data each report keeps, and the preview or printing of the
// laid-out document. Each kind builds its bands in code; the sums the bands
// keep live in the report object and restart at each layout.
class TQRelFluxo {
public:
    virtual ~TQRelFluxo();

    QString TextoPeriodo;
    QString TextoEmpresas;
    QString TextoContas;
    double SaldoInicial = 0;
    double SaldoFinal = 0;
    double PercInadimplencia = 0;
    double Aplicacao = 0;
    bool InadimplenciaDiaria = false;
    double SaldoAnteriorPagar = 0;
    double SaldoAnteriorReceber = 0;

    TRelatorio& Relatorio() { return m_relatorio; }
    // The kind title under the report's heading.
    TRelatorioControle* QRLabel2() const;
    // The control of that name on any band; nil when none.
    TRelatorioControle* Controle(const QString& nome) const;

    TRelatorioDocumento Gera() { return m_relatorio.Gera(); }
    // Previews the document (printDirectly false) or prints it at once.
    void Mostra(bool printDirectly);

    // The preview and printing; tests put their own.
    static std::function<void(const TRelatorioDocumento& documento, bool printDirectly)> Saida;

    // Copies the columns and rows of a result table into a report's own one.
    static void CopiaDados(TKxClientDataSet* origem, TKxClientDataSet* destino);

protected:
    TQRelFluxo(const QString& nome, const QString& titulo, const QString& tipo, QPageLayout::Orientation orientacao);

    // Writes the heading's texts, blanking the captions of empty ones; called
    // at the start of each layout.
    void EscreveCabecalho();
    // The width between the margins, millimetres.
    double Largura() const;

    TRelatorio m_relatorio;
    TRelatorioPagina* m_pagina;
    TRelatorioBanda* m_cabecalho;
};

namespace qrelfluxo {

extern const QString kMascara;  // "###,###,##0.00"
QString Valor(double valor);
// The value of a float, currency or numeric field; 0 when null.
double Numero(const TKxClientDataSet* ds, const QString& campo);
QColor Cinza();  // the light grey of alternate lines
// DESCRICAO of the row of `tabela` whose `chave` is `valor`; blank when none.
QString Descricao(const QString& tabela, const QString& chave, const QVariant& valor);

} // namespace qrelfluxo
