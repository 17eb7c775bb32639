#include "receivablesscreens.h"

#include "frmaprovacaotitulos.h"
#include "frmcontrolechequeterceiro.h"
#include "frmcrecbaixalote.h"
#include "frmemissaoduplicatannf.h"
#include "frmmudancainstrucaocobrancannf.h"
#include "frmmudastatustituloemlotennf.h"
#include "frmgestaoorcamento.h"
#include "frmcpagchequeterceiro.h"
#include "frmcrecchequeterceiro.h"
#include "frmrelatoriotitulosporconsultora.h"
#include "frmregistroonlineboletos.h"
#include "frmenviacobrancalis.h"
#include "frmenviarboleto.h"
#include "frmcobrancaemail.h"
#include "mancrec.h"
#include "envioboletoemail.h"
#include "enviarboletohandle.h"
#include "impressaoboleto.h"
#include "kovareports.h"
#include "kxsendmail.h"
#include "manconsdesprecfixas.h"
#include "mancrecauto.h"
#include "mancrecautolote.h"
#include "screenregistry.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace receivablesscreens {

// The new model's slips as one document in the print preview.
void VisualizaBoletos(const QList<const TFreeBoleto*>& boletos)
{
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setPageSize(QPageSize(QPageSize::A4));
    impressora.setFullPage(true);
    QPrintPreviewDialog previa(&impressora, QApplication::activeWindow());
    previa.setWindowTitle(QStringLiteral("Boletos"));
    QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa,
                     [&boletos](QPrinter* destino) { TImpressaoBoleto::Desenha(*destino, boletos); });
    previa.exec();
}

// The slips on the default printer, no dialog.
void ImprimeBoletos(const QList<const TFreeBoleto*>& boletos)
{
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setPageSize(QPageSize(QPageSize::A4));
    impressora.setFullPage(true);
    impressora.setDocName(QStringLiteral("Boletos"));
    TImpressaoBoleto::Desenha(impressora, boletos);
}

// The note's document for a slip's e-mail, through the report host.
void ExportaRps(const QString& layout, qint64 nota, const QString& arquivo)
{
    struct TLibera {
        ~TLibera() { TKovaReports::ResetInstance(); }
    } libera;
    TKovaReports* host = TKovaReports::GetInstance();
    host->LoadFromFile(layout.trimmed());
    host->SetVariable(QStringLiteral("PK"), nota);
    host->ExportaPDF(arquivo);
}

} // namespace receivablesscreens

void RegisterReceivablesScreens()
{
    TEnvioBoletoEmail::Instala(std::make_shared<TEnvioBoletoKxSendMail>());
    TImpressaoBoleto::SetVisualizador(receivablesscreens::VisualizaBoletos);
    TImpressaoBoleto::SetImpressora(receivablesscreens::ImprimeBoletos);
    TEnviarBoletoHandle::ExportaRps = receivablesscreens::ExportaRps;
    TScreenRegistry::Register<TmanCRec>();
    TScreenRegistry::Register<TFrmCRecChequeTerceiro>();
    TScreenRegistry::Register<TFrmCPagChequeTerceiro>();
    TScreenRegistry::Register<TFrmControleChequeTerceiro>();
    TScreenRegistry::Register<TFrmRelatorioTitulosPorConsultora>();
    TScreenRegistry::Register<TFrmRegistroOnLineBoletos>();
    TScreenRegistry::Register<TFrmEnviaCobrancaLis>();
    TScreenRegistry::Register<TFrmCobrancaEmail>();
    TScreenRegistry::Register<TFrmAprovacaoTitulos>();
    TScreenRegistry::Register<TFrmGestaoOrcamento>();
    TScreenRegistry::Register<TfrmEnviarBoleto>();
    TScreenRegistry::Register<TmanConsDespRecFixas>();
    TScreenRegistry::Register<TmanCRecAuto>();
    TScreenRegistry::Register<TmanCRecAutoLote>();
    TScreenRegistry::Register<TFrmCRecBaixaLote>();
    TScreenRegistry::Register<TFrmEmissaoDuplicataNNF>();
    TScreenRegistry::Register<TfrmMudancaInstrucaoCobrancaNNF>();
    TScreenRegistry::Register<TfrmMudaStatusTituloEmLoteNNF>();
}
