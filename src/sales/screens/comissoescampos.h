#pragma once

#include "kxlocatecode.h"

#include <QDate>
#include <QDateEdit>

// The fields the commission screens share: a calendar date starting today and
// the seller look-up over the sellers' commission view.
namespace comissoescampos {

inline QDateEdit* Data(QWidget* pai, const char* nome)
{
    auto* data = new QDateEdit(QDate::currentDate(), pai);
    data->setObjectName(QString::fromLatin1(nome));
    data->setCalendarPopup(true);
    data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return data;
}

inline TKxLocateCode* Vendedor(QWidget* pai, const char* nome, const QString& rotulo)
{
    auto* campo = new TKxLocateCode(pai);
    campo->setObjectName(QString::fromLatin1(nome));
    campo->SetCaption(rotulo);
    campo->LocateTable = QStringLiteral("ViewFatVendedores");
    campo->SetLocateKeyField(QStringLiteral("Pk_CliFor"));
    campo->SetLocateSearchFields(QStringLiteral("Nome;PagtoComissao;PercComissao"));
    return campo;
}

}  // namespace comissoescampos
