#include "invoicingscreens.h"

#include "frmimportaxmlnotaentrada.h"
#include "frmgerafinxml.h"
#include "frmdevolucaoretornocliente.h"
#include "frmdevolucaoretorno.h"
#include "frmcartacorrecaon.h"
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
#include "nfeentrada.h"
#include "notasaida.h"
#include "notasaidadialogos.h"
#include "screenregistry.h"

#include <QFileDialog>

namespace invoicingscreens {

qint64 Chave(TNotaSaida* nota)
{
    return nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
}

// What the outgoing-note actions open: the NF-e and service e-invoice
// screens, and the text-file import.
void InstalaAcoesNotaSaida()
{
    auto& hooks = TNotaSaidaAcoes::Hooks;
    hooks.ImprimeDanfe = [](qint64 nota, const QDate& emissao) { ImprimeDanfeNota(nota, emissao); };
    hooks.InfoNFe = [](qint64 nota) { ExecutaInfoNFe(nota, false); };
    hooks.CCe = [](TNotaSaida* nota) { ExecutaCCe(Chave(nota)); };
    hooks.CancelarNFSe = [](TNotaSaida* nota) { ExecutaCancelarNFSe(Chave(nota)); };
    hooks.NotaEletronica = [](TNotaSaida* nota) {
        ExecutaConsultaNotaEletronica(nota->GetFieldAsString(TPedidoNota::numero).trimmed(),
                                      nota->GetFieldAsString(TNota::fk_serieNota).trimmed(), Chave(nota));
    };
    hooks.MDFe = [](qint64 nota) { ExecutaMDFeNota(nota); };
    hooks.ImportaTexto = [](const QString& arquivo, TNotaSaida* nota) { ImportaNotaSaidaTXT(nota, arquivo); };
    if (!hooks.EscolheArquivo)
        hooks.EscolheArquivo = [](QWidget* pai) {
            return QFileDialog::getOpenFileName(pai, QStringLiteral("Importar ARQ TEXTO"), QString(),
                                                QStringLiteral("Arquivos texto (*.txt);;Todos (*)"));
        };
    TImportarNotaSaidaTXTHandle::AutomacaoPadrao = [] {
        return TKovaIni::ReadInteger(QStringLiteral("Geral"), QStringLiteral("AutomacaoPadrao"));
    };
}

} // namespace invoicingscreens

void RegisterInvoicingScreens()
{
    TScreenRegistry::Register<TFrmImportaXMLNotaEntrada>();
    TScreenRegistry::Register<TFrmGeraFinXML>();
    TScreenRegistry::Register<TfrmFaturarPedidoSaida>();
    TScreenRegistry::Register<TfrmNotaSaida>();
    TScreenRegistry::Register<TfrmNotaEntrada>();
    TScreenRegistry::Register<TFrmAtualizaNumeroNota>();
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
    invoicingscreens::InstalaAcoesNotaSaida();
    // The physical receipt of a freight bill asks for the notes it carried.
    TNotaEntradaHandle::Hooks.VinculaConhecimento = &TFrmConhecimentoTranspNotaLink::Vincula;
}
