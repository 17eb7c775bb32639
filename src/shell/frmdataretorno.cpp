#include "frmdataretorno.h"

#include "formlauncher.h"

#include "kxconnection.h"
#include "kxdateutils.h"
#include "kxedit.h"
#include "kxexception.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDataRetorno::TfrmDataRetorno(QWidget* parent) : TFormPadraoGeral(parent)
{
    setObjectName(QStringLiteral("frmDataRetorno"));
    SetCaption(QStringLiteral("@Data para retorno"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    auto* layout = new QVBoxLayout(this);
    MonthCalendar = new QCalendarWidget(this);
    MonthCalendar->setObjectName(QStringLiteral("MonthCalendar"));
    layout->addWidget(MonthCalendar);

    auto* edits = new QHBoxLayout;
    // Room above the edits for their captions.
    edits->setContentsMargins(0, 20, 0, 0);
    kxeData = new TKxEdit(this);
    kxeData->setObjectName(QStringLiteral("kxeData"));
    kxeData->SetCaption(QStringLiteral("Data"));
    kxeData->SetMascara(QStringLiteral("!99/99/0000;1;_"));
    kxeData->setMaxLength(10);
    kxeHora = new TKxEdit(this);
    kxeHora->setObjectName(QStringLiteral("kxeHora"));
    kxeHora->SetCaption(QStringLiteral("Hora"));
    kxeHora->SetMascara(QStringLiteral("!90:00;1;_"));
    kxeHora->setMaxLength(5);
    edits->addWidget(kxeData);
    edits->addWidget(kxeHora);
    edits->addStretch(1);
    layout->addLayout(edits);

    auto* bar = new QHBoxLayout;
    BtnOk = new QPushButton(QStringLiteral("&Ok"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    bar->addStretch(1);
    bar->addWidget(BtnOk);
    bar->addWidget(BtnCancelar);
    layout->addLayout(bar);

    TKxConnection* connection = TKxConnection::GetDefault();
    const QDate hoje = connection && connection->Connected() ? connection->DATE() : QDate::currentDate();
    MonthCalendar->setSelectedDate(hoje);
    kxeData->setText(KxDateToStr(hoje));

    connect(MonthCalendar, &QCalendarWidget::clicked, this, &TfrmDataRetorno::CalendarioClicado);
    kxeData->OnExit = [this](QWidget*) { SaidaData(); };
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmDataRetorno::~TfrmDataRetorno() = default;

void TfrmDataRetorno::CalendarioClicado(const QDate& date)
{
    kxeData->setText(KxDateToStr(date));
}

void TfrmDataRetorno::SaidaData()
{
    // Nothing typed leaves the calendar where it is.
    QString digitos = kxeData->MaskedText();
    if (digitos.remove(QLatin1Char('/')).trimmed().isEmpty())
        return;
    QDate date;
    if (!KxTryStrToDate(kxeData->MaskedText(), &date))
        throw EKxError(QStringLiteral("'%1' não é uma data válida").arg(kxeData->displayText()));
    MonthCalendar->setSelectedDate(date);
}

QDate TfrmDataRetorno::Data() const
{
    return MonthCalendar->selectedDate();
}

QString TfrmDataRetorno::Hora() const
{
    return kxeHora->displayText();
}

bool TfrmDataRetorno::HoraValida(const QString& hora)
{
    bool ok = false;
    int horas = hora.left(2).toInt(&ok);
    if (!ok)
        horas = 0;
    int minutos = hora.mid(3, 2).toInt(&ok);
    if (!ok)
        minutos = 0;
    if (horas == 24 && minutos == 0)
        return true;
    return horas >= 0 && horas <= 23 && minutos >= 0 && minutos <= 59;
}

void TfrmDataRetorno::done(int result)
{
    if (!HoraValida(Hora())) {
        kxeHora->setFocus();
        return;
    }
    TFormPadraoGeral::done(result);
}

bool TfrmDataRetorno::PedeData(QDate& data, QString& hora, const QString& caption, bool comHora)
{
    TfrmDataRetorno dialog(KxMainWindow());
    dialog.kxeHora->setVisible(comHora);
    if (!caption.isEmpty())
        dialog.SetCaption(caption);
    dialog.CreateForm();
    const int result = KxExecModal(&dialog);
    data = dialog.Data();
    hora = dialog.Hora();
    return result == QDialog::Accepted;
}
