#include "purchasingscreens.h"

#include "geradorrelatorio.h"
#include "kxexception.h"
#include "pedidoentradahandle.h"

#include "frmatendimentocotacao.h"
#include "frmatendimentorm.h"
#include "frmatendimentosc.h"
#include "frmatendimentosccotacao.h"
#include "frmatenderpedidocompra.h"
#include "frmconhecimentodetransporte.h"
#include "frmcotacaocompra.h"
#include "frmgerarsc.h"
#include "frmliberarm.h"
#include "frmlistagemcompras.h"
#include "frmmapacomprasnnf.h"
#include "frmliberarpedidoentrada.h"
#include "frmliberarscnff.h"
#include "frmpedidocompra.h"
#include "frmprioridaderm.h"
#include "frmprocessarrecebimentofiscal.h"
#include "frmprocessarrecebimentofisico.h"
#include "frmcarteirapedidosanalitico.h"
#include "frmconsultaestoquereservannf.h"
#include "frmcotacaorelatorionnf.h"
#include "frmcurvaabcfornecedoresnnf.h"
#include "frmrelatorioimplantacaosaldo.h"
#include "frmrelatoriosugestaocompra.h"
#include "frmrelatoriorecebimentofiscal.h"
#include "frmrm.h"
#include "frmsc.h"
#include "pedidoentradaimpressao.h"
#include "screenregistry.h"

void RegisterPurchasingScreens()
{
    TScreenRegistry::Register<TFrmGerarSC>();
    TScreenRegistry::Register<TFrmSc>();
    TScreenRegistry::Register<TFrmAtendimentoRM>();
    TScreenRegistry::Register<TFrmRm>();
    TScreenRegistry::Register<TFrmRmFinalidade>();
    TScreenRegistry::Register<TfrmPedidoCompra>();
    TScreenRegistry::Register<TFrmAtendimentoSC>();
    TScreenRegistry::Register<TfrmAtenderPedidoCompra>();
    TScreenRegistry::Register<TFrmCotacaoCompra>();
    TScreenRegistry::Register<TFrmAtendimentoCotacao>();
    TScreenRegistry::Register<TfrmLiberarPedidoEntrada>();
    TScreenRegistry::Register<TFrmProcessarRecebimentoFisico>();
    TScreenRegistry::Register<TFrmProcessarRecebimentoFiscal>();
    TScreenRegistry::Register<TFrmConhecimentoDeTransporte>();
    TScreenRegistry::Register<TFrmAtendimentoSCCotacao>();
    TScreenRegistry::Register<TFrmLiberaRM>();
    TScreenRegistry::Register<TFrmLiberarScNFF>();
    TScreenRegistry::Register<TFrmPrioridadeRM>();
    TScreenRegistry::Register<TFrmRelatorioRecebimentoFiscal>();
    TScreenRegistry::Register<TFrmCarteiraPedidosAnalitico>();
    TScreenRegistry::Register<TFrmCurvaABCFornecedoresNNF>();
    TScreenRegistry::Register<TFrmCotacaoRelatorioNNF>();
    TScreenRegistry::Register<TFrmConsultaEstoqueReservaNNF>();
    TScreenRegistry::Register<TFrmRelatorioSugestaoCompra>();
    TScreenRegistry::Register<TFrmRelatorioImplantacaoSaldo>();
    TScreenRegistry::Register<TFrmListagemCompras>();
    TScreenRegistry::Register<TFrmMapaComprasNNF>();
    InstalaPedidoEntradaImpressao(std::make_unique<TPedidoEntradaImpressaoLayout>());
    // The "L" print through the report generator's hooks, as the sales order's.
    TPedidoEntradaHandle::HooksImpressao.ExibeModelo = [](const QString& modelo, const QString& pk) {
        if (!TGeradorRelatorio::Hooks.ExibeModelo)
            throw EKxError(TGeradorRelatorio::MsgIndisponivel);
        TGeradorRelatorio::Hooks.ExibeModelo(TGeradorRelatorio::ResolveModelo(modelo), pk);
    };
    TPedidoEntradaHandle::HooksImpressao.ExecutaConsulta = [](const QString& consulta, const QStringList& parametros) {
        if (!TGeradorRelatorio::Hooks.ExecutaConsulta)
            throw EKxError(TGeradorRelatorio::MsgIndisponivel);
        QStringList arquivos;
        TGeradorRelatorio::Hooks.ExecutaConsulta(consulta, parametros, arquivos, true, 1, 0);
    };
    TPedidoEntradaHandle::HooksImpressao.EnviaPorEmail = [](const QString& consulta, TKxDataSet* registro) {
        if (!TGeradorRelatorio::Hooks.EnviaConsulta)
            throw EKxError(TGeradorRelatorio::MsgIndisponivel);
        TGeradorRelatorio::Hooks.EnviaConsulta(consulta, registro);
    };
}
