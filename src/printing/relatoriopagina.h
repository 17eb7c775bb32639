#pragma once

#include "relatoriobanda.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

enum class TRelatorioPapel { A4, Carta, Personalizado };

// A named page of a report: paper, orientation, margins (millimetres) and its
// bands. A page with a detail band runs over the report's data and takes as
// many sheets as the rows need; a page without one prints once.
class TRelatorioPagina final {
public:
    explicit TRelatorioPagina(const QString& nome) : m_nome(nome) {}

    const QString& Nome() const { return m_nome; }

    TRelatorioPapel Papel = TRelatorioPapel::A4;
    QPageLayout::Orientation Orientacao = QPageLayout::Portrait;
    QMarginsF Margens{10, 10, 10, 10};
    // The portrait sheet of a custom paper, in millimetres.
    QSizeF TamanhoPersonalizado;

    TRelatorioBanda* AdicionaBanda(TRelatorioBandaTipo tipo, const QString& nome, double altura,
                                   const QString& campoGrupo = {})
    {
        m_bandas.push_back(std::make_unique<TRelatorioBanda>(tipo, nome, altura, campoGrupo));
        return m_bandas.back().get();
    }
    // Nil when the page has no band of that name.
    TRelatorioBanda* Banda(const QString& nome) const
    {
        for (const auto& banda : m_bandas)
            if (banda->Nome() == nome)
                return banda.get();
        return nullptr;
    }
    // The first control of that name over the bands in order; nil when none.
    TRelatorioControle* Controle(const QString& nome) const
    {
        for (const auto& banda : m_bandas)
            if (TRelatorioControle* controle = banda->Controle(nome))
                return controle;
        return nullptr;
    }
    const std::vector<std::unique_ptr<TRelatorioBanda>>& Bandas() const { return m_bandas; }

    // The sheet in millimetres, turned by the orientation.
    QSizeF TamanhoMm() const
    {
        const QSizeF retrato = Papel == TRelatorioPapel::A4      ? QSizeF(210, 297)
                               : Papel == TRelatorioPapel::Carta ? QSizeF(215.9, 279.4)
                                                                 : TamanhoPersonalizado;
        return Orientacao == QPageLayout::Landscape ? retrato.transposed() : retrato;
    }
    QPageLayout Layout() const
    {
        const QPageSize papel = Papel == TRelatorioPapel::A4      ? QPageSize(QPageSize::A4)
                                : Papel == TRelatorioPapel::Carta ? QPageSize(QPageSize::Letter)
                                                                  : QPageSize(TamanhoPersonalizado, QPageSize::Millimeter);
        return QPageLayout(papel, Orientacao, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    }

private:
    QString m_nome;
    std::vector<std::unique_ptr<TRelatorioBanda>> m_bandas;
};
