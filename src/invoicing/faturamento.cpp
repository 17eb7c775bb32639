#include "faturamento.h"

#include "atendimentonotasimpl.h"
#include "contaspagarhandle.h"
#include "contasreceberhandle.h"
#include "contratoexportacaohandle.h"
#include "correcoessistema.h"
#include "faturamentonfeimpl.h"
#include "manprodutoregras.h"
#include "notaentradahandle.h"
#include "notasaidahandle.h"
#include "parcelafinanceira.h"

#include "pedidocompraatendimentoparanotahandle.h"
#include "processarrecebimentohandle.h"
#include "notaentradafacade.h"

#include "nota.h"
#include "nfe.h"
#include "notaentrada.h"
#include "notasaida.h"
#include "pedidonota.h"
#include "pedidonotatotais.h"

#include "chequeterceirohandle.h"
#include "comissoeshandle.h"
#include "despesagerartitulohandle.h"
#include "royaltieshandle.h"
#include "fincpag.h"
#include "fincrec.h"

void InstalaFaturamento()
{
    InstalaEmissaoAtendimento();
    TPedidoNotaTotais::Hooks.AcumulaIR = [](TPedidoNota* pedidoNota) {
        if (auto* nota = qobject_cast<TNota*>(pedidoNota))
            TNotaSaidaHandle::GravaImpostoRendaAcum(nota);
    };
    TNotaEntrada::Hooks.GravaFornecedorProduto = [](TNotaEntrada* nota) {
        TNotaEntradaHandle::RegistraFornecedorProduto(nota);
    };
    TNotaEntrada::Hooks.TotalizaImportacao = [](TNotaEntrada* nota) {
        TNotaEntradaHandle::TotalizaImpostosImportacao(nota);
    };
    // The goods-receipt wizards receive through the facade: one transaction each.
    TProcessarRecebimentoHandle::Recebimento() = [](TNotaEntrada& nota, int tipo) {
        if (tipo == TProcessarRecebimentoHandle::Fiscal)
            TNotaEntradaFacade::ProcessaRecebimentoFiscal(&nota);
        else
            TNotaEntradaFacade::ProcessaRecebimentoFisico(&nota);
    };
    TNotaSaida::Hooks.GeraMensagens = [](TNotaSaida* nota, bool limpar) {
        TNotaSaidaHandle::GeraMensagens(nota, limpar);
    };
    TNotaSaida::Hooks.AtualizaCSOSN = [](TItemPedidoNota* item) { TNotaSaidaHandle::VerificaTetoSimples(item); };
    TFaturamentoNfe::Instala(&TFaturamentoNfeImpl::Instancia());
    TNfe::InstalaConsultaNota();
    TManProdutoRegras::Exporta = &TContratoExportacaoHandle::ExportaRegistro;
    TChequeTerceiroHandle::InstalaGeraTitulo([](const TChequeTerceiroHandle::TTituloDevolucao& t) {
        return TContasReceberHandle::GeraTitulo(t.NumDocto, t.Empresa, t.Vencimento, t.Valor, t.Empresa,
                                                int(t.CliFor), QStringLiteral("R$"), t.Emissao, t.Descricao,
                                                t.TipoDoc, t.OrigemDoc, t.OrigemDocId, QDate(), QDate(), 0,
                                                TKxDecimal(), t.DoctoInterno);
    });
    TComissoesHandle::InstalaGeraTitulo([](const TComissoesHandle::TTituloComissao& t) {
        return TContasPagarHandle::GeraTitulo(t.NumDocto, t.Empresa, t.Vencimento, t.Valor, t.Empresa, int(t.CliFor),
                                              QStringLiteral("R$"), t.Emissao, t.Emissao, QStringLiteral("COMISSAO"),
                                              TComissoesHandle::TipoDocComissao, TComissoesHandle::OrigemComissao,
                                              t.OrigemDocId, QDate(), 0, TKxDecimal());
    });
    TDespesaGerarTituloHandle::InstalaGeraTitulo([](const TDespesaGerarTituloHandle::TTituloDespesa& t) {
        return TContasPagarHandle::GeraTitulo(t.NumDocto, t.Empresa, t.Data, t.Valor, t.Empresa, int(t.CliFor),
                                              QStringLiteral("R$"), t.Data, t.Data,
                                              QStringLiteral("Titulos Gerados a partir das Despesas"),
                                              TDespesaGerarTituloHandle::TipoDocDespesa, 0, 0, QDate(), 0,
                                              TKxDecimal());
    });
    TRoyaltiesHandle::InstalaGeraTitulo([](const TRoyaltiesHandle::TTituloRoyalty& t) {
        return TContasPagarHandle::GeraTitulo(t.NumDocto, t.Empresa, t.Vencimento, t.Valor, t.Empresa, int(t.CliFor),
                                              QStringLiteral("R$"), t.DataBase, t.DataBase, t.Descricao,
                                              TRoyaltiesHandle::TipoDocRoyalties, 0, 0, QDate(), 0, TKxDecimal());
    });
    RegistraCorrecoesSistema();
    InstalaParcelasNotaEntrada([](TNotaEntrada& nota) {
        QList<TParcelaPrevia> previa;
        const std::unique_ptr<TParcelaFinanceiraList> parcelas = TNotaHandle::GeraParcelas(&nota);
        for (int i = 0; parcelas && i < parcelas->Count(); ++i) {
            const TParcelaFinanceira* parcela = parcelas->GetItem(i);
            previa.append({parcela->Percentual, parcela->Vencimento, parcela->Valor});
        }
        return previa;
    });
}
