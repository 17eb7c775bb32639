#pragma once

#include "relatoriocontrole.h"

#include <QColor>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

enum class TRelatorioBandaTipo {
    CabecalhoPagina,  // top of every page
    RodapePagina,     // bottom of every page
    CabecalhoGrupo,   // before the rows of each value of CampoGrupo
    RodapeGrupo,      // after them
    Detalhe,          // once per row of the report's data
    Resumo            // once, after the last row
};

// A horizontal strip of a report page holding named controls. Heights are
// millimetres; a band with a growing memo is as tall as its text needs.
class TRelatorioBanda final {
public:
    TRelatorioBanda(TRelatorioBandaTipo tipo, const QString& nome, double altura, const QString& campoGrupo = {})
        : Altura(altura), m_tipo(tipo), m_nome(nome), m_campoGrupo(campoGrupo)
    {
    }

    TRelatorioBandaTipo Tipo() const { return m_tipo; }
    const QString& Nome() const { return m_nome; }
    // The field whose change starts a group (group header and footer).
    const QString& CampoGrupo() const { return m_campoGrupo; }

    double Altura;
    bool Visivel = true;
    // The band's background over the printable width; none when invalid.
    QColor Fundo;
    // Called each time the band is about to print, with the report's data on
    // the row being printed (the last row of a group in its footer): it may
    // change the band's height, fill and visibility (false: the band does not
    // print this time; it is shown again before the next call) and its
    // controls' texts, colours and visibility. Page footers are called as
    // each sheet starts.
    std::function<void(TRelatorioBanda& banda)> AntesImprimir;
    // A group header printed again at the top of each page its group runs into.
    bool RepeteNovaPagina = false;

    // A detail band printed in columns: each row takes the next cell, filled
    // across each row of cells (PorLinha) or down each column. The columns are
    // LarguraColuna apart plus the gap (the printable width shared out when
    // no width is given); MaxLinhas caps the rows of cells on a sheet (0: as
    // many as fit).
    int Colunas = 1;
    double EspacoColunas = 0;
    double LarguraColuna = 0;
    bool PorLinha = true;
    int MaxLinhas = 0;

    TRelatorioControle* Adiciona(TRelatorioControleTipo tipo, const QString& nome, const QRectF& posicao)
    {
        m_controles.push_back(std::make_unique<TRelatorioControle>(tipo, nome, posicao));
        return m_controles.back().get();
    }
    TRelatorioControle* Texto(const QString& nome, const QRectF& posicao, const QString& texto,
                              Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter)
    {
        TRelatorioControle* controle = Adiciona(TRelatorioControleTipo::Texto, nome, posicao);
        controle->Texto = texto;
        controle->Alinhamento = alinhamento;
        return controle;
    }
    TRelatorioControle* Dado(const QString& nome, const QRectF& posicao, const QString& campo,
                             Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter)
    {
        TRelatorioControle* controle = Adiciona(TRelatorioControleTipo::TextoDado, nome, posicao);
        controle->CampoDado = campo;
        controle->Alinhamento = alinhamento;
        return controle;
    }
    TRelatorioControle* CodigoBarras(const QString& nome, const QRectF& posicao, const QString& campo,
                                     const QString& simbologia, double modulo = 0)
    {
        TRelatorioControle* controle = Adiciona(TRelatorioControleTipo::CodigoBarras, nome, posicao);
        controle->CampoDado = campo;
        controle->Simbologia = simbologia;
        controle->Modulo = modulo;
        return controle;
    }
    TRelatorioControle* Linha(const QString& nome, const QRectF& posicao)
    {
        return Adiciona(TRelatorioControleTipo::Linha, nome, posicao);
    }

    // The first control of that name (names compared exactly); nil when none.
    TRelatorioControle* Controle(const QString& nome) const
    {
        for (const auto& controle : m_controles)
            if (controle->Nome() == nome)
                return controle.get();
        return nullptr;
    }
    const std::vector<std::unique_ptr<TRelatorioControle>>& Controles() const { return m_controles; }

private:
    TRelatorioBandaTipo m_tipo;
    QString m_nome;
    QString m_campoGrupo;
    std::vector<std::unique_ptr<TRelatorioControle>> m_controles;
};
