/*
 * Maps the GrupoLote table as a business object with one child holding its registrations; the name
 * the child is registered under and the name Registros() looks up must stay equal.
 */
#include "grupolote.h"

#include "grupoloteregistro.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TGrupoLote::TGrupoLote(QObject* owner)
    : TBusiness(owner)
{
    // The loop covers every column, relying on TColumn values being consecutive from 1.
    for (int coluna = pk_GrupoLote; coluna <= DataEntrada; ++coluna)
        SetRequired(coluna);
    AddChild<TGrupoLoteRegistro>(QStringLiteral("GrupoLoteRegistro"));
}

TGrupoLote::~TGrupoLote() = default;

void TGrupoLote::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("GrupoLote"));
    info->KeyField = QStringLiteral("pk_GrupoLote");
    AddFields({QStringLiteral("pk_GrupoLote"), QStringLiteral("fk_GrupoProd"), QStringLiteral("DataEntrada")});
}

TGrupoLoteRegistro* TGrupoLote::Registros() const
{
    return FindChild<TGrupoLoteRegistro>(QStringLiteral("GrupoLoteRegistro"));
}
