#include "municipio.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "estado.h"

TMunicipio::TMunicipio(QObject* owner)
    : TBusiness(owner)
{
}

TMunicipio::~TMunicipio() = default;

void TMunicipio::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("AllMunicipio"));
    info->KeyField = QStringLiteral("Pk_Municipio");
    AddFields({
        QStringLiteral("Pk_Municipio"), QStringLiteral("Municipio"), QStringLiteral("Fk_UF"),
        QStringLiteral("Estado"), QStringLiteral("aliqIss")
    });
}

TEstado* TMunicipio::GetEstado()
{
    if (!m_estado)
        m_estado = std::make_unique<TEstado>();
    const QString uf = GetFieldAsString(Fk_UF);
    if (m_estado->Active() && m_estado->GetFieldAsString(TEstado::Pk_UF) == uf)
        return m_estado.get();
    m_estado->LoadByPk(uf);
    return m_estado.get();
}
