#include "rm.h"

#include "rmdao.h"
#include "rmhandle.h"
#include "rmitem.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "erpinfo.h"
#include "estoque.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "runtimesession.h"
#include "workflow.h"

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

namespace {

// The process and the save of the requisition, both or neither.
template <class F>
void ExecutaESalva(TRm& rm, F processo)
{
    const QVariant chave = rm.PKValue();
    try {
        TKxTransacao transacao;
        processo(rm);
        rm.DisableValidation();
        try {
            rm.Post();
            rm.ApplyUpdates(0);
        } catch (...) {
            rm.EnableValidation();
            throw;
        }
        rm.EnableValidation();
        transacao.Commit();
    } catch (...) {
        // The requisition shows again what the database kept.
        try {
            rm.LoadByPk(chave);
        } catch (...) {
        }
        throw;
    }
}

} // namespace

void TRmFacade::LiberaRM(TRm& rm)
{
    ExecutaESalva(rm, [](TRm& r) { TRMHandle::LiberaRM(r); });
}

void TRmFacade::AguardaLiberacao(TRm& rm)
{
    ExecutaESalva(rm, [](TRm& r) { TRMHandle::AguardaLiberacao(r); });
}

void TRmFacade::EstornaLiberacao(TRm& rm)
{
    ExecutaESalva(rm, [](TRm& r) { TRMHandle::EstornaLiberacao(r); });
}

void TRmFacade::CancelaRM(TRm& rm)
{
    ExecutaESalva(rm, [](TRm& r) { TRMHandle::CancelaRM(r); });
}

void TRmFacade::FinalizaRM(TRm& rm)
{
    TRMHandle::FinalizaRM(rm);
}

QString TRmFacade::TextoStatus()
{
    return TRMHandle::TextoStatus();
}

bool TRmFacade::MontaResumoItensRM(TRm& rm)
{
    const int empresa = rm.GetFieldAsInteger(TRm::fk_empresa);
    QString resumo;
    TKxDecimal valor;
    TRmItem* itens = rm.Itens();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        const QString produto = itens->GetFieldAsString(TRmItem::fk_produto);
        const TKxDecimal quantidade = itens->GetFieldAsDecimal(TRmItem::quantidade);
        resumo += QStringLiteral(" PRODUTO: ") + produto + QLatin1Char('-')
            + itens->GetFieldAsString(TRmItem::descricao) + QStringLiteral(" | QTD.: ") + quantidade.ToString()
            + QStringLiteral("\r\n");
        valor += quantidade * TEstoque::CustoMedio(empresa, produto, QDate::currentDate());
    }
    const qint64 chave = rm.PKValue().toLongLong();
    const int resposta = RunTimeSession()->GetWorkFlow()->VerificaAlcada(
        14, TRMHandle::TipoDocRm, int(chave), valor, QString::number(chave), QStringLiteral("actRM"), resumo);
    if (resposta == TWorkFlow::AlcadaPermitida)
        LiberaRM(rm);
    else if (resposta == TWorkFlow::AlcadaSolicitada)
        AguardaLiberacao(rm);
    return false;
}
