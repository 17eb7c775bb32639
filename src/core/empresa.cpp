/*
 * Describes the company business object. DefineDataSets binds it to the AllEmpresas table with its
 * key and column list. Two getters fetch the related commercial preferences and municipality
 * through GetRelatedObject, caching each result in a QPointer.
 */
#include "empresa.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "municipio.h"
#include "prefcomercial.h"

TEmpresa::TEmpresa(QObject* owner)
    : TBusiness(owner)
{
}

TEmpresa::~TEmpresa() = default;

void TEmpresa::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("AllEmpresas"));
    info->KeyField = QStringLiteral("Pk_Empresas");
    // The names follow the order of the TColumn values, so PK_Empresas is column 1 and
    // LinkNFSePref is column 30; a new column belongs at the same place in both.
    AddFields({
        QStringLiteral("PK_Empresas"), QStringLiteral("NomeEmpresa"), QStringLiteral("Fk_Municipio"),
        QStringLiteral("Fk_Preferencia"), QStringLiteral("fk_uf"), QStringLiteral("tipoPessoa"),
        QStringLiteral("fk_empDestCpag"), QStringLiteral("fk_empDestCRec"), QStringLiteral("fk_matriz"),
        QStringLiteral("ie"), QStringLiteral("endereco"), QStringLiteral("numero"), QStringLiteral("complemento"),
        QStringLiteral("bairro"), QStringLiteral("cep"), QStringLiteral("ddd"), QStringLiteral("telefone"),
        QStringLiteral("optanteSimples"), QStringLiteral("fk_atividadeEmpresa"),
        QStringLiteral("fk_finPreferencia"), QStringLiteral("CNPJ"), QStringLiteral("TipoLucro"),
        QStringLiteral("ccm"), QStringLiteral("msgsimples"), QStringLiteral("TetoSimples"), QStringLiteral("CNAE"),
        QStringLiteral("ProximaChec"), QStringLiteral("CodigoAtividadePrefeitura"), QStringLiteral("AliqSimples"),
        QStringLiteral("LinkNFSePref")
    });
}

TPrefComercial* TEmpresa::GetPrefComercial()
{
    // The cached object, which reads as null once it has been destroyed, and the key are passed to
    // GetRelatedObject; whatever it returns becomes the cached object.
    m_prefComercial = GetRelatedObject<TPrefComercial>(this, m_prefComercial.data(), GetFieldAsInteger(Fk_Preferencia));
    return m_prefComercial;
}

TMunicipio* TEmpresa::GetMunicipio()
{
    m_municipio = GetRelatedObject<TMunicipio>(this, m_municipio.data(), GetFieldAsInteger(Fk_Municipio));
    return m_municipio;
}
