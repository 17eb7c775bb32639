/*
 * Maps GrupoLoteRegistroImagens, the picture paths of one registration, linked to it through the
 * master field fk_GrupoLoteRegistro.
 */
#include "grupoloteregistroimagens.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TGrupoLoteRegistroImagens::TGrupoLoteRegistroImagens(QObject* owner)
    : TBusiness(owner)
{
    // Positions 1 to 3 are every column, so the key, the registration and the image path are all
    // required.
    SetRequired(1);
    SetRequired(2);
    SetRequired(3);
}

TGrupoLoteRegistroImagens::~TGrupoLoteRegistroImagens() = default;

void TGrupoLoteRegistroImagens::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("GrupoLoteRegistroImagens"));
    info->KeyField = QStringLiteral("pk_GrupoLoteRegistroImagens");
    info->MasterField = QStringLiteral("fk_GrupoLoteRegistro");
    AddFields({QStringLiteral("pk_GrupoLoteRegistroImagens"), QStringLiteral("fk_GrupoLoteRegistro"), QStringLiteral("CaminhoImagem")});
}
