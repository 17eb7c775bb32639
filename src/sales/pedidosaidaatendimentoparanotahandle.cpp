/*
 * Turns the billing wizard's chosen item rows into output notes kept in memory, then saves them in
 * one transaction and prints them or opens NF-e sending. The wizard fills the item set with
 * LimpaItens and AdicionaItem; GerarNotas then walks it in two passes, rows marked "N" grouped by
 * order and rows marked "A" grouped by client and commercial terms, opening a note each time the
 * grouping key changes. For each note it records which order item and quantity each note item
 * bills, and it keeps the orders it read, with their signatures, until the save. SalvaNotas lends
 * those orders to the schedule booking, links delivery schedules note by note and commits,
 * dropping links and orders when anything throws. ImprimeNotas reads every note back from the
 * database by key, so it only works after a save.
 */
#include "pedidosaidaatendimentoparanotahandle.h"

#include "pedidosaidahandle.h"

#include "cliforgeneric.h"
#include "condpagto.h"
#include "config.h"
#include "empresa.h"
#include "indice.h"
#include "indicehandle.h"
#include "itemnotasaida.h"
#include "itempedidosaida.h"
#include "itemprogentreganotalink.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "kxwaitsink.h"
#include "notadao.h"
#include "notasaida.h"
#include "pedidonotacondpagto.h"
#include "pedidonotahandle.h"
#include "pedidonotavendedor.h"
#include "pedidosaida.h"
#include "pedidosaidaprogramacao.h"
#include "prefcomercial.h"
#include "registrosescopo.h"
#include "runtimesession.h"
#include "session.h"

#include <QHash>
#include <QSet>

#include <map>

namespace pedidosaidaparanota {

// Emission sink shared by every handle, set by InstalaEmissao; while it is null, ImprimeNotas
// throws for any note that is not NF-e.
TPedidoSaidaAtendimentoParaNotaHandle::TEmissao* g_emissao = nullptr;

const QString Classe = QStringLiteral("TPedidoSaidaAtendimentoParaNotaHandle");
// Status each note gets when a run creates it.
constexpr int kStatusGerada = 9;
// Compared with the model of the series: notes of this model go to NF-e sending instead of
// printing.
constexpr int kModeloNFe = 55;

// Adds one field definition and must run before CreateDataSet; for BCD the size is paired with a
// fixed precision of 18.
void Campo(TKxDataSet& dados, const char* nome, TFieldType tipo, int tamanho = 0)
{
    TKxFieldDef def;
    def.Name = QString::fromLatin1(nome);
    def.DataType = tipo;
    def.Size = tamanho;
    if (tipo == ftBCD)
        def.Precision = 18;
    dados.FieldDefs().append(def);
}

TKxField* F(TKxDataSet& dados, const char* campo)
{
    return dados.FieldByName(QString::fromLatin1(campo));
}

// Trimmed text of a field, used for the grouping keys and the payment date.
QString Texto(TKxDataSet& dados, const char* campo)
{
    return F(dados, campo)->AsString().trimmed();
}

// Salesmen of a note appear once, however many of its orders share them.
void RemoveVendedoresRepetidos(TPedidoNotaVendedor& vendedores)
{
    if (!vendedores.Active())
        return;
    // Repeats are only marked during the walk and deleted after it, so deleting never shifts the
    // rows still to be visited; the first row of each salesman stays. Salesmen 5, 7, 5 lose only
    // the third row.
    TKxDataSet* linhas = vendedores.GetInternalDataSet();
    QSet<qint64> vistos;
    QVector<TKxBookmark> repetidos;
    for (vendedores.First(); !vendedores.Eof(); vendedores.Next()) {
        const qint64 vendedor = vendedores.GetFieldAsLargeInt(TPedidoNotaVendedor::fk_vendedor);
        if (vistos.contains(vendedor))
            repetidos << linhas->GetBookmark();
        vistos.insert(vendedor);
    }
    for (const TKxBookmark marca : std::as_const(repetidos)) {
        linhas->GotoBookmark(marca);
        vendedores.Delete();
    }
}

// A custom instalment's value that no longer matches the note's financial
// total after recomputation follows its percentage; the last one takes what
// the others leave, so the rounding of each never misses the total by a cent.
void AjustaParcelasCustom(TNotaSaida& nota)
{
    // Without an active, non-empty set of custom instalments there is nothing to adjust.
    TPedidoNotaCondPagto* parcelas = nota.GetCondPagtoCustom();
    if (!parcelas || !parcelas->Active() || parcelas->IsEmpty())
        return;
    const TKxDecimal total = nota.GetFieldAsDecimal(TPedidoNota::totalGeralFinanceiro);
    TKxDecimal soma;
    for (parcelas->First(); !parcelas->Eof(); parcelas->Next())
        soma += parcelas->GetFieldAsDecimal(TPedidoNotaCondPagto::valor);
    // When the values already add up to the total, nothing is rewritten; otherwise every
    // instalment is recomputed, not just the ones that differ.
    if (soma == total)
        return;
    const int quantas = parcelas->RecordCount();
    TKxDecimal distribuido;
    int linha = 0;
    for (parcelas->First(); !parcelas->Eof(); parcelas->Next(), ++linha) {
        TKxDecimal valor;
        // Total 100.00 over three instalments of 33.33%: the first two get 33.33 each and the last
        // gets 100.00 - 66.66 = 33.34.
        if (linha == quantas - 1)
            valor = total - distribuido;
        else
            valor = RoundByMask(QStringLiteral("0,.00"),
                                total * parcelas->GetFieldAsDecimal(TPedidoNotaCondPagto::percentual)
                                    / TKxDecimal::FromInt(100));
        distribuido += valor;
        parcelas->SetFieldDecimal(TPedidoNotaCondPagto::valor, valor);
        parcelas->Post();
    }
}

} // namespace pedidosaidaparanota

// An order a run read, with the signature of its rows taken just before:
// the save uses the object instead of reading the order again while the
// signature stays the same.
struct TPedidoSaidaAtendimentoParaNotaHandle::TPedidoLido {
    // The order object read by the run, owned here until the save ends.
    std::unique_ptr<TPedidoSaida> Pedido;
    // Signature of the order's rows read just before the object was loaded.
    QString Assinatura;
};

// What one GerarNotas reads once for all its notes: the server's date, item
// history texts, index rows, which clients take the billing summary, and the
// orders.
struct TPedidoSaidaAtendimentoParaNotaHandle::TLeituras {
    // Server date, read once and used for every index conversion of the run.
    QDate Hoje;
    // Item history descriptions cached by history key, so each one is read once per run.
    QHash<qint64, QString> Historicos;
    // Index rows by key; an index found empty stays cached, so it is not read again.
    std::map<QString, std::unique_ptr<TIndice>> Indices;
    // Whether a client takes the billing summary, cached by client key.
    QHash<qint64, bool> RecebeResumo;
    // Every order object the run read, in reading order; GerarNotas moves them into m_pedidos only
    // when it succeeds.
    std::vector<TPedidoLido> Pedidos;
};

// A note while a run builds it: the orders it met, in order, for its
// customer references and salesmen, and the index of the order that made it.
struct TPedidoSaidaAtendimentoParaNotaHandle::TNotaGerada {
    // Points into m_notas, which owns the note.
    TNotaSaida* Nota = nullptr;
    // Distinct order keys the note met, in first-met order, used to tell whether an order is new
    // to the note.
    QList<qint64> Pedidos;
    QStringList SeusPedidos;
    QStringList NossosPedidos;
    QString Indice;
    // Items added so far, compared with the per-note limit.
    int Itens = 0;
};

TPedidoSaidaAtendimentoParaNotaHandle::THooks TPedidoSaidaAtendimentoParaNotaHandle::Hooks;
const QString TPedidoSaidaAtendimentoParaNotaHandle::MsgSemNotas = QStringLiteral("-Não existe notas para salvar!");
const QString TPedidoSaidaAtendimentoParaNotaHandle::MsgEnvioNFeIndisponivel =
    QStringLiteral("-O envio de NF-e não está disponível neste programa.");

// Only the pointer is kept; the handle does not take charge of the object.
void TPedidoSaidaAtendimentoParaNotaHandle::InstalaEmissao(TEmissao* emissao)
{
    pedidosaidaparanota::g_emissao = emissao;
}

TPedidoSaidaAtendimentoParaNotaHandle::TEmissao* TPedidoSaidaAtendimentoParaNotaHandle::Emissao()
{
    return pedidosaidaparanota::g_emissao;
}

// The item set's field names must match those AdicionaItem writes and GeraNotasDoTipo reads and
// indexes.
TPedidoSaidaAtendimentoParaNotaHandle::TPedidoSaidaAtendimentoParaNotaHandle()
    : m_itens(std::make_unique<TKxDataSet>())
    , m_notasSet(std::make_unique<TKxDataSet>())
{
    namespace pn = pedidosaidaparanota;
    TKxDataSet& i = *m_itens;
    pn::Campo(i, "Agrupar", ftString, 1);
    pn::Campo(i, "fk_clifor", ftInteger);
    pn::Campo(i, "percDesconto", ftBCD, 6);
    pn::Campo(i, "fk_condPagto", ftInteger);
    pn::Campo(i, "fk_condPagtoEspec", ftInteger);
    pn::Campo(i, "DesdobramentoIPI", ftString, 1);
    pn::Campo(i, "fk_operNota", ftInteger);
    pn::Campo(i, "fk_endEntrega", ftInteger);
    pn::Campo(i, "tipoFrete", ftString, 1);
    pn::Campo(i, "fk_transp", ftInteger);
    pn::Campo(i, "fk_transpRedesp", ftInteger);
    pn::Campo(i, "fk_itemPedidoNota", ftInteger);
    pn::Campo(i, "fk_pedidoNota", ftInteger);
    pn::Campo(i, "QuantFaturar", ftBCD, 6);
    pn::Campo(i, "VlrUnit", ftBCD, 6);
    pn::Campo(i, "DescAlterada", ftString, 1000);
    pn::Campo(i, "DataPagto", ftString, 10);
    pn::Campo(i, "Fk_InstrucaoPagto", ftInteger);
    i.CreateDataSet();
    pn::Campo(*m_notasSet, "pk_nota", ftInteger);
    // What the wizard's grids show of each note.
    pn::Campo(*m_notasSet, "nome", ftString, 100);
    pn::Campo(*m_notasSet, "CondPagto", ftString, 100);
    pn::Campo(*m_notasSet, "totalGeral", ftBCD, 2);
    m_notasSet->CreateDataSet();
}

TPedidoSaidaAtendimentoParaNotaHandle::~TPedidoSaidaAtendimentoParaNotaHandle() = default;

// The range a run may have left is cancelled before the rows are emptied.
void TPedidoSaidaAtendimentoParaNotaHandle::LimpaItens()
{
    m_itens->CancelRange();
    m_itens->EmptyDataSet();
}

// Only rows whose Agrupar starts with "N" or "A" ever become notes. Text is cut to its field
// width, decimals are rescaled to six places, and an invalid payment date is stored as empty text.
void TPedidoSaidaAtendimentoParaNotaHandle::AdicionaItem(const TItem& item)
{
    namespace pn = pedidosaidaparanota;
    TKxDataSet& i = *m_itens;
    i.Append();
    pn::F(i, "Agrupar")->SetAsString(item.Agrupar.left(1));
    pn::F(i, "fk_clifor")->SetAsLargeInt(item.Cliente);
    pn::F(i, "percDesconto")->SetAsBCD(item.PercDesconto.Rescaled(6));
    pn::F(i, "fk_condPagto")->SetAsLargeInt(item.CondPagto);
    pn::F(i, "fk_condPagtoEspec")->SetAsInteger(item.CondPagtoEspec);
    pn::F(i, "DesdobramentoIPI")->SetAsString(item.DesdobramentoIPI.left(1));
    pn::F(i, "fk_operNota")->SetAsLargeInt(item.OperNota);
    pn::F(i, "fk_endEntrega")->SetAsLargeInt(item.EndEntrega);
    pn::F(i, "tipoFrete")->SetAsString(item.TipoFrete.left(1));
    pn::F(i, "fk_transp")->SetAsLargeInt(item.Transp);
    pn::F(i, "fk_transpRedesp")->SetAsLargeInt(item.TranspRedesp);
    pn::F(i, "fk_itemPedidoNota")->SetAsLargeInt(item.ItemPedido);
    pn::F(i, "fk_pedidoNota")->SetAsLargeInt(item.Pedido);
    pn::F(i, "QuantFaturar")->SetAsBCD(item.Quantidade.Rescaled(6));
    pn::F(i, "VlrUnit")->SetAsBCD(item.VlrUnitario.Rescaled(6));
    pn::F(i, "DescAlterada")->SetAsString(item.Descricao.left(1000));
    pn::F(i, "DataPagto")->SetAsString(item.DataPagto.isValid() ? item.DataPagto.toString(Qt::ISODate) : QString());
    pn::F(i, "Fk_InstrucaoPagto")->SetAsLargeInt(item.InstrucaoPagto);
    i.Post();
}

TNotaSaida* TPedidoSaidaAtendimentoParaNotaHandle::Nota(int indice) const
{
    // Null for an index outside the list.
    return indice >= 0 && indice < int(m_notas.size()) ? m_notas[size_t(indice)].get() : nullptr;
}

// Finds the note whose key matches the grid's current row by a linear search; null when there are
// no notes or no rows.
TNotaSaida* TPedidoSaidaAtendimentoParaNotaHandle::NotaAtual() const
{
    if (m_notas.empty() || !m_notasSet->Active() || m_notasSet->IsEmpty())
        return nullptr;
    const qint64 chave = m_notasSet->FieldByName(QStringLiteral("pk_nota"))->AsLargeInt();
    for (const auto& nota : m_notas)
        if (nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota) == chave)
            return nota.get();
    return nullptr;
}

void TPedidoSaidaAtendimentoParaNotaHandle::GerarNotas(const QString& serie)
{
    // Progress sized to the item rows; each row of either pass takes one step.
    TKxWaitGuard espera(QStringLiteral("Aguarde... Gerando Notas em memória"), m_itens->RecordCount());
    // The grid is not redrawn for every appended note; both the normal and the failing path enable
    // it again and move to its first row.
    m_notasSet->DisableControls();
    try {
        // Each run starts from nothing: the notes, their links and the orders kept from a previous
        // run are dropped.
        m_notasSet->EmptyDataSet();
        m_notas.clear();
        m_vinculos.clear();
        m_pedidos.clear();
        // The general configuration and the IBPT rates are read once for the
        // run's notes, and let go when it ends.
        TConfigGeralEscopo configuracao;
        TPedidoNotaHandle::TEscopoIbpt ibpt;
        // The registers the run's items ask for, read once for the run.
        TRegistrosEscopo registros;
        // Model number of the chosen series, passed down to decide the NF-e-only copies.
        const int modelo = TNotaDAO::GetModeloSerie(serie).toInt();
        TLeituras lidos;
        lidos.Hoje = GetDefaultConnection()->DATE();
        // "N" notes are built before "A" notes, so they come first in m_notas and in the grid.
        GeraNotasDoTipo(QStringLiteral("N"), serie, modelo, lidos);
        GeraNotasDoTipo(QStringLiteral("A"), serie, modelo, lidos);
        // Totals are computed once all items are in, and only then is the grid filled with names,
        // conditions and totals.
        RecalculaNotas();
        MostraNotas();
        // Reached only when nothing threw.
        m_pedidos = std::move(lidos.Pedidos);
    } catch (...) {
        // On failure the range and grid controls are restored before rethrowing.
        m_itens->CancelRange();
        m_notasSet->EnableControls();
        m_notasSet->First();
        throw;
    }
    m_itens->CancelRange();
    m_notasSet->EnableControls();
    m_notasSet->First();
}

void TPedidoSaidaAtendimentoParaNotaHandle::GeraNotasDoTipo(const QString& tipo, const QString& serie, int modelo,
                                                            TLeituras& lidos)
{
    namespace pn = pedidosaidaparanota;
    TKxDataSet& i = *m_itens;
    i.CancelRange();
    // The index puts rows with equal grouping keys next to each other, which is what lets a change
    // of key between rows mean a new note.
    i.SetIndexFields(tipo == QLatin1String("N")
                         ? QStringLiteral("Agrupar;fk_PedidoNota;fk_itemPedidoNota")
                         : QStringLiteral("Agrupar;fk_clifor;percDesconto;fk_condPagto;fk_condPagtoEspec;"
                                          "DesdobramentoIPI;fk_operNota;fk_endEntrega;tipoFrete;fk_transp;"
                                          "fk_transpRedesp;fk_PedidoNota;fk_itemPedidoNota"));
    // The range is on Agrupar, the first index field, so a pass sees only the rows of its own
    // type.
    i.SetRange({tipo}, {tipo});
    if (i.IsEmpty())
        return;

    TPrefComercial* preferencias = RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial();
    const bool umaPorParcela = preferencias->GetFieldAsBoolean(TPrefComercial::GerarUmaNFcadaCustom);
    const int itensPorNota = preferencias->GetFieldAsInteger(TPrefComercial::QtdItensNota);
    const bool limitaItens = GetConfigGeral()->IsSet(QStringLiteral("RespQtItensPorNF"));
    const QDate hoje = lidos.Hoje;

    // Points into lidos.Pedidos; each object lives in its own heap block, so growing the vector
    // does not move it.
    TPedidoSaida* pedido = nullptr;
    QStringList cabecalhos;
    qint64 carregado = 0;
    QString descricaoHistorico;
    QString indice;
    QHash<qint64, bool>& recebeResumo = lidos.RecebeResumo;
    // Sentinel key that makes the first row open a note; setting it again forces the next row to
    // open a new one.
    QString chaveAtual = QStringLiteral("##FIRST");
    std::unique_ptr<TNotaGerada> aberta;

    for (i.First(); !i.Eof(); i.Next()) {
        KxWaitStep();
        const qint64 chavePedido = pn::F(i, "fk_pedidoNota")->AsLargeInt();
        // A new order object is read whenever the order key differs from the previous row's.
        if (chavePedido != carregado) {
            // Each order keeps its object to the save of its notes: they go
            // on using the client, product and other rows it read, and the
            // save books the schedule in it. It takes the company and client
            // of the order before it while the keys agree.
            auto novo = std::make_unique<TPedidoSaida>();
            if (pedido)
                novo->UsaRelacionadosDe(*pedido);
            // Before the read: a change committed after it changes the signature.
            const QString assinatura = assinaturapedido::Le(chavePedido);
            lidos.Pedidos.push_back({std::move(novo), assinatura});
            pedido = lidos.Pedidos.back().Pedido.get();
            if (!pedido->LoadByPk(chavePedido) || pedido->IsEmpty())
                throw EKxError(QStringLiteral("-Pedido %1 não encontrado.").arg(chavePedido));
            carregado = chavePedido;
            // The history description is read once per history key and then taken from the cache.
            const qint64 historico = pedido->GetFieldAsLargeInt(TPedidoSaida::Fk_HistoricoItem);
            const auto lido = lidos.Historicos.constFind(historico);
            if (lido != lidos.Historicos.constEnd()) {
                descricaoHistorico = lido.value();
            } else {
                TPedidoSaidaHandle::DescricaoHistoricoItem(historico, descricaoHistorico);
                lidos.Historicos.insert(historico, descricaoHistorico);
            }
            indice = pedido->GetFieldAsString(TPedido::fk_indice).trimmed();
        }

        // With RespQtItensPorNF set, a full note is closed only for clients whose summary flag is
        // "1": with QtdItensNota 3, their fourth item opens a new note, while other clients' notes
        // keep growing.
        if (limitaItens && aberta && aberta->Itens == itensPorNota) {
            const qint64 cliente = aberta->Nota->GetFieldAsLargeInt(TPedidoNota::fk_clifor);
            if (!recebeResumo.contains(cliente)) {
                TCliForGeneric* clifor = aberta->Nota->GetCliFor();
                recebeResumo.insert(cliente, clifor && clifor->GetRecebeEmailResumoFat().trimmed() == QLatin1String("1"));
            }
            if (recebeResumo.value(cliente))
                chaveAtual = QStringLiteral("##FIRST");
        }

        const QString dataPagto = pn::Texto(i, "DataPagto");
        QString chave;
        // "N" rows make one note per order; with one note per instalment preferred and
        // fk_condPagtoEspec 7, the payment date joins the key, so each date of the order gets its
        // own note.
        if (tipo == QLatin1String("N")) {
            chave = QString::number(chavePedido);
            if (umaPorParcela && pn::F(i, "fk_condPagtoEspec")->AsInteger() == 7)
                chave += QLatin1Char('|') + dataPagto;
        } else {
            // Parts kept apart: client 1 with discount 23 is not client 12
            // with discount 3.
            QStringList partes;
            for (const char* campo : {"fk_clifor", "percDesconto", "fk_condPagto", "fk_condPagtoEspec",
                                      "DesdobramentoIPI", "fk_operNota", "fk_endEntrega", "tipoFrete", "fk_transp",
                                      "fk_transpRedesp"})
                partes << pn::Texto(i, campo);
            chave = partes.join(QLatin1Char('|'));
        }

        // A key change closes the open note before building the next from the current order and
        // its payment date.
        if (chave != chaveAtual) {
            chaveAtual = chave;
            if (aberta)
                FechaNota(*aberta, lidos);
            std::unique_ptr<TNotaSaida> nota =
                TPedidoSaidaHandle::GerarNotaDoPedido(*pedido, QDate::fromString(dataPagto, Qt::ISODate));
            nota->SetFieldAsString(TNota::fk_serieNota, serie);
            nota->SetFieldAsInteger(TNotaSaida::fk_notaSaidaStatus, pn::kStatusGerada);
            // ConsumidorFinal is copied as it stands on the order, null included.
            if (pedido->IsFieldNull(TPedidoNota::ConsumidorFinal))
                nota->SetFieldNull(TPedidoNota::ConsumidorFinal);
            else
                nota->SetFieldAsString(TPedidoNota::ConsumidorFinal, pedido->GetFieldAsString(TPedidoNota::ConsumidorFinal));
            // Only for NF-e series, the order's instruction and condition are copied when
            // positive, the condition into the note's payment condition.
            if (modelo == pn::kModeloNFe) {
                const qint64 instrucao = pedido->GetFieldAsLargeInt(TPedidoNota::FK_CaracInstrucao);
                const qint64 condicao = pedido->GetFieldAsLargeInt(TPedidoNota::FK_CaracCondicao);
                if (instrucao > 0)
                    nota->SetFieldAsInteger(TPedidoNota::FK_CaracInstrucao, instrucao);
                if (condicao > 0)
                    nota->SetFieldAsInteger(TPedidoNota::fk_condPagto, condicao);
            }
            TPedidoSaidaHandle::GeraMensagensNota(*pedido, *nota);
            // The grid row gets only the note key here; MostraNotas fills the rest later by
            // position.
            m_notasSet->Append();
            m_notasSet->FieldByName(QStringLiteral("pk_nota"))
                ->SetAsLargeInt(nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
            m_notasSet->Post();
            aberta = std::make_unique<TNotaGerada>();
            aberta->Nota = nota.get();
            aberta->Indice = indice;
            m_notas.push_back(std::move(nota));
            // m_vinculos runs parallel to m_notas: entry n holds the links of note n.
            m_vinculos.emplace_back();
        }
        TNotaSaida& nota = *aberta->Nota;

        // The first time an order meets this note, its references and salesmen are added and
        // repeated salesmen are removed.
        if (!aberta->Pedidos.contains(chavePedido)) {
            aberta->Pedidos << chavePedido;
            aberta->SeusPedidos << pedido->GetFieldAsString(TPedido::seuPedido).trimmed();
            aberta->NossosPedidos << pedido->GetFieldAsString(TPedidoNota::numero).trimmed();
            TPedidoSaidaHandle::CopiarVendedoresPedido(*pedido, nota);
            if (TPedidoNotaVendedor* vendedores = nota.GetVendedores())
                pn::RemoveVendedoresRepetidos(*vendedores);
        }

        const qint64 itemPedido = pn::F(i, "fk_itemPedidoNota")->AsLargeInt();
        TItemPedidoSaida* itensPedido = pedido->GetItems();
        if (!itensPedido || !itensPedido->LocatePK(itemPedido))
            throw EKxError(QStringLiteral("-Item do pedido não encontrado em %1.GerarNotas!").arg(pn::Classe));
        // The history description, when not blank, takes the place of the description typed in the
        // wizard.
        const QString descricao =
            descricaoHistorico.trimmed().isEmpty() ? pn::F(i, "DescAlterada")->AsString() : descricaoHistorico;
        const TKxDecimal quantidade = pn::F(i, "QuantFaturar")->AsBCD();
        // Creates the note item from the order item for the quantity and unit price of the row,
        // returning its key.
        const qint64 itemNota = TPedidoSaidaHandle::GerarItemNotaDoItemPedido(
            *itensPedido, *nota.GetItems(), descricao, quantidade, pn::F(i, "VlrUnit")->AsBCD());
        TPedidoSaidaHandle::GerarItemComissaoNotaParaItemComissaoPedido(*pedido, itemPedido, cabecalhos, itemNota,
                                                                        nota);
        // Items of orders with an index are converted with the run's date.
        if (!indice.isEmpty())
            TIndiceHandle::ConverteIndice(nota.GetItems(), nullptr, int(itemNota), hoje, pedido->GetIndice());
        // Kept for the save: which note item bills which order item, and how much.
        m_vinculos.back().push_back({itemNota, chavePedido, itemPedido, quantidade});
        ++aberta->Itens;
    }
    // The last note of the pass is closed after the loop, since no later key change closes it.
    if (aberta)
        FechaNota(*aberta, lidos);
    i.CancelRange();
}

// Grid rows and notes are paired by position, which holds because each note was appended to both
// in the same order.
void TPedidoSaidaAtendimentoParaNotaHandle::MostraNotas()
{
    namespace pn = pedidosaidaparanota;
    size_t n = 0;
    for (m_notasSet->First(); !m_notasSet->Eof() && n < m_notas.size(); m_notasSet->Next(), ++n) {
        TNotaSaida& nota = *m_notas[n];
        TCliForGeneric* cliente = nota.GetCliFor();
        TCondPagto* condicao = nota.GetCondPagto();
        m_notasSet->Edit();
        pn::F(*m_notasSet, "nome")->SetAsString(
            cliente && !cliente->IsEmpty() ? cliente->GetFieldAsString(TCliForGeneric::nome).left(100) : QString());
        pn::F(*m_notasSet, "CondPagto")->SetAsString(
            condicao && !condicao->IsEmpty() ? condicao->GetFieldAsString(TCondPagto::descricao).left(100) : QString());
        pn::F(*m_notasSet, "totalGeral")->SetAsBCD(nota.GetFieldAsDecimal(TPedidoNota::totalGeral).Rescaled(2));
        m_notasSet->Post();
    }
}

void TPedidoSaidaAtendimentoParaNotaHandle::FechaNota(TNotaGerada& gerada, TLeituras& lidos)
{
    TNotaSaida& nota = *gerada.Nota;
    // The customer and our references of all the note's orders are joined by commas.
    TPedidoSaidaHandle::MensagemSeuNossoPedido(nota, gerada.SeusPedidos.join(QLatin1Char(',')),
                                               gerada.NossosPedidos.join(QLatin1Char(',')));
    // A note of several orders answers to none of their references alone.
    if (gerada.Pedidos.size() > 1)
        nota.SetFieldAsString(TNotaSaida::seuPedido, QString());
    if (!gerada.Indice.isEmpty()) {
        // Each index key is read once per run; an empty index leaves the note as it is.
        std::unique_ptr<TIndice>& indice = lidos.Indices[gerada.Indice];
        if (!indice) {
            indice = std::make_unique<TIndice>();
            indice->LoadByPk(gerada.Indice);
        }
        if (!indice->IsEmpty())
            TIndiceHandle::ConverteIndice(nullptr, &nota, 0, lidos.Hoje, indice.get());
    }
    // The note is posted only when a step above left it in edit.
    if (nota.IsEditing())
        nota.Post();
}

// Totals come first because the instalment adjustment reads the financial total they produce.
void TPedidoSaidaAtendimentoParaNotaHandle::RecalculaNotas()
{
    for (const auto& nota : m_notas) {
        nota->CalculaTotais();
        if (nota->IsEditing())
            nota->Post();
        pedidosaidaparanota::AjustaParcelasCustom(*nota);
    }
}

// For each link, the order and both items are located before the schedule is linked; a missing one
// aborts the save with an error.
void TPedidoSaidaAtendimentoParaNotaHandle::VinculaProgramacao(TNotaSaida& nota, const std::vector<TVinculo>& vinculos,
                                                               TProgramacaoPedidos& pedidos,
                                                               std::vector<TEntregaProgramacao>& entregas)
{
    // The orders are those of the whole save: an order item billed by an
    // earlier note of this save already holds in memory what that note booked.
    TItemNotaSaida* itensNota = nota.GetItems();
    QVector<TPedidoSaidaHandle::TLinkFeito> feitos;
    for (const TVinculo& vinculo : vinculos) {
        TPedidoSaida& pedido = pedidos.Pedido(vinculo.Pedido);
        if (pedido.IsEmpty())
            throw EKxError(QStringLiteral("-Pedido %1 não encontrado.").arg(vinculo.Pedido));
        TItemPedidoSaida* itensPedido = pedido.GetItems();
        if (!itensPedido || !itensPedido->LocatePK(vinculo.ItemPedido) || !itensNota->LocatePK(vinculo.ItemNota))
            throw EKxError(QStringLiteral("-Item do pedido não encontrado em %1.SalvaNotas!")
                               .arg(pedidosaidaparanota::Classe));
        // Cleared per link, so each delivery record carries only the quantities of its own link.
        feitos.clear();
        TPedidoSaidaHandle::VincularProgramacaoEntrega(*itensPedido, *itensNota, vinculo.Quantidade, &feitos);
        // The order set is told which order item this note item billed.
        pedidos.ItemFaturado(vinculo.ItemNota, vinculo.Pedido, vinculo.ItemPedido);
        for (const TPedidoSaidaHandle::TLinkFeito& feito : std::as_const(feitos))
            entregas.push_back({vinculo.Pedido, vinculo.ItemPedido, feito.Programacao, feito.Quantidade});
    }
}

void TPedidoSaidaAtendimentoParaNotaHandle::DesfazVinculos()
{
    // After a rollback the links are pending inserts again: dropped, so that
    // saving once more links the schedules as they then stand.
    for (const auto& nota : m_notas) {
        TItemNotaSaida* itens = nota->GetItems();
        if (!itens || !itens->Active())
            continue;
        for (itens->First(); !itens->Eof(); itens->Next()) {
            TItemProgEntregaNotaLink* links = itens->GetItemProgEntregaNotaLink();
            if (!links || !links->Active())
                continue;
            // Deletes the first link until none are left, working from the head of the set each
            // time.
            while (!links->IsEmpty()) {
                links->First();
                links->Delete();
            }
        }
    }
}

void TPedidoSaidaAtendimentoParaNotaHandle::SalvaNotas()
{
    // Saving without a generated note throws.
    if (m_notas.empty())
        throw EKxError(MsgSemNotas);
    TKxWaitGuard espera(QStringLiteral("-Aguarde... salvando Notas."), int(m_notas.size()));
    try {
        TKxTransacao transacao;
        // The general configuration is read once in the save, and let go with it.
        TConfigGeralEscopo configuracao;
        // Each order is read once for the save, in its transaction, and let
        // go after the last note that bills it; the run's own object serves
        // while nobody changed the order's rows since the run read them.
        TProgramacaoPedidos pedidos;
        for (const TPedidoLido& lido : m_pedidos)
            pedidos.Empresta(*lido.Pedido, lido.Assinatura);
        // Index of the last note that bills each order: insert overwrites, so an order billed by
        // notes 0 and 2 ends at 2 and is released only after note 2.
        QHash<qint64, size_t> ultimaNota;
        for (size_t n = 0; n < m_vinculos.size(); ++n)
            for (const TVinculo& vinculo : m_vinculos[n])
                ultimaNota.insert(vinculo.Pedido, n);
        for (size_t n = 0; n < m_notas.size(); ++n) {
            KxWaitStep();
            TNotaSaida& nota = *m_notas[n];
            // The note is posted before its items are linked to schedules.
            if (nota.IsEditing())
                nota.Post();
            // The note's links are those made here, nothing of the note's save
            // touches them: they are booked as made, without walking the note.
            std::vector<TEntregaProgramacao> entregas;
            VinculaProgramacao(nota, m_vinculos[n], pedidos, entregas);
            nota.ApplyUpdates(0);
            // Deliveries are booked only after the note itself is applied.
            pedidos.AtualizaProgramacao(entregas);
            for (const TVinculo& vinculo : m_vinculos[n])
                if (ultimaNota.value(vinculo.Pedido) == n)
                    pedidos.Libera(vinculo.Pedido);
        }
        transacao.Commit();
    } catch (...) {
        DesfazVinculos();
        // Rolled back, the run's orders hold what the save booked in them:
        // a new save reads them again.
        m_pedidos.clear();
        throw;
    }
    // After a commit the run's orders are dropped; the notes stay for printing.
    m_pedidos.clear();
}

// Each note is read back by key, so one not yet saved throws. The first NF-e note opens sending
// with its key and returns, so notes after it are not printed here.
void TPedidoSaidaAtendimentoParaNotaHandle::ImprimeNotas()
{
    namespace pn = pedidosaidaparanota;
    if (m_notas.empty())
        throw EKxError(MsgSemNotas);
    for (const auto& gerada : m_notas) {
        const qint64 chave = gerada->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
        TNotaSaida nota;
        if (!nota.LoadByPk(chave) || nota.IsEmpty())
            throw EKxError(QStringLiteral("-Nota %1 não encontrada.").arg(chave));
        if (TNotaDAO::GetModeloSerie(nota.GetFieldAsString(TNota::fk_serieNota)).toInt() == pn::kModeloNFe) {
            if (!Hooks.AbreEnvioNFe)
                throw EKxError(MsgEnvioNFeIndisponivel);
            Hooks.AbreEnvioNFe(chave);
            return;
        }
        if (!pn::g_emissao)
            throw EKxError(QStringLiteral("-A emissão de notas não está disponível neste programa."));
        pn::g_emissao->Imprimir(nota);
    }
}
