/*
 * Applies the quotation rules to the business objects: supplier totals, sharing of charges,
 * winners by net price, cancellation and closing, and the flow of quantities from offers to the
 * item's schedule rows, orders and delivered notes. A handle owns three datasets.
 * m_programacaoTemp is refilled by DistribuiItem with the item schedule rows and shares it just
 * moved, and AtenderTomada reads it right afterwards to write links. m_totaisFornecedor is rebuilt
 * as a single row by TotalizaFornecedor, and m_qryCotacoes is opened by ConsultaCotacoesProduto.
 * Status updates move upward: schedule rows feed AtualizaStatusItem, and the items feed
 * AtualizaStatusCotacao. The handle also imports a supplier's sheet and fills in the report's
 * computed columns.
 */
#include "cotacaohandle.h"

#include "cotacao.h"
#include "cotacaodao.h"
#include "cotacaofornecedor.h"
#include "cotacaoitem.h"
#include "cotacaoitemprogentrega.h"
#include "cotacaotomada.h"
#include "cotacaotomadaprog.h"

#include "scitem.h"
#include "scitemprogentrega.h"
#include "schandle.h"

#include "classiffiscal.h"
#include "clifordao.h"
#include "cotacaoitemprogentlink.h"
#include "cotacaoitemprogitempedido.h"
#include "itempedido.h"
#include "itemprogramacaoentrega.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxtextutils.h"
#include "leitorplanilha.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "produto.h"
#include "runtimesession.h"
#include "erpinfo.h"

#include <QDate>
#include <QHash>
#include <QPair>
#include <QStringList>
#include <QVector>

#include <algorithm>

namespace {

// Builds one field definition for the in-memory datasets; size and precision default to 0 for
// types that need neither.
TKxFieldDef Def(const char* nome, TFieldType tipo, int tamanho = 0, int precisao = 0)
{
    TKxFieldDef d;
    d.Name = QString::fromLatin1(nome);
    d.DataType = tipo;
    d.Size = tamanho;
    d.Precision = precisao;
    return d;
}

// Brings a value to a scale of four decimal places, the scale at which the totals here are stored.
TKxDecimal Quatro(const TKxDecimal& valor)
{
    return valor.Rescaled(4);
}

// Validation off on a quotation object while the system changes it, back on
// afterwards whatever happens.
class TSemValidacao final {
public:
    explicit TSemValidacao(TBusiness& objeto) : m_objeto(objeto) { m_objeto.DisableValidation(); }
    ~TSemValidacao() { m_objeto.EnableValidation(); }
    // Copying is removed so that validation is re-enabled exactly once, by the one guard that
    // disabled it.
    TSemValidacao(const TSemValidacao&) = delete;
    TSemValidacao& operator=(const TSemValidacao&) = delete;

private:
    TBusiness& m_objeto;
};

// Quantity not yet delivered nor in process.
template <class T>
TKxDecimal Aberto(T& linha)
{
    // For Quantidade 10, QuantidadeEntregue 3 and quantidadeTramite 4 this gives 3; it goes
    // negative when delivered plus in process exceed the quantity.
    return linha.GetFieldAsDecimal(T::Quantidade) -
           (linha.GetFieldAsDecimal(T::QuantidadeEntregue) + linha.GetFieldAsDecimal(T::quantidadeTramite));
}

// A row is due when it is not marked finished ("1"), its expected delivery is on or before data,
// and some of it is still open. T must expose Finalizado, DataPrevEntrega and the fields that
// Aberto reads.
template <class T>
bool Devido(T& linha, const QDateTime& data)
{
    return linha.GetFieldAsString(T::Finalizado).trimmed() != QLatin1String("1") &&
           linha.GetFieldAsDateTime(T::DataPrevEntrega) <= data && Aberto(linha) > TKxDecimal();
}

// Once delivered reaches the quantity, marks the row finished and stamps it with data. With
// reabre, a row still short is reopened and its finish date cleared; without it, a short row is
// left as it is. The caller must already have the row in edit.
template <class T>
void Fecha(T& linha, const QDateTime& data, bool reabre)
{
    if (linha.GetFieldAsDecimal(T::QuantidadeEntregue) >= linha.GetFieldAsDecimal(T::Quantidade)) {
        linha.SetFieldAsString(T::Finalizado, QStringLiteral("1"));
        linha.SetFieldAsDateTime(T::DataFinalizado, data);
    } else if (reabre) {
        linha.SetFieldAsString(T::Finalizado, QStringLiteral("0"));
        linha.SetFieldNull(T::DataFinalizado);
    }
}

}  // namespace

// The two in-memory datasets get their field layouts and are created before any use. The query is
// bound to the default connection, so ConsultaCotacoesProduto only has to set its SQL and open it.
TCotacaoHandle::TCotacaoHandle()
    : m_programacaoTemp(std::make_unique<TKxClientDataSet>())
    , m_qryCotacoes(std::make_unique<TKxDataSet>())
    , m_totaisFornecedor(std::make_unique<TKxClientDataSet>())
{
    m_programacaoTemp->FieldDefs() = {Def("fk_cotacaoItemProgEntrega", ftInteger), Def("quantidade", ftBCD, 4, 18)};
    m_programacaoTemp->CreateDataSet();
    m_totaisFornecedor->FieldDefs() = {Def("fk_clifor", ftInteger), Def("VlrTotal", ftCurrency, 4),
                                       Def("VlrTotalIpi", ftCurrency, 4)};
    m_totaisFornecedor->CreateDataSet();
    m_qryCotacoes->SetConnection(GetDefaultConnection());
}

TCotacaoHandle::~TCotacaoHandle() = default;

// The handle keeps ownership of these datasets; callers get borrowed pointers that are valid while
// the handle lives.
TKxClientDataSet* TCotacaoHandle::ProgramacaoTemp() const
{
    return m_programacaoTemp.get();
}

TKxDataSet* TCotacaoHandle::QryCotacoes() const
{
    return m_qryCotacoes.get();
}

TKxClientDataSet* TCotacaoHandle::TotaisFornecedor() const
{
    return m_totaisFornecedor.get();
}

// Puts the product-offer search into the handle's query and opens it; a source bound through
// LigaConsultaCotacoes shows the new rows.
void TCotacaoHandle::ConsultaCotacoesProduto(int empresa, qint64 cotacao, int fornecedor, const QString& produto,
                                             bool qualquerFornecedor)
{
    TCotacaoDAO::SQLCotacoesProduto(empresa, cotacao, fornecedor, produto, qualquerFornecedor)
        .AplicaEm(m_qryCotacoes.get());
    m_qryCotacoes->Open();
}

void TCotacaoHandle::LigaConsultaCotacoes(TKxDataSource* fonte)
{
    // Clearing the dataset before setting it again forces the source to rebind, even when it
    // already pointed at this query.
    fonte->SetDataSet(nullptr);
    fonte->SetDataSet(m_qryCotacoes.get());
}

// Sums the supplier's offers over every item, visiting the offers of each current item. The value
// is q*v*(1-d/100), rounded to four places. IPI is v*rate/100*q and is added only for offers not
// marked IPI-included. Example: q 10, v 5, d 10 gives 45, and a 10% rate adds IPI 5, taken on the
// price before discount. The item position is restored on every path.
void TCotacaoHandle::TotalizaFornecedor(TCotacao& cotacao, int fornecedor)
{
    TKxDecimal total(0, 4);
    TKxDecimal ipi(0, 4);
    const TKxDecimal cem = TKxDecimal::FromInt(100);
    TCotacaoItem* itens = cotacao.Itens();
    TCotacaoTomada* tomadas = itens->Tomada();
    itens->PushBookmark();
    try {
        for (itens->First(); !itens->Eof(); itens->Next()) {
            TKxDecimal aliquota;
            // The product's IPI rate is read at most once per item, at its first non-included
            // offer from this supplier; without an active, non-empty classification the rate stays
            // zero.
            bool aliquotaLida = false;
            for (tomadas->First(); !tomadas->Eof(); tomadas->Next()) {
                if (tomadas->GetFieldAsInteger(TCotacaoTomada::fk_Clifor) != fornecedor)
                    continue;
                const TKxDecimal q = tomadas->GetFieldAsDecimal(TCotacaoTomada::Quantidade);
                const TKxDecimal v = tomadas->GetFieldAsDecimal(TCotacaoTomada::ValorUnitario);
                const TKxDecimal d = tomadas->GetFieldAsDecimal(TCotacaoTomada::Desconto);
                total += Quatro(q * v * (TKxDecimal::FromInt(1) - d.Dividido(cem, 10)));
                if (tomadas->GetFieldAsString(TCotacaoTomada::ipiIncluso).trimmed() == QLatin1String("1"))
                    continue;
                if (!aliquotaLida) {
                    aliquotaLida = true;
                    TProduto* produto = itens->GetProduto();
                    TClassifFiscal* classif = produto ? produto->GetClassifFiscal() : nullptr;
                    if (classif && classif->Active() && !classif->IsEmpty())
                        aliquota = classif->GetFieldAsDecimal(TClassifFiscal::ipientrada);
                }
                ipi += Quatro(v * aliquota.Dividido(cem, 10) * q);
            }
        }
    } catch (...) {
        itens->PopBookmark();
        throw;
    }
    itens->PopBookmark();
    // Emptied first so the dataset holds one row, for the supplier totalled last.
    m_totaisFornecedor->EmptyDataSet();
    m_totaisFornecedor->Append();
    m_totaisFornecedor->FieldByName(QStringLiteral("fk_clifor"))->SetAsInteger(fornecedor);
    m_totaisFornecedor->FieldByName(QStringLiteral("VlrTotal"))->SetAsBCD(total);
    m_totaisFornecedor->FieldByName(QStringLiteral("VlrTotalIpi"))->SetAsBCD(ipi);
    m_totaisFornecedor->Post();
}

void TCotacaoHandle::LigaTotaisFornecedor(TKxDataSource* fonte)
{
    fonte->SetDataSet(m_totaisFornecedor.get());
}

int TCotacaoHandle::CompradorPadrao()
{
    return TCotacaoDAO::CompradorPadrao();
}

// Gives an item with no schedule rows a single row, dated today at midnight, for the item's whole
// quantity. A pending edit is posted first so that IsEmpty sees it, and an item that already has
// rows is left alone.
void TCotacaoHandle::GeraEntregaItem(TCotacaoItem& item)
{
    TCotacaoItemProgEntrega* entrega = item.Entrega();
    if (entrega->IsEditing())
        entrega->Post();
    if (!entrega->IsEmpty())
        return;
    entrega->Append();
    entrega->SetFieldAsDateTime(TCotacaoItemProgEntrega::DataPrevEntrega,
                                QDateTime(QDate::currentDate(), QTime(0, 0)));
    entrega->SetFieldDecimal(TCotacaoItemProgEntrega::Quantidade,
                             item.GetFieldAsDecimal(TCotacaoItem::Quantidade));
    entrega->Post();
}

// Does the same for the offer's own schedule rows, using the offer's quantity.
void TCotacaoHandle::GeraEntregaTomada(TCotacaoTomada& tomada)
{
    TCotacaoTomadaProg* entrega = tomada.EntregaReal();
    if (entrega->IsEditing())
        entrega->Post();
    if (!entrega->IsEmpty())
        return;
    entrega->Append();
    entrega->SetFieldAsDateTime(TCotacaoTomadaProg::DataPrevEntrega, QDateTime(QDate::currentDate(), QTime(0, 0)));
    entrega->SetFieldDecimal(TCotacaoTomadaProg::Quantidade, tomada.GetFieldAsDecimal(TCotacaoTomada::Quantidade));
    entrega->Post();
}

// Reaches the quotation through the offer's parent item and that item's parent; if either parent
// is not of the expected type, nothing happens. A supplier already in the quotation's list is not
// added again.
void TCotacaoHandle::IncluiFornecedorCotacao(TCotacaoTomada& tomada)
{
    auto* item = qobject_cast<TCotacaoItem*>(tomada.parent());
    auto* cotacao = item ? qobject_cast<TCotacao*>(item->parent()) : nullptr;
    if (!cotacao)
        return;
    TCotacaoFornecedor* fornecedores = cotacao->CotacaoFornecedor();
    const int fornecedor = tomada.GetFieldAsInteger(TCotacaoTomada::fk_Clifor);
    if (fornecedores->Locate({TCotacaoFornecedor::fk_CliFor}, {fornecedor}))
        return;
    fornecedores->Append();
    fornecedores->SetFieldAsInteger(TCotacaoFornecedor::fk_CliFor, fornecedor);
    fornecedores->Post();
}

// Spreads each listed supplier's financial charge evenly over all of its offers in the quotation.
// The first pass counts the supplier's offers across every item, and the second writes the share
// onto each offer. Example: a charge of 100 over 3 offers gives 33.3333 each. A supplier with no
// offers keeps its whole charge as its share. Offers from suppliers not in the list are left
// untouched.
void TCotacaoHandle::RateiaEncargos(TCotacao& cotacao)
{
    TCotacaoFornecedor* fornecedores = cotacao.CotacaoFornecedor();
    TCotacaoItem* itens = cotacao.Itens();
    if (!fornecedores->Active() || fornecedores->IsEmpty() || !itens->Active())
        return;
    TCotacaoTomada* tomadas = itens->Tomada();

    // Each supplier's share per offer.
    QHash<int, TKxDecimal> cotas;
    fornecedores->PushBookmark();
    itens->PushBookmark();
    try {
        for (fornecedores->First(); !fornecedores->Eof(); fornecedores->Next()) {
            const int fornecedor = fornecedores->GetFieldAsInteger(TCotacaoFornecedor::fk_CliFor);
            int linhas = 0;
            for (itens->First(); !itens->Eof(); itens->Next())
                for (tomadas->First(); !tomadas->Eof(); tomadas->Next())
                    if (tomadas->GetFieldAsInteger(TCotacaoTomada::fk_Clifor) == fornecedor)
                        ++linhas;
            const TKxDecimal encargo = fornecedores->GetFieldAsDecimal(TCotacaoFornecedor::EncargoFinan);
            cotas.insert(fornecedor, linhas == 0 ? encargo
                                                 : RoundByMask(QStringLiteral(".0000"),
                                                               encargo / TKxDecimal::FromInt(linhas)));
        }
        for (itens->First(); !itens->Eof(); itens->Next()) {
            for (tomadas->First(); !tomadas->Eof(); tomadas->Next()) {
                const auto cota = cotas.constFind(tomadas->GetFieldAsInteger(TCotacaoTomada::fk_Clifor));
                if (cota == cotas.constEnd())
                    continue;
                tomadas->Edit();
                tomadas->SetFieldMoney(TCotacaoTomada::EncargoFinan, cota.value());
                tomadas->Post();
            }
            // The offers are saved item by item, before the cursor moves to the next item's
            // offers.
            tomadas->ApplyUpdates(0);
        }
    } catch (...) {
        itens->PopBookmark();
        fornecedores->PopBookmark();
        throw;
    }
    itens->PopBookmark();
    fornecedores->PopBookmark();
}

// Net unit price: the unit value less its percent discount, plus the offer's charge spread over
// its quantity, rounded to four places. Example: v 20, d 5, charge 10 and q 4 give 19 + 2.5 =
// 21.5. A zero quantity adds no charge.
TKxDecimal TCotacaoHandle::PrecoLiquido(TCotacaoTomada& tomada)
{
    const TKxDecimal v = tomada.GetFieldAsDecimal(TCotacaoTomada::ValorUnitario);
    const TKxDecimal d = tomada.GetFieldAsDecimal(TCotacaoTomada::Desconto);
    const TKxDecimal e = tomada.GetFieldAsDecimal(TCotacaoTomada::EncargoFinan);
    const TKxDecimal q = tomada.GetFieldAsDecimal(TCotacaoTomada::Quantidade);
    TKxDecimal liquido = v - (v * d).Dividido(TKxDecimal::FromInt(100), 10);
    if (!q.IsZero())
        liquido += e.Dividido(q, 10);
    return Quatro(liquido);
}

// Works only on the offers of the current item. Every offer is first reset to not winning; then
// the lowest net price among offers with a nonzero unit value wins, and on a tie the earlier offer
// stays the winner. When every offer has a zero value, the first offer is flagged instead. An item
// with no offers is left unchanged.
void TCotacaoHandle::ApuraVencedorItem(TCotacao& cotacao)
{
    TCotacaoTomada* tomadas = cotacao.Itens()->Tomada();
    if (tomadas->IsEmpty())
        return;
    QVariant vencedor;
    TKxDecimal melhor;
    for (tomadas->First(); !tomadas->Eof(); tomadas->Next()) {
        tomadas->Edit();
        tomadas->SetFieldAsString(TCotacaoTomada::Vencedor, QStringLiteral("0"));
        tomadas->Post();
        if (tomadas->GetFieldAsDecimal(TCotacaoTomada::ValorUnitario).IsZero())
            continue;
        const TKxDecimal liquido = PrecoLiquido(*tomadas);
        if (!vencedor.isValid() || liquido < melhor) {
            vencedor = tomadas->PKValue();
            melhor = liquido;
        }
    }
    if (vencedor.isValid())
        tomadas->LocatePK(vencedor);
    else
        tomadas->First();
    tomadas->Edit();
    tomadas->SetFieldAsString(TCotacaoTomada::Vencedor, QStringLiteral("1"));
    tomadas->Post();
}

void TCotacaoHandle::ApuraVencedores(TCotacao& cotacao)
{
    TCotacaoItem* itens = cotacao.Itens();
    // Moving the item cursor makes each item's offers current before ApuraVencedorItem runs on
    // them.
    for (itens->First(); !itens->Eof(); itens->Next())
        ApuraVencedorItem(cotacao);
}

void TCotacaoHandle::MarcaVencedor(TCotacaoTomada& tomada)
{
    // A pending edit is posted first so that the key read next belongs to the saved row.
    if (tomada.IsEditing())
        tomada.Post();
    const QVariant escolhida = tomada.PKValue();
    // On a throw, the open edit is cancelled and the cursor returns to the chosen offer before
    // rethrowing; rows already cleared stay cleared.
    try {
        for (tomada.First(); !tomada.Eof(); tomada.Next()) {
            tomada.Edit();
            tomada.SetFieldAsString(TCotacaoTomada::Vencedor, QStringLiteral("0"));
            tomada.Post();
        }
    } catch (...) {
        tomada.Cancel();
        tomada.LocatePK(escolhida);
        throw;
    }
    // After the reset loop leaves the cursor at the end, the chosen offer is found again by its
    // key.
    tomada.LocatePK(escolhida);
    tomada.Edit();
    tomada.SetFieldAsString(TCotacaoTomada::Vencedor, QStringLiteral("1"));
    tomada.Post();
}

// Removes the supplier from the quotation's list if it is present; its offers are not touched
// here.
void TCotacaoHandle::ExcluiFornecedorCotacao(TCotacao& cotacao, int fornecedor)
{
    TCotacaoFornecedor* fornecedores = cotacao.CotacaoFornecedor();
    if (fornecedores->Locate({TCotacaoFornecedor::fk_CliFor}, {fornecedor}))
        fornecedores->Delete();
}

void TCotacaoHandle::CancelaCotacao(TCotacao& cotacao)
{
    // The requests are given back their quantities first; a refusal below
    // is rolled back with them by the caller's transaction.
    const TSqlComando comando = TCotacaoDAO::SQLProgramacaoSCCotacao(cotacao.PKValue().toLongLong());
    // Each request schedule row linked to the quotation has its linked quantity handed to
    // TScHandle::AtualizaQuantidadeTramite, with the matching quotation item made current. A row
    // is skipped when its quotation item, request item or request schedule row is not found.
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(), comando.Sql, comando.Params);
    TCotacaoItem* itens = cotacao.Itens();
    for (const kxsql::TRow& linha : linhas) {
        const qint64 linhaSc = kxsql::Key(linha[0]);
        const qint64 itemSc = kxsql::Key(linha[1]);
        const qint64 itemCotacao = kxsql::Key(linha[3]);
        TKxDecimal quantidade;
        TKxDecimal::TryParse(kxsql::Text(linha[4]), &quantidade);
        if (!itens->LocatePK(itemCotacao))
            continue;
        TScItem sc;
        if (!sc.LoadByPk(itemSc) || !sc.Entrega()->LocatePK(linhaSc))
            continue;
        TScHandle::AtualizaQuantidadeTramite(*sc.Entrega(), nullptr, itens, quantidade, true, false);
    }
    // Cancelar runs only after every linked request row has been processed.
    cotacao.Cancelar();
}

// Marks every unfinished schedule row of every item as finished, using one shared timestamp, then
// sets the quotation to StatusLiquidada and saves it. Rows that were already finished keep their
// original finish date.
void TCotacaoHandle::FinalizaCotacao(TCotacao& cotacao)
{
    const QDateTime agora = QDateTime::currentDateTime();
    TCotacaoItem* itens = cotacao.Itens();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        TCotacaoItemProgEntrega* entrega = itens->Entrega();
        for (entrega->First(); !entrega->Eof(); entrega->Next()) {
            if (entrega->GetFieldAsString(TCotacaoItemProgEntrega::Finalizado).trimmed() == QLatin1String("1"))
                continue;
            entrega->Edit();
            entrega->SetFieldAsString(TCotacaoItemProgEntrega::Finalizado, QStringLiteral("1"));
            entrega->SetFieldAsDateTime(TCotacaoItemProgEntrega::DataFinalizado, agora);
            entrega->Post();
        }
    }
    if (!cotacao.IsEditing())
        cotacao.Edit();
    cotacao.SetFieldAsInteger(TCotacao::fk_CotacaoStatus, TCotacao::StatusLiquidada);
    cotacao.Post();
    cotacao.ApplyUpdates(0);
}

// Joins the keys with commas, adds a semicolon, then joins the descriptions with commas, both in
// query order; keys 3 and 4 with descriptions X and Y give "3,4;X,Y".
QString TCotacaoHandle::ListaStatus()
{
    const std::unique_ptr<TKxDataSet> status = TCotacaoDAO::AbreStatus();
    QStringList chaves;
    QStringList descricoes;
    for (status->First(); !status->Eof(); status->Next()) {
        chaves << status->FieldByName(QStringLiteral("PK_COTACAOSTATUS"))->AsString().trimmed();
        descricoes << status->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed();
    }
    return chaves.join(QLatin1Char(',')) + QLatin1Char(';') + descricoes.join(QLatin1Char(','));
}

// True when the query finds no schedule row of the item in process.
bool TCotacaoHandle::ItemSemTramite(qint64 cotacaoItem)
{
    const TSqlComando comando = TCotacaoDAO::SQLItemEmTramite(cotacaoItem);
    return kxsql::Select(GetDefaultConnection(), comando.Sql, comando.Params).isEmpty();
}

// Places quantidade across the current offer's schedule rows in order. Each row takes what is
// still unplaced, capped by its in-process amount on an undo and by its open amount otherwise. A
// row qualifies on an undo, when generating, or when it is due by data. Example: 12 over rows open
// 5 and 10 takes 5, then 7. With geraProgramacao it writes only order schedule rows and links.
// Otherwise it changes the offer rows' in-process amount, passes the same share to DistribuiItem,
// and adds or removes links.
void TCotacaoHandle::AtenderTomada(TCotacaoItem& item, TItemPedido* itemPedido, const QDateTime& data,
                                   const TKxDecimal& quantidade, bool estorno, bool geraProgramacao,
                                   TCotacao& cotacao)
{
    // Starts empty; DistribuiItem empties and refills it for each row served, so each pass of the
    // link loop writes only that row's split.
    m_programacaoTemp->EmptyDataSet();
    TCotacaoTomadaProg* prog = item.Tomada()->EntregaReal();
    const TKxDecimal zero;
    TKxDecimal servido;
    for (prog->First(); !prog->Eof(); prog->Next()) {
        // Once the full quantity is placed, the remaining rows are skipped, and so is the finish
        // check at the end of the loop.
        if (servido >= quantidade)
            continue;
        if (estorno || geraProgramacao || Devido(*prog, data)) {
            TKxDecimal t = quantidade - servido;
            if (estorno) {
                t = std::min(t, prog->GetFieldAsDecimal(TCotacaoTomadaProg::quantidadeTramite));
            } else {
                t = std::min(t, Aberto(*prog));
            }
            if (t > zero) {
                servido += t;
                if (geraProgramacao) {
                    if (itemPedido) {
                        TItemProgramacaoEntrega* entregas = itemPedido->GetProgramacaoEntrega();
                        entregas->Append();
                        // The order row gets the rounded quantity, while the link below keeps the
                        // exact share t.
                        entregas->SetFieldDecimal(TItemProgramacaoEntrega::quantidade, RoundQuantity(t));
                        entregas->SetFieldAsDateTime(TItemProgramacaoEntrega::dataPrevEntrega,
                                                     prog->GetFieldAsDateTime(TCotacaoTomadaProg::DataPrevEntrega));
                        TCotacaoItemProgItemPedido* link = entregas->GetCotacaoItemProgItemPedido();
                        link->Append();
                        // The link takes the key of whichever item schedule row is current.
                        link->SetFieldAsInteger(TCotacaoItemProgItemPedido::fk_CotacaoItemProgEntrega,
                                                item.Entrega()->PKValue().toLongLong());
                        link->SetFieldDecimal(TCotacaoItemProgItemPedido::Quantidade, t);
                        link->Post();
                        entregas->Post();
                    }
                } else {
                    prog->Edit();
                    prog->SetFieldDecimal(TCotacaoTomadaProg::quantidadeTramite,
                                          prog->GetFieldAsDecimal(TCotacaoTomadaProg::quantidadeTramite) +
                                              (estorno ? -t : t));
                    prog->Post();
                    DistribuiItem(item, data, t, estorno);
                    TCotacaoItemProgEntLink* links = prog->CotacaoItemProgEntLink();
                    // Each item schedule row that DistribuiItem just moved gets a link from this
                    // offer row, carrying its share.
                    if (!estorno) {
                        for (m_programacaoTemp->First(); !m_programacaoTemp->Eof(); m_programacaoTemp->Next()) {
                            links->Append();
                            links->SetFieldAsInteger(
                                TCotacaoItemProgEntLink::fk_cotacaoItemProgEntrega,
                                m_programacaoTemp->FieldByName(QStringLiteral("fk_cotacaoItemProgEntrega"))->AsInteger());
                            links->SetFieldDecimal(
                                TCotacaoItemProgEntLink::quantidade,
                                m_programacaoTemp->FieldByName(QStringLiteral("quantidade"))->AsBCD());
                            links->Post();
                        }
                    } else {
                        // First link first; a link taken whole is deleted.
                        TKxDecimal resta = t;
                        links->First();
                        // Example: undoing 7 over links of 5 and 4 deletes the first link and
                        // leaves the second at 2.
                        while (resta > zero && !links->Eof()) {
                            const TKxDecimal q = links->GetFieldAsDecimal(TCotacaoItemProgEntLink::quantidade);
                            if (q > resta) {
                                links->Edit();
                                links->SetFieldDecimal(TCotacaoItemProgEntLink::quantidade, q - resta);
                                links->Post();
                                resta = zero;
                            } else {
                                links->Delete();
                                resta -= q;
                                links->First();
                            }
                        }
                    }
                }
            }
        }
        // Any row visited here that is delivered in full is closed; a short row is never reopened
        // by this call.
        if (prog->GetFieldAsDecimal(TCotacaoTomadaProg::QuantidadeEntregue) >=
            prog->GetFieldAsDecimal(TCotacaoTomadaProg::Quantidade)) {
            prog->Edit();
            Fecha(*prog, data, false);
            prog->Post();
        }
    }
    // Saves the item and its children; the status is recomputed only when offer rows moved, not
    // when order rows were generated.
    item.Post();
    item.ApplyUpdates(0);
    if (!geraProgramacao)
        AtualizaStatusCotacao(cotacao, item);
}

// Spreads quantidade over the item's schedule rows in order. On a move, only due rows take an
// amount, up to their open quantity, into quantidadeTramite. On an undo, every row gives back up
// to its in-process amount. Each row reached is closed or reopened according to its delivered
// amount, and its key and share are recorded in m_programacaoTemp. Example: 8 over due rows open 5
// and 6 records 5, then 3.
void TCotacaoHandle::DistribuiItem(TCotacaoItem& item, const QDateTime& data, const TKxDecimal& quantidade,
                                   bool estorno)
{
    m_programacaoTemp->EmptyDataSet();
    TCotacaoItemProgEntrega* entrega = item.Entrega();
    const TKxDecimal zero;
    TKxDecimal distribuido;
    for (entrega->First(); !entrega->Eof(); entrega->Next()) {
        if (distribuido >= quantidade)
            continue;
        if (!estorno && !Devido(*entrega, data))
            continue;
        TKxDecimal u = quantidade - distribuido;
        const TKxDecimal tramite = entrega->GetFieldAsDecimal(TCotacaoItemProgEntrega::quantidadeTramite);
        entrega->Edit();
        if (estorno) {
            u = std::min(u, tramite);
            entrega->SetFieldDecimal(TCotacaoItemProgEntrega::quantidadeTramite, tramite - u);
        } else {
            u = std::min(u, Aberto(*entrega));
            entrega->SetFieldDecimal(TCotacaoItemProgEntrega::quantidadeTramite, tramite + u);
        }
        distribuido += u;
        Fecha(*entrega, data, true);
        entrega->Post();
        m_programacaoTemp->Append();
        m_programacaoTemp->FieldByName(QStringLiteral("fk_cotacaoItemProgEntrega"))
            ->SetAsInteger(static_cast<int>(entrega->PKValue().toLongLong()));
        m_programacaoTemp->FieldByName(QStringLiteral("quantidade"))->SetAsBCD(u);
        m_programacaoTemp->Post();
        // The item status is recomputed after every row and may leave the item in edit;
        // AtenderTomada later posts it.
        AtualizaStatusItem(item);
    }
}

// Derives the item status from the delivered total and the item quantity: 1 when nothing is
// delivered, 3 when delivery reaches the quantity, 2 otherwise. Example: quantity 10 with 4
// delivered gives 2. Because the zero check comes last, a quantity of 0 with nothing delivered
// gives 1. A changed status is set but not posted.
void TCotacaoHandle::AtualizaStatusItem(TCotacaoItem& item)
{
    TCotacaoItemProgEntrega* entrega = item.Entrega();
    const TKxDecimal entregue = entrega->TotalEntregue();
    int status = 2;
    if (entregue >= item.GetFieldAsDecimal(TCotacaoItem::Quantidade)) {
        status = 3;
        // Only the current schedule row gets the finish date.
        if (!entrega->IsEmpty()) {
            entrega->Edit();
            entrega->SetFieldAsDateTime(TCotacaoItemProgEntrega::DataFinalizado, QDateTime::currentDateTime());
            entrega->Post();
        }
    }
    if (entregue.IsZero())
        status = 1;
    if (item.GetFieldAsInteger(TCotacaoItem::fk_CotacaoItemStatus) == status)
        return;
    if (!item.IsEditing())
        item.Edit();
    item.SetFieldAsInteger(TCotacaoItem::fk_CotacaoItemStatus, status);
}

void TCotacaoHandle::AtualizaStatusCotacao(TCotacao& cotacao, TCotacaoItem& item)
{
    // Validation stays off until the method returns. The item is saved first because the reload
    // below reads the quotation again from the database and recounts it.
    TSemValidacao semValidacao(cotacao);
    if (item.IsEditing())
        item.Post();
    item.ApplyUpdates(0);
    AtualizaStatusCotacao(item.GetFieldAsLargeInt(TCotacaoItem::fk_cotacao));
}

// Loads its own copy of the quotation by key and derives the status from the items. No items, or
// every item at 1, gives StatusAberta; every item at 3 gives StatusAtendidaTotal; some at 3 gives
// StatusAtendidaParcial; otherwise the status is kept. Example: items at 1, 2 and 3 give partial,
// while 1 and 2 keep the current status. The quotation is saved only on a change; a key that does
// not load does nothing.
void TCotacaoHandle::AtualizaStatusCotacao(qint64 chave)
{
    TCotacao cotacao;
    if (!cotacao.LoadByPk(chave))
        return;
    TSemValidacao semValidacao(cotacao);
    TCotacaoItem* itens = cotacao.Itens();
    int n = 0;
    int n1 = 0;
    int n3 = 0;
    for (itens->First(); !itens->Eof(); itens->Next()) {
        ++n;
        const int status = itens->GetFieldAsInteger(TCotacaoItem::fk_CotacaoItemStatus);
        n1 += status == 1 ? 1 : 0;
        n3 += status == 3 ? 1 : 0;
    }
    int status = cotacao.GetFieldAsInteger(TCotacao::fk_CotacaoStatus);
    if (n == 0 || n1 == n)
        status = TCotacao::StatusAberta;
    else if (n3 == n)
        status = TCotacao::StatusAtendidaTotal;
    else if (n3 > 0)
        status = TCotacao::StatusAtendidaParcial;
    if (status == cotacao.GetFieldAsInteger(TCotacao::fk_CotacaoStatus))
        return;
    cotacao.Edit();
    cotacao.SetFieldAsInteger(TCotacao::fk_CotacaoStatus, status);
    cotacao.Post();
    cotacao.ApplyUpdates(0);
}

// For each quotation item, spreads the note's delivered amount over the item's schedule rows by
// expected date, oldest first. Each row takes up to what it still lacks, and the amount moves from
// in process to delivered. An undo walks the rows newest first and moves the amount back.
// Afterwards the item statuses, and then the quotation's status, are refreshed.
void TCotacaoHandle::AtualizaEntregaPedido(qint64 pedido, qint64 nota, bool estorno)
{
    // What this note's own links delivered on the order rows that came from
    // quotation items, not the rows' running totals.
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral(
            "SELECT CI.FK_COTACAO, CI.PK_COTACAOITEM, SUM(NL.QUANTENTREGUE) "
            "FROM ITEMPEDIDONOTA NI "
            "INNER JOIN ITEMPROGENTREGANOTALINK NL ON (NL.FK_ITEMNOTA = NI.PK_ITEMPEDIDONOTA) "
            "INNER JOIN ITEMPROGRAMACAOENTREGA PE ON (PE.PK_ITEMPROGRAMACAOENTREGA = NL.FK_ITEMPROGRAMACAOENTREGA) "
            "INNER JOIN ITEMPEDIDONOTA PI ON (PI.PK_ITEMPEDIDONOTA = PE.FK_ITEMPEDIDONOTA) "
            "INNER JOIN COTACAOITEMPROGITEMPEDIDO CL ON (CL.PK_COTACAOITEMPROGITEMPEDIDO = "
            "(SELECT MIN(C2.PK_COTACAOITEMPROGITEMPEDIDO) FROM COTACAOITEMPROGITEMPEDIDO C2 "
            "WHERE C2.FK_ITEMPROGRAMACAOENTREGA = NL.FK_ITEMPROGRAMACAOENTREGA)) "
            "INNER JOIN COTACAOITEMPROGENTREGA E ON (E.PK_COTACAOITEMPROGENTREGA = CL.FK_COTACAOITEMPROGENTREGA) "
            "INNER JOIN COTACAOITEM CI ON (CI.PK_COTACAOITEM = E.FK_COTACAOITEM) "
            "WHERE NI.FK_PEDIDONOTA = :NOTA AND PI.FK_PEDIDONOTA = :PEDIDO "
            "GROUP BY CI.FK_COTACAO, CI.PK_COTACAOITEM ORDER BY 1, 2"),
        {{QStringLiteral("NOTA"), nota}, {QStringLiteral("PEDIDO"), pedido}});
    const TKxDecimal zero;
    const QDateTime agora = QDateTime::currentDateTime();
    int i = 0;
    // The rows arrive ordered by quotation. The inner loop consumes one quotation's run and the
    // outer loop moves to the next; the rows of a quotation that fails to load are still consumed.
    while (i < linhas.size()) {
        const qint64 chave = kxsql::Key(linhas[i][0]);
        TCotacao cotacao;
        const bool carregada = cotacao.LoadByPk(chave);
        TSemValidacao semValidacao(cotacao);
        TCotacaoItem* itens = cotacao.Itens();
        for (; i < linhas.size() && kxsql::Key(linhas[i][0]) == chave; ++i) {
            if (!carregada || !itens->LocatePK(kxsql::Key(linhas[i][1])))
                continue;
            TKxDecimal resta;
            TKxDecimal::TryParse(kxsql::Text(linhas[i][2]), &resta);
            TCotacaoItemProgEntrega* entrega = itens->Entrega();
            // The rows in date order; an undo takes back from the last.
            QVector<QPair<QDateTime, QVariant>> ordem;
            for (entrega->First(); !entrega->Eof(); entrega->Next())
                ordem.append({entrega->GetFieldAsDateTime(TCotacaoItemProgEntrega::DataPrevEntrega),
                              entrega->PKValue()});
            // stable_sort keeps rows with equal dates in their dataset order, and the reverse that
            // follows makes an undo start from the latest row.
            std::stable_sort(ordem.begin(), ordem.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            if (estorno)
                std::reverse(ordem.begin(), ordem.end());
            for (const auto& linha : ordem) {
                if (resta <= zero)
                    break;
                entrega->LocatePK(linha.second);
                TKxDecimal entregue = entrega->GetFieldAsDecimal(TCotacaoItemProgEntrega::QuantidadeEntregue);
                TKxDecimal tramite = entrega->GetFieldAsDecimal(TCotacaoItemProgEntrega::quantidadeTramite);
                // Example: resta 8 over a row of quantity 5 with 2 delivered and a row of 6 with
                // none takes 3, then 5. On a delivery the in-process amount never drops below
                // zero.
                const TKxDecimal parte =
                    std::min(resta, estorno ? entregue
                                            : entrega->GetFieldAsDecimal(TCotacaoItemProgEntrega::Quantidade) -
                                                  entregue);
                if (parte <= zero)
                    continue;
                resta -= parte;
                if (estorno) {
                    entregue -= parte;
                    tramite += parte;
                } else {
                    entregue += parte;
                    tramite = std::max(zero, tramite - parte);
                }
                entrega->Edit();
                entrega->SetFieldDecimal(TCotacaoItemProgEntrega::QuantidadeEntregue, entregue);
                entrega->SetFieldDecimal(TCotacaoItemProgEntrega::quantidadeTramite, tramite);
                Fecha(*entrega, agora, true);
                entrega->Post();
            }
            AtualizaStatusItem(*itens);
            if (itens->IsEditing())
                itens->Post();
        }
        // Only a quotation that loaded is saved and recounted.
        if (!carregada)
            continue;
        itens->ApplyUpdates(0);
        AtualizaStatusCotacao(chave);
    }
}

// Reads a supplier's returned sheet: the quotation key, the supplier's CNPJ and name, the payment
// term, the charge and the discount, all from fixed cells, then the product rows 514 to 714. Each
// row whose product is an item of the quotation either updates that supplier's offer on the item
// or, once the user agrees, adds a new offer. Every imported offer is reset to not winning.
// Returns false when the quotation is not the session company's; a bad term or an unknown CNPJ
// throws.
bool TCotacaoHandle::ImportaPlanilhaFornecedor(const QString& arquivo)
{
    const TLeitorPlanilha planilha(arquivo, true);
    const QString chaveTexto = planilha.Texto(502, 9);
    // The key is the cell's number brought to scale 0, while chaveTexto keeps the cell's text for
    // the messages.
    const qint64 chave = planilha.Numero(502, 9).Rescaled(0).Units();
    const QString cnpj = planilha.Texto(505, 2);
    const QString nome = planilha.Texto(504, 2);
    // The term cell holds its code before " - "; for example, "12 - X" yields 12.
    const QString condicaoTexto = planilha.Texto(508, 7).section(QStringLiteral(" - "), 0, 0).trimmed();
    bool condicaoValida = false;
    const int condicao = condicaoTexto.toInt(&condicaoValida);
    if (!condicaoValida)
        throw EKxError(QStringLiteral("-Condição de pagamento inválida na planilha: \"%1\".")
                           .arg(planilha.Texto(508, 7)));

    // The sheet comes from outside: it reaches only a quotation of the
    // session's company and an existing supplier.
    TCotacao cotacao;
    if (!cotacao.LoadByPk(chave) || cotacao.IsEmpty() ||
        cotacao.GetFieldAsInteger(TCotacao::fk_empresa) != RunTimeSession()->GetERPInfo()->IdEmpresa) {
        Mensagem(QStringLiteral("Cotação nº %1 enviada pelo fornecedor %2 não encontrada.").arg(chaveTexto, nome));
        return false;
    }
    // The CNPJ is matched by its digits only; 0 means no registered supplier.
    const qint64 fornecedor = TCliForDAO::GetCliForPorCPF(OnlyDigits(cnpj));
    if (fornecedor == 0)
        throw EKxError(QStringLiteral("-Fornecedor de CNPJ %1 não cadastrado.").arg(cnpj));
    // One charge cell and one discount cell apply to every imported row.
    const TKxDecimal encargo = planilha.Numero(50, 2);
    const TKxDecimal desconto = planilha.Numero(51, 2);

    cotacao.Edit();
    TCotacaoItem* itens = cotacao.Itens();
    TCotacaoTomada* tomadas = itens->Tomada();
    const TKxDecimal zero;
    for (int linha = 514; linha <= 714; ++linha) {
        const QString produto = planilha.Texto(linha, 1);
        if (produto.isEmpty() || !itens->Locate({TCotacaoItem::fk_produto}, {produto}))
            continue;
        // Locate searches only the current item's offers, so each product row changes only its own
        // item.
        if (tomadas->Locate({TCotacaoTomada::fk_Clifor}, {fornecedor})) {
            tomadas->Edit();
        } else {
            // The question is asked again for each row where the supplier has no offer; a refusal
            // skips only that row.
            if (Pergunta(QStringLiteral("O fornecedor %1 não está cadastrado na Cotação nº %2.\rDeseja inserir?")
                             .arg(nome, chaveTexto)) != IDYES)
                continue;
            tomadas->Append();
            tomadas->SetFieldAsInteger(TCotacaoTomada::fk_Clifor, fornecedor);
        }
        tomadas->SetFieldDecimal(TCotacaoTomada::Quantidade, planilha.Numero(linha, 3));
        tomadas->SetFieldMoney(TCotacaoTomada::ValorUnitario, planilha.Numero(linha, 6));
        tomadas->SetFieldMoney(TCotacaoTomada::EncargoFinan, encargo);
        tomadas->SetFieldMoney(TCotacaoTomada::Desconto, desconto);
        tomadas->SetFieldAsString(TCotacaoTomada::Vencedor, QStringLiteral("0"));
        tomadas->SetFieldAsString(TCotacaoTomada::ipiIncluso,
                                  planilha.Numero(linha, 5) > zero ? QStringLiteral("1") : QStringLiteral("0"));
        tomadas->SetFieldAsInteger(TCotacaoTomada::FK_CONDPAGTO, condicao);
        tomadas->Post();
    }
    cotacao.Post();
    cotacao.ApplyUpdates(0);
    Mensagem(QStringLiteral("Arquivo importado com sucesso."));
    return true;
}

namespace {

// Reads a field as a decimal by way of its text; a null field gives the default value.
TKxDecimal ValorDe(TKxClientDataSet* dados, const char* campo)
{
    TKxDecimal valor;
    TKxField* field = dados->FieldByName(QString::fromLatin1(campo));
    if (!field->IsNull())
        TKxDecimal::TryParse(field->AsString(), &valor);
    return valor;
}

void PoeValor(TKxClientDataSet* dados, const char* campo, const TKxDecimal& valor)
{
    // The value is written as text after being brought to four decimal places.
    dados->FieldByName(QString::fromLatin1(campo))->SetAsString(Quatro(valor).ToString());
}

QString ChaveGrupo(TKxClientDataSet* dados)
{
    // The quotation id and the supplier name are joined with the 0x1f control character, so pairs
    // such as "1" + "2X" and "12" + "X" get different keys.
    return dados->FieldByName(QStringLiteral("COTACAO_ID"))->AsString() + QChar(0x1f) +
           dados->FieldByName(QStringLiteral("FORNECEDOR_NOME"))->AsString();
}

}  // namespace

// Numbers the rows 1, 2, … within each run of equal group keys, in the current order. The count
// restarts whenever the key changes, so a group must be contiguous: keys A, A, B, A give 1, 2, 1,
// 1.
void TCotacaoHandle::NumeraItensRelatorio(TKxClientDataSet* dados)
{
    QString anterior;
    int contador = 0;
    for (dados->First(); !dados->Eof(); dados->Next()) {
        const QString chave = ChaveGrupo(dados);
        contador = chave == anterior ? contador + 1 : 1;
        anterior = chave;
        dados->Edit();
        dados->FieldByName(QStringLiteral("Item"))->SetAsInteger(contador);
        dados->Post();
    }
}

void TCotacaoHandle::DefineTipoRelatorio(bool tipo, TKxClientDataSet* dados)
{
    for (dados->First(); !dados->Eof(); dados->Next()) {
        dados->Edit();
        dados->FieldByName(QStringLiteral("TipoRelatorio"))->SetAsInteger(tipo ? 1 : 0);
        dados->Post();
    }
}

// Sorts the rows by quotation and supplier, then walks each group once. Each row gets VALOR_TOTAL,
// and the group's subtotal, IPI and ICMS are added up. At the group's last row, the sums, the
// general discount, the charge and the final value are written back to every row of the group. The
// previous index and the controls are restored on every path, and the cursor is left on the first
// row.
void TCotacaoHandle::CalculaValoresRelatorio(TKxClientDataSet* dados)
{
    const QString indiceAnterior = dados->IndexFieldNames();
    dados->DisableControls();
    try {
        dados->SetIndexFieldNames(QStringLiteral("COTACAO_ID;FORNECEDOR_NOME"));
        const TKxDecimal cem = TKxDecimal::FromInt(100);
        TKxDecimal subtotal;
        TKxDecimal ipi;
        TKxDecimal icms;
        int inicio = 1;
        dados->First();
        while (!dados->Eof()) {
            const QString chave = ChaveGrupo(dados);
            const TKxDecimal q = ValorDe(dados, "ITEM_QTD");
            const TKxDecimal v = ValorDe(dados, "VALOR_UNITARIO");
            const TKxDecimal d = ValorDe(dados, "VALOR_TOMADA_DESCONTO");
            // Example: q 10, v 3 and d 10 give 30 − 3 = 27.
            const TKxDecimal total = Quatro(q * v - q * (v * d).Dividido(cem, 10));
            subtotal += total;
            // Taxes are taken on the line total after discount; for example, 27 at an IPI of 10
            // adds 2.7.
            ipi += (total * ValorDe(dados, "ITEM_IPI")).Dividido(cem, 10);
            icms += (total * ValorDe(dados, "ALIQICMS")).Dividido(cem, 10);
            dados->Edit();
            PoeValor(dados, "VALOR_TOTAL", total);
            dados->Post();
            // RecNo positions refer to the new index; inicio and fim mark the group's first and
            // last rows.
            const int fim = dados->RecNo();
            dados->Next();
            if (!dados->Eof() && ChaveGrupo(dados) == chave)
                continue;
            // The group ends on row `fim`: its totals go to each of its rows.
            dados->SetRecNo(fim);
            // Both values are read from the group's last row. The charge is used as an amount, and
            // the general discount as a percent of the subtotal: a subtotal of 200 at 5 gives 10.
            const TKxDecimal encargos = ValorDe(dados, "PERCENTUAL_ENCARGOS");
            const TKxDecimal desconto = (ValorDe(dados, "PERCENTUAL_DESCONTO_GER") * subtotal).Dividido(cem, 10);
            for (int linha = inicio; linha <= fim; ++linha) {
                dados->SetRecNo(linha);
                dados->Edit();
                PoeValor(dados, "VALOR_FINAL_SUBTOTAL", subtotal);
                PoeValor(dados, "VALOR_FINAL_IPI", ipi);
                PoeValor(dados, "VALOR_ICMS", icms);
                PoeValor(dados, "VALOR_FINAL_DESCONTO", desconto);
                PoeValor(dados, "VALOR_ENCARGOS", encargos);
                PoeValor(dados, "VALOR_FINAL_COM_IPI", subtotal + ipi + icms + encargos - desconto);
                dados->Post();
            }
            // The sums are reset for the next group, which begins at the row after fim.
            subtotal = ipi = icms = TKxDecimal();
            inicio = fim + 1;
            dados->SetRecNo(fim);
            dados->Next();
        }
    } catch (...) {
        dados->SetIndexFieldNames(indiceAnterior);
        dados->EnableControls();
        throw;
    }
    dados->SetIndexFieldNames(indiceAnterior);
    dados->EnableControls();
    dados->First();
}
