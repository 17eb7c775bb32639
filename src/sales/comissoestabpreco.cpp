/*
 * Business object for a commission price table: a ComissoesTabPreco header row with a generated
 * key and a child collection of items. Before posting, it requires a price table unless validation
 * is disabled. A newly inserted row starts active and stamped with the current date and time.
 */
#include "comissoestabpreco.h"

#include "comissoestabprecoitem.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "kxexception.h"

#include <QDateTime>

const QString TComissoesTabPreco::MsgSemTabelaPreco = QStringLiteral("Tabela de preço não informada.");

TComissoesTabPreco::TComissoesTabPreco(QObject* owner)
    : TBusiness(owner)
{
    // GetItens looks the child up by this same name, so both strings must stay equal.
    AddChild<TComissoesTabPrecoItem>(QStringLiteral("ComissoesTabPrecoItem"));
    SetRequired(DESCRICAO);
}

TComissoesTabPreco::~TComissoesTabPreco() = default;

TComissoesTabPrecoItem* TComissoesTabPreco::GetItens() const
{
    return FindChild<TComissoesTabPrecoItem>(QStringLiteral("ComissoesTabPrecoItem"));
}

void TComissoesTabPreco::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ComissoesTabPreco"));
    info->KeyField = QStringLiteral("PK_ComissoesTabPreco");
    info->GenerateKey = true;
    AddFields({QStringLiteral("PK_ComissoesTabPreco"), QStringLiteral("DataGeracao"), QStringLiteral("Fk_TabPreco"),
               QStringLiteral("Ativo"), QStringLiteral("DESCRICAO")});
}

void TComissoesTabPreco::DoEvent(quint8 code)
{
    // A zero key counts as no price table. The check runs before the base handling, so the post is
    // refused before anything else is done.
    if (code == beBeforePost && !ValidationDisabled() && GetFieldAsLargeInt(Fk_TabPreco) == 0)
        throw EKxError(MsgSemTabelaPreco);
    TBusiness::DoEvent(code);
    if (code == beAfterInsert) {
        SetFieldAsBoolean(Ativo, true);
        SetFieldAsDateTime(DataGeracao, QDateTime::currentDateTime());
    }
}

bool TComissoesTabPreco::Validate()
{
    // With validation disabled, the base class checks are skipped entirely and the record is
    // always accepted.
    if (ValidationDisabled())
        return true;
    return TBusiness::Validate();
}
