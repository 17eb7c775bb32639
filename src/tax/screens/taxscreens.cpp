/*
 * Registers the tax screens with the screen registry and installs the file dialog and the tax
 * calculation used by the rest of the program.
 */
#include "taxscreens.h"

#include "calcimpostosfaturamento.h"
#include "escolhaarquivo.h"
#include "frmmunicipioproduto.h"
#include "manautomacaomacro.h"
#include "frmmacrooperfisicaempresa.h"
#include "manclasseicms.h"
#include "mansimples.h"
#include "manfatsittibutaria.h"
#include "manmensagempadrao.h"
#include "manmacro.h"
#include "manmenscfop.h"
#include "manopernota.h"
#include "manprefcom.h"
#include "mannaturezaoperacao.h"
#include "manserienota.h"
#include "screenregistry.h"

#include <QApplication>
#include <QFileDialog>

namespace taxscreens {

// The list files' dialogs, offering the file's usual name and extension.
QString EscolheArquivo(bool salvar, const QString& titulo, const QString& nomeArquivo)
{
    // The extension is the text after the last dot: "itens.csv" gives the filter "*.csv (*.csv)".
    // A name with no dot makes the whole name the extension.
    const QString extensao = nomeArquivo.section(QLatin1Char('.'), -1);
    const QString filtro = QStringLiteral("*.") + extensao + QStringLiteral(" (*.") + extensao + QLatin1Char(')');
    // The active window becomes the dialog's parent. When no window is active it is null, and the
    // dialog opens without a parent.
    QWidget* janela = QApplication::activeWindow();
    return salvar ? QFileDialog::getSaveFileName(janela, titulo, nomeArquivo, filtro)
                  : QFileDialog::getOpenFileName(janela, titulo, nomeArquivo, filtro);
}

}  // namespace taxscreens

void RegisterTaxScreens()
{
    // The file dialog and the tax engine are installed before any screen is registered.
    TEscolhaArquivo::Instala(&taxscreens::EscolheArquivo);
    InstalaCalculoImpostos();
    TScreenRegistry::Register<TManSerieNota>();
    TScreenRegistry::Register<TManFatSitTibutaria>();
    TScreenRegistry::Register<TManNaturezaOperacao>();
    TScreenRegistry::Register<TManMensCFOP>();
    TScreenRegistry::Register<TManMensagemPadrao>();
    TScreenRegistry::Register<TfrmMunicipioProduto>();
    TScreenRegistry::Register<TManClasseIcms>();
    TScreenRegistry::Register<TfrmMacroOperFisicaEmpresa>();
    TScreenRegistry::Register<TManSimplesPP>();
    TScreenRegistry::Register<TManSimplesME>();
    TScreenRegistry::Register<TManPrefCom>();
    TScreenRegistry::Register<TManMacro>();
    TScreenRegistry::Register<TManOperNota>();
    TScreenRegistry::Register<TManAutomacaoMacro>();
}
