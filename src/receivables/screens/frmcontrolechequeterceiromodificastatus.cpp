#include "frmcontrolechequeterceiromodificastatus.h"

#include "chequeterceirohandle.h"
#include "chequeterceirotelas.h"

#include "kxconnection.h"
#include "kxmessagesink.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFrmControleChequeTerceiroModificaStatus::TFrmControleChequeTerceiroModificaStatus(
    const QList<QPair<int, QString>>& status, const QList<qint64>& cheques, int statusAtual, QWidget* parent)
    : TGRFrmPadraoWizard(parent), m_cheques(cheques)
{
    using chequeterceirotelas::U;
    setObjectName(QStringLiteral("FrmControleChequeTerceiroModificaStatus"));
    setWindowTitle(QStringLiteral("Modificar Status"));
    resize(460, 300);
    Pages->setTabText(Pages->indexOf(tsBegin), QStringLiteral("Status"));
    Label2->setText(U("%1 cheque(s) selecionado(s).").arg(cheques.size()));
    auto* campos = new QFormLayout;
    cbNovoStatus = new QComboBox(tsBegin);
    cbNovoStatus->setObjectName(QStringLiteral("cbNovoStatus"));
    const QList<int> oferecidos = TChequeTerceiroHandle::EstadosOferecidos(statusAtual, status);
    for (const auto& s : status)
        if (oferecidos.contains(s.first))
            cbNovoStatus->addItem(s.second, s.first);
    if (cbNovoStatus->count() > 0)
        cbNovoStatus->setCurrentIndex(0);
    dataoperacao = chequeterceirotelas::NovaData(tsBegin, QStringLiteral("dataoperacao"));
    campos->addRow(QStringLiteral("Novo Status"), cbNovoStatus);
    campos->addRow(U("Data Operação"), dataoperacao);
    static_cast<QVBoxLayout*>(tsBegin->layout())->addLayout(campos);
    static_cast<QVBoxLayout*>(tsBegin->layout())->addStretch(1);
    disconnect(btnFinish, nullptr, this, nullptr);
    connect(btnFinish, &QPushButton::clicked, this,
            [this] { chequeterceirotelas::Protegido([this] { btnFinishClick(); }); });
}

void TFrmControleChequeTerceiroModificaStatus::FormShow()
{
    TGRFrmPadraoWizard::FormShow();
    dataoperacao->setDate(GetDefaultConnection()->DATE());
    HabilitaBotoes({bwFinalizar, bwCancelar});
    btnFinish->setEnabled(cbNovoStatus->count() > 0);
}

void TFrmControleChequeTerceiroModificaStatus::btnFinishClick()
{
    if (cbNovoStatus->count() == 0)
        return;
    TChequeTerceiroHandle::ModificaStatus(m_cheques, cbNovoStatus->currentData().toInt(), dataoperacao->date());
    m_alterado = true;
    accept();
}
