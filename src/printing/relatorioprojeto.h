#pragma once

#include "relatorio.h"

#include <QString>
#include <memory>
#include <vector>

// The texts the report output shows (job title, preview and status captions).
struct TRelatorioTextos {
    QString StatusArquivo;
    QString StatusImpressora;
    QString TituloImpressao;
    QString TituloVisualizacao;
    QString TituloOpcoes;
    QString TituloStatus;
};

// Reports kept together, addressed by their position counted from 1, with
// the output a screen chose for them: the printer, or a PDF file when the PDF
// output is made the default.
class TRelatorioProjeto final {
public:
    TRelatorio* AdicionaRelatorio(const QString& nome)
    {
        m_relatorios.push_back(std::make_unique<TRelatorio>(nome));
        return m_relatorios.back().get();
    }
    // Nil outside 1..RelatorioCount.
    TRelatorio* Relatorio(int indice) const
    {
        return indice >= 1 && indice <= RelatorioCount() ? m_relatorios.at(indice - 1).get() : nullptr;
    }
    int RelatorioCount() const { return static_cast<int>(m_relatorios.size()); }
    // The data view of that name (names compared without regard to case) of
    // the first report that has it; nil when none.
    TRelatorioVisao* Visao(const QString& nome) const
    {
        for (const auto& relatorio : m_relatorios)
            if (relatorio->Visao().Nome.compare(nome, Qt::CaseInsensitive) == 0)
                return &relatorio->Visao();
        return nullptr;
    }

    TRelatorioTextos Textos;
    // Output made: only PDF exists here.
    bool SaidaPDF = false;
    // The output used when the report runs: "" the printer, "PDF" a file.
    QString SaidaPadrao;

private:
    std::vector<std::unique_ptr<TRelatorio>> m_relatorios;
};
