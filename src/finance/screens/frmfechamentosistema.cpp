#include "frmfechamentosistema.h"

#include "fechamentosistema.h"
#include "kxconnection.h"
#include "kxdateutils.h"
#include "kxedit.h"
#include "kxexception.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxprotege.h"

#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace frmfechamentosistema {

// The zero date of the date format, shown when nothing was ever closed.
const QDate DataZero(1899, 12, 30);

}  // namespace frmfechamentosistema

TFrmFechamentoSistema::TFrmFechamentoSistema(QWidget* parent)
    : TFormPadraoGeral(parent)
{
    using namespace frmfechamentosistema;
    setObjectName(QStringLiteral("FrmFechamentoSistema"));
    SetCaption(QStringLiteral("Fechamento do Sistema"));
    auto* layout = new QVBoxLayout(this);
    auto* grade = new QGridLayout;
    grade->setContentsMargins(8, 24, 8, 8);
    grade->setVerticalSpacing(28);
    edUltimo = new TKxEdit(this);
    edUltimo->setObjectName(QStringLiteral("edUltimo"));
    edUltimo->SetCaption(QStringLiteral("Data do Ultimo Fechamento:"));
    edUltimo->setReadOnly(true);
    edNovaData = new TKxEdit(this);
    edNovaData->setObjectName(QStringLiteral("edNovaData"));
    edNovaData->SetCaption(QStringLiteral("Nova data de Fechamento:"));
    edNovaData->SetMascara(QStringLiteral("!99/99/0000;1; "));
    edNovaData->setMaxLength(10);
    DTPNovaData = new QDateEdit(this);
    DTPNovaData->setObjectName(QStringLiteral("DTPNovaData"));
    DTPNovaData->setCalendarPopup(true);
    DTPNovaData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    grade->addWidget(edUltimo, 0, 0);
    grade->addWidget(edNovaData, 1, 0);
    grade->addWidget(DTPNovaData, 1, 1);
    layout->addLayout(grade);
    auto* botoes = new QHBoxLayout;
    btnFech = new QPushButton(QStringLiteral("&Novo Fechamento"), this);
    btnFech->setObjectName(QStringLiteral("btnFech"));
    btnCancFech = new QPushButton(QStringLiteral("&Cancelar Fechamento"), this);
    btnCancFech->setObjectName(QStringLiteral("btnCancFech"));
    botoes->addWidget(btnFech);
    botoes->addWidget(btnCancFech);
    layout->addLayout(botoes);
    layout->addStretch();

    connect(btnFech, &QPushButton::clicked, this, [this] { KxProtege([this] { btnFechClick(); }); });
    connect(btnCancFech, &QPushButton::clicked, this, [this] { KxProtege([this] { btnCancFechClick(); }); });
    connect(DTPNovaData, &QDateEdit::dateChanged, this,
            [this](const QDate& data) { edNovaData->setText(data.toString(QStringLiteral("dd/MM/yyyy"))); });

    KxProtege([this] {
        MostraUltimoFechamento();
        const QDateTime agora = TKxConnection::GetDefault()->DATETIME();
        DTPNovaData->setDate(agora.date());
        edNovaData->setText(agora.date().toString(QStringLiteral("dd/MM/yyyy")));
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* agora) {
        // Entering the picker moves it to the date typed.
        if (agora != DTPNovaData && (!agora || agora->parentWidget() != DTPNovaData))
            return;
        QDate data;
        if (KxTryStrToDate(edNovaData->text().trimmed(), &data) && data.isValid())
            DTPNovaData->setDate(data);
    });
}

TFrmFechamentoSistema::~TFrmFechamentoSistema() = default;

void TFrmFechamentoSistema::MostraUltimoFechamento()
{
    const QDate ultimo = FechamentoSistema()->UltimoFechamento();
    edUltimo->setText((ultimo.isValid() ? ultimo : frmfechamentosistema::DataZero).toString(QStringLiteral("dd/MM/yyyy")));
}

void TFrmFechamentoSistema::btnFechClick()
{
    QDate nova;
    const QString texto = edNovaData->text().trimmed();
    if (!KxTryStrToDate(texto, &nova) || !nova.isValid())
        throw EKxError(QStringLiteral("'%1' não é uma data válida").arg(texto));
    const QDate ultimo = FechamentoSistema()->UltimoFechamento();
    if (ultimo.isValid() && ultimo >= nova) {
        Mensagem(QStringLiteral("A data informada é igual ou menor a data de \rfechamento atual. Voce deve informar uma data maior."));
        return;
    }
    FechamentoSistema()->Fecha(nova);
    MostraUltimoFechamento();
}

void TFrmFechamentoSistema::btnCancFechClick()
{
    FechamentoSistema()->DesfazUltimoFechamento();
    MostraUltimoFechamento();
}
