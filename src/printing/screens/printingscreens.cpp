#include "printingscreens.h"

#include "frmlayoutlist.h"
#include "frmetiquetadata.h"
#include "frmetiquetaimpfaturamentonnf.h"
#include "frmetiquetaimpressaonnf.h"
#include "frmetiquetaprodutoimpressaonnf.h"
#include "frmmodeloetiquetannf.h"
#include "etiquetaimpressaohandle.h"
#include "etiquetarave.h"
#include "formlauncher.h"
#include "frmnotaimpressao.h"
#include "frmselecionaimpressora.h"
#include "frmvisualizarelatorio.h"
#include "frmvisualizahtml.h"
#include "htmlhandle.h"
#include "frmkovareports.h"
#include "geradorrelatorio.h"
#include "kovareports.h"
#include "exceldatasethandle.h"
#include "grfrmmsg.h"
#include "kxprintertext.h"
#include "kxsysutils.h"
#include "relatorio.h"
#include "screenregistry.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

void RegisterPrintingScreens()
{
    TScreenRegistry::Register<TFrmModeloEtiquetaNNF>();
    TScreenRegistry::Register<TFrmEtiquetaImpressaoNNF>();
    TScreenRegistry::Register<TFrmEtiquetaDataNNF>();
    TScreenRegistry::Register<TFrmEtiquetaProdutoImpressaoNNF>();
    TScreenRegistry::Register<TFrmEtiquetaImpFaturamentoNNF>();
    TScreenRegistry::Register<TFrmEtiquetaImpFaturamentoContServicoNNF>();
    // Labels open in the maximised preview, from which the user prints.
    TEtiquetaImpressaoHandle::Visualizacao = [](TEtiquetaRave& etiquetas) {
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setPageLayout(QPageLayout(QPageSize(etiquetas.Pagina(), QPageSize::Inch), QPageLayout::Portrait,
                                             QMarginsF()));
        impressora.setFullPage(true);
        QPrintPreviewDialog previa(&impressora, QApplication::activeWindow());
        previa.setWindowTitle(QStringLiteral("Etiquetas"));
        QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa, [&etiquetas](QPrinter* destino) {
            QPainter pintor(destino);
            etiquetas.Desenha(pintor, *destino);
        });
        previa.setWindowState(Qt::WindowMaximized);
        KxExecModal(&previa);
    };
    TScreenRegistry::Register<TFrmVisualizaRelatorio>();
    KxSetPrinterSource({[] { return QPrinterInfo::availablePrinterNames(); },
                        [] { return QPrinterInfo::defaultPrinterName(); }});
    SetSelecionaImpressaoNotaHook(&TFrmNotaImpressao::Executa);
    TKxPrinterText::SetSelecaoImpressoraHook(&TFrmSelecionaImpressora::Executa);
    TRelatorio::ImprimeHook = [](const TRelatorioDocumento& documento) {
        TFrmVisualizaRelatorio::ImprimeComDialogo(documento, QApplication::activeWindow());
    };
    TScreenRegistry::Register<TFrmLayoutList>();
    TScreenRegistry::Register<TFrmVisualizaHtml>();
    THtmlHandle::ExibeHook = [](const QString& arquivo, const QString& titulo) {
        TFrmVisualizaHtml::Exibe(arquivo, titulo, QApplication::activeWindow());
    };
    TScreenRegistry::Register<TFrmKovaReports>();
    RegistraRelatoriosImpressao();
    TKovaReports::PreviewHook = [](const TRelatorioDocumento& documento, const QString& titulo) {
        auto* tela = new TFrmVisualizaRelatorio(QApplication::activeWindow());
        tela->setWindowFlag(Qt::Window);
        tela->setAttribute(Qt::WA_DeleteOnClose);
        tela->setWindowTitle(titulo);
        tela->SetDocumento(documento);
        tela->show();
    };
    TGeradorRelatorio::Hooks.ExibeModelo = &TFrmKovaReports::ExibeModelo;
    TGeradorRelatorio::Hooks.ModeloRegistrado = &TFrmKovaReports::ModeloDoHost;
    TExcelDataSetHandle::Espera = {[](const QString& texto, int maximo) { TMessage::Show(texto, maximo); },
                                   [] { TMessage::Step(); }, [] { TMessage::Hide(); }};
}
