/*
 * Puts each stock screen class into TScreenRegistry. It also installs the hook through which
 * lot-controlled documents open the lot screen as a modal dialog and learn whether it failed.
 */
#include "stockscreens.h"

#include "frmcontagemestoque.h"
#include "frmestoqueanalisennf.h"
#include "frmimprimiretqtermica.h"
#include "frminventariosimples.h"
#include "frmitemosarvoreproduto.h"
#include "frmmancontrolelote.h"
#include "frmprocessosinventariosimplesnnf.h"
#include "frmprodcontrolelote.h"
#include "frmreavaliacaoestq.h"
#include "frmsimulacaonecessidadematprima.h"
#include "mancontroleinternoest.h"
#include "manconsultaestoque.h"
#include "manlocalestoque.h"
#include "manoperacaofisica.h"
#include "prodcontrolelotehandle.h"
#include "screenregistry.h"

#include <QApplication>

void RegisterStockScreens()
{
    TScreenRegistry::Register<TManOperacaoFisica>();
    TScreenRegistry::Register<TManLocalEstoque>();
    TScreenRegistry::Register<TFrmSimulacaoNecessidadeMatPrima>();
    TScreenRegistry::Register<TFrmItemOSArvoreProduto>();
    TScreenRegistry::Register<TFrmManControleLote>();
    // The documents below the screens open the lot screen through this.
    TProdControleLoteHandle::Hooks.TelaLotes = [](const TProdControleLoteHandle::TAbertura& abertura) {
        TFrmProdControleLote tela(QApplication::activeWindow());
        tela.Sentido = abertura.Sentido;
        tela.Documento = abertura.Documento;
        tela.IdDocumento = abertura.IdDocumento;
        tela.DataSetItens = abertura.DataSetItens;
        tela.AmbosSentidos = abertura.AmbosSentidos;
        tela.exec();
        tela.RelancaErro();
        return tela.Falha;
    };
    TScreenRegistry::Register<TfrmContagemEstoque>();
    TScreenRegistry::Register<TFrmReavaliacaoEstq>();
    TScreenRegistry::Register<TFrmInventarioSimples>();
    TScreenRegistry::Register<TFrmProcessosInventarioSimplesNNF>();
    TScreenRegistry::Register<TManControleInternoEst>();
    TScreenRegistry::Register<TManConsultaMovEstoque>();
    TScreenRegistry::Register<TManConsultaSaldoEstoque>();
    TScreenRegistry::Register<TManConsultaConsumoMedio>();
    TScreenRegistry::Register<TFrmEstoqueAnaliseNFF>();
    TScreenRegistry::Register<TFrmImprimirEtqTermica>();
}
