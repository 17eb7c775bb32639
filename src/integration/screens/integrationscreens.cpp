/*
 * Registers the screens for exchanging data with outside systems with TScreenRegistry, and
 * installs the hook that TNotaSaidaIntegHandle uses to show the outbound-note screen modally. The
 * hook passes the note to that screen in two ways: it pushes the note onto the message stack, and
 * it stores the note in the data of the shared action actNotaSaida. It then reads the screen's
 * answer back from that same data. TNotaSaidaIntegHandle::TelaNota is set only by
 * RegisterIntegrationScreens.
 */
#include "integrationscreens.h"

#include "frmcliimpnnf.h"
#include "frmclicontatoimpnnf.h"
#include "frmconfimpclinnf.h"
#include "frmdynamicinterchange.h"
#include "frmexportacaosci.h"
#include "frmexporprodedi.h"
#include "frmexportaclientefornecedor.h"
#include "frmexportaclientessci.h"
#include "frmimportarpedidoskovaweb.h"
#include "frmimportatitulosnnf.h"
#include "frmintegracaokovapdv.h"
#include "frmliberacaofiscallayoutedi.h"
#include "frmpadroesimportpedidonota.h"
#include "frmpedidonotaimportnnf.h"
#include "frmprodimpnnf.h"
#include "frmprodutoimport.h"
#include "frmvendaspdvnnf.h"
#include "manconfiguracaoimportacao.h"
#include "mantabelascampos.h"
#include "screenregistry.h"

#include "dm.h"
#include "kxexception.h"
#include "msgstack.h"
#include "notasaida.h"
#include "notasaidainteghandle.h"

#include <QAction>

namespace integrationscreens {

// The note screen run modally on a prepared note (action actNotaSaida: the
// object in its data, the hint "MODAL"); its answer is read before both are
// cleared, whatever the screen did. -1: the user confirmed the note.
int ExecutaNotaSaida(TNotaSaida* nota)
{
    QAction* acao = DM() ? DM()->FindAction(QStringLiteral("actNotaSaida")) : nullptr;
    if (!acao)
        throw EKxError(QString::fromUtf8("-A tela de notas de saída não está disponível."));
    // The note is pushed with the screen name and the tag SAIDABENEFICIAMENTO, so the screen can
    // find the note there as well as in the action's data.
    DM()->MsgStack()->Push(TMsgObject(nota), QStringLiteral("FrmNotaSaida"), {QStringLiteral("SAIDABENEFICIAMENTO")});
    acao->setData(QVariant::fromValue(static_cast<QObject*>(nota)));
    acao->setToolTip(QStringLiteral("MODAL"));
    // -2 is returned when the screen leaves no integer in the action's data.
    int resposta = -2;
    try {
        acao->trigger();
        bool ok = false;
        const int valor = acao->data().toInt(&ok);
        // If the data still holds the QObject pointer set above, the screen wrote no answer, so
        // resposta keeps -2.
        if (ok && acao->data().typeId() != QMetaType::QObjectStar)
            resposta = valor;
    } catch (...) {
        // The action is shared, so it is reset before the exception goes on; otherwise the next
        // trigger would still carry this note and the MODAL hint.
        acao->setToolTip(QString());
        acao->setData(0);
        throw;
    }
    acao->setToolTip(QString());
    acao->setData(0);
    return resposta;
}

} // namespace integrationscreens

void RegisterIntegrationScreens()
{
    // Until this line runs, TelaNota does not point to ExecutaNotaSaida.
    TNotaSaidaIntegHandle::TelaNota = &integrationscreens::ExecutaNotaSaida;
    TScreenRegistry::Register<TfrmDynamicInterchange>();
    TScreenRegistry::Register<TFrmImportarPedidosKovaWeb>();
    TScreenRegistry::Register<TfrmIntegracaoKovaPDV>();
    TScreenRegistry::Register<TFrmVendasPDVNNF>();
    // Opened by its handler only: no menu leaf leads to it.
    TScreenRegistry::Register<TManConfiguracaoImportacao>();
    TScreenRegistry::Register<TmanTabelasCampos>();
    TScreenRegistry::Register<TFrmExportacaoSCI>();
    TScreenRegistry::Register<TfrmProdImpNNF>();
    TScreenRegistry::Register<TfrmCliImpNNF>();
    TScreenRegistry::Register<TfrmCliContatoImpNNF>();
    TScreenRegistry::Register<TfrmConfImpCliNNF>();
    TScreenRegistry::Register<TfrmExportaClienteFornecedor>();
    TScreenRegistry::Register<TFrmExportaClientesSCI>();
    TScreenRegistry::Register<TFrmImportaTitulosNNF>();
    TScreenRegistry::Register<TFrmPedidoNotaImportNNF>();
    TScreenRegistry::Register<TFrmPadroesImportPedidoNota>();
    TScreenRegistry::Register<TFrmProdutoImport>();
    TScreenRegistry::Register<TFrmExporProdEdi>();
    TScreenRegistry::Register<TFrmLiberacaoFiscalLayoutEdi>();
}
