#include "printingscreens.h"

#include "frmnotaimpressao.h"
#include "frmselecionaimpressora.h"
#include "frmvisualizarelatorio.h"
#include "frmvisualizahtml.h"
#include "htmlhandle.h"
#include "kxprintertext.h"
#include "kxsysutils.h"
#include "relatorio.h"
#include "screenregistry.h"

#include <QApplication>
#include <QPrinterInfo>

void RegisterPrintingScreens()
{
    TScreenRegistry::Register<TFrmVisualizaRelatorio>();
    KxSetPrinterSource({[] { return QPrinterInfo::availablePrinterNames(); },
                        [] { return QPrinterInfo::defaultPrinterName(); }});
    SetSelecionaImpressaoNotaHook(&TFrmNotaImpressao::Executa);
    TKxPrinterText::SetSelecaoImpressoraHook(&TFrmSelecionaImpressora::Executa);
    TRelatorio::ImprimeHook = [](const TRelatorioDocumento& documento) {
        TFrmVisualizaRelatorio::ImprimeComDialogo(documento, QApplication::activeWindow());
    };
    TScreenRegistry::Register<TFrmVisualizaHtml>();
    THtmlHandle::ExibeHook = [](const QString& arquivo, const QString& titulo) {
        TFrmVisualizaHtml::Exibe(arquivo, titulo, QApplication::activeWindow());
    };
}
