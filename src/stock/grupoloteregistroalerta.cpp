/*
 * Maps the GrupoLoteRegistroAlerta table, which has no master field and no required columns, and
 * supplies the SQL of its search list.
 */
#include "grupoloteregistroalerta.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

TGrupoLoteRegistroAlerta::TGrupoLoteRegistroAlerta(QObject* owner)
    : TBusiness(owner)
{
}

TGrupoLoteRegistroAlerta::~TGrupoLoteRegistroAlerta() = default;

void TGrupoLoteRegistroAlerta::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("GrupoLoteRegistroAlerta"));
    info->KeyField = QStringLiteral("PK_GrupoLoteRegistroAlerta");
    AddFields({QStringLiteral("PK_GrupoLoteRegistroAlerta"), QStringLiteral("Fk_GrupoLote"),
               QStringLiteral("Fk_CooperadorDestino"), QStringLiteral("qtdeminima"), QStringLiteral("tempo"),
               QStringLiteral("emailsdestino"), QStringLiteral("assuntoemail"), QStringLiteral("corpoemail")});
}

QString TGrupoLoteRegistroAlerta::SqlPesquisa()
{
    // The two INNER JOINs leave out any alert whose lot group or product group is missing. The
    // LEFT JOIN keeps alerts whose lot group has no manager, with a null Gerente; the manager is
    // the lot group's FK_VENDEDOR.
    return QStringLiteral("SELECT A.PK_GRUPOLOTEREGISTROALERTA AS ID, GP.DESCRICAO AS \"Grupo Produto\", "
                          "A.FK_GRUPOLOTE AS \"GrupoLote\", A.QTDEMINIMA AS \"Quantidade Alerta\", "
                          "V.NOME AS \"Gerente\" FROM GRUPOLOTEREGISTROALERTA A "
                          "INNER JOIN GRUPOLOTE GL ON GL.PK_GRUPOLOTE = A.FK_GRUPOLOTE "
                          "INNER JOIN FATGRUPOPROD GP ON GP.PK_GRUPOPROD = GL.FK_GRUPOPROD "
                          "LEFT JOIN ALLCLIFOR V ON V.PK_CLIFOR = GL.FK_VENDEDOR");
}
