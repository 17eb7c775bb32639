#include "itempedidonota.h"

#include "calculoimpostositem.h"
#include "itemcentrocusto.h"
#include "itempedidonotavendedor.h"
#include "pedidonota.h"
#include "pedidonotaimposto.h"
#include "unitarioestado.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "empresa.h"
#include "formulafiscal.h"
#include "kxexception.h"
#include "kxfieldvalue.h"
#include "prefcomercial.h"
#include "runtimesession.h"

TItemPedidoNota::TItemPedidoNota(QObject* owner)
    : TBusiness(owner),
      m_imposto(new TPedidoNotaImposto(this))
{
    AddChild<TItemCentroCusto>(QStringLiteral("CentroCustos"));
    AddChild<TItemPedidoNotaVendedor>(QStringLiteral("ComissaoVendedor"));
    AddChild<TUnitarioEstado>(QStringLiteral("UnitarioEstado"));
    for (int coluna : {fk_unidadeFisica, fk_operNota, fk_macro, Fk_OperFisica, statusCalc, descZfm, fk_pedidoNota,
                       descricao, descricaoRed, fk_pedidoNotaImposto})
        SetRequired(coluna);
    RecalcularTotais = false;
}

TItemPedidoNota::~TItemPedidoNota() = default;

void TItemPedidoNota::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ItemPedidoNota"));
    info->KeyField = QStringLiteral("PK_ItemPedidoNota");
    info->MasterField = QStringLiteral("FK_PedidoNota");
    SetOrderField(QStringLiteral("NumeroItem"));
#define KOVA_COLUMN_NAME(name) QStringLiteral(#name),
    AddFields({KOVA_ITEMPEDIDONOTA_COLUMNS(KOVA_COLUMN_NAME, KOVA_COLUMN_NAME)});
#undef KOVA_COLUMN_NAME
}

TPedidoNota* TItemPedidoNota::GetPedidoNota() const
{
    auto* pedidoNota = qobject_cast<TPedidoNota*>(parent());
    if (!pedidoNota)
        throw EKxError(QStringLiteral("-Objeto Parent Pedido não encontrado."));
    return pedidoNota;
}

TItemCentroCusto* TItemPedidoNota::GetCentroCustos() const
{
    return FindChild<TItemCentroCusto>(QStringLiteral("CentroCustos"));
}

TItemPedidoNotaVendedor* TItemPedidoNota::GetComissaoVendedor() const
{
    return FindChild<TItemPedidoNotaVendedor>(QStringLiteral("ComissaoVendedor"));
}

TUnitarioEstado* TItemPedidoNota::GetUnitarioEstado() const
{
    return FindChild<TUnitarioEstado>(QStringLiteral("UnitarioEstado"));
}

TFormulaFiscal* TItemPedidoNota::GetFormulaFiscal()
{
    m_formulaFiscal = GetRelatedObject<TFormulaFiscal>(this, m_formulaFiscal.data(), FieldOf(fk_macro)->Value());
    return m_formulaFiscal.data();
}

void TItemPedidoNota::CalculaImpostos(const TKxDecimal& descontoZfm)
{
    const TCalculoImpostosItem::TFabrica& fabrica = TCalculoImpostosItem::Fabrica();
    if (!fabrica)
        throw EKxError(TCalculoImpostosItem::MsgIndisponivel);
    if (!qobject_cast<TPedidoNota*>(parent()))
        throw EKxError(QStringLiteral("-Pedido não encontrado com \"pai\" do item."));
    std::unique_ptr<TCalculoImpostosItem> calculo = fabrica(this, descontoZfm);
    if (!calculo)
        throw EKxError(TCalculoImpostosItem::MsgIndisponivel);
    calculo->Calcula();
}

void TItemPedidoNota::Renumera()
{
    if (!Active() || IsEmpty())
        return;
    // The keys in their order first: numbering moves rows within the order.
    QVector<QVariant> chaves;
    for (First(); !Eof(); Next())
        chaves << PKValue();
    for (int i = 0; i < chaves.size(); ++i) {
        if (!LocatePK(chaves[i]) || GetFieldAsInteger(numeroItem) == i + 1)
            continue;
        Edit();
        SetFieldAsInteger(numeroItem, i + 1);
        Post();
    }
    First();
}

void TItemPedidoNota::NumeraItem()
{
    // The rows already there plus this one: the list holds the new row while it is inserted.
    if (GetInternalDataSet()->State() == dsInsert)
        SetFieldAsInteger(numeroItem, RecordCount());
    if (GetFieldAsString(NumItemPed).trimmed().isEmpty())
        SetFieldAsString(NumItemPed, QString::number(GetFieldAsInteger(numeroItem)));
}

void TItemPedidoNota::DoEvent(quint8 code)
{
    TBusiness::DoEvent(code);
    switch (code) {
    case beAfterInsert: {
        if (!m_imposto->Active())
            m_imposto->AbreImpostosItens(GetParentBusiness() ? GetParentBusiness()->PKValue() : QVariant());
        m_imposto->Append();
        m_imposto->SetFieldAsString(TPedidoNotaImposto::IndProdEscala, QStringLiteral("S"));
        m_imposto->Post();
        SetFieldAsInteger(fk_pedidoNotaImposto,
                          m_imposto->GetFieldAsLargeInt(TPedidoNotaImposto::pk_PedidoNotaImposto));
        SetFieldAsInteger(fk_clasFiscal, 0);
        QString grupo = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->GetFieldAsString(
            TPrefComercial::grupoImpressao);
        if (grupo.trimmed().isEmpty())
            grupo = QStringLiteral("0");
        SetFieldAsString(grupoImpressao, grupo);
        SetFieldAsString(statusCalc, QStringLiteral("C"));
        SetFieldAsBoolean(descZfm, false);
        break;
    }
    case beAfterOpen:
        m_imposto->AbreImpostosItens(GetParentBusiness() ? GetParentBusiness()->PKValue() : QVariant());
        if (!IsEmpty())
            m_imposto->LocalizaImposto(FieldOf(fk_pedidoNotaImposto)->Value());
        break;
    case beAfterScroll:
        if (!IsEmpty())
            m_imposto->LocalizaImposto(FieldOf(fk_pedidoNotaImposto)->Value());
        break;
    case beAfterClose:
        m_imposto->Close();
        break;
    case beBeforePost:
        NumeraItem();
        if (GetFieldAsString(grupoImpressao).trimmed().isEmpty())
            SetFieldAsString(grupoImpressao, QStringLiteral("0"));
        break;
    case beAfterPost:
        RecalcularTotais = true;
        break;
    case beBeforeApply:
        // The tax rows first: the items point to them.
        m_imposto->ApplyUpdates(1);
        break;
    case beAfterDeleteRemoved:
        m_imposto->ApplyUpdates(2);
        break;
    case beBeforeDelete:
        m_impostoRemovido = FieldOf(fk_pedidoNotaImposto)->Value();
        break;
    case beAfterDelete:
        if (m_imposto->Active() && !KxIsNull(m_impostoRemovido) && m_imposto->LocatePK(m_impostoRemovido))
            m_imposto->Delete();
        m_impostoRemovido = QVariant();
        RecalcularTotais = true;
        Renumera();
        break;
    default:
        break;
    }
}
