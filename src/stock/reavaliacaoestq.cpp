/*
 * Header of a stock revaluation, owning its lines as the child ReavItens; it stamps creation data
 * on insert and refuses edits once Dataproc is set.
 */
#include "reavaliacaoestq.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "erpinfo.h"
#include "kxexception.h"
#include "reavaliacaoestqitem.h"
#include "runtimesession.h"

#include <QDateTime>

TReavaliacaoEstq::TReavaliacaoEstq(QObject* owner)
    : TBusiness(owner)
{
    AddChild<TReavaliacaoEstqItem>(QStringLiteral("ReavItens"));
}

TReavaliacaoEstq::~TReavaliacaoEstq() = default;

void TReavaliacaoEstq::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("Reavaliacaoestq"));
    info->KeyField = QStringLiteral("pk_reavaliacao");
    info->GenerateKey = true;
    AddFields({QStringLiteral("Pk_reavaliacao"), QStringLiteral("Dataproc"), QStringLiteral("DataGeracao"),
               QStringLiteral("Fk_cooperador")});
}

TReavaliacaoEstqItem* TReavaliacaoEstq::GetItens() const
{
    return FindChild<TReavaliacaoEstqItem>(QStringLiteral("ReavItens"));
}

void TReavaliacaoEstq::DoEvent(quint8 code)
{
    // The base handling runs first. After insert the generation time and the session's cooperator
    // are filled in; before an edit, a non-null Dataproc throws unless validation is disabled, so
    // a processed document stays unchanged through normal editing.
    TBusiness::DoEvent(code);
    if (code == beAfterInsert) {
        SetFieldAsDateTime(DataGeracao, QDateTime::currentDateTime());
        SetFieldAsInteger(Fk_cooperador, RunTimeSession()->GetERPInfo()->IdCooperador);
    } else if (code == beBeforeEdit && !ValidationDisabled() && !IsFieldNull(Dataproc)) {
        throw EKxError(QStringLiteral("-Alteração não permitida !"));
    }
}
