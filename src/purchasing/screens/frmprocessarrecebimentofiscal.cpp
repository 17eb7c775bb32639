#include "frmprocessarrecebimentofiscal.h"

#include "processarrecebimentohandle.h"

#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxwaitsink.h"

#include <QTabWidget>

TFrmProcessarRecebimentoFiscal::TFrmProcessarRecebimentoFiscal(QWidget* parent)
    : TFrmProcessarRecebimento(TProcessarRecebimentoHandle::Fiscal,
                               QStringLiteral("Preencha os filtros para processar o Recebimento Fiscal."), parent)
{
    setObjectName(QStringLiteral("FrmProcessarRecebimentoFiscal"));
    setWindowTitle(QStringLiteral("Recebimento Fiscal"));
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Recebimento Fiscal"));
}

void TFrmProcessarRecebimentoFiscal::ProcessarRecebimento()
{
    const qint64 chave = NotaSelecionada();
    if (Pergunta(QStringLiteral("Deseja processar o Recebimento ?")) != IDYES)
        return;
    {
        TKxWaitGuard espera(QStringLiteral("Processando Recebimento. Aguarde..."));
        TProcessarRecebimentoHandle::ProcessaRecebimento(chave, TProcessarRecebimentoHandle::Fiscal);
    }
    CarregaNotas();
}
