#include "finapropplano.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"

namespace finapropplano {

void Define(TBusinessDSInfoList* dsInfos, const QString& tabela, const QString& chave, const QString& mestre)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(tabela);
    info->KeyField = chave;
    if (!mestre.isEmpty())
        info->MasterField = mestre;
    info->GenerateKey = true;
}

const QString Grupos = QStringLiteral("FinApropPlanoGrupo");
const QString Aprops = QStringLiteral("FinApropPlanoAprop");
const QString ApropGrupos = QStringLiteral("FinApropPlanoApropGrupo");

} // namespace finapropplano

TFinApropPlano::TFinApropPlano(QObject* owner) : TBusiness(owner)
{
    AddChild<TFinApropPlanoGrupo>(finapropplano::Grupos);
}

TFinApropPlano::~TFinApropPlano() = default;

TFinApropPlanoGrupo* TFinApropPlano::GetGrupos() const
{
    return FindChild<TFinApropPlanoGrupo>(finapropplano::Grupos);
}

void TFinApropPlano::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    finapropplano::Define(dsInfos, QStringLiteral("FinApropPlano"), QStringLiteral("Pk_ApropPlano"), QString());
    AddFields({QStringLiteral("Pk_ApropPlano"), QStringLiteral("Descricao")});
}

TFinApropPlanoGrupo::TFinApropPlanoGrupo(QObject* owner) : TBusiness(owner)
{
    AddChild<TFinApropPlanoAprop>(finapropplano::Aprops);
    AddChild<TFinApropPlanoApropGrupo>(finapropplano::ApropGrupos);
}

TFinApropPlanoGrupo::~TFinApropPlanoGrupo() = default;

TFinApropPlanoAprop* TFinApropPlanoGrupo::GetAprops() const
{
    return FindChild<TFinApropPlanoAprop>(finapropplano::Aprops);
}

TFinApropPlanoApropGrupo* TFinApropPlanoGrupo::GetApropGrupos() const
{
    return FindChild<TFinApropPlanoApropGrupo>(finapropplano::ApropGrupos);
}

void TFinApropPlanoGrupo::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    finapropplano::Define(dsInfos, QStringLiteral("FinApropPlanoGrupo"), QStringLiteral("Pk_ApropPlanoGrupo"),
                          QStringLiteral("Fk_ApropPlano"));
    AddFields({QStringLiteral("Pk_ApropPlanoGrupo"), QStringLiteral("Fk_ApropPlano"), QStringLiteral("Codigo"),
               QStringLiteral("Descricao")});
}

TFinApropPlanoAprop::TFinApropPlanoAprop(QObject* owner) : TBusiness(owner) {}

TFinApropPlanoAprop::~TFinApropPlanoAprop() = default;

void TFinApropPlanoAprop::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    finapropplano::Define(dsInfos, QStringLiteral("FinApropPlanoAprop"), QStringLiteral("Pk_ApropPlanoAprop"),
                          QStringLiteral("Fk_ApropPlanoGrupo"));
    AddFields({QStringLiteral("Pk_ApropPlanoAprop"), QStringLiteral("Fk_ApropPlanoGrupo"),
               QStringLiteral("Fk_ApropFinan")});
}

TFinApropPlanoApropGrupo::TFinApropPlanoApropGrupo(QObject* owner) : TBusiness(owner) {}

TFinApropPlanoApropGrupo::~TFinApropPlanoApropGrupo() = default;

void TFinApropPlanoApropGrupo::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    finapropplano::Define(dsInfos, QStringLiteral("FinApropPlanoApropGrupo"),
                          QStringLiteral("Pk_ApropPlanoApropGrupo"), QStringLiteral("Fk_ApropPlanoGrupo"));
    AddFields({QStringLiteral("Pk_ApropPlanoApropGrupo"), QStringLiteral("Fk_ApropPlanoGrupo"),
               QStringLiteral("Fk_ApropFinanGrupo")});
}

TSqlComando TFinApropPlanoDAO::SqlPesquisa()
{
    return {QStringLiteral("SELECT PK_ApropPlano AS \"Código\", Descricao AS \"Descrição\" FROM FinApropPlano"), {}};
}
