#include "faturamento.h"

#include "atendimentonotasimpl.h"
#include "contratoexportacaohandle.h"
#include "faturamentonfeimpl.h"
#include "manprodutoregras.h"
#include "notaentradahandle.h"
#include "notasaidahandle.h"

#include "nota.h"
#include "nfe.h"
#include "notaentrada.h"
#include "notasaida.h"
#include "pedidonota.h"
#include "pedidonotatotais.h"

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
    TNotaSaida::Hooks.GeraMensagens = [](TNotaSaida* nota, bool limpar) {
        TNotaSaidaHandle::GeraMensagens(nota, limpar);
    };
    TNotaSaida::Hooks.AtualizaCSOSN = [](TItemPedidoNota* item) { TNotaSaidaHandle::VerificaTetoSimples(item); };
    TFaturamentoNfe::Instala(&TFaturamentoNfeImpl::Instancia());
    TNfe::InstalaConsultaNota();
    TManProdutoRegras::Exporta = &TContratoExportacaoHandle::ExportaRegistro;
}
