#include "frmshowerros.h"

#include "business.h"
#include "businessvalidationmessage.h"
#include "businessvalidationmessagelist.h"
#include "errormanagehandle.h"
#include "kxmessages.h"
#include "labeldbedit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace frmshowerros {

// Only the captioned data-aware classes give their caption to the list.
QString CaptionOf(QWidget* control)
{
    if (auto* c = qobject_cast<TLabelDBEdit*>(control))
        return c->Caption();
    if (auto* c = qobject_cast<TLabelDBComboBox*>(control))
        return c->Caption();
    if (auto* c = qobject_cast<TLabelDBLookupCmb*>(control))
        return c->Caption();
    if (auto* c = qobject_cast<TLabelDBMemo*>(control))
        return c->Caption();
    return QString();
}

} // namespace frmshowerros

TfrmShowErros::TfrmShowErros(TBusiness* business, QWidget* form)
    : QDialog(form)
    , m_business(business)
    , m_form(form)
{
    setWindowTitle(QStringLiteral("Tratamento de Erros"));
    resize(596, 301);
    pnlInfo = new QLabel(QStringLiteral("Ocorreu os seguinte(s) erros no"), this);
    pnlInfo->setFixedHeight(25);
    pnlInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LV = new QTreeWidget(this);
    LV->setRootIsDecorated(false);
    LV->setSelectionBehavior(QAbstractItemView::SelectRows);
    LV->setHeaderLabels({QString(), QStringLiteral("Campo"), QStringLiteral("Mensagem")});
    LV->setColumnWidth(0, 70);
    LV->setColumnWidth(1, 150);
    LV->setColumnWidth(2, 400);
    btOk = new QPushButton(QStringLiteral("Corri&gir"), this);
    btCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    connect(btOk, &QPushButton::clicked, this, &TfrmShowErros::btOkClick);
    connect(btCancelar, &QPushButton::clicked, this, &TfrmShowErros::btCancelarClick);
    connect(LV, &QTreeWidget::itemDoubleClicked, this, [this] { LVDblClick(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOk);
    buttons->addWidget(btCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlInfo);
    layout->addWidget(LV, 1);
    layout->addLayout(buttons);
}

void TfrmShowErros::FormActivate()
{
    if (m_filled)
        return;
    m_filled = true;
    TBusinessValidationMessageList* messages = m_business->ValidationMessages();
    for (int i = 0; i < messages->Count(); ++i) {
        TBusinessValidationMessage* message = messages->Item(i);
        auto* item = new QTreeWidgetItem(LV);
        item->setText(0, message->IsWarning ? QStringLiteral("Aviso") : QStringLiteral("Erro"));
        QString campo = message->FieldName();
        QWidget* control =
            TErrorManageHandle::FindControl(message->FieldName(), m_business->GetInternalDataSet(), m_form);
        const QString caption = frmshowerros::CaptionOf(control);
        if (control && !caption.isEmpty())
            campo = caption;
        item->setText(1, campo);
        item->setText(2, message->Text);
        item->setData(0, Qt::UserRole, i);
    }
    pnlInfo->setText(QStringLiteral("Existe %1 mensagens de erro.").arg(messages->Count()));
}

void TfrmShowErros::btOkClick()
{
    QTreeWidgetItem* item = LV->currentItem();
    if (!item || !item->isSelected()) {
        Mensagem(QStringLiteral("Selecione um item da lista!"), 0);
        return;
    }
    m_escolhida = m_business->ValidationMessages()->Item(item->data(0, Qt::UserRole).toInt());
    accept();
}

void TfrmShowErros::btCancelarClick()
{
    m_escolhida = nullptr;
    reject();
}

std::function<int(TfrmShowErros*)>& TfrmShowErros::ModalRunner()
{
    static std::function<int(TfrmShowErros*)> runner;
    return runner;
}

TBusinessValidationMessage* TfrmShowErros::Execute(TBusiness* business, QWidget* form)
{
    TfrmShowErros dialog(business, form);
    dialog.FormActivate();
    const int result = ModalRunner() ? ModalRunner()(&dialog) : dialog.exec();
    return result == QDialog::Accepted ? dialog.Escolhida() : nullptr;
}
