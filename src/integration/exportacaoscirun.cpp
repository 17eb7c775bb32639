/*
 * Carries out the export screen's choices. ExecutaExportacaoSCI walks the eight layouts in enum
 * order, builds a fresh handler for each chosen one and reports the layout's message through the
 * callback. The caption, message and path helpers depend only on the layout. CaminhoLayoutSCI uses
 * the caption to give each layout its own file when more than one is chosen.
 */
#include "exportacaoscirun.h"

#include "exportacaosciduplicatashandle.h"
#include "exportacaoscientradahandle.h"
#include "exportacaoscimovitenshandle.h"
#include "exportacaosciprodutohandle.h"
#include "exportacaoscisaidahandle.h"
#include "exportacaosciservicohandle.h"
#include "kxwaitsink.h"

#include <QFileInfo>

QString LegendaLayoutSCI(TLayoutSCI layout)
{
    switch (layout) {
    case lsProdutos: return QStringLiteral("Cadastro de Produtos");
    // Two captions end in a space; CaminhoLayoutSCI trims it before the caption goes into a file
    // name.
    case lsServicos: return QStringLiteral("Saída de Serviços ");
    case lsEntServicos: return QStringLiteral("Entrada de Serviços ");
    case lsSaidas: return QStringLiteral("Mov. de Saída");
    case lsEntradas: return QStringLiteral("Mov. de Entrada");
    case lsDuplicatas: return QStringLiteral("Duplicatas");
    case lsBaixas: return QStringLiteral("Baixas");
    case lsItens: return QStringLiteral("Itens de Notas");
    default: return QString();
    }
}

QString MensagemLayoutSCI(TLayoutSCI layout)
{
    switch (layout) {
    case lsProdutos: return QStringLiteral("Produtos Exportados.");
    case lsServicos:
    case lsEntServicos: return QStringLiteral("Movimento de Serviços finalizado");
    case lsSaidas: return QStringLiteral("Movimento de Saídas finalizado");
    case lsEntradas: return QStringLiteral("Movimento de Entradas finalizado");
    case lsDuplicatas: return QStringLiteral("Movimento de Duplicatas finalizado");
    case lsBaixas: return QStringLiteral("Movimento de Baixas finalizado");
    case lsItens: return QStringLiteral("Movimento dos Itens finalizado");
    default: return QString();
    }
}

bool LayoutSCIUsaSerie(TLayoutSCI layout)
{
    return layout == lsServicos || layout == lsEntServicos || layout == lsDuplicatas || layout == lsBaixas;
}

QString CaminhoLayoutSCI(const QString& caminho, TLayoutSCI layout, int escolhidos)
{
    // With one layout chosen, or none, the path is used exactly as typed.
    if (escolhidos <= 1)
        return caminho;
    const QString legenda = LegendaLayoutSCI(layout).trimmed();
    // Only the file name is searched for the dot, so dots in folder names never move the insertion
    // point.
    const QString nome = QFileInfo(caminho).fileName();
    const int ponto = nome.lastIndexOf(QLatin1Char('.'));
    // A name with no dot, or whose last dot is its first character, gets the caption appended at
    // the end.
    if (ponto <= 0)
        return caminho + QStringLiteral(" - ") + legenda;
    // Converts the dot's place in the name to its place in the full path: for "dir/notas.txt" and
    // Baixas, 13 - 9 + 5 = 9, giving "dir/notas - Baixas.txt".
    const int posicao = caminho.size() - nome.size() + ponto;
    return caminho.left(posicao) + QStringLiteral(" - ") + legenda + caminho.mid(posicao);
}

void ExecutaExportacaoSCI(const TExportacaoSCIParametros& p, const std::function<void(const QString&)>& retorno)
{
    int escolhidos = 0;
    for (bool b : p.Layouts)
        escolhidos += b ? 1 : 0;
    // Nothing chosen means no box, no file and no callback.
    if (escolhidos == 0)
        return;
    TKxWaitGuard espera(QStringLiteral("Buscando Informações de acordo com os Parâmetros informados. Aguarde..."));
    for (int i = 0; i < lsQuantidade; ++i) {
        if (!p.Layouts[i])
            continue;
        // Each handler is a temporary, so its field and cost-centre caches last for one layout
        // only.
        const auto layout = TLayoutSCI(i);
        const QString caminho = CaminhoLayoutSCI(p.Caminho, layout, escolhidos);
        switch (layout) {
        case lsProdutos: TExportacaoSCIProdutoHandle().GeraArquivo(caminho, p.Inicio, p.Fim); break;
        case lsServicos: TExportacaoSCIServicoHandle().GeraArquivo(caminho, p.Serie, p.Inicio, p.Fim); break;
        case lsEntServicos: TExportacaoSCIEntServicoHandle().GeraArquivo(caminho, p.Serie, p.Inicio, p.Fim); break;
        case lsSaidas: TExportacaoSCISaidaHandle().GeraArquivo(caminho, p.Inicio, p.Fim); break;
        case lsEntradas: TExportacaoSCIEntradaHandle().GeraArquivo(caminho, p.Inicio, p.Fim); break;
        case lsDuplicatas:
        case lsBaixas: {
            TExportacaoSCIDuplicatasHandle h;
            // Duplicates and payments share one handler, told apart by Modo "T" or "B"; both take
            // the series.
            h.Modo = layout == lsBaixas ? QStringLiteral("B") : QStringLiteral("T");
            h.Serie = p.Serie;
            h.GeraArquivo(caminho, p.Inicio, p.Fim);
            break;
        }
        case lsItens: TExportacaoSciMovItensHandle().GeraArquivo(caminho, p.Inicio, p.Fim); break;
        default: break;
        }
        // Called after every chosen layout that returns, including one that found no rows and
        // wrote nothing. An exception skips it and every later layout.
        if (retorno)
            retorno(MensagemLayoutSCI(layout));
    }
}
