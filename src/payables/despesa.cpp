#include "despesa.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "despesaaproprateio.h"
#include "despesahandle.h"
#include "despesalinkcpag.h"
#include "empresa.h"
#include "kxexception.h"
#include "runtimesession.h"
#include "session.h"

TDespesa::TDespesa(QObject* owner)
    : TBusiness(owner)
{
    AddChild<TDespesaApropRateio>(QStringLiteral("DespesaApropRateio"));
    AddChild<TDespesaLinkCPag>(QStringLiteral("DespesaLinkCPag"));
    for (int coluna : {pk_Despesa, fk_CliFor, Valor, fk_DespesaStatus, Data})
        SetRequired(coluna);
}

TDespesa::~TDespesa() = default;

TDespesaApropRateio* TDespesa::GetApropRateio() const
{
    return FindChild<TDespesaApropRateio>(QStringLiteral("DespesaApropRateio"));
}

TDespesaLinkCPag* TDespesa::GetLinkCPag() const
{
    return FindChild<TDespesaLinkCPag>(QStringLiteral("DespesaLinkCPag"));
}

void TDespesa::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("DESPESA"));
    info->KeyField = QStringLiteral("pk_Despesa");
    info->GenerateKey = true;
    AddFields({QStringLiteral("pk_Despesa"), QStringLiteral("fk_CliFor"), QStringLiteral("DespesaTipo"),
               QStringLiteral("Valor"), QStringLiteral("Obs"), QStringLiteral("fk_DespesaStatus"),
               QStringLiteral("Data"), QStringLiteral("fk_empresa")});
}

void TDespesa::ValidaRateio()
{
    const TKxDecimal soma = TDespesaHandle::SomaRateio(this);
    if (soma.Compare(GetFieldAsCurrency(Valor)) != 0)
        throw EKxError(QStringLiteral("-Valor do Rateio diferente do valor da Despesa."));
}

void TDespesa::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    switch (code) {
    case beBeforeEdit:
        if (GetFieldAsInteger(fk_DespesaStatus) == StatusTituloGerado)
            throw EKxError(QStringLiteral("-Despesa já gerou título a pagar; alteração não permitida!"));
        break;
    case beAfterInsert:
        SetFieldAsInteger(fk_DespesaStatus, StatusAberta);
        // The company is the one of the insertion: saving it again under
        // another session company never moves it into that company's titles.
        SetFieldAsInteger(fk_empresa,
                          RunTimeSession()->GetSession()->GetEmpresa()->GetFieldAsInteger(TEmpresa::PK_Empresas));
        break;
    case beBeforePost:
        ValidaRateio();
        break;
    default:
        break;
    }
}
