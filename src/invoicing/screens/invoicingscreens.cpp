#include "invoicingscreens.h"

#include "frmimportaxmlnotaentrada.h"
#include "frmgerafinxml.h"
#include "frmdevolucaoretornocliente.h"
#include "frmdevolucaoretorno.h"
#include "frmcartacorrecaon.h"
#include "frmconsultafinnotasnnf.h"
#include "frmcontratoexportacaonnf.h"
#include "frmdespesasextrascliente.h"
#include "frmgeranfapartirnfcanceladannf.h"
#include "frmhistoricoitem.h"
#include "frmpedidonotacomplemento.h"
#include "frmreprogramacaopedido.h"
#include "frmemissaopedidosaida.h"
#include "frmfaturarpedidosaida.h"
#include "frmimpressaominutalotennf.h"
#include "frmimpressaoromaneio.h"
#include "frmatualizanumeronota.h"
#include "frmnotaentrada.h"
#include "kovaini.h"
#include "notasaidaintegdao.h"
#include "frmconhecimentotranspnotalink.h"
#include "notaentradahandle.h"
#include "notaentrada.h"
#include "telasdocumento.h"
#include "frmnotasaida.h"
#include "frmnotasaidaacoes.h"
#include "frmromaneionv.h"
#include "importarnotasaidatxthandle.h"
#include "kovaini.h"
#include "mannotaimprime.h"
#include "notasaida.h"
#include "notasaidadialogos.h"
#include "screenregistry.h"

namespace invoicingscreens {

// The default automation of the note text import: the installation's own.
void InstalaImportacaoTexto()
{
    TImportarNotaSaidaTXTHandle::AutomacaoPadrao = [] {
        return TKovaIni::ReadInteger(QStringLiteral("Geral"), QStringLiteral("AutomacaoPadrao"));
    };
}

} // namespace invoicingscreens

void RegisterInvoicingScreens()
{
    // The outside order system's staging database is named in "kova.ini".
    TNotaSaidaIntegDAO::Source = [](const QString& key) {
        return TKovaIni::ReadValue(TNotaSaidaIntegDAO::Secao, key);
    };
    TScreenRegistry::Register<TFrmImportaXMLNotaEntrada>();
    TScreenRegistry::Register<TFrmGeraFinXML>();
    TScreenRegistry::Register<TfrmFaturarPedidoSaida>();
    TScreenRegistry::Register<TfrmNotaSaida>();
    TScreenRegistry::Register<TfrmNotaEntrada>();
    TScreenRegistry::Register<TFrmAtualizaNumeroNota>();
    // The titles a note generated, opened by the note screens of the areas
    // below by its class name.
    TScreenRegistry::Register<TFrmConsultaFinNotasNNF>();
    // "Detalhes da Nota" of the XML import: the note in the incoming-note
    // screen, its carriers and fiscal class editable.
    TFrmImportaXMLNotaEntrada::AbreNotaEntrada = [](TNotaEntrada* nota) {
        nota->setProperty("Parametro", 3);
        telasdocumento::AbreNaAcao(QStringLiteral("actNotaEntrada"), nota);
    };
    TScreenRegistry::Register<TFrmCartaCorrecaoN>();
    TScreenRegistry::Register<TfrmRomaneioNV>();
    TScreenRegistry::Register<TfrmImpressaoRomaneio>();
    TScreenRegistry::Register<TmanNotaImprime>();
    TScreenRegistry::Register<TFrmImpressaoMinutaLoteNNF>();
    TScreenRegistry::Register<TFrmEmissaoPedidoSaida>();
    TScreenRegistry::Register<TFrmHistoricoItem>();
    TScreenRegistry::Register<TFrmDespesasExtrasCliente>();
    TScreenRegistry::Register<TFrmContratoExportacaoNNF>();
    TScreenRegistry::Register<TFrmReprogramacaoPedido>();
    TScreenRegistry::Register<TFrmGeraNFApartirNFCanceladaNNF>();
    TScreenRegistry::Register<TFrmPedidoNotaComplemento>();
    TScreenRegistry::Register<TfrmDevolucaoRetornoCliente>();
    TScreenRegistry::Register<TfrmDevolucaoRetorno>();
    InstalaFaturarPedidoSaida();
    InstalaDialogosNotaSaida();
    invoicingscreens::InstalaImportacaoTexto();
    // The physical receipt of a freight bill asks for the notes it carried.
    TNotaEntradaHandle::Hooks.VinculaConhecimento = &TFrmConhecimentoTranspNotaLink::Vincula;
}
