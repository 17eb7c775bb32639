#include "cotacao.h"

#include "cotacaofornecedor.h"
#include "cotacaohandle.h"
#include "cotacaoitem.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "runtimesession.h"

TCotacao::TCotacao(QObject* owner)
    : TBusiness(owner)
{
    AddChild<TCotacaoItem>(QStringLiteral("Itens"));
    AddChild<TCotacaoFornecedor>(QStringLiteral("CotacaoFornecedor"));
    SetRequired(fk_comprador);
}

TCotacao::~TCotacao() = default;

void TCotacao::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("Cotacao"));
    info->KeyField = QStringLiteral("pk_Cotacao");
    AddFields({QStringLiteral("pk_cotacao"), QStringLiteral("fk_empresa"), QStringLiteral("criacao"),
               QStringLiteral("fk_comprador"), QStringLiteral("numero"), QStringLiteral("fk_CotacaoStatus"),
               QStringLiteral("Obs"), QStringLiteral("EnviarObs")});
}

TCotacaoItem* TCotacao::Itens() const
{
    return FindChild<TCotacaoItem>(QStringLiteral("Itens"));
}

TCotacaoFornecedor* TCotacao::CotacaoFornecedor() const
{
    return FindChild<TCotacaoFornecedor>(QStringLiteral("CotacaoFornecedor"));
}

void TCotacao::Cancelar()
{
    const int status = GetFieldAsInteger(fk_CotacaoStatus);
    if (status != StatusAberta && status != StatusAtendidaParcial)
        throw EKxError(QStringLiteral("-O status do pedido não permite cancelamento!"));
    DisableValidation();
    try {
        if (!IsEditing())
            Edit();
        SetFieldAsInteger(fk_CotacaoStatus, StatusCancelada);
        Post();
    } catch (...) {
        EnableValidation();
        throw;
    }
    EnableValidation();
}

void TCotacao::DoEvent(quint8 code)
{
    if (code == beBeforeEdit && !ValidationDisabled() && GetFieldAsInteger(fk_CotacaoStatus) != StatusAberta)
        throw EKxError(QStringLiteral("-Não é permitido alterar A Cotação com o status atual!"));
    TBusiness::DoEvent(code);
    switch (code) {
    case beAfterInsert:
        SetFieldAsInteger(fk_CotacaoStatus, StatusAberta);
        SetFieldAsInteger(fk_empresa, RunTimeSession()->GetERPInfo()->IdEmpresa);
        SetFieldAsDateTime(criacao, QDateTime(GetDefaultConnection()->DATE(), QTime(0, 0)));
        if (const int comprador = TCotacaoHandle::CompradorPadrao())
            SetFieldAsInteger(fk_comprador, comprador);
        break;
    case beAfterApply:
        // The children are saved by now: the suppliers' charges are spread
        // over their offers.
        TCotacaoHandle::RateiaEncargos(*this);
        break;
    default:
        break;
    }
}
