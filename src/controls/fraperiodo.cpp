#include "fraperiodo.h"

#include "kxconnection.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>

namespace fraperiodo {

QDateEdit* Data(QWidget* pai, const char* nome)
{
    auto* data = new QDateEdit(QDate::currentDate(), pai);
    data->setObjectName(QString::fromLatin1(nome));
    data->setCalendarPopup(true);
    data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return data;
}

}  // namespace fraperiodo

TfraPeriodo::TfraPeriodo(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("fraPeriodo"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    edtDataInicial = fraperiodo::Data(this, "edtDataInicial");
    edtDataFinal = fraperiodo::Data(this, "edtDataFinal");
    layout->addWidget(new QLabel(QStringLiteral("Data Inicial"), this), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Data Final"), this), 0, 1);
    layout->addWidget(edtDataInicial, 1, 0);
    layout->addWidget(edtDataFinal, 1, 1);
    layout->setColumnStretch(2, 1);
}

TfraPeriodo::~TfraPeriodo() = default;

void TfraPeriodo::Inicializa()
{
    const QDate hoje = GetDefaultConnection()->DATE();
    edtDataInicial->setDate(hoje);
    edtDataFinal->setDate(hoje);
}

QDate TfraPeriodo::GetDataInicial() const
{
    return edtDataInicial->date();
}

QDate TfraPeriodo::GetDataFinal() const
{
    return edtDataFinal->date();
}

void TfraPeriodo::SetDataInicial(const QDate& data)
{
    edtDataInicial->setDate(data);
}

void TfraPeriodo::SetDataFinal(const QDate& data)
{
    edtDataFinal->setDate(data);
}
