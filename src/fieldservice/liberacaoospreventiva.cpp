/*
 * Finds the rented machines whose preventive items are due, and turns the chosen ones into
 * preventive orders. Processa clears both lists and passes each machine in situation 'L' to
 * AvaliaEquipamento. That method reads the machine's newest exit item still out and its preventive
 * items, estimates the meter through EstimaContador, and appends one TItem per due item. Once per
 * contract and machine it also appends one TEquipamento. The caller then sets Seleciona on entries
 * and calls Libera, which writes an order per selected machine with its checklist rows and new
 * next-change values. Afterwards both lists keep only the unselected machines.
 */
#include "liberacaoospreventiva.h"

#include "classmanos.h"
#include "dmman.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "runtimesession.h"

#include <QDateTime>

#include <memory>
#include <optional>

namespace liberacaoospreventiva {

// Null gives 0, and so does text that does not parse. A value already held as TKxDecimal passes
// through, and anything else is parsed from its text, so a bad column value never stops the
// evaluation.
TKxDecimal Decimal(const QVariant& valor)
{
    if (valor.isNull())
        return TKxDecimal::FromInt(0);
    if (valor.userType() == qMetaTypeId<TKxDecimal>())
        return valor.value<TKxDecimal>();
    TKxDecimal d;
    if (!TKxDecimal::TryParse(kxsql::Text(valor), &d))
        return TKxDecimal::FromInt(0);
    return d;
}

// Null gives an empty string; otherwise the text with its surrounding blanks removed, so padded
// keys compare equal in ItensDe and in the duplicate check of AvaliaEquipamento.
QString Texto(const QVariant& valor)
{
    return valor.isNull() ? QString() : kxsql::Text(valor).trimmed();
}

} // namespace liberacaoospreventiva

namespace lop = liberacaoospreventiva;

void TLiberacaoOSPreventiva::Processa(const QDate& hoje)
{
    // Both lists are rebuilt from scratch, so selections made on an earlier run are lost.
    Equipamentos.clear();
    Itens.clear();
    // Machines come in key order, which fixes the order of both lists and so the order in which
    // Libera creates the orders.
    const auto maquinas = kxsql::Select(TKxConnection::GetDefault(),
                                        QStringLiteral("SELECT E.PK_EQUIPAMENTO, E.DESCRICAO, E.FK_PRODUTO, "
                                                       "E.FK_EMPRESAS FROM MANEQUIPAMENTO E WHERE "
                                                       "E.FK_SITUACAOEQUIPAMENTO = 'L' ORDER BY E.PK_EQUIPAMENTO"));
    for (const kxsql::TRow& maquina : maquinas)
        AvaliaEquipamento(lop::Texto(maquina.value(0)), hoje);
}

TKxDecimal TLiberacaoOSPreventiva::EstimaContador(qint64 contrato, const QString& equipamento,
                                                  const TKxDecimal& leituraSaida, const TKxDecimal& fator,
                                                  const QDate& hoje, const QDate& dataSaida)
{
    // Finds the highest reading on a not yet billed order of this contract and machine. The
    // aggregate gives one row with a null maximum when no such order exists, which Decimal turns
    // into 0.
    const auto aberta = kxsql::Select(TKxConnection::GetDefault(),
                                      QStringLiteral("Select Max(QtdeControle) QtdeControleOS from ManOS  WHERE "
                                                     "DataFaturamento Is Null and FK_ContratoServico = :C And "
                                                     "FK_Equipamento = :E"),
                                      {{QStringLiteral("C"), contrato}, {QStringLiteral("E"), equipamento}});
    const TKxDecimal maior = aberta.isEmpty() ? TKxDecimal::FromInt(0) : lop::Decimal(aberta.first().value(0));
    // Counts the days between exit and today as an absolute value. An invalid date on either side
    // counts no days, leaving only the exit reading.
    const qint64 dias = dataSaida.isValid() && hoje.isValid() ? qAbs(dataSaida.daysTo(hoje)) : 0;
    // Example: exit reading 1000, factor 8 and an exit ten days ago give 1000 + 8 × 10 = 1080. A
    // null factor from the left join reads as 0 and keeps the exit reading.
    const TKxDecimal estimado = leituraSaida + fator * TKxDecimal::FromInt(dias);
    // The larger value wins. With 1080 estimated and an open order at 1200 the answer is 1200; on
    // a tie the estimate is returned.
    return estimado >= maior ? estimado : maior;
}

void TLiberacaoOSPreventiva::AvaliaEquipamento(const QString& equipamento, const QDate& hoje)
{
    TKxConnection* conexao = TKxConnection::GetDefault();
    // Reads the exit items still out ('S') for this machine, newest item first. The left join
    // brings the contract's factor for the item's product. When the contract lists the product
    // more than once, the lowest contract item comes first within the same exit item.
    const auto saidas = kxsql::Select(
        conexao,
        QStringLiteral("SELECT SE.PK_SAIDAEQUIPAMENTO, CS.FK_CLIFOR, CSI.FATOR, SE.DATASAIDA, SE.FK_CONTRATOSERVICO, "
                       "ITEM.PK_SAIDAEQUIPAMENTOITEM, ITEM.FK_EQUIPAMENTO, ITEM.QTDECONTROLESAIDA, ITEM.FK_PRODUTO, "
                       "ITEM.SITUACAO, CS.LOCALENTREGA, E.DESCRICAO DESCRICAOEQUIPAMENTO, CF.NOMERESUMIDO, "
                       "CS.NUMERO NUMEROCONTRATO FROM MANSAIDAEQUIPAMENTOITEM ITEM JOIN MANSAIDAEQUIPAMENTO SE ON "
                       "(SE.PK_SAIDAEQUIPAMENTO = ITEM.FK_SAIDAEQUIPAMENTO) JOIN MANEQUIPAMENTO E ON "
                       "(E.PK_EQUIPAMENTO = ITEM.FK_EQUIPAMENTO) JOIN FATCONTRATOSERVICO CS ON "
                       "(CS.PK_CONTRATOSERVICO = SE.FK_CONTRATOSERVICO) JOIN ALLCLIFOR CF ON (CF.PK_CLIFOR = "
                       "CS.FK_CLIFOR) LEFT JOIN FATCONTRATOSERVICOITEM CSI ON (CSI.FK_CONTRATOSERVICO = "
                       "CS.PK_CONTRATOSERVICO AND CSI.FK_PRODUTO = ITEM.FK_PRODUTO) WHERE ITEM.SITUACAO = 'S' AND "
                       "ITEM.FK_EQUIPAMENTO = :E ORDER BY ITEM.PK_SAIDAEQUIPAMENTOITEM DESC, CSI.PK_CONTRATOSERVICOITEM"),
        {{QStringLiteral("E"), equipamento}});
    if (saidas.isEmpty())
        return;
    // Only the newest exit item, the one with the highest key, decides the contract, client,
    // factor, exit date and reading.
    const kxsql::TRow& saida = saidas.first();
    const auto preventivas = kxsql::Select(
        conexao,
        QStringLiteral("Select eip.FK_Produto,eip.PK_EquipamentoItemPrev,eip.QtdeProximaTroca,  "
                       "eip.QtdePreventiva,p.descricao,eip.percMinProximaTroca From ManEquipamentoItemPrev eip Join "
                       "FatProduto p On (p.PK_Produto = eip.FK_Produto) Where eip.FK_Equipamento = :E Order By "
                       "eip.Ordem, eip.PK_EquipamentoItemPrev"),
        {{QStringLiteral("E"), equipamento}});
    // A machine without preventive items is reported through Aviso, when one is set, and skipped,
    // while Processa goes on with the next machine.
    if (preventivas.isEmpty()) {
        if (Aviso)
            Aviso(QStringLiteral("Não será gerado O.S. para o equipamento (") + equipamento +
                  QStringLiteral(") pois não foi \rinformado no cadastro de equipamento itens de preventiva"));
        return;
    }
    const qint64 contrato = kxsql::Key(saida.value(4));
    const TKxDecimal leituraSaida = lop::Decimal(saida.value(7));
    const TKxDecimal estimado = EstimaContador(contrato, equipamento, leituraSaida, lop::Decimal(saida.value(2)), hoje,
                                               saida.value(3).toDate());
    // With an estimate of zero or less no item is weighed and the machine is left out.
    if (estimado.Sign() <= 0)
        return;
    bool algum = false;
    for (const kxsql::TRow& p : preventivas) {
        const TKxDecimal intervalo = lop::Decimal(p.value(3));
        TKxDecimal proxima = lop::Decimal(p.value(2));
        // An item with no next change yet is due one interval after the exit reading: exit 1000
        // with interval 250 gives 1250.
        if (proxima.IsZero())
            proxima = leituraSaida + intervalo;
        // Brings the next change forward by the minimum percentage, divided by 100 to four places.
        // Next change 1250 at 10% gives 1250 − 125 = 1125, so the item is due once the estimate
        // reaches 1125.
        const TKxDecimal limite = proxima - (proxima * lop::Decimal(p.value(5))).Dividido(TKxDecimal::FromInt(100), 4);
        // An item whose threshold lies above the estimate is not due yet; a threshold equal to the
        // estimate counts as due.
        if (limite > estimado)
            continue;
        TItem item;
        item.Produto = lop::Texto(p.value(0));
        item.DescricaoProduto = lop::Texto(p.value(4)).left(50);
        item.EquipamentoItemPrev = kxsql::Key(p.value(1));
        item.Equipamento = equipamento;
        item.QtdeParaTroca = limite.Rescaled(4);
        item.QtdeControleUsado = estimado.Rescaled(4);
        item.QtdePreventiva = intervalo;
        // Counts the new next change from the estimate, not from the old next change: estimate
        // 1080 with interval 250 gives 1330. Libera writes this value back to the machine's
        // preventive item.
        item.QtdeProximaTroca = (intervalo + estimado).Rescaled(4);
        Itens.append(item);
        algum = true;
    }
    // A machine with no due item gets no entry in Equipamentos, and none of its items were
    // appended.
    if (!algum)
        return;
    // A contract and machine pair already listed is not added again.
    for (const TEquipamento& e : std::as_const(Equipamentos)) {
        if (e.Contrato == contrato && e.Equipamento == equipamento)
            return;
    }
    // The time comes from the database connection, not the local clock. It is kept as the date
    // plus an "HH:mm" string.
    const QDateTime agora = conexao->DATETIME();
    TEquipamento e;
    e.Equipamento = equipamento;
    e.Empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
    e.Contrato = contrato;
    e.Cliente = kxsql::Key(saida.value(1));
    e.LocalEntrega = lop::Texto(saida.value(10));
    e.Data = agora.date();
    e.Hora = agora.toString(QStringLiteral("HH:mm"));
    e.NomeCliente = lop::Texto(saida.value(12));
    e.DescricaoEquipamento = lop::Texto(saida.value(11)).left(50);
    e.NumeroContrato = lop::Texto(saida.value(13));
    Equipamentos.append(e);
}

// Scans the list and keeps its order; a machine with no items gives an empty vector.
QVector<TLiberacaoOSPreventiva::TItem> TLiberacaoOSPreventiva::ItensDe(const QString& equipamento) const
{
    QVector<TItem> itens;
    for (const TItem& item : Itens)
        if (item.Equipamento == equipamento)
            itens.append(item);
    return itens;
}

QVector<qint64> TLiberacaoOSPreventiva::Libera()
{
    // Checked before anything is opened or written, so an empty selection leaves both the database
    // and the lists untouched.
    bool algum = false;
    for (const TEquipamento& e : std::as_const(Equipamentos))
        algum = algum || e.Seleciona;
    if (!algum)
        throw EKxError(QStringLiteral("-Nenhum Contrato selecionado para liberação !!!"));
    TKxConnection* conexao = TKxConnection::GetDefault();
    // One checklist data set serves every order. Rows for all orders are appended to it and sent
    // once by ApplyChanges after the loop.
    std::unique_ptr<TKxDataSet> checklist(DmMan()->Cria(TdmMan::TConsulta::qManOSItemPrev, nullptr));
    checklist->SetParamByName(QStringLiteral("PK_OS"), -1);
    checklist->Open();
    auto classe = TEntidadeCustom::Create<TClassManOS>();
    // Opens a transaction of its own only when the caller has none open. Inside the caller's
    // transaction, committing and rolling back are left to the caller.
    std::optional<TKxTransacao> tx;
    if (!conexao->InTransaction())
        tx.emplace(conexao);
    QVector<qint64> ordens;
    try {
        for (const TEquipamento& e : std::as_const(Equipamentos)) {
            if (!e.Seleciona)
                continue;
            const QDateTime agora = conexao->DATETIME();
            TNovaOS d;
            d.Tipo = QStringLiteral("P");
            d.Empresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
            d.Questionario = 1;
            d.Defeito = QStringLiteral("MANUTENÇÃO PREVENTIVA");
            d.Grupo = QStringLiteral("E");
            d.QtdeControle = TKxDecimal::FromInt(0);
            d.HoraAbertura = agora.toString(QStringLiteral("HH:mm"));
            d.DataAbertura = agora.date();
            d.LocalServico = e.LocalEntrega.left(50);
            d.Equipamento = e.Equipamento;
            d.Contrato = e.Contrato;
            d.Cliente = e.Cliente;
            // GeraOS answers the new order's key, which ties the checklist rows and the callback
            // to this order.
            const qint64 os = classe->GeraOS(d);
            // Each due item of the machine moves its next change to the value computed in
            // AvaliaEquipamento. It also gets a checklist row whose change reading is the item's
            // threshold.
            for (const TItem& item : ItensDe(e.Equipamento)) {
                kxsql::Exec(conexao,
                            QStringLiteral("UPDATE MANEQUIPAMENTOITEMPREV SET QTDEPROXIMATROCA = :V WHERE "
                                           "PK_EQUIPAMENTOITEMPREV = :K"),
                            {{QStringLiteral("V"), QVariant::fromValue(item.QtdeProximaTroca)},
                             {QStringLiteral("K"), item.EquipamentoItemPrev}});
                checklist->Append();
                checklist->FieldByName(QStringLiteral("FK_OS"))->SetAsLargeInt(os);
                checklist->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(item.Produto);
                checklist->FieldByName(QStringLiteral("FK_EQUIPAMENTOITEMPREV"))->SetAsLargeInt(item.EquipamentoItemPrev);
                checklist->FieldByName(QStringLiteral("QTDECONTROLETROCA"))->SetAsBCD(item.QtdeParaTroca);
                checklist->Post();
            }
            // The callback runs inside the transaction. An EKxError it throws rolls back every
            // order of this release.
            if (DepoisOrdem)
                DepoisOrdem(os);
            ordens.append(os);
        }
        // The checklist rows are sent after every order exists, still inside the same transaction.
        checklist->ApplyChanges(false);
        if (tx)
            tx->Commit();
    } catch (const EKxError&) {
        if (tx)
            tx->Rollback();
        throw;
    }
    // After success only the unselected machines and their items remain, so a second Libera cannot
    // release the same machine twice.
    QVector<TEquipamento> ficam;
    QVector<TItem> itensFicam;
    for (const TEquipamento& e : std::as_const(Equipamentos)) {
        if (e.Seleciona)
            continue;
        ficam.append(e);
        itensFicam += ItensDe(e.Equipamento);
    }
    Equipamentos = ficam;
    Itens = itensFicam;
    return ordens;
}
