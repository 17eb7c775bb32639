#pragma once

#include "relatoriodocumento.h"
#include "relatoriopagina.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TKxClientDataSet;

// The data a report reads: a named data set and the display formats of its
// fields set for the report (by field name, without regard to case).
struct TRelatorioVisao {
    QString Nome;
    TKxClientDataSet* Dados = nullptr;
    QHash<QString, QString> Formatos;

    void SetFormato(const QString& campo, const QString& formato) { Formatos.insert(campo.toUpper(), formato); }
    QString Formato(const QString& campo) const { return Formatos.value(campo.toUpper()); }
};

// A report of named pages over one data view. Gera lays it out on sheets;
// GeraPDF writes them to a file; Imprime hands them to the printing screens.
// Other areas' report screens build one in code and use it directly.
class TRelatorio final {
public:
    explicit TRelatorio(const QString& nome = {}) : m_nome(nome) {}

    const QString& Nome() const { return m_nome; }
    QString Titulo;  // of the print job and the PDF file
    // Called at the start of every layout, before the first band: a report
    // that keeps its own sums restarts them here, so that a rerun from the
    // preview starts from zero.
    std::function<void()> AoIniciar;
    // The moment printed by the date-and-time texts; the clock's at each
    // layout when invalid.
    QDateTime DataHoraImpressao;
    TRelatorioVisao& Visao() { return m_visao; }
    const TRelatorioVisao& Visao() const { return m_visao; }

    TRelatorioPagina* AdicionaPagina(const QString& nome);
    TRelatorioPagina* Pagina(const QString& nome) const;
    int PaginaCount() const { return static_cast<int>(m_paginas.size()); }
    TRelatorioPagina* PaginaAt(int indice) const { return m_paginas.at(indice).get(); }
    // The control of that name on the page named pageName, or in a band so
    // named on any page; nil when none.
    TRelatorioControle* Controle(const QString& nomePagina, const QString& nome) const;

    // Lays the pages out over the rows of the data view, from the first to the
    // last; the data set's current row is kept. Raises EKxError naming a field
    // that the data lacks.
    TRelatorioDocumento Gera() const;
    void GeraPDF(const QString& fileName) const { Gera().GeraPDF(fileName); }
    // Prints through the output the printing screens install (printer choice,
    // then the printer); refused with a message when none is installed.
    void Imprime() const;

    // Installed by the printing screens at start; tests put their own.
    static std::function<void(const TRelatorioDocumento& documento)> ImprimeHook;

private:
    QString m_nome;
    TRelatorioVisao m_visao;
    std::vector<std::unique_ptr<TRelatorioPagina>> m_paginas;
};
