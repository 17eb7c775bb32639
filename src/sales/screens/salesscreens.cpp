/*
 * Wires the sales area into the shell. It registers each sales screen type with TScreenRegistry
 * and fills hooks that other modules call with this area's code: the price module's text prompt,
 * credit analysis from the customer register, the release authorization of an order, and the
 * ranking's wait messages. It also runs the installers of order printing and of the
 * generated-order step.
 */
#include "salesscreens.h"

#include "dmprecos.h"
#include "frmanalisecreditonnf.h"
#include "frmcomissaoporitemnotafiscal.h"
#include "frmcomissaopornotafiscal.h"
#include "frmcomissoestabpreco.h"
#include "frmautorizacaoliberacaopedsaida.h"
#include "frmcomissoes.h"
#include "frmcurvaabcclientennf.h"
#include "frmcurvaabcprodvendnnf.h"
#include "frmcomissoesgerar.h"
#include "frmgerarfinanceirocomissoes.h"
#include "frmcomissoesrelatorio.h"
#include "frmconsultacomissoes.h"
#include "frmliberarorcamentos.h"
#include "frmliberarpedidosaida.h"
#include "frmpedidosaida.h"
#include "frmpreviewprefaturamentonnf.h"
#include "frmimprimirprefaturamento.h"
#include "frmregrabonus.h"
#include "frmalertagrupolote.h"
#include "frmgrupolote.h"
#include "frmprodutolote.h"
#include "frmrelatorioresumofaturamento.h"
#include "frmultimascomprasprodutonnf.h"
#include "frmultimasvendasprodutonnf.h"
#include "impressaopedidos.h"
#include "manclifor.h"
#include "mancomissaocondpagto.h"
#include "mancondpagto.h"
#include "manlistapreco.h"
#include "manpromocao.h"
#include "pedidogerado.h"
#include "pedidosaidahandle.h"
#include "frmfaturamentoclienteanaliticonnf.h"
#include "frmfaturamentoclientennf.h"
#include "frmfaturamentodiannf.h"
#include "frmfaturamentoprodutonnf.h"
#include "frmrankingnnf.h"
#include "grfrmmsg.h"
#include "rankingbufferhandle.h"

#include "screenregistry.h"

#include <QApplication>
#include <QInputDialog>

void RegisterSalesScreens()
{
    // A modal prompt over the active window, with texto as both the start value and the answer. On
    // cancel QInputDialog returns a null string, so texto is overwritten either way and the caller
    // must check the result.
    TDmPrecos::PedeTexto = [](const QString& caption, const QString& prompt, QString& texto) {
        bool ok = false;
        texto = QInputDialog::getText(QApplication::activeWindow(), caption, prompt, QLineEdit::Normal, texto, &ok);
        return ok;
    };
    TScreenRegistry::Register<TManCondPagto>();
    TScreenRegistry::Register<TManListaPreco>();
    TScreenRegistry::Register<TManPromocao>();
    TScreenRegistry::Register<TFrmPreviewPreFaturamentoNNF>();
    TScreenRegistry::Register<TfrmLiberarPedidoSaida>();
    TScreenRegistry::Register<TfrmLiberarOrcamentos>();
    TScreenRegistry::Register<TfrmAnaliseCreditoNNF>();
    // The customer register reaches the credit analysis only through this hook, passing the
    // customer or supplier id.
    TManCliFor::AbreAnaliseCredito = [](qint64 cliFor) { TfrmAnaliseCreditoNNF::Executa(cliFor); };
    TScreenRegistry::Register<TfrmPedidoSaida>();
    InstalaImpressaoPedidos();
    // The order handle calls this when a release needs authorization.
    TPedidoSaidaHandle::Hooks.AutorizacaoLiberacao = &TFrmAutorizacaoLiberacaoPedSaida::Executa;
    InstalaPedidoGerado();
    TScreenRegistry::Register<TFrmComissoesGerar>();
    TScreenRegistry::Register<TfrmGerarFinanceiroComissoes>();
    TScreenRegistry::Register<TfrmComissoes>();
    TScreenRegistry::Register<TFrmRegraBonus>();
    TScreenRegistry::Register<TfrmComissaoPorNotaFiscal>();
    TScreenRegistry::Register<TfrmComissaoPorItemNotaFiscal>();
    TScreenRegistry::Register<TfrmComissoesTabPreco>();
    TScreenRegistry::Register<TManComissaoCondPagto>();
    TScreenRegistry::Register<TFrmImprimirPreFaturamento>();
    TScreenRegistry::Register<TFrmCurvaABCClienteNNF>();
    TScreenRegistry::Register<TFrmCurvaABCProdVendNNF>();
    TScreenRegistry::Register<TFrmGrupoLote>();
    TScreenRegistry::Register<TFrmAlertaGrupoLote>();
    TScreenRegistry::Register<TfrmProdutoLote>();
    TScreenRegistry::Register<TfrmComissoesRelatorio>();
    TScreenRegistry::Register<TfrmConsultaComissoes>();
    TScreenRegistry::Register<TfrmRelatorioResumoFaturamento>();
    TScreenRegistry::Register<TFrmUltmasVendasProdutoNNF>();
    TScreenRegistry::Register<TFrmUltmasComprasProdutoNNF>();
    TScreenRegistry::Register<TFrmFaturamentoProdutoNNF>();
    TScreenRegistry::Register<TfrmFaturamentoClienteNNF>();
    TScreenRegistry::Register<TfrmFaturamentoClienteAnaliticoNNF>();
    TScreenRegistry::Register<TFrmFaturamentoDiaNNF>();
    TScreenRegistry::Register<TfrmRankingNNF>();
    // The three callbacks map show (text and maximum), step and hide onto TMessage, in that order.
    TRankingBufferHandle::Espera = {[](const QString& texto, int maximo) { TMessage::Show(texto, maximo); },
                                    [] { TMessage::Step(); }, [] { TMessage::Hide(); }};
}
