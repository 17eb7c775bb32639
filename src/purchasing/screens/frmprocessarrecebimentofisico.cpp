#include "frmprocessarrecebimentofisico.h"

#include "processarrecebimentohandle.h"

#include "checkacess.h"
#include "erpinfo.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxwaitsink.h"
#include "runtimesession.h"

#include <QTabWidget>

TFrmProcessarRecebimentoFisico::TFrmProcessarRecebimentoFisico(QWidget* parent)
    : TFrmProcessarRecebimento(TProcessarRecebimentoHandle::Fisico,
                               QString::fromUtf8("Preencha os filtros para processar o Recebimento Físico"), parent)
{
    setObjectName(QStringLiteral("FrmProcessarRecebimentoFisico"));
    setWindowTitle(QString::fromUtf8("Recebimento Físico"));
    Pages->setTabText(Pages->indexOf(tsBegin), QString::fromUtf8("Recebimento Físico"));
}

void TFrmProcessarRecebimentoFisico::ProcessarRecebimento()
{
    const qint64 chave = NotaSelecionada();
    if (Pergunta(QStringLiteral("Deseja processar o Recebimento ?")) != IDYES)
        return;
    {
        TKxWaitGuard espera(QStringLiteral("Processando Recebimento. Aguarde..."));
        TProcessarRecebimentoHandle::ProcessaRecebimento(chave, TProcessarRecebimentoHandle::Fisico);
    }
    CarregaNotas();
    // The fiscal receipt of the same note, its own transaction, for whoever may.
    if (CheckAcess()->Ativo() && !CheckAcess()->TemAcesso(QStringLiteral("actProcessarRecebimentoFiscal")))
        return;
    if (Pergunta(QStringLiteral("Deseja processar o Recebimento Fiscal?")) != IDYES)
        return;
    TKxWaitGuard espera(QStringLiteral("Processando Recebimento. Aguarde..."));
    TProcessarRecebimentoHandle::ProcessaRecebimento(chave, TProcessarRecebimentoHandle::Fiscal);
}
