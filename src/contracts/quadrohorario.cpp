/*
 * Maps the working-hour table onto Quadrohorario, with pk_quadrohorario as key. A description, a
 * start hour and an end hour are required; the lunch, minimum-time, band and product columns may
 * stay empty.
 */
#include "quadrohorario.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TQuadrohorario::TQuadrohorario(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(Descricao);
    SetRequired(Horainicio);
    SetRequired(Horafim);
}

TQuadrohorario::~TQuadrohorario() = default;

void TQuadrohorario::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("Quadrohorario"));
    info->KeyField = QStringLiteral("pk_quadrohorario");
    // The fields are listed in the same order as TColumn, which numbers the key as 1.
    AddFields({QStringLiteral("Pk_quadrohorario"), QStringLiteral("Descricao"), QStringLiteral("Horainicio"),
               QStringLiteral("Horafim"), QStringLiteral("Tempoalmoco"), QStringLiteral("Tempomindentro"),
               QStringLiteral("Tempominfora"), QStringLiteral("Percfds"), QStringLiteral("De1"),
               QStringLiteral("Ate1"), QStringLiteral("Perc1"), QStringLiteral("De2"), QStringLiteral("Ate2"),
               QStringLiteral("Perc2"), QStringLiteral("De3"), QStringLiteral("Ate3"), QStringLiteral("Perc3"),
               QStringLiteral("Fk_prodhrnormal"), QStringLiteral("Fk_prodhrfds"),
               QStringLiteral("Fk_prodhradicional"), QStringLiteral("Fk_prodhrnoturno"),
               QStringLiteral("P_MinRemoto"), QStringLiteral("P_MinPresencial"), QStringLiteral("TempominRemoto")});
}
