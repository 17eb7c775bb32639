#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

// The eight layouts of the accounting package's export, in the order they run.
enum TLayoutSCI {
    lsProdutos,
    lsServicos,
    lsEntServicos,
    lsSaidas,
    lsEntradas,
    lsDuplicatas,
    lsBaixas,
    lsItens,
    lsQuantidade
};

// The caption of a layout's box on the export screen.
QString LegendaLayoutSCI(TLayoutSCI layout);
// The message of a finished layout.
QString MensagemLayoutSCI(TLayoutSCI layout);
// Whether the layout takes the series.
bool LayoutSCIUsaSerie(TLayoutSCI layout);

// What the export screen collects.
struct TExportacaoSCIParametros {
    bool Layouts[lsQuantidade] = {};
    QString Serie;  // "" or "0": every series
    QDate Inicio;
    QDate Fim;
    QString Caminho;
};

// The path a layout writes: as typed when one layout is chosen; with several,
// each writes its own file, the path with " - " and its caption before the
// extension, so that no layout overwrites another's file.
QString CaminhoLayoutSCI(const QString& caminho, TLayoutSCI layout, int escolhidos);

// Runs the chosen layouts one after the other; `retorno` receives each
// finished layout's message. An error ends the run there (the layouts after
// it do not run) and reaches the caller.
void ExecutaExportacaoSCI(const TExportacaoSCIParametros& p,
                          const std::function<void(const QString& mensagem)>& retorno = {});
