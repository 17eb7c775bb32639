#include "ctrlorcamento.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "kxexception.h"
#include "orcamentocentrocusto.h"

#include <QVector>

const QString TCtrlOrcamento::MsgSemEmpresa = QStringLiteral("Não foi informada nenhuma empresa.");
const QString TCtrlOrcamento::MsgSemApropriacao = QStringLiteral("Não foi informada nenhuma Apropriação.");
const QString TItemCtrlOrcamento::MsgDiferencaRateio =
    QStringLiteral("Atenção, Existe diferença no rateio dos periodos.");

TCtrlOrcamento::TCtrlOrcamento(QObject* owner)
    : TBusiness(owner)
{
    AddChild<TEmpCtrlOrcamento>(QStringLiteral("EmpCtrlOrcamento"));
    AddChild<TItemCtrlOrcamento>(QStringLiteral("ItemCtrlOrcamento"));
    SetRequired(Descricao);
    SetRequired(Ano);
}

TCtrlOrcamento::~TCtrlOrcamento() = default;

void TCtrlOrcamento::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("CtrlOrcamento"));
    info->KeyField = QStringLiteral("Pk_CtrlOrcamento");
    AddFields({QStringLiteral("Pk_CtrlOrcamento"), QStringLiteral("Descricao"), QStringLiteral("Ano"),
               QStringLiteral("Tipo")});
}

TEmpCtrlOrcamento* TCtrlOrcamento::GetEmpresas() const
{
    return FindChild<TEmpCtrlOrcamento>(QStringLiteral("EmpCtrlOrcamento"));
}

TItemCtrlOrcamento* TCtrlOrcamento::GetItens() const
{
    return FindChild<TItemCtrlOrcamento>(QStringLiteral("ItemCtrlOrcamento"));
}

void TCtrlOrcamento::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    if (code == beAfterInsert)
        SetFieldAsInteger(Tipo, TipoApropriacao);
}

bool TCtrlOrcamento::Validate()
{
    if (ValidationDisabled())
        return true;
    TBusiness::Validate();
    TEmpCtrlOrcamento* empresas = GetEmpresas();
    if (!empresas->Active() || empresas->IsEmpty())
        AddValidationMessage(Descricao, MsgSemEmpresa);
    TItemCtrlOrcamento* itens = GetItens();
    if (!itens->Active() || itens->IsEmpty())
        AddValidationMessage(Descricao, MsgSemApropriacao);
    return ValidationMessages()->Count() == 0;
}

TEmpCtrlOrcamento::TEmpCtrlOrcamento(QObject* owner)
    : TBusiness(owner)
{
    SetRequired(Fk_Empresa);
}

TEmpCtrlOrcamento::~TEmpCtrlOrcamento() = default;

void TEmpCtrlOrcamento::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("EmpCtrlOrcamento"));
    info->KeyField = QStringLiteral("Pk_EmpCtrlOrcamento");
    info->MasterField = QStringLiteral("Fk_CtrlOrcamento");
    AddFields({QStringLiteral("Pk_EmpCtrlOrcamento"), QStringLiteral("Fk_CtrlOrcamento"),
               QStringLiteral("Fk_Empresa")});
}

TItemCtrlOrcamento::TItemCtrlOrcamento(QObject* owner)
    : TBusiness(owner)
{
    AddChild<TPeriodoItemCtrlOrcamento>(QStringLiteral("PeriodoItemOrc"));
}

TItemCtrlOrcamento::~TItemCtrlOrcamento() = default;

void TItemCtrlOrcamento::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ItemCtrlOrcamento"));
    info->KeyField = QStringLiteral("Pk_ItemCtrlOrcamento");
    info->MasterField = QStringLiteral("Fk_CtrlOrcamento");
    AddFields({QStringLiteral("Pk_ItemCtrlOrcamento"), QStringLiteral("Fk_CtrlOrcamento"),
               QStringLiteral("Fk_ApropFinan"), QStringLiteral("Fk_CentroCusto"), QStringLiteral("Valor")});
}

TPeriodoItemCtrlOrcamento* TItemCtrlOrcamento::GetPeriodos() const
{
    return FindChild<TPeriodoItemCtrlOrcamento>(QStringLiteral("PeriodoItemOrc"));
}

bool TItemCtrlOrcamento::DivideMeses()
{
    const TKxDecimal valor = GetFieldAsDecimal(Valor);
    TPeriodoItemCtrlOrcamento* periodos = GetPeriodos();
    if (!(valor > TKxDecimal()) || (periodos->Active() && !periodos->IsEmpty()))
        return false;
    const QVector<TKxDecimal> meses = TOrcamentoCentroCusto::DivideMensal(valor);
    for (int i = 0; i < meses.size(); ++i) {
        periodos->Append();
        periodos->SetFieldAsInteger(TPeriodoItemCtrlOrcamento::Mes, i + 1);
        periodos->SetFieldMoney(TPeriodoItemCtrlOrcamento::Valor, meses[i]);
        periodos->Post();
    }
    return true;
}

void TItemCtrlOrcamento::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    if (code != beBeforePost)
        return;
    // Exact decimals: the months must add up to the year's amount to the cent.
    TKxDecimal soma;
    TPeriodoItemCtrlOrcamento* periodos = GetPeriodos();
    if (periodos->Active()) {
        periodos->PushBookmark();
        for (periodos->First(); !periodos->Eof(); periodos->Next())
            soma += periodos->GetFieldAsDecimal(TPeriodoItemCtrlOrcamento::Valor);
        periodos->PopBookmark();
    }
    if (soma != GetFieldAsDecimal(Valor))
        throw EKxError(MsgDiferencaRateio);
}

TPeriodoItemCtrlOrcamento::TPeriodoItemCtrlOrcamento(QObject* owner)
    : TBusiness(owner)
{
}

TPeriodoItemCtrlOrcamento::~TPeriodoItemCtrlOrcamento() = default;

void TPeriodoItemCtrlOrcamento::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("PeriodoItemCtrlOrcamento"));
    info->KeyField = QStringLiteral("Pk_PeriodoItemOrc");
    info->MasterField = QStringLiteral("Fk_ItemCtrlOrcamento");
    AddFields({QStringLiteral("Pk_PeriodoItemOrc"), QStringLiteral("Fk_ItemCtrlOrcamento"), QStringLiteral("Mes"),
               QStringLiteral("Valor")});
}
