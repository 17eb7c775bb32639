/*
 * Business object of a stock count. It owns a child item object named "ContagemItem" and declares
 * the ContagemEstoque table with a generated key and a required DESCRICAO. In DoEvent a new count
 * gets status 1 and the current time as its generation date. Edits of counts with status 5 or
 * more, and posts without a physical operation, are refused unless validation is disabled or the
 * object is in inventory mode.
 */
#include "contagemestoque.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "contagemestoqueitem.h"
#include "kxexception.h"

#include <QDateTime>

TContagemEstoque::TContagemEstoque(QObject* owner)
    : TBusiness(owner)
{
    AddChild<TContagemEstoqueItem>(QStringLiteral("ContagemItem"));
}

TContagemEstoque::~TContagemEstoque() = default;

void TContagemEstoque::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ContagemEstoque"));
    info->KeyField = QStringLiteral("pk_ContagemEstoque");
    info->GenerateKey = true;
    AddFields({QStringLiteral("PK_ContagemEstoque"), QStringLiteral("DataGeracao"), QStringLiteral("DataFechamento"),
               QStringLiteral("Fk_Operfisica"), QStringLiteral("Status"), QStringLiteral("Obs"),
               QStringLiteral("DESCRICAO"), QStringLiteral("Fk_LocalEstq"), QStringLiteral("Fk_Cooperador")});
    SetRequired(DESCRICAO);
}

TContagemEstoqueItem* TContagemEstoque::GetItens() const
{
    return FindChild<TContagemEstoqueItem>(QStringLiteral("ContagemItem"));
}

void TContagemEstoque::DoEvent(quint8 code)
{
    // The base handler runs first, so its own event work always precedes the checks below.
    TBusiness::DoEvent(code);
    switch (code) {
    case beAfterInsert:
        SetFieldAsInteger(Status, 1);
        SetFieldAsDateTime(DataGeracao, QDateTime::currentDateTime());
        break;
    case beBeforeEdit:
        // Inventory mode skips this check and the physical-operation check alike.
        if (!ValidationDisabled() && m_modo != ModoInventario && GetFieldAsInteger(Status) >= 5)
            throw EKxError(QStringLiteral("-Alteração não permitida!"));
        break;
    case beBeforePost:
        if (!ValidationDisabled() && m_modo != ModoInventario && GetFieldAsInteger(Fk_Operfisica) <= 0)
            throw EKxError(QStringLiteral("-Operação Física não informada."));
        break;
    default:
        break;
    }
}

bool TContagemEstoque::Validate()
{
    // With validation disabled the base validation is skipped entirely and the record always
    // passes.
    if (ValidationDisabled())
        return true;
    return TBusiness::Validate();
}
