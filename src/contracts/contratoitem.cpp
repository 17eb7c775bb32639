/*
 * Implements the contract item over table ContratoItem as a detail of TContrato through
 * fk_contrato, with four child objects for adjustments, charges, sellers and payment split. The
 * constructor marks the required columns and wires validators for quantity, validity dates,
 * billing days and due-day type. It also wires change hooks that refresh the descriptions from the
 * product and the unit price from the price table. The lookup getters keep the related object in a
 * member and hand that cache back to GetRelatedObject with the current key. DoEvent runs the base
 * class first; AoMudarEstado then fills defaults on insert, and before each post it recomputes the
 * next adjustment and billing dates, remembers the billing settings for the next insert and logs
 * any change of situation.
 */
#include "contratoitem.h"

#include "contrato.h"
#include "contratoitemcobranca.h"
#include "contratoitemcondpgto.h"
#include "contratoitemlogstatushandle.h"
#include "contratoitemreajuste.h"
#include "contratoitemvendedor.h"
#include "contratomanutencaohandle.h"
#include "contratoperiodo.h"

#include "businessdsinfo.h"
#include "businessdsinfolist.h"
#include "businessguards.h"
#include "checkacess.h"
#include "empresa.h"
#include "indice.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "prefcomercial.h"
#include "produto.h"
#include "runtimesession.h"
#include "session.h"
#include "tabelapreco.h"
#include "tabelaprecodao.h"

const QString TContratoItem::MsgSemContrato = QStringLiteral("-Objeto Parent Contrato não encontrado !");

namespace contratoitem {

// The billing-days validator and the due-day validator both report this same text.
const QString MsgDiasCobranca = QStringLiteral("-Quantidade de dias para cobrança deve ser maior que zero !");

bool TemOsWeb()
{
    // A null result from CheckAcess counts as no access. Access needs an active checker that also
    // grants "actOsWeb".
    TCheckAcess* acesso = CheckAcess();
    return acesso && acesso->Ativo() && acesso->TemAcesso(QStringLiteral("actOsWeb"));
}

} // namespace contratoitem

TContratoItem::TContratoItem(QObject* owner)
    : TBusiness(owner)
{
    using namespace contratoitem;
    // These seven columns are only marked required. Quantity and the dates get their own
    // validators below.
    for (int coluna : {fk_Produto, fk_PeriodoReajuste, fk_PeriodoCobranca, situacao, adicional, comodato, fk_tabPreco})
        SetRequired(coluna);
    SetFieldValidateEvent(quantidade, [this](TBusinessFieldInfo*) {
        // A null or non-positive quantity is accepted only when the OsWeb access is granted. For
        // example, quantity 0 fails without that access and passes with it.
        if (FieldOf(quantidade)->IsNull() || GetFieldAsDecimal(quantidade).Sign() <= 0) {
            if (!TemOsWeb()) {
                AddValidationMessage(quantidade, QStringLiteral("-Quantidade deve ser maior que zero !"));
                return false;
            }
        }
        return true;
    });
    SetFieldValidateEvent(dataInicioValidade, [this](TBusinessFieldInfo*) {
        const QDate inicio = GetFieldAsDateTime(dataInicioValidade).date();
        // The null test and isValid together reject both a blank field and a value that does not
        // hold a valid date.
        if (IsFieldNull(dataInicioValidade) || !inicio.isValid()) {
            AddValidationMessage(dataInicioValidade,
                                 QStringLiteral("-Data de início de validade do ítem não pode estar em branco !"));
            return false;
        }
        // GetContrato raises when the item has no TContrato parent, so this validator works only
        // on an item held by a contract.
        TContrato* contrato = GetContrato();
        // Dates are compared without the time, so an item that starts on the same day as the
        // contract passes.
        if (inicio < contrato->GetFieldAsDateTime(TContrato::dataInicioValidade).date()) {
            AddValidationMessage(dataInicioValidade,
                                 QStringLiteral("-Data de início de validade do ítem é menor que a data de início do "
                                                "contrato ! cliente %1 contrato %2")
                                     .arg(contrato->GetFieldAsString(TContrato::fk_clifor).trimmed(),
                                          contrato->GetFieldAsString(TContrato::pk_contrato).trimmed()));
            return false;
        }
        return true;
    });
    SetFieldValidateEvent(dataFinalValidade, [this](TBusinessFieldInfo*) {
        // A blank end date means no end and always passes.
        if (IsFieldNull(dataFinalValidade))
            return true;
        const QDate final = GetFieldAsDateTime(dataFinalValidade).date();
        // The end is checked first against the item's own start, then against the contract's
        // start.
        if (final < GetFieldAsDateTime(dataInicioValidade).date()) {
            AddValidationMessage(dataFinalValidade, QStringLiteral("-Data de término de validade do item é menor que "
                                                                   "a data de início de validade do mesmo !"));
            return false;
        }
        if (final < GetContrato()->GetFieldAsDateTime(TContrato::dataInicioValidade).date()) {
            AddValidationMessage(dataFinalValidade, QStringLiteral("-Data de término de validade do ítem é menor que "
                                                                   "a data de início do contrato !"));
            return false;
        }
        return true;
    });
    SetFieldValidateEvent(qtdDiasCobranca, [this](TBusinessFieldInfo*) {
        // A day count is required only for billing period key 1. Any other period accepts 0 days.
        if (GetFieldAsInteger(fk_PeriodoCobranca) == 1 && GetFieldAsInteger(qtdDiasCobranca) == 0) {
            AddValidationMessage(qtdDiasCobranca, MsgDiasCobranca);
            return false;
        }
        return true;
    });
    SetFieldValidateEvent(diaVencimentoFatura, [this](TBusinessFieldInfo*) {
        // Only 0 is rejected here. A due day beyond the month's length is clamped to its last day
        // when UltimaCobranca works out dates.
        if (GetFieldAsInteger(diaVencimentoFatura) == 0) {
            AddValidationMessage(diaVencimentoFatura, MsgDiasCobranca);
            return false;
        }
        return true;
    });
    SetFieldValidateEvent(tipoDiaVencimento, [this](TBusinessFieldInfo*) {
        // A value made only of whitespace counts as empty.
        if (GetFieldAsString(tipoDiaVencimento).trimmed().isEmpty()) {
            AddValidationMessage(tipoDiaVencimento, QStringLiteral("-Tipo de dia de vencimento inválido !"));
            return false;
        }
        return true;
    });
    // A product change refills both descriptions, and a quantity change reprices the item from its
    // price table.
    SetFieldChangeEvent(fk_Produto, [this](TBusinessFieldInfo*) { ProdutoChange(); });
    SetFieldChangeEvent(quantidade, [this](TBusinessFieldInfo*) { QuantidadeChange(); });
    // These child names are the keys that the Get* accessors look up.
    AddChild<TContratoItemReajuste>(QStringLiteral("ItemReajuste"));
    AddChild<TContratoItemCobranca>(QStringLiteral("ItemCobranca"));
    AddChild<TContratoItemVendedor>(QStringLiteral("ItemVendedor"));
    AddChild<TContratoItemCondPgto>(QStringLiteral("ContratoItemCondPgto"));
}

TContratoItem::~TContratoItem() = default;

void TContratoItem::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("ContratoItem"));
    info->KeyField = QStringLiteral("pk_contratoItem");
    info->MasterField = QStringLiteral("fk_contrato");
    AddFields({QStringLiteral("pk_ContratoItem"),     QStringLiteral("fk_Contrato"),
               QStringLiteral("fk_Produto"),          QStringLiteral("quantidade"),
               QStringLiteral("precoUnitario"),       QStringLiteral("dataInicioValidade"),
               QStringLiteral("dataFinalValidade"),   QStringLiteral("descricaoRed"),
               QStringLiteral("descricao"),           QStringLiteral("fk_PeriodoReajuste"),
               QStringLiteral("fk_PeriodoCobranca"),  QStringLiteral("qtdDiasCobranca"),
               QStringLiteral("diaVencimentoFatura"), QStringLiteral("tipoDiaVencimento"),
               QStringLiteral("dataProximoReajuste"), QStringLiteral("dataProximaCobranca"),
               QStringLiteral("percentualDesconto"),  QStringLiteral("valorLiquido"),
               QStringLiteral("situacao"),            QStringLiteral("adicional"),
               QStringLiteral("comodato"),            QStringLiteral("fk_tabPreco"),
               QStringLiteral("grupoImpressao"),      QStringLiteral("precoCusto"),
               QStringLiteral("dataAssinaturaContrato"), QStringLiteral("Fk_CondPagto"),
               QStringLiteral("Licenca"),             QStringLiteral("FK_apropfinan"),
               QStringLiteral("Fk_Moeda"),            QStringLiteral("dataInicioSuspensaoCobranca"),
               QStringLiteral("dataTerminoSuspensaoCobranca"), QStringLiteral("Fk_ModalidadeServico"),
               QStringLiteral("LiberadoSuporte"),     QStringLiteral("inadimplente")});
}

TContrato* TContratoItem::GetContrato() const
{
    // An item created outside a TContrato raises MsgSemContrato from every call that needs the
    // contract, including some validators and the insert defaults.
    auto* contrato = qobject_cast<TContrato*>(parent());
    if (!contrato)
        throw EKxError(MsgSemContrato);
    return contrato;
}

TContratoItemReajuste* TContratoItem::GetItemReajuste() const
{
    return FindChild<TContratoItemReajuste>(QStringLiteral("ItemReajuste"));
}

TContratoItemCobranca* TContratoItem::GetItemCobranca() const
{
    return FindChild<TContratoItemCobranca>(QStringLiteral("ItemCobranca"));
}

TContratoItemVendedor* TContratoItem::GetItemVendedor() const
{
    return FindChild<TContratoItemVendedor>(QStringLiteral("ItemVendedor"));
}

TContratoItemCondPgto* TContratoItem::GetCondPgto() const
{
    return FindChild<TContratoItemCondPgto>(QStringLiteral("ContratoItemCondPgto"));
}

TTabelaPreco* TContratoItem::GetTabPreco()
{
    // The cached pointer goes in and is replaced by whatever GetRelatedObject returns for the
    // current fk_tabPreco, so the member always holds the latest lookup.
    m_tabPreco = GetRelatedObject<TTabelaPreco>(this, m_tabPreco, FieldOf(fk_tabPreco)->Value());
    return m_tabPreco;
}

TContratoPeriodoReajuste* TContratoItem::GetPeriodoReajuste()
{
    m_periodoReajuste =
        GetRelatedObject<TContratoPeriodoReajuste>(this, m_periodoReajuste, FieldOf(fk_PeriodoReajuste)->Value());
    return m_periodoReajuste;
}

TContratoPeriodoCobranca* TContratoItem::GetPeriodoCobranca()
{
    m_periodoCobranca =
        GetRelatedObject<TContratoPeriodoCobranca>(this, m_periodoCobranca, FieldOf(fk_PeriodoCobranca)->Value());
    return m_periodoCobranca;
}

TIndice* TContratoItem::GetMoeda()
{
    m_moeda = GetRelatedObject<TIndice>(this, m_moeda, FieldOf(Fk_Moeda)->Value());
    return m_moeda;
}

TProduto* TContratoItem::GetProduto()
{
    // Same caching as the other lookups. ProdutoChange relies on this getter after fk_Produto
    // changes.
    m_produto = GetRelatedObject<TProduto>(this, m_produto, FieldOf(fk_Produto)->Value());
    return m_produto;
}

void TContratoItem::MudaSituacao(const QString& nova)
{
    // Validation stays off while this guard lives, so the change of situation posts even if other
    // fields would fail their validators.
    TBusinessSemValidacao semValidacao(this);
    SetFieldAsString(situacao, nova);
    // "B" stamps today's local date as the suspension start, "A" clears it, and "F" leaves it as
    // it is.
    if (nova == QLatin1String("B"))
        FieldByName(QStringLiteral("dataInicioSuspensaoCobranca"))->SetValue(QDateTime(QDate::currentDate(), QTime()));
    else if (nova == QLatin1String("A"))
        FieldByName(QStringLiteral("dataInicioSuspensaoCobranca"))->Clear();
    Post();
}

void TContratoItem::Finalizar()
{
    // Any situation except "F" can be finalised, including a blocked item.
    if (GetFieldAsString(situacao) == QLatin1String("F"))
        throw EKxError(QStringLiteral("-Situação atual não permite finalizar o ítem"));
    MudaSituacao(QStringLiteral("F"));
}

void TContratoItem::Bloquear()
{
    // Only "A" can be blocked and only "B" can be unblocked. The item therefore moves from A to B
    // and back, or from any state to F.
    if (GetFieldAsString(situacao) != QLatin1String("A"))
        throw EKxError(QStringLiteral("-Situação atual não permite Bloquear o ítem"));
    MudaSituacao(QStringLiteral("B"));
}

void TContratoItem::Desbloquear()
{
    if (GetFieldAsString(situacao) != QLatin1String("B"))
        throw EKxError(QStringLiteral("-Situação atual não permite Desbloquear o ítem"));
    MudaSituacao(QStringLiteral("A"));
}

void TContratoItem::QuantidadeChange()
{
    TTabelaPreco* tabela = GetTabPreco();
    // With no price table, or an empty one, the current unit price is left untouched.
    if (!tabela || tabela->IsEmpty())
        return;
    // The price depends on the contract's client, the product key and the quantity, so every
    // change of quantity is priced again.
    const TKxDecimal preco =
        TTabelaPrecoDAO::GetPrecoVenda(tabela, GetContrato()->GetFieldAsInteger(TContrato::fk_clifor),
                                       GetFieldAsString(fk_Produto), GetFieldAsDecimal(quantidade));
    SetFieldDecimal(precoUnitario, preco);
}

void TContratoItem::ProdutoChange()
{
    TProduto* produto = GetProduto();
    // When the product is not found, both descriptions are blanked rather than left stale.
    const bool achou = produto && !produto->IsEmpty();
    SetFieldAsString(descricaoRed, achou ? produto->GetFieldAsString(TProduto::descricaoRed) : QString());
    SetFieldAsString(descricao, achou ? produto->GetFieldAsString(TProduto::descricao) : QString());
}

void TContratoItem::DoEvent(quint8 code)
{
    // The base event runs first, so the item's own handling sees the state the base class left.
    TBusiness::DoEvent(code);
    AoMudarEstado(code);
}

void TContratoItem::AoMudarEstado(quint8 code)
{
    switch (code) {
    case beAfterEdit:
        // The situation at the start of an edit is the baseline that the next post compares
        // against.
        m_situacaoAnterior = GetFieldAsString(situacao);
        break;
    case beAfterInsert: {
        // Defaults are written with validation off, so the still-blank fields of a new row do not
        // set off validators.
        TBusinessSemValidacao semValidacao(this);
        TContrato* contrato = GetContrato();
        // A new item starts on the contract's start date.
        SetFieldAsDateTime(dataInicioValidade, contrato->GetFieldAsDateTime(TContrato::dataInicioValidade));
        if (TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa()) {
            // The print group is copied from the company's commercial preferences only when they
            // are active and hold a row.
            if (TPrefComercial* pref = empresa->GetPrefComercial(); pref && pref->Active() && !pref->IsEmpty())
                SetFieldAsString(grupoImpressao, pref->GetFieldAsString(TPrefComercial::grupoImpressao));
        }
        // A remembered value that is null or invalid becomes a null field, not a converted 0 or
        // empty string.
        auto copia = [this](int coluna, const QVariant& valor) {
            if (valor.isNull() || !valor.isValid())
                SetFieldNull(coluna);
            else
                FieldOf(coluna)->SetValue(valor);
        };
        // Once a post has gone through this object, a new item repeats the periods and due
        // settings of the last posted item. Before that, the defaults apply, with the due day
        // taken from the connection's current date; for example, the 15th gives due day 15.
        if (m_temUltimo) {
            copia(fk_PeriodoReajuste, m_ultimoPeriodoReajuste);
            copia(fk_PeriodoCobranca, m_ultimoPeriodoCobranca);
            copia(diaVencimentoFatura, m_ultimoDiaVencimento);
            copia(tipoDiaVencimento, m_ultimoTipoDia);
        } else {
            SetFieldAsInteger(fk_PeriodoCobranca, PeriodoCobrancaPadrao);
            SetFieldAsInteger(fk_PeriodoReajuste, PeriodoReajustePadrao);
            SetFieldAsInteger(diaVencimentoFatura, GetDefaultConnection()->DATE().day());
            SetFieldAsString(tipoDiaVencimento, QString());
        }
        // A new item starts with situation "A" and both flags false. Its baseline is also "A", so
        // posting the new row logs nothing.
        SetFieldAsString(situacao, QStringLiteral("A"));
        SetFieldAsBoolean(adicional, false);
        SetFieldAsBoolean(comodato, false);
        m_situacaoAnterior = QStringLiteral("A");
        break;
    }
    case beBeforePost: {
        // The last adjustment and the last active charge are the starting points from which
        // TContratoManutencaoHandle works out the next dates.
        const QDate reajuste = GetItemReajuste()->UltimoReajuste();
        const QDate cobranca = GetItemCobranca()->UltimaCobranca();
        const QDate proximoReajuste = TContratoManutencaoHandle::ProximoReajuste(this, reajuste);
        const QDate proximaCobranca = TContratoManutencaoHandle::ProximaCobranca(this, cobranca);
        // When the handle returns an invalid date, the field is set to null.
        auto data = [this](int coluna, const QDate& valor) {
            if (valor.isValid())
                SetFieldAsDateTime(coluna, QDateTime(valor, QTime()));
            else
                SetFieldNull(coluna);
        };
        data(dataProximoReajuste, proximoReajuste);
        data(dataProximaCobranca, proximaCobranca);
        // These are stored as QVariant so that nulls carry over to the next insert.
        m_temUltimo = true;
        m_ultimoPeriodoReajuste = FieldOf(fk_PeriodoReajuste)->Value();
        m_ultimoPeriodoCobranca = FieldOf(fk_PeriodoCobranca)->Value();
        m_ultimoDiaVencimento = FieldOf(diaVencimentoFatura)->Value();
        m_ultimoTipoDia = FieldOf(tipoDiaVencimento)->Value();
        const QString atual = GetFieldAsString(situacao);
        // An empty baseline skips logging; it happens when the row was neither edited nor inserted
        // through this object. Otherwise the change is logged with MotivoStatus, and the baseline
        // moves to the new value so a second post does not log it again.
        if (!m_situacaoAnterior.isEmpty() && atual != m_situacaoAnterior) {
            TContratoItemLogStatusHandle::GravaLog(this, m_situacaoAnterior, MotivoStatus);
            m_situacaoAnterior = atual;
        }
        break;
    }
    default:
        break;
    }
}
