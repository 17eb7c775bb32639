#include "fraperiodo.h"

#include "kxconnection.h"
#include "kxdateutils.h"
#include "kxedit.h"
#include "kxexception.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace fraperiodo {

QDateEdit* Data(QWidget* pai, const char* nome)
{
    auto* data = new QDateEdit(QDate::currentDate(), pai);
    data->setObjectName(QString::fromLatin1(nome));
    data->setCalendarPopup(true);
    data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return data;
}

TKxEdit* Edit(QWidget* pai, const char* nome)
{
    auto* edit = new TKxEdit(pai);
    edit->setObjectName(QString::fromLatin1(nome));
    edit->SetMascara(QStringLiteral("!99/99/9999;1; "));
    edit->setMaxLength(10);
    return edit;
}

QDate Converte(const TKxEdit* edit)
{
    QDate data;
    if (!KxTryStrToDate(edit->text().trimmed(), &data))
        throw EKxError(QStringLiteral("'%1' não é uma data válida.").arg(edit->text().trimmed()));
    return data;
}

// The edit shows only the mask ("  /  /    "; its text reads "//").
bool SoMascara(const TKxEdit* edit)
{
    QString t = edit->text();
    t.remove(u'/');
    return t.trimmed().isEmpty();
}

void Mostra(TKxEdit* edit, QDateEdit* seletor, const QDate& data)
{
    edit->setText(data.toString(QStringLiteral("dd/MM/yyyy")));
    const QSignalBlocker bloqueio(seletor);
    seletor->setDate(data);
}

}  // namespace fraperiodo

const QString TfraPeriodo::MascaraVazia = QStringLiteral("  /  /    ");

TfraPeriodo::TfraPeriodo(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("fraPeriodo"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    dataInicial = fraperiodo::Edit(this, "dataInicial");
    dtpDataInicial = fraperiodo::Data(this, "dtpDataInicial");
    dataFinal = fraperiodo::Edit(this, "dataFinal");
    dtpDataFinal = fraperiodo::Data(this, "dtpDataFinal");
    layout->addWidget(new QLabel(QStringLiteral("Período:"), this));
    layout->addWidget(dataInicial);
    layout->addWidget(dtpDataInicial);
    layout->addWidget(new QLabel(QStringLiteral("até"), this));
    layout->addWidget(dataFinal);
    layout->addWidget(dtpDataFinal);
    layout->addStretch(1);
    dataInicial->OnExit = [this](QWidget*) { dataInicialExit(); };
    dataFinal->OnExit = [this](QWidget*) { dataFinalExit(); };
    connect(dtpDataInicial, &QDateEdit::dateChanged, this, [this] { dtpDataInicialChange(); });
    connect(dtpDataFinal, &QDateEdit::dateChanged, this, [this] { dtpDataFinalChange(); });
    connect(dtpDataInicial, &QDateEdit::editingFinished, this, [this] { dtpDataInicialExit(); });
    connect(dtpDataFinal, &QDateEdit::editingFinished, this, [this] { dtpDataFinalExit(); });
}

TfraPeriodo::~TfraPeriodo() = default;

void TfraPeriodo::Inicializa()
{
    const QDate hoje = GetDefaultConnection()->DATE();
    SetDataInicial(hoje);
    SetDataFinal(hoje);
}

QDate TfraPeriodo::GetDataInicial() const
{
    return fraperiodo::Converte(dataInicial);
}

QDate TfraPeriodo::GetDataFinal() const
{
    return fraperiodo::Converte(dataFinal);
}

void TfraPeriodo::SetDataInicial(const QDate& data)
{
    fraperiodo::Mostra(dataInicial, dtpDataInicial, data);
}

void TfraPeriodo::SetDataFinal(const QDate& data)
{
    fraperiodo::Mostra(dataFinal, dtpDataFinal, data);
}

void TfraPeriodo::dataInicialExit()
{
    if (!fraperiodo::SoMascara(dataInicial))
        SetDataInicial(fraperiodo::Converte(dataInicial));
}

void TfraPeriodo::dataFinalExit()
{
    if (!fraperiodo::SoMascara(dataFinal))
        SetDataFinal(fraperiodo::Converte(dataFinal));
}

void TfraPeriodo::dtpDataInicialChange()
{
    dataInicial->setText(dtpDataInicial->date().toString(QStringLiteral("dd/MM/yyyy")));
}

void TfraPeriodo::dtpDataFinalChange()
{
    dataFinal->setText(dtpDataFinal->date().toString(QStringLiteral("dd/MM/yyyy")));
}

void TfraPeriodo::dtpDataInicialExit()
{
    SetDataInicial(fraperiodo::Converte(dataInicial));
}

void TfraPeriodo::dtpDataFinalExit()
{
    SetDataFinal(fraperiodo::Converte(dataFinal));
}
