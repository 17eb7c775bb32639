#include "frmshowerros.h"

#include "kxlegendacoluna.h"

#include "business.h"
#include "businessvalidationmessage.h"
#include "businessvalidationmessagelist.h"
#include "errormanagehandle.h"
#include "formpadraogeral.h"
#include "kxcaptioned.h"
#include "kxclientdataset.h"
#include "kxfield.h"
#include "kxmessages.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace frmshowerros {

// A caption as text: without its accelerator mark and the colon some end with.
QString SemMarcas(QString texto)
{
    texto.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    texto.remove(QLatin1Char('&'));
    texto.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    texto = texto.trimmed();
    while (texto.endsWith(QLatin1Char(':')))
        texto.chop(1);
    return texto.trimmed();
}

// What the screen labels its control with: the caption of any captioned
// control (edits, code look-ups, combos, memos) or a check box's own text.
QString CaptionOf(QWidget* control)
{
    if (!control)
        return QString();
    if (auto* captioned = control->findChild<TKxCaptioned*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QString caption = SemMarcas(captioned->Caption());
        if (!caption.isEmpty())
            return caption;
    }
    if (auto* check = qobject_cast<QAbstractButton*>(control))
        return SemMarcas(check->text());
    return QString();
}

// The "Campo" of a message as the user knows the field: its control's caption;
// for a field the screen does not show, the caption the screen gives it, else
// the data set field's display label; the column name only when nothing names
// it better.
QString CampoDe(const QString& fieldName, QWidget* control, QWidget* form, TKxClientDataSet* dataSet)
{
    const QString caption = CaptionOf(control);
    if (!caption.isEmpty())
        return caption;
    for (QWidget* tela = form; tela; tela = tela->parentWidget()) {
        if (auto* padrao = qobject_cast<TFormPadraoGeral*>(tela)) {
            const QString rotulo = padrao->RotuloCampo(fieldName);
            if (!rotulo.isEmpty())
                return rotulo;
            break;
        }
    }
    if (TKxField* field = dataSet ? dataSet->FindField(fieldName) : nullptr)
        return KxLegendaDoCampo(field);
    return KxLegendaDaColuna(fieldName);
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
        TKxClientDataSet* dataSet = m_business->GetInternalDataSet();
        QWidget* control = TErrorManageHandle::FindControl(message->FieldName(), dataSet, m_form);
        item->setText(1, frmshowerros::CampoDe(message->FieldName(), control, m_form, dataSet));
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
