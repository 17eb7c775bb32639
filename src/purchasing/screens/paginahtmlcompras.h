#pragma once

#include <QString>

class QPushButton;
class QTextBrowser;

// The printing of the purchasing wizards that show a page the program wrote:
// with the general parameter "KovaPlataforma" at "1" the desktop's browser
// opens the page's file, otherwise the page goes to the print preview.
namespace paginahtmlcompras {

bool AbreNoNavegador();
// The print button reads "Carregar no Browser" when the page goes to the browser.
void AjustaBotaoImprimir(QPushButton* botao);
void Imprime(QTextBrowser* browser, const QString& arquivo);
// Shows the file in the browser control, read afresh.
void Mostra(QTextBrowser* browser, const QString& arquivo);

}  // namespace paginahtmlcompras
