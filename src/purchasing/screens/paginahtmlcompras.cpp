#include "paginahtmlcompras.h"

#include "abrearquivolocal.h"
#include "config.h"
#include "frmvisualizahtml.h"

#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>

namespace paginahtmlcompras {

bool AbreNoNavegador()
{
    return GetConfigGeral()->GetValue(QStringLiteral("KovaPlataforma")).toString().trimmed() == QLatin1String("1");
}

void AjustaBotaoImprimir(QPushButton* botao)
{
    if (AbreNoNavegador())
        botao->setText(QStringLiteral("Carregar no Browser"));
}

void Imprime(QTextBrowser* browser, const QString& arquivo)
{
    if (AbreNoNavegador())
        TAbreArquivoLocal::Abre(arquivo);
    else
        TFrmVisualizaHtml::PrintBrowser(browser);
}

void Mostra(QTextBrowser* browser, const QString& arquivo)
{
    browser->clear();
    browser->setSource(QUrl::fromLocalFile(arquivo));
    browser->reload();
}

}  // namespace paginahtmlcompras
