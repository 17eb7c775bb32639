#include "rm.h"

#include "rmdao.h"
#include "rmitem.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "runtimesession.h"

TRm::TRm(QObject* owner)
    : TBusiness(owner)
{
    AddChild<TRmItem>(QStringLiteral("Itens"));
    SetRequired(fk_empresa);
    SetRequired(data);
    SetRequired(solicitante);
    SetRequired(fk_RmStatus);
    SetRequired(fk_rmfinalidade);
}

TRm::~TRm() = default;

void TRm::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("Rm"));
    info->KeyField = QStringLiteral("pk_rm");
    AddFields({QStringLiteral("pk_rm"), QStringLiteral("fk_empresa"), QStringLiteral("fk_centrocusto"),
               QStringLiteral("data"), QStringLiteral("solicitante"), QStringLiteral("fk_RmStatus"),
               QStringLiteral("dataaprovacao"), QStringLiteral("fk_rmfinalidade"), QStringLiteral("emProcessoCompra"),
               QStringLiteral("fk_Os"), QStringLiteral("fk_PedidoNota"), QStringLiteral("fk_of"),
               QStringLiteral("emProcessoProducao"), QStringLiteral("Motivo"), QStringLiteral("Observacao")});
}

TRmItem* TRm::Itens() const
{
    return FindChild<TRmItem>(QStringLiteral("Itens"));
}

void TRm::DoEvent(quint8 code)
{
    switch (code) {
    case beBeforeEdit:
        // Released requisitions change only through the processes, which
        // switch validation off around their changes.
        if (!ValidationDisabled() && GetFieldAsInteger(fk_RmStatus) != StatusAberta)
            throw EKxError(QStringLiteral("-Não é permitido alterar RM com o status atual!"));
        break;
    case beBeforeDelete:
        TRMDAO::ExcluiPrioridade(PKValue().toLongLong());
        break;
    default:
        break;
    }
    TBusiness::DoEvent(code);
    if (code == beAfterInsert) {
        SetFieldAsInteger(fk_RmStatus, StatusAberta);
        SetFieldAsInteger(fk_empresa, RunTimeSession()->GetERPInfo()->IdEmpresa);
        SetFieldAsDateTime(data, QDateTime(GetDefaultConnection()->DATE(), QTime(0, 0)));
        SetFieldAsString(emProcessoCompra, QStringLiteral("0"));
        SetFieldAsString(emProcessoProducao, QStringLiteral("0"));
    }
}

bool TRm::Validate()
{
    if (ValidationDisabled())
        return true;
    TBusiness::Validate();
    if (!TRmItem::CentroCustoPorItem() && IsBlankOrZero(FieldOf(fk_centrocusto)))
        AddValidationMessage(fk_centrocusto, QStringLiteral("-Valor para o campo não pode estar em branco ou zerado!"));
    TRmItem* itens = Itens();
    if (!itens->Active() || itens->IsEmpty())
        AddValidationMessage(pk_rm, QStringLiteral("-Não foram informados Itens !"));
    return ValidationMessages()->Count() == 0;
}

void TRmFacade::CancelaRM(TRm& rm)
{
    const int status = rm.GetFieldAsInteger(TRm::fk_RmStatus);
    if (status != TRm::StatusAberta && status != TRm::StatusLiberada && status != TRm::StatusAguardandoLiberacao)
        throw EKxError(QStringLiteral("-Status inválido para cancelamento de Requisição !"));
    if (rm.GetFieldAsString(TRm::emProcessoProducao).trimmed() == QLatin1String("1"))
        throw EKxError(QStringLiteral("-Processamento inválido, já existem Ordens de Produção em processo!"));
    const QVariant chave = rm.PKValue();
    try {
        TKxTransacao transacao;
        rm.DisableValidation();
        rm.Edit();
        rm.SetFieldAsInteger(TRm::fk_RmStatus, TRm::StatusCancelada);
        rm.Post();
        rm.ApplyUpdates(0);
        rm.EnableValidation();
        transacao.Commit();
    } catch (...) {
        rm.EnableValidation();
        // The requisition shows again what the database kept.
        try {
            rm.LoadByPk(chave);
        } catch (...) {
        }
        throw;
    }
}
