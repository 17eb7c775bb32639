/*
 * Computes and stores the sales commissions of an order or note held in business objects. Each
 * commission row, one per seller, owns commission items that point at document items.
 * AlinhaItensComissao aligns those items with the document, and CalcComissaoVendedor runs
 * TCalculoComissao over them and writes the seller's totals. GeraComissoesNota turns each seller's
 * commission into forecast rows split by the seller's payment mode. The helpers post pending edits
 * first and restore cursor positions through TPosicao, so callers keep their current rows.
 * AtualizaComissaoPrevista sets PREVISTA to '0' on forecast rows of an order, of a note's orders,
 * or of a title.
 */
#include "pedidonotacomissaohandle.h"

#include "calculocomissao.h"

#include "cliforendereco.h"
#include "comissaodao.h"
#include "crecdao.h"
#include "empresa.h"
#include "itempedidonota.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "pedidonota.h"
#include "pedidonotacomissao.h"
#include "pedidonotacomissaoitem.h"
#include "pedidonotaimposto.h"
#include "runtimesession.h"
#include "vendedor.h"
#include "kxsql.h"

#include <QSet>

namespace pedidonotacomissaohandle {

// Origin of the receivable titles a billed outgoing note creates.
constexpr int kOrigemNotaSaida = 215;

// Divisor that turns a percentage into a fraction of an amount.
const TKxDecimal kCem = TKxDecimal::FromInt(100);

// Restores a business object's position however the block ends.
class TPosicao final {
public:
    // The bookmark is pushed here and popped in the destructor, so an exception inside a loop
    // still restores the position. Guards nest, so the positions are popped in the reverse order
    // of construction.
    explicit TPosicao(TBusiness* objeto) : m_objeto(objeto) { m_objeto->PushBookmark(); }
    ~TPosicao() { m_objeto->PopBookmark(); }
    TPosicao(const TPosicao&) = delete;
    TPosicao& operator=(const TPosicao&) = delete;

private:
    TBusiness* m_objeto;
};

bool Aberto(TBusiness* objeto)
{
    // A null pointer, an inactive object or one without rows all count as not open.
    return objeto && objeto->Active() && !objeto->IsEmpty();
}

void PostaPendente(TBusiness* objeto)
{
    // Pending edits are posted before reading, so the typed values are the ones read and
    // navigation does not hit an open edit.
    if (objeto && objeto->Active() && objeto->IsEditing())
        objeto->Post();
}

// The keys of the document's items, read from the rows without moving.
QSet<qint64> ChavesItens(TItemPedidoNota* itens)
{
    QSet<qint64> chaves;
    if (!Aberto(itens))
        return chaves;
    // Reads the internal dataset by row index, leaving the business object's current row where it
    // was. Rows with a null key are skipped.
    TKxDataSet* dados = itens->GetInternalDataSet();
    const int campo = itens->FieldOf(TItemPedidoNota::pk_itemPedidoNota)->Index();
    for (int linha = 0, total = dados->RecordCount(); linha < total; ++linha) {
        const QVariant valor = dados->ValueAt(linha, campo);
        if (!valor.isNull())
            chaves.insert(valor.toLongLong());
    }
    return chaves;
}

// Writes only a value that changed: a document saved again without changes
// leaves its commission rows unmodified, and nothing is written back for them.
void Grava(TBusiness* objeto, int coluna, const TKxDecimal& valor, bool dinheiro)
{
    // Money is compared after RoundValue, so a difference finer than the rounding causes no write.
    // A null column is always written.
    const TKxDecimal novo = dinheiro ? RoundValue(valor) : valor;
    if (!objeto->IsFieldNull(coluna) && objeto->GetFieldAsDecimal(coluna) == novo)
        return;
    if (dinheiro)
        objeto->SetFieldMoney(coluna, valor);
    else
        objeto->SetFieldDecimal(coluna, valor);
}

} // namespace pedidonotacomissaohandle

namespace pnch = pedidonotacomissaohandle;

void TPedidoNotaComissaoHandle::CalculaComissoes(TPedidoNota& nota)
{
    TPedidoNotaComissao* comissoes = nota.GetComissoes();
    // The pending edit is posted first, so a row being typed counts toward Aberto and gets
    // calculated.
    pnch::PostaPendente(comissoes);
    if (!pnch::Aberto(comissoes))
        return;
    // Alignment runs before the loop, so each seller's calculation sees items matching the
    // document.
    AlinhaItensComissao(nota);
    pnch::TPosicao posicao(comissoes);
    for (comissoes->First(); !comissoes->Eof(); comissoes->Next())
        CalcComissaoVendedor(nota);
}

void TPedidoNotaComissaoHandle::AlinhaItensComissao(TPedidoNota& nota)
{
    TPedidoNotaComissao* comissoes = nota.GetComissoes();
    pnch::PostaPendente(comissoes);
    // The refactory flag is read from the commission row current at call time. When it is "1",
    // every seller's row is aligned; otherwise none is.
    if (!pnch::Aberto(comissoes) ||
        comissoes->GetFieldAsString(TPedidoNotaComissao::refactory).trimmed() != QLatin1String("1"))
        return;
    TItemPedidoNota* itens = nota.GetItems();
    pnch::PostaPendente(itens);
    // `chaves` serves membership tests for the deletions, while `ordem` keeps document order for
    // the appends.
    const QSet<qint64> chaves = pnch::ChavesItens(itens);
    // The order of a document's items, so new commission items follow it.
    QVector<qint64> ordem;
    if (pnch::Aberto(itens)) {
        TKxDataSet* dados = itens->GetInternalDataSet();
        const int campo = itens->FieldOf(TItemPedidoNota::pk_itemPedidoNota)->Index();
        for (int linha = 0, total = dados->RecordCount(); linha < total; ++linha)
            if (!dados->ValueAt(linha, campo).isNull())
                ordem.append(dados->ValueAt(linha, campo).toLongLong());
    }

    pnch::TPosicao posicao(comissoes);
    for (comissoes->First(); !comissoes->Eof(); comissoes->Next()) {
        TPedidoNotaComissaoItem* items = comissoes->GetItems();
        pnch::PostaPendente(items);
        QSet<qint64> presentes;
        if (items->Active()) {
            items->First();
            // After Delete the loop continues without Next, relying on the deletion to leave the
            // following row current. The IsEmpty test ends the loop once the last row is deleted.
            while (!items->IsEmpty() && !items->Eof()) {
                const qint64 item = items->GetFieldAsLargeInt(TPedidoNotaComissaoItem::fk_pedidoItem);
                if (!chaves.contains(item)) {
                    items->Delete();
                    continue;
                }
                presentes.insert(item);
                items->Next();
            }
        }
        // New items take the seller's base percentage and a commission of -1. CalcComissaoItem
        // also turns a null percentage into -1, so -1 marks a percentage not yet informed.
        const TKxDecimal percBase = comissoes->GetFieldAsDecimal(TPedidoNotaComissao::percBase);
        for (qint64 item : ordem) {
            if (presentes.contains(item))
                continue;
            items->Append();
            items->SetFieldAsInteger(TPedidoNotaComissaoItem::fk_pedidoItem, item);
            items->SetFieldDecimal(TPedidoNotaComissaoItem::percBase, percBase);
            items->SetFieldDecimal(TPedidoNotaComissaoItem::percComissao, TKxDecimal::FromInt(-1));
            items->Post();
            // Recording the appended key also prevents a second append if a key appears twice in
            // `ordem`.
            presentes.insert(item);
        }
    }
}

void TPedidoNotaComissaoHandle::CalcComissaoVendedor(TPedidoNota& nota)
{
    TPedidoNotaComissao* comissoes = nota.GetComissoes();
    TItemPedidoNota* itens = nota.GetItems();
    pnch::PostaPendente(itens);

    // A fresh calculator is made for each seller and configured before any item is calculated. A
    // missing or empty company gives preference 0, and a missing address gives an empty UF.
    TCalculoComissao calculadora(GetDefaultConnection());
    TEmpresa* empresa = nota.GetEmpresa();
    calculadora.SetPreferencia(empresa && !empresa->IsEmpty() ? empresa->GetFieldAsLargeInt(TEmpresa::Fk_Preferencia)
                                                              : 0);
    calculadora.SetCliente(nota.GetFieldAsLargeInt(TPedidoNota::fk_clifor));
    calculadora.SetCondPagto(nota.GetFieldAsLargeInt(TPedidoNota::fk_condPagto));
    TCliForEndereco* endereco = nota.GetEndComercial();
    calculadora.SetUF(endereco && !endereco->IsEmpty() ? endereco->GetFieldAsString(TCliForEndereco::fk_uf).trimmed()
                                                       : QString());
    calculadora.SetPercBase(comissoes->GetFieldAsDecimal(TPedidoNotaComissao::percBase));
    calculadora.SetVendedor(comissoes->GetFieldAsLargeInt(TPedidoNotaComissao::fk_vendedor));

    const TKxDecimal percEncargo = nota.GetFieldAsDecimal(TPedidoNota::percEncargoFinan);
    TPedidoNotaComissaoItem* items = comissoes->GetItems();
    pnch::PostaPendente(items);
    bool algumItem = false;
    if (pnch::Aberto(items)) {
        // The document items' guard is built first and so is popped last. Both positions come back
        // even when the loop raises.
        pnch::TPosicao posicaoItens(itens);
        pnch::TPosicao posicaoComissao(items);
        for (items->First(); !items->Eof(); items->Next()) {
            const qint64 chave = items->GetFieldAsLargeInt(TPedidoNotaComissaoItem::fk_pedidoItem);
            // A commission item whose document item is gone raises and stops this seller's
            // calculation. The message carries the class and method names.
            if (!pnch::Aberto(itens) || !itens->LocatePK(chave))
                throw EKxError(QStringLiteral("-Item informado na comissão não encontrado no pedido. (%1.%2)")
                                   .arg(QStringLiteral("TPedidoNotaComissaoHandle"),
                                        QStringLiteral("CalcComissaoVendedor")));
            CalcComissaoItem(calculadora, *itens, *items, percEncargo);
            algumItem = true;
        }
    }
    // The base percentage is written back only when at least one item was calculated. The other
    // totals are written regardless, so a seller without items gets whatever the calculator
    // reports with no items.
    if (algumItem)
        pnch::Grava(comissoes, TPedidoNotaComissao::percBase, calculadora.UltimoPercBase(), false);
    pnch::Grava(comissoes, TPedidoNotaComissao::percComissao, calculadora.PercMedio(), false);
    pnch::Grava(comissoes, TPedidoNotaComissao::vlrBase, calculadora.TotalBase(), true);
    pnch::Grava(comissoes, TPedidoNotaComissao::vlrProdutos, calculadora.TotalProdutos(), true);
    pnch::Grava(comissoes, TPedidoNotaComissao::vlrComissao, calculadora.TotalComissao(), true);
    // The row is posted only if a Grava above changed something.
    if (comissoes->IsEditing())
        comissoes->Post();
}

void TPedidoNotaComissaoHandle::CalcComissaoItem(TCalculoComissao& calculadora, TItemPedidoNota& item,
                                                 TPedidoNotaComissaoItem& comissaoItem,
                                                 const TKxDecimal& percEncargoFinan)
{
    // The item's own tax row, or none: another item's row must never be read.
    TKxDecimal icms, ipi, ir, iss, inss;
    TPedidoNotaImposto* imposto = item.GetImposto();
    const QVariant chaveImposto = item.FieldOf(TItemPedidoNota::fk_pedidoNotaImposto)->Value();
    // Without an active tax set or a tax key, all five tax values stay default-constructed.
    if (imposto && imposto->Active() && !chaveImposto.isNull()) {
        imposto->LocalizaImposto(chaveImposto);
        // The located row's key is compared with the item's key, because the row current after the
        // search could belong to another item.
        if (!imposto->IsEmpty() &&
            TBusiness::SameKey(imposto->FieldOf(TPedidoNotaImposto::pk_PedidoNotaImposto)->Value(), chaveImposto)) {
            icms = imposto->GetFieldAsDecimal(TPedidoNotaImposto::vlrICMS);
            ipi = imposto->GetFieldAsDecimal(TPedidoNotaImposto::vlrIPI);
            ir = imposto->GetFieldAsDecimal(TPedidoNotaImposto::vlrIR);
            iss = imposto->GetFieldAsDecimal(TPedidoNotaImposto::vlrISS);
            inss = imposto->GetFieldAsDecimal(TPedidoNotaImposto::vlrINSS);
        }
    }
    const TKxDecimal bruto = item.GetFieldAsDecimal(TItemPedidoNota::totalBruto);
    // The charge as the tax engine computes it, and the item's whole discount
    // (the calculator subtracts amounts of money from the gross total).
    const TKxDecimal encargo =
        RoundByMask(QStringLiteral("0.00"), (percEncargoFinan * bruto).Dividido(pnch::kCem, 12));
    // The discount is an amount: 3 units at 1.50 each give 4.50.
    const TKxDecimal desconto = item.GetFieldAsDecimal(TItemPedidoNota::quantidade) * item.GetDescontoUnitario();

    // `regra` goes to the calculator by reference, and it is written back below only when the
    // calculator changed it.
    int regra = comissaoItem.GetFieldAsInteger(TPedidoNotaComissaoItem::fk_comissaoprior);
    const int regraAntes = regra;
    TKxDecimal informado = comissaoItem.GetFieldAsDecimal(TPedidoNotaComissaoItem::percComissao);
    // A null percentage is passed as -1, the same marker AlinhaItensComissao stores on new items.
    if (comissaoItem.IsFieldNull(TPedidoNotaComissaoItem::percComissao))
        informado = TKxDecimal::FromInt(-1);
    TComissaoItemCalc resultado;
    calculadora.Calcula(item.GetFieldAsString(TItemPedidoNota::fk_produto), regra, icms, ipi, iss, ir, inss, encargo,
                        desconto, bruto, informado, resultado);

    // Percentages at their column's four places: a later save reuses the
    // percentage, and one rounded to cents would change the commission.
    pnch::Grava(&comissaoItem, TPedidoNotaComissaoItem::percBase, resultado.PercBase, false);
    pnch::Grava(&comissaoItem, TPedidoNotaComissaoItem::percComissao, resultado.PercComissao, false);
    pnch::Grava(&comissaoItem, TPedidoNotaComissaoItem::vlrproduto, resultado.VlrProduto, true);
    pnch::Grava(&comissaoItem, TPedidoNotaComissaoItem::vlrbase, resultado.VlrBase, true);
    pnch::Grava(&comissaoItem, TPedidoNotaComissaoItem::vlrcomissao, resultado.VlrComissao, true);
    if (regra != regraAntes)
        comissaoItem.SetFieldAsInteger(TPedidoNotaComissaoItem::fk_comissaoprior, regra);
    if (comissaoItem.IsEditing())
        comissaoItem.Post();
}

// Splits a commission by the mode's first character. Mode "2" gives one part dated today. Mode "3"
// gives one part on the first title's due date, or on the emission date when there are no titles.
// Mode "4" gives one part per title on that title's due date. Any other mode yields no parts, and
// so does "4" without titles. Every part is marked Prevista "1".
TParcsComissao TPedidoNotaComissaoHandle::ParcelasComissao(const QString& modo, const TKxDecimal& valor,
                                                          const QDate& hoje, const QDate& emissao,
                                                          const QVector<qint64>& titulos,
                                                          const QVector<QDate>& vencimentos)
{
    TParcsComissao parcelas;
    const QString tipo = modo.trimmed().left(1);
    if (tipo == QLatin1String("2")) {
        parcelas.append({valor, QStringLiteral("1"), hoje, 0});
    } else if (tipo == QLatin1String("3")) {
        if (titulos.isEmpty())
            parcelas.append({valor, QStringLiteral("1"), emissao, 0});
        else
            parcelas.append({valor, QStringLiteral("1"), vencimentos.first(), titulos.first()});
    } else if (tipo == QLatin1String("4")) {
        const int quantas = titulos.size();
        TKxDecimal restante = valor;
        for (int i = 0; i < quantas; ++i) {
            // Each part in four-place money rounded to the money mask; the last
            // takes what is left, so the parts add up to the commission.
            const TKxDecimal parte = i + 1 < quantas
                                         ? RoundValue(valor.Dividido(TKxDecimal::FromInt(quantas), 4))
                                         : restante;
            restante -= parte;
            parcelas.append({parte, QStringLiteral("1"), vencimentos.at(i), titulos.at(i)});
        }
    }
    return parcelas;
}

void TPedidoNotaComissaoHandle::GeraComissoesNota(TPedidoNota& nota)
{
    const qint64 pkNota = nota.PKValue().toLongLong();
    // A note without a stored key (0 or less) generates nothing.
    if (pkNota <= 0)
        return;
    TKxConnection* conexao = GetDefaultConnection();
    // Deleting the old forecasts, applying the new rows and writing their links all happen before
    // the single Commit at the end.
    kxsql::TTransacaoPropria transacao(conexao);

    TSqlComando comando = TCRecDAO::SqlTitulosOrigem(pkNota, pnch::kOrigemNotaSaida);
    // Sorting by due date and then by key puts the earliest title first, which ParcelasComissao
    // relies on for modes "3" and "4".
    comando.Sql += QStringLiteral(" ORDER BY DTVENCIMENTO, PK_CREC");
    QVector<qint64> titulos;
    QVector<QDate> vencimentos;
    {
        // The query lives only inside this block, so it is released before the deletions.
        std::unique_ptr<TKxDataSet> consulta = comando.CriaQuery();
        consulta->Open();
        TKxField* chave = consulta->FieldByName(QStringLiteral("PK_CREC"));
        TKxField* vencimento = consulta->FieldByName(QStringLiteral("DTVENCIMENTO"));
        for (consulta->First(); !consulta->Eof(); consulta->Next()) {
            titulos.append(chave->AsLargeInt());
            vencimentos.append(vencimento->AsDate());
        }
    }

    // Old forecasts are deleted first, so regenerating replaces the note's rows instead of adding
    // to them.
    TComissaoDAO::ApagaComissoesNota(pkNota);
    std::unique_ptr<TKxDataSet> previsoes = TComissaoDAO::GetFatComissaoNota(pkNota);

    const int colunaEmissao = nota.IndexOfColumn(QStringLiteral("dataEmissao"));
    // The emission date is read only when the column index is above 0 and the field is not null.
    // Otherwise the date is invalid, DATAEMISSAO is left unset, and mode "3" without titles gets
    // no forecast date.
    const QDate emissao = colunaEmissao > 0 && !nota.IsFieldNull(colunaEmissao)
                              ? nota.GetFieldAsDateTime(colunaEmissao).date()
                              : QDate();
    const QDate hoje = conexao->DATE();
    const int empresa = nota.GetFieldAsInteger(TPedidoNota::fk_empresa);
    const QString numero = nota.GetFieldAsString(TPedidoNota::numero);
    const int usuario = RunTimeSession()->GetERPInfo()->IdCooperador;

    TPedidoNotaComissao* comissoes = nota.GetComissoes();
    pnch::PostaPendente(comissoes);
    if (pnch::Aberto(comissoes)) {
        pnch::TPosicao posicao(comissoes);
        for (comissoes->First(); !comissoes->Eof(); comissoes->Next()) {
            TVendedor* vendedor = comissoes->GetVendedor();
            // Commission rows without a seller record generate no forecast.
            if (!vendedor || vendedor->IsEmpty())
                continue;
            const QString modo = vendedor->GetFieldAsString(TVendedor::pagtoComissao).trimmed().left(1);
            const TParcsComissao parcelas =
                ParcelasComissao(modo, comissoes->GetFieldAsDecimal(TPedidoNotaComissao::vlrComissao), hoje, emissao,
                                 titulos, vencimentos);
            // PARCELA counts 1, 2, and so on within each seller's parts.
            for (int i = 0; i < parcelas.size(); ++i) {
                const TParcComissao& parcela = parcelas.at(i);
                previsoes->Append();
                previsoes->FieldByName(QStringLiteral("FK_EMPRESAS"))->SetAsInteger(empresa);
                previsoes->FieldByName(QStringLiteral("FK_VENDEDOR"))
                    ->SetAsLargeInt(comissoes->GetFieldAsLargeInt(TPedidoNotaComissao::fk_vendedor));
                previsoes->FieldByName(QStringLiteral("FK_USUARIOS"))->SetAsInteger(usuario);
                if (emissao.isValid())
                    previsoes->FieldByName(QStringLiteral("DATAEMISSAO"))->SetAsDate(emissao);
                previsoes->FieldByName(QStringLiteral("VALORCREDITO"))->SetAsBCD(parcela.Valor);
                previsoes->FieldByName(QStringLiteral("PREVISTA"))->SetAsString(parcela.Prevista);
                if (parcela.DataPrevista.isValid())
                    previsoes->FieldByName(QStringLiteral("DATAPREVISTA"))->SetAsDate(parcela.DataPrevista);
                previsoes->FieldByName(QStringLiteral("PARCELA"))->SetAsInteger(i + 1);
                previsoes->FieldByName(QStringLiteral("STATUS"))->SetAsString(QStringLiteral("2"));
                previsoes->FieldByName(QStringLiteral("DATASTATUS"))->SetAsDate(hoje);
                previsoes->FieldByName(QStringLiteral("DOCUMENTO"))->SetAsString(numero);
                previsoes->FieldByName(QStringLiteral("TIPOCOMISSAO"))->SetAsString(modo);
                previsoes->FieldByName(QStringLiteral("BAIXATIPO"))->SetAsString(QStringLiteral("0"));
                // Settling the title clears the forecast by this column.
                if (parcela.PK_CRec > 0)
                    previsoes->FieldByName(QStringLiteral("FK_TITULOPEDIDO"))->SetAsLargeInt(parcela.PK_CRec);
                previsoes->Post();
            }
        }
    }
    // Rows reach the database only here, after every seller has been processed. The links are
    // written with the note key, and then the transaction commits.
    previsoes->ApplyChanges();
    TComissaoDAO::GravaLinksNota(previsoes.get(), pkNota);
    transacao.Commit();
}

// Returns the key of the first seller row whose commission items include the order item, or -1
// when there is none or no rows. Items are scanned by index without moving their cursor, and the
// seller rows' position is restored on return.
qint64 TPedidoNotaComissaoHandle::GetComissaoDoItem(TPedidoNotaComissao& comissoes, qint64 pkItemPedido)
{
    pnch::PostaPendente(&comissoes);
    if (!pnch::Aberto(&comissoes))
        return -1;
    pnch::TPosicao posicao(&comissoes);
    for (comissoes.First(); !comissoes.Eof(); comissoes.Next()) {
        TPedidoNotaComissaoItem* items = comissoes.GetItems();
        if (!pnch::Aberto(items))
            continue;
        TKxDataSet* dados = items->GetInternalDataSet();
        const int campo = items->FieldOf(TPedidoNotaComissaoItem::fk_pedidoItem)->Index();
        for (int linha = 0, total = dados->RecordCount(); linha < total; ++linha) {
            const QVariant valor = dados->ValueAt(linha, campo);
            if (!valor.isNull() && valor.toLongLong() == pkItemPedido)
                return comissoes.GetFieldAsLargeInt(TPedidoNotaComissao::pk_pedidonotacomissao);
        }
    }
    return -1;
}

void AtualizaComissaoPrevista(qint64 pedido, qint64 nota, qint64 tituloPedido, TKxConnection* connection)
{
    // Falls back to the default connection when none is given. Only one branch runs, in order of
    // precedence: note, then order, then title. With nota 10 and pedido 5, only the note's orders
    // are updated.
    TKxConnection* conexao = connection ? connection : GetDefaultConnection();
    // For a note, modes "1" and "2" are cleared on every order its items were billed from.
    if (nota > 0) {
        // The note's orders are those of the order items its items were billed from.
        kxsql::Exec(conexao,
                    QStringLiteral("UPDATE FATCOMISSAO SET PREVISTA = '0' WHERE TIPOCOMISSAO IN ('1', '2') "
                                   "AND FK_PEDIDO IN (SELECT IP.FK_PEDIDONOTA FROM ITEMPEDIDONOTA INOTA "
                                   "JOIN ITEMPEDIDONOTALINK L ON L.FK_ITEMNOTA = INOTA.PK_ITEMPEDIDONOTA "
                                   "JOIN ITEMPEDIDONOTA IP ON IP.PK_ITEMPEDIDONOTA = L.FK_ITEMPEDIDO "
                                   "WHERE INOTA.FK_PEDIDONOTA = :NOTA)"),
                    {{QStringLiteral("NOTA"), nota}});
    } else if (pedido > 0) {
        // For an order, only mode "1" is cleared.
        kxsql::Exec(conexao,
                    QStringLiteral("UPDATE FATCOMISSAO SET PREVISTA = '0' WHERE TIPOCOMISSAO = '1' "
                                   "AND FK_PEDIDO = :PEDIDO"),
                    {{QStringLiteral("PEDIDO"), pedido}});
    } else if (tituloPedido > 0) {
        // For a title, modes "3" and "4" are cleared on the forecasts linked to it through
        // FK_TITULOPEDIDO.
        kxsql::Exec(conexao,
                    QStringLiteral("UPDATE FATCOMISSAO SET PREVISTA = '0' WHERE TIPOCOMISSAO IN ('3', '4') "
                                   "AND FK_TITULOPEDIDO = :TITULO"),
                    {{QStringLiteral("TITULO"), tituloPedido}});
    }
}
