/*
 * Declares the data set behind a party's contacts: the AllContatoCliFor table, keyed by
 * Pk_contatoCliFor and tied to its party through Fk_CliFor, with the columns that callers read.
 */
#include "cliforcontato.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TCliForContato::TCliForContato(QObject* owner)
    : TBusiness(owner)
{
}

TCliForContato::~TCliForContato() = default;

void TCliForContato::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("AllContatoCliFor"));
    info->KeyField = QStringLiteral("Pk_contatoCliFor");
    info->MasterField = QStringLiteral("Fk_CliFor");
    // The names follow TColumn's order, from pk_contatoCliFor as 1 up to celular as 14; keep the
    // two lists in step.
    AddFields({
        QStringLiteral("pk_contatoCliFor"), QStringLiteral("fone"), QStringLiteral("padrao"),
        QStringLiteral("fk_cliFor"), QStringLiteral("nome"), QStringLiteral("email"), QStringLiteral("fax"),
        QStringLiteral("depto"), QStringLiteral("ramal"), QStringLiteral("ativo"), QStringLiteral("indicacao"),
        QStringLiteral("dataaniversario"), QStringLiteral("im"), QStringLiteral("celular")
    });
}
