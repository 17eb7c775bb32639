#include "mdfetransp.h"

#include "mdfe_uf_perc.h"
#include "mdfeitem.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "empresa.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "runtimesession.h"
#include "session.h"

TMdfeTransp::TMdfeTransp(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(Fk_empresa);
    AddChild<TMDFeItem>(QStringLiteral("MFDeItem"));
    AddChild<TMDFe_Uf_Perc>(QStringLiteral("MFDePerc"));
}

TMdfeTransp::~TMdfeTransp() = default;

void TMdfeTransp::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("MDFE"));
    info->KeyField = QStringLiteral("PK_MDFE");
    AddFields({QStringLiteral("PK_MDFE"),        QStringLiteral("FK_EMPRESA"),     QStringLiteral("FK_SERIE"),
               QStringLiteral("NUMERO"),         QStringLiteral("DATAHORAEMIS"),   QStringLiteral("FK_UF_INI"),
               QStringLiteral("FK_UF_FIN"),      QStringLiteral("RNTCR"),          QStringLiteral("CIOT"),
               QStringLiteral("VEIC_COD"),       QStringLiteral("VEIC_TP_CARROC"), QStringLiteral("VEIC_PLACA"),
               QStringLiteral("VEIC_UF"),        QStringLiteral("VEIC_TIPO"),      QStringLiteral("VEIC_CAPAC_KG"),
               QStringLiteral("VEIC_CAPAC_M3"),  QStringLiteral("VEIC_TARA_KG"),   QStringLiteral("NOME_CONDUTOR"),
               QStringLiteral("CPF_CONDUTOR"),   QStringLiteral("STATUS"),         QStringLiteral("RECIBO"),
               QStringLiteral("XML"),            QStringLiteral("CHAVEMDFE"),      QStringLiteral("PROTOCOLO"),
               QStringLiteral("RESPSEGURO"),     QStringLiteral("CPFCNPJ"),        QStringLiteral("CNPJSEG"),
               QStringLiteral("APOLICE"),        QStringLiteral("SEGURADORA"),     QStringLiteral("SEGAVERBACAO"),
               QStringLiteral("OBS")});
}

TMDFeItem* TMdfeTransp::GetItens() const
{
    return FindChild<TMDFeItem>(QStringLiteral("MFDeItem"));
}

TMDFe_Uf_Perc* TMdfeTransp::GetPercurso() const
{
    return FindChild<TMDFe_Uf_Perc>(QStringLiteral("MFDePerc"));
}

bool TMdfeTransp::Bloqueado(int status)
{
    return status == StatusAutorizado || status == StatusCancelado || status == StatusEncerrado;
}

void TMdfeTransp::DoEvent(quint8 code)
{
    if (code == beBeforeEdit && !ValidationDisabled() && Bloqueado(GetFieldAsInteger(Status)))
        throw EKxError(QStringLiteral("Edição não permitida."));
    TBusiness::DoEvent(code);
    if (code == beAfterInsert) {
        TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
        SetFieldAsInteger(Fk_empresa, empresa->GetFieldAsInteger(TEmpresa::PK_Empresas));
        // The server's clock: every workstation stamps the same time.
        SetFieldAsDateTime(Datahoraemis, GetDefaultConnection()->DATETIME());
        SetFieldAsString(Veic_tp_carroc, QStringLiteral("02"));
        SetFieldAsInteger(Status, StatusNovo);
    }
}
