/*
 * Performs the date, adjustment and billing-row arithmetic on a contract the caller has loaded,
 * mostly on the item the contract's item cursor is on, so where a caller leaves that cursor
 * decides which item a method touches. Adjustment runs from ReajusteDevido, which moves the cursor
 * to the next due item, through CalculaIndice or a multiplicable factor, to GravaReajuste and,
 * optionally, EnviaEmailReajuste. AplicaReajuste drives that loop and posts the contract. Charge
 * rows are added or corrected by RegistraCobranca and CancelarUltimaCobranca, and next dates come
 * from ProximaCobranca and ProximoReajuste through AdicionaMesesVencimento. CancelaReajustesMes
 * alone loads its own contracts and opens a transaction; the others open none.
 */
#include "contratomanutencaohandle.h"

#include "contrato.h"
#include "contratoenvioemail.h"
#include "contratoitem.h"
#include "contratoitemcobranca.h"
#include "contratoitemreajuste.h"
#include "contratomanutencaodao.h"
#include "contratoperiodo.h"

#include "businessguards.h"
#include "cliforgeneric.h"
#include "clifordao.h"
#include "config.h"
#include "indice.h"
#include "indicedao.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxsql.h"

#include <QRegularExpression>

namespace contratomanutencaohandle {

// Returns the contract's item set, whose cursor the methods below share and move, so moving it
// changes which item later calls act on.
TContratoItem* Itens(TContrato* contrato)
{
    return contrato->GetItems();
}

// The monthly values (percent) of the index from the month of `inicio` up to
// the month before that of `fim`.
QVector<TKxDecimal> ValoresMensais(const QString& indice, const QDate& inicio, const QDate& fim)
{
    QVector<TKxDecimal> valores;
    // A blank index key or an invalid bound gives an empty vector without a query. CalculaIndice
    // refuses that unless the period is monthly with a zero increment.
    if (indice.trimmed().isEmpty() || !inicio.isValid() || !fim.isValid())
        return valores;
    std::unique_ptr<TKxDataSet> dados = TIndiceDAO::GetValoresMensais(indice, false, inicio, fim);
    for (dados->First(); !dados->Eof(); dados->Next())
        valores << dados->FieldByName(QStringLiteral("VALOR"))->AsBCD();
    return valores;
}

TKxDecimal Percentual(const TKxDecimal& valor, const TKxDecimal& percentual)
{
    // The value times the percent, over 100, kept at 10 decimals; callers round to money. For
    // example, 200 at 3.02 gives 6.04.
    return (valor * percentual).Dividido(TKxDecimal::FromInt(100), 10);
}

QString Substitui(QString texto, const QString& marca, const QString& valor)
{
    // The marker is escaped so it matches literally, and it matches case-insensitively; every
    // occurrence is replaced, so "<Cliente>" and "<CLIENTE>" both take the value.
    return texto.replace(QRegularExpression(QRegularExpression::escape(marca),
                                            QRegularExpression::CaseInsensitiveOption),
                         valor);
}

} // namespace contratomanutencaohandle

using namespace contratomanutencaohandle;

// --- dates

QDate TContratoManutencaoHandle::AdicionaMesesVencimento(TContratoItem* item, int meses, const QDate& data)
{
    if (!data.isValid())
        return data;
    // Whole years carried into the year, both ways.
    const int meses0 = data.year() * 12 + (data.month() - 1) + meses;
    // Floor division keeps negative month counts right: meses0 = -1 gives ano = -1 and mes = 12,
    // where plain division would give year 0 and month 0.
    const int ano = meses0 >= 0 ? meses0 / 12 : -((-meses0 + 11) / 12);
    const int mes = meses0 - ano * 12 + 1;
    const int dias = QDate(ano, mes, 1).daysInMonth();
    const int vencimento = item->GetFieldAsInteger(TContratoItem::diaVencimentoFatura);
    // The item's due day, not the day of `data`, is used; it is clamped to the month's length and
    // raised to at least 1. So 31/01/2024 plus one month with due day 31 gives 29/02/2024, and due
    // day 0 gives the 1st.
    return QDate(ano, mes, dias < vencimento ? dias : qMax(vencimento, 1));
}

QDate TContratoManutencaoHandle::ProximoReajuste(TContratoItem* item, const QDate& data)
{
    TContratoPeriodoReajuste* periodo = item->GetPeriodoReajuste();
    // No period, an empty period or an invalid date gives a null date, which ReajusteDevido skips.
    if (!periodo || periodo->IsEmpty() || !data.isValid())
        return {};
    const int incremento = periodo->GetFieldAsInteger(TContratoPeriodoReajuste::incremento);
    // Period keys below PrimeiroMensal count their increment in days; the others count months and
    // land on the item's due day.
    if (periodo->GetFieldAsInteger(TContratoPeriodoReajuste::pk_contratoPeriodoReajuste) <
        TContratoPeriodoReajuste::PrimeiroMensal)
        return data.addDays(incremento);
    return AdicionaMesesVencimento(item, incremento, data);
}

QDate TContratoManutencaoHandle::ProximaCobranca(TContratoItem* item, const QDate& data)
{
    TContratoPeriodoCobranca* periodo = item->GetPeriodoCobranca();
    // Same rule as ProximoReajuste, applied to the charge period: a missing period gives a null
    // date, low keys add days, and the others add months onto the due day.
    if (!periodo || periodo->IsEmpty() || !data.isValid())
        return {};
    const int incremento = periodo->GetFieldAsInteger(TContratoPeriodoCobranca::incremento);
    if (periodo->GetFieldAsInteger(TContratoPeriodoCobranca::pk_contratoPeriodoCobranca) <
        TContratoPeriodoCobranca::PrimeiroMensal)
        return data.addDays(incremento);
    return AdicionaMesesVencimento(item, incremento, data);
}

// --- index adjustment

TKxDecimal TContratoManutencaoHandle::AcumulaIndice(const QVector<TKxDecimal>& valores)
{
    const TKxDecimal cem = TKxDecimal::FromInt(100);
    // Compounds from a base of 100: values 1 and 2 give 100 → 101 → 103.02, answered as 3.0200. An
    // empty list answers 0.
    TKxDecimal acumulado = cem;
    for (const TKxDecimal& valor : valores)
        acumulado = (acumulado + Percentual(acumulado, valor)).Rescaled(10);
    return (acumulado - cem).Rescaled(4);
}

TKxDecimal TContratoManutencaoHandle::CalculaIndice(TContrato* contrato, const QDate& inicio, const QDate& fim)
{
    const QString indice = contrato->GetFieldAsString(TContrato::fk_indice).trimmed();
    const QVector<TKxDecimal> valores = ValoresMensais(indice, inicio, fim);
    TContratoItem* item = Itens(contrato);
    TContratoPeriodoReajuste* periodo = item->GetPeriodoReajuste();
    const bool mensal = periodo && !periodo->IsEmpty() &&
                        periodo->GetFieldAsInteger(TContratoPeriodoReajuste::pk_contratoPeriodoReajuste) >=
                            TContratoPeriodoReajuste::PrimeiroMensal;
    // A missing period counts as increment 0 and as counted in days, so it then needs at least one
    // value.
    const int incremento = periodo && !periodo->IsEmpty()
                               ? periodo->GetFieldAsInteger(TContratoPeriodoReajuste::incremento)
                               : 0;
    // A period counted in months needs a value for each of its months; one
    // counted in days, at least one value.
    const bool bastam = mensal ? valores.size() >= incremento : !valores.isEmpty();
    // The run stops here; AplicaReajuste rewinds the item cursor before passing the error on.
    if (!bastam)
        throw EKxError(QStringLiteral("-Falta cadastrar valores para o índice de reajuste %1 no período de %2 a %3 !")
                           .arg(indice, inicio.toString(QStringLiteral("MM/yy")), fim.toString(QStringLiteral("MM/yy"))));
    const TKxDecimal taxa = AcumulaIndice(valores);
    if (taxa.Sign() > 0)
        return taxa;
    // A negative or nil rate falls back to the default index, whichever is larger.
    const QString padrao = GetConfigGeral()->GetValue(QStringLiteral("FK_INDICEContrato")).toString().trimmed();
    const TKxDecimal taxaPadrao = AcumulaIndice(ValoresMensais(padrao, inicio, fim));
    // With no default index configured, the default rate is 0, so a rate of -1.5 becomes 0. When
    // both rates are negative, the less negative one wins.
    return taxaPadrao > taxa ? taxaPadrao : taxa;
}

bool TContratoManutencaoHandle::ReajusteDevido(TContrato* contrato, const QDate& data)
{
    TContratoItem* item = Itens(contrato);
    // Scans from the cursor's current position, not from the first item, and stops on the first
    // due item, leaving the cursor there; false leaves it at Eof.
    for (; !item->Eof(); item->Next()) {
        // The contract status is tested inside the loop, so a contract not in
        // StatusAprovadoCobranca skips every item.
        if (contrato->Status() != TContrato::StatusAprovadoCobranca)
            continue;
        if (item->GetFieldAsString(TContratoItem::situacao) == QLatin1String("F"))
            continue;
        if (item->GetFieldAsInteger(TContratoItem::fk_PeriodoReajuste) == TContratoPeriodoReajuste::SemReajuste)
            continue;
        const QDate proximo = ProximoReajuste(item, item->GetItemReajuste()->UltimoReajuste());
        if (!proximo.isValid() || proximo > data)
            continue;
        // An adjustment that falls after the item's validity end is not due.
        if (!item->IsFieldNull(TContratoItem::dataFinalValidade) &&
            proximo > item->GetFieldAsDateTime(TContratoItem::dataFinalValidade).date())
            continue;
        return true;
    }
    return false;
}

void TContratoManutencaoHandle::AplicaReajuste(TContrato* contrato, TResultadoReajuste& resultado,
                                               const TParametrosReajuste& parametros, const QDate& data)
{
    // Held for the whole run, so every post below happens while TBusinessSemValidacao is in scope.
    TBusinessSemValidacao semValidacao(contrato);
    TContratoItem* item = Itens(contrato);
    TIndice* indice = contrato->GetIndice();
    const QString chaveIndice = contrato->GetFieldAsString(TContrato::fk_indice).trimmed();
    try {
        item->First();
        // ReajusteDevido moves to the next due item and Next steps past it, so each due item is
        // handled once. The values in resultado add up over the items, while percentualAplicado
        // keeps the last item's.
        while (!item->Eof() && ReajusteDevido(contrato, data)) {
            resultado.indice = indice ? indice->GetFieldAsString(TIndice::descricao).trimmed() : QString();
            // A multiplicable index acts as a factor taken at the server's current date:
            // precoUnitario 100 times 1.05 gives 105.00, dated today rather than at the next
            // adjustment date.
            if (indice && indice->GetFieldAsBoolean(TIndice::Multiplicavel)) {
                const QDateTime agora = GetDefaultConnection()->DATETIME();
                const TKxDecimal fator = TIndiceDAO::GetValorIndice(chaveIndice, agora.date());
                const TKxDecimal anterior = item->GetFieldAsCurrency(TContratoItem::precoUnitario);
                const TKxDecimal novo = RoundValue(anterior * fator);
                resultado.valorAnterior += anterior;
                resultado.valorAtual += novo;
                resultado.percentualAplicado = fator.ToDouble();
                GravaReajuste(contrato, false, false, novo, fator.ToDouble(), agora.date());
            } else {
                // Otherwise the compounded rate from the latest adjustment to the next due date is
                // added to the prevailing price: 200 at 3.02 gives 206.04, dated at that next
                // date.
                const QDate ultimo = item->GetItemReajuste()->UltimoReajuste();
                const QDate proximo = ProximoReajuste(item, ultimo);
                const TKxDecimal taxa = CalculaIndice(contrato, ultimo, proximo);
                const TKxDecimal anterior = item->GetItemReajuste()->PrecoVigente();
                const TKxDecimal novo = anterior + RoundValue(Percentual(anterior, taxa));
                resultado.valorAnterior += anterior;
                resultado.valorAtual += novo;
                resultado.percentualAplicado = taxa.ToDouble();
                GravaReajuste(contrato, false, false, novo, taxa.ToDouble(), proximo);
                // Only a positive rate sends a notice, so a zero result from the fallback in
                // CalculaIndice sends nothing.
                if (taxa.Sign() > 0 && parametros.enviaemail)
                    EnviaEmailReajuste(proximo, contrato, parametros);
            }
            item->Next();
        }
        // The cursor is rewound on success and on failure, so callers find it on the first item
        // either way.
        item->First();
        contrato->Post();
    } catch (...) {
        item->First();
        throw;
    }
}

void TContratoManutencaoHandle::GravaReajuste(TContrato* contrato, bool manual, bool novo, const TKxDecimal& preco,
                                              double percentual, const QDate& data)
{
    TContratoItem* item = Itens(contrato);
    TContratoItemReajuste* reajuste = item->GetItemReajuste();
    // Automatic runs always append a row. A manual one edits the row the adjustment cursor is on,
    // unless there is none or `novo` asks for a new row.
    if (!manual || reajuste->IsEmpty() || novo)
        reajuste->Append();
    else
        reajuste->Edit();
    if (manual)
        reajuste->SetFieldAsString(TContratoItemReajuste::Observacao, QStringLiteral("Reajuste manual"));
    reajuste->SetFieldDecimal(TContratoItemReajuste::precoUnitario, preco);
    // The percentage is stored rounded to 6 decimals; the date below carries no time of day.
    reajuste->SetFieldDecimal(TContratoItemReajuste::percentualAplicado,
                              RoundDecimals(TKxDecimal::FromDouble(percentual, 6), 6));
    reajuste->SetFieldAsInteger(TContratoItemReajuste::fk_ContratoItem,
                                item->GetFieldAsLargeInt(TContratoItem::pk_ContratoItem));
    reajuste->SetFieldAsDateTime(TContratoItemReajuste::dataReajuste, QDateTime(data, QTime()));
    reajuste->SetFieldAsBoolean(TContratoItemReajuste::ativo, true);
    reajuste->Post();
    // The item's next adjustment follows from the new row.
    if (!item->IsEditing())
        item->Edit();
    item->Post();
}

void TContratoManutencaoHandle::EnviaEmailReajuste(const QDate& data, TContrato* contrato,
                                                   const TParametrosReajuste& parametros)
{
    TCliForGeneric* cliente = contrato->GetCliFor();
    const QString nome = cliente && !cliente->IsEmpty() ? cliente->GetFieldAsString(TCliForGeneric::nome).trimmed()
                                                        : QString();
    QString destinatario =
        cliente && !cliente->IsEmpty() ? cliente->GetFieldAsString(TCliForGeneric::email).trimmed() : QString();
    // A department contact address replaces the client's own address when it is not blank.
    if (parametros.fk_depto != 0) {
        const QString doDepto =
            TCliForDAO::GetEmailContatoDepto(contrato->GetFieldAsLargeInt(TContrato::fk_clifor), parametros.fk_depto)
                .trimmed();
        if (!doDepto.isEmpty())
            destinatario = doDepto;
    }
    // A missing address shows a message and returns without an error, so AplicaReajuste goes on. A
    // missing sender throws, which stops that run.
    if (destinatario.isEmpty()) {
        Mensagem(QStringLiteral("Atenção! cliente %1 não possui e-mail cadastrado.\nE-mail não enviado!").arg(nome));
        return;
    }
    std::shared_ptr<TContratoEnvioEmail> envio = TContratoEnvioEmail::Instalado();
    if (!envio)
        throw EKxError(QStringLiteral("-O envio de e-mail não está disponível."));
    TMensagemContrato mensagem;
    mensagem.Destinatario = destinatario;
    mensagem.Assunto = parametros.assunto;
    mensagem.CopiaUsuario = parametros.copia;
    QString corpo = parametros.corpo;
    corpo = Substitui(corpo, QStringLiteral("<cliente>"), nome);
    corpo = Substitui(corpo, QStringLiteral("<contrato>"), contrato->GetFieldAsString(TContrato::numeroContrato).trimmed());
    // The licence comes from the item the cursor is on, which inside AplicaReajuste is the item
    // just adjusted.
    corpo = Substitui(corpo, QStringLiteral("<licenca>"),
                      Itens(contrato)->GetFieldAsString(TContratoItem::Licenca).trimmed());
    corpo = Substitui(corpo, QStringLiteral("<datareajuste>"), data.toString(QStringLiteral("dd/MM/yyyy")));
    mensagem.Corpo = corpo;
    envio->Envia(mensagem);
}

int TContratoManutencaoHandle::CancelaReajustesMes(int empresa, const QString& mesAno)
{
    // `mesAno` is "MM/yyyy" with day 01 prefixed; "02/2024" spans 01/02/2024 to 29/02/2024.
    const QDate primeiro = QDate::fromString(QStringLiteral("01/") + mesAno.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!primeiro.isValid())
        throw EKxError(QStringLiteral("-Mês e ano inválidos: %1").arg(mesAno));
    const QDate ultimo = primeiro.addMonths(1).addDays(-1);
    // The month's rows are read before the transaction opens. Each contract is written by its own
    // ApplyUpdates, and the commit comes once after all of them.
    std::unique_ptr<TKxDataSet> linhas = TContratoManutencaoDAO::GetSQLReajustesMes(empresa, primeiro, ultimo).CriaQuery();
    linhas->Open();
    int cancelados = 0;
    kxsql::TTransacaoPropria transacao(GetDefaultConnection());
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        const qint64 chaveReajuste = linhas->FieldByName(QStringLiteral("PK_CONTRATOITEMREAJUSTE"))->AsLargeInt();
        TContrato contrato;
        // A contract that does not load, or an item not found, is skipped and not counted.
        if (!contrato.LoadByPk(linhas->FieldByName(QStringLiteral("PK_CONTRATO"))->Value()))
            continue;
        TContratoItem* item = contrato.GetItems();
        if (!item->LocatePK(linhas->FieldByName(QStringLiteral("FK_CONTRATOITEM"))->Value()))
            continue;
        TContratoItemReajuste* reajuste = item->GetItemReajuste();
        // Only the item's latest adjustment is undone: an earlier month's row
        // stays in force, as the wizard tells the user.
        qint64 ultimaChave = 0;
        reajuste->UltimoReajuste(&ultimaChave);
        if (ultimaChave != chaveReajuste || !reajuste->LocatePK(chaveReajuste))
            continue;
        TBusinessSemValidacao semValidacao(&contrato);
        // The row is deactivated rather than deleted, and the item is then edited and posted, as
        // GravaReajuste does after a new row.
        reajuste->SetFieldAsBoolean(TContratoItemReajuste::ativo, false);
        reajuste->Post();
        item->Edit();
        item->Post();
        contrato.ApplyUpdates(0);
        ++cancelados;
    }
    transacao.Commit();
    return cancelados;
}

void TContratoManutencaoHandle::ExcluirReajuste(TContrato* contrato)
{
    TContratoItemReajuste* reajuste = Itens(contrato)->GetItemReajuste();
    // Deletes only the adjustment row the cursor is on; an empty set is left untouched.
    if (!reajuste->IsEmpty())
        reajuste->Delete();
}

// --- billing corrections and checks

void TContratoManutencaoHandle::CancelarUltimaCobranca(TContrato* contrato)
{
    TContratoItem* item = Itens(contrato);
    TContratoItemCobranca* cobranca = item->GetItemCobranca();
    if (!cobranca->IsEmpty()) {
        // Walks back from the last row and deactivates the first active row it meets. The
        // RecordCount countdown bounds the walk.
        cobranca->Last();
        for (int resta = cobranca->RecordCount(); resta > 0; --resta, cobranca->Prior()) {
            if (cobranca->GetFieldAsBoolean(TContratoItemCobranca::ativo)) {
                cobranca->SetFieldAsBoolean(TContratoItemCobranca::ativo, false);
                cobranca->Post();
                break;
            }
        }
    }
    // The next billing date is cleared first and stays null when no active charge remains.
    item->SetFieldNull(TContratoItem::dataProximaCobranca);
    QDate ultima;
    if (!cobranca->IsEmpty()) {
        TBusinessPosicao posicao(cobranca);
        // The latest active charge is found by date, not by position, and the next billing date is
        // one charge period after it: a monthly item with due day 10 whose latest active charge is
        // 10/03 gets 10/04.
        for (cobranca->First(); !cobranca->Eof(); cobranca->Next()) {
            const QDate data = cobranca->GetFieldAsDateTime(TContratoItemCobranca::dataCobranca).date();
            if (cobranca->GetFieldAsBoolean(TContratoItemCobranca::ativo) && (!ultima.isValid() || data > ultima))
                ultima = data;
        }
    }
    if (ultima.isValid())
        item->SetFieldAsDateTime(TContratoItem::dataProximaCobranca, QDateTime(ProximaCobranca(item, ultima), QTime()));
}

void TContratoManutencaoHandle::RegistraCobranca(TContrato* contrato, const QDate& data, const TKxDecimal& valor,
                                                 bool inclui)
{
    TContratoItem* item = Itens(contrato);
    TContratoItemCobranca* cobranca = item->GetItemCobranca();
    // A new row takes the next instalment number and the value. Correcting the last row keeps its
    // number and value and changes only the link, date and active flag.
    if (inclui || cobranca->IsEmpty()) {
        const int parcela = cobranca->ProximaParcela();
        cobranca->Append();
        cobranca->SetFieldAsInteger(TContratoItemCobranca::numeroParcela, parcela);
        cobranca->SetFieldDecimal(TContratoItemCobranca::valorcobrado, valor);
    } else {
        cobranca->Last();
        cobranca->Edit();
    }
    cobranca->SetFieldAsInteger(TContratoItemCobranca::fk_ItemCobranca,
                                item->GetFieldAsLargeInt(TContratoItem::pk_ContratoItem));
    cobranca->SetFieldAsDateTime(TContratoItemCobranca::dataCobranca, QDateTime(data, QTime()));
    cobranca->SetFieldAsBoolean(TContratoItemCobranca::ativo, true);
    cobranca->Post();
    if (!item->IsEditing())
        item->Edit();
    item->Post();
}

TKxDecimal TContratoManutencaoHandle::TotalContrato(TContrato* contrato)
{
    TContratoItem* item = Itens(contrato);
    TKxDecimal total;
    if (item->IsEmpty())
        return total;
    TBusinessPosicao posicao(item);
    // Each line's quantity times unit price is taken to 4 decimals before summing: 3 × 10.50 adds
    // 31.5000. A contract with no items answers the zero default.
    for (item->First(); !item->Eof(); item->Next())
        total += (item->GetFieldAsDecimal(TContratoItem::quantidade) *
                  item->GetFieldAsCurrency(TContratoItem::precoUnitario))
                     .Rescaled(4);
    return total;
}

bool TContratoManutencaoHandle::DescontoAcimaMaximo(TContrato* contrato)
{
    TContratoItem* item = Itens(contrato);
    for (item->First(); !item->Eof(); item->Next()) {
        // Only the first column of the first row of the price-table query is used, as the maximum
        // discount.
        const auto linhas = kxsql::Select(
            GetDefaultConnection(),
            TContratoManutencaoDAO::GetSQLTabelaPreco(item->GetFieldAsInteger(TContratoItem::fk_tabPreco),
                                                      item->GetFieldAsString(TContratoItem::fk_Produto))
                .Sql,
            TContratoManutencaoDAO::GetSQLTabelaPreco(item->GetFieldAsInteger(TContratoItem::fk_tabPreco),
                                                      item->GetFieldAsString(TContratoItem::fk_Produto))
                .Params);
        // No row or a null maximum leaves the item unchecked, and a parsed maximum of 0 or less
        // sets no limit.
        if (linhas.isEmpty() || linhas[0].value(0).isNull())
            continue;
        TKxDecimal maximo;
        TKxDecimal::TryParse(kxsql::Text(linhas[0].value(0)), &maximo);
        // Answers on the first item above its maximum, leaving the cursor there; otherwise the
        // cursor ends at Eof.
        if (maximo.Sign() > 0 && item->GetFieldAsDecimal(TContratoItem::percentualDesconto) > maximo)
            return true;
    }
    return false;
}

void TContratoManutencaoHandle::PreparaGravacao(TContrato* contrato, bool flag)
{
    Q_UNUSED(contrato);
    Q_UNUSED(flag);
}

// --- status operations

void TContratoManutencaoHandle::Liberar(TContrato* contrato)
{
    // Only forwards to the contract; the item variants below act on the item the cursor is on.
    contrato->Liberar();
}

void TContratoManutencaoHandle::Finalizar(TContrato* contrato)
{
    contrato->Finalizar();
}

void TContratoManutencaoHandle::Cancelar(TContrato* contrato, const QString& texto, int motivo)
{
    contrato->Cancelar(texto, motivo);
}

void TContratoManutencaoHandle::AguardarLiberacao(TContrato* contrato)
{
    contrato->AguardarLiberacao();
}

void TContratoManutencaoHandle::Bloquear(TContrato* contrato, int motivo)
{
    contrato->Bloquear(motivo);
}

void TContratoManutencaoHandle::Desbloquear(TContrato* contrato)
{
    contrato->Desbloquear();
}

void TContratoManutencaoHandle::AprovarCobranca(TContrato* contrato)
{
    contrato->AprovarCobranca();
}

void TContratoManutencaoHandle::FinalizarItem(TContrato* contrato, int motivo)
{
    TContratoItem* item = Itens(contrato);
    // The reason is placed in MotivoStatus before Finalizar runs on the current item; BloquearItem
    // follows the same order.
    item->MotivoStatus = motivo;
    item->Finalizar();
}

void TContratoManutencaoHandle::BloquearItem(TContrato* contrato, int motivo)
{
    TContratoItem* item = Itens(contrato);
    item->MotivoStatus = motivo;
    item->Bloquear();
}

void TContratoManutencaoHandle::DesbloquearItem(TContrato* contrato)
{
    Itens(contrato)->Desbloquear();
}
