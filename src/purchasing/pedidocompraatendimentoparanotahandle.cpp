/*
 * Turns the rows handed over by the receipt screen into in-memory entry notes and previews their
 * installments. GerarNotas runs a pass for the "N" rows and then one for the "A" rows. Each pass
 * sorts its rows, builds one note headed by the order of its first row, and copies every row's
 * order item into it, spreading the quantity over the schedule when a date limit is set. The
 * installment generator is a process-wide function installed from outside; without it no
 * installments are listed.
 */
#include "pedidocompraatendimentoparanotahandle.h"

#include "indicehandle.h"

#include "businessguards.h"
#include "itemnota.h"
#include "itemnotaentrada.h"
#include "itempedido.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxwaitsink.h"
#include "notaentrada.h"
#include "pedidoentrada.h"

#include <algorithm>
#include <tuple>

namespace pedidocompraatendimentoparanota {

// Function-local static, empty until InstalaParcelasNotaEntrada is called.
TGeraParcelasNotaEntrada& Gerador()
{
    static TGeraParcelasNotaEntrada gerador;
    return gerador;
}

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

using TLinha = TPedidoCompraAtendimentoParaNotaHandle::TLinha;

// The rows of a pass in the order that decides which header a note takes.
bool AntesN(const TLinha& a, const TLinha& b)
{
    // Orders by order key, then item key, so an "N" pass's note is headed by its lowest order.
    return std::tie(a.fk_PedidoNota, a.fk_itemPedidoNota) < std::tie(b.fk_PedidoNota, b.fk_itemPedidoNota);
}

// Orders by the header fields first, then order and item, so rows with the same supplier and terms
// are adjacent and the first row sets the "A" note's header.
bool AntesA(const TLinha& a, const TLinha& b)
{
    return std::tie(a.fk_clifor, a.percDesconto, a.fk_condPagto, a.fk_condPagtoEspec, a.DesdobramentoIPI,
                    a.fk_operNota, a.tipoFrete, a.fk_transp, a.fk_transpRedesp, a.fk_PedidoNota,
                    a.fk_itemPedidoNota) <
           std::tie(b.fk_clifor, b.percDesconto, b.fk_condPagto, b.fk_condPagtoEspec, b.DesdobramentoIPI,
                    b.fk_operNota, b.tipoFrete, b.fk_transp, b.fk_transpRedesp, b.fk_PedidoNota,
                    b.fk_itemPedidoNota);
}

} // namespace pedidocompraatendimentoparanota

namespace papn = pedidocompraatendimentoparanota;

// Replaces any generator installed before.
void InstalaParcelasNotaEntrada(TGeraParcelasNotaEntrada gerador)
{
    papn::Gerador() = std::move(gerador);
}

const QString TPedidoCompraAtendimentoParaNotaHandle::MsgItemNaoEncontrado =
    QStringLiteral("-Item do pedido não encontrado em %1.GerarNotas!");

// Installments are indexed by payment date, so they are listed in date order.
TPedidoCompraAtendimentoParaNotaHandle::TPedidoCompraAtendimentoParaNotaHandle()
    : m_parcelas(std::make_unique<TKxDataSet>())
{
    papn::Campo(*m_parcelas, "Percentual", ftBCD, 4);
    papn::Campo(*m_parcelas, "Pagamento", ftTimeStamp);
    papn::Campo(*m_parcelas, "Valor", ftCurrency, 4);
    m_parcelas->CreateDataSet();
    m_parcelas->SetIndexFields(QStringLiteral("Pagamento"));
}

TPedidoCompraAtendimentoParaNotaHandle::~TPedidoCompraAtendimentoParaNotaHandle() = default;

// Destroys the owned notes; any pointer handed out by Nota or NotaAtual becomes dangling.
void TPedidoCompraAtendimentoParaNotaHandle::LiberaNotas()
{
    m_notas.clear();
    m_atual = -1;
}

// Returns nullptr for any index outside the built notes, including the -1 left by LiberaNotas.
TNotaEntrada* TPedidoCompraAtendimentoParaNotaHandle::Nota(int indice) const
{
    return indice >= 0 && indice < int(m_notas.size()) ? m_notas[size_t(indice)].get() : nullptr;
}

TNotaEntrada* TPedidoCompraAtendimentoParaNotaHandle::NotaAtual() const
{
    return Nota(m_atual);
}

// An out-of-range index is ignored and the current note stays as it was.
void TPedidoCompraAtendimentoParaNotaHandle::SelecionaNota(int indice)
{
    if (indice >= 0 && indice < int(m_notas.size()))
        m_atual = indice;
}

QList<qint64> TPedidoCompraAtendimentoParaNotaHandle::ChavesNotas() const
{
    QList<qint64> chaves;
    for (const auto& nota : m_notas)
        chaves.append(nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
    return chaves;
}

// Clears the excess list and the notes from a previous run but not the collected rows. The "N"
// pass runs before the "A" pass, so the "N" note comes first; the first note is selected, or -1
// when none was built.
void TPedidoCompraAtendimentoParaNotaHandle::GerarNotas(const QString& serie, const QString& numero,
                                                        const QDateTime& emissao, const QDateTime& entrada)
{
    m_excedentes.clear();
    TKxWaitGuard espera(QStringLiteral("Aguarde... Gerando Notas em memória"), int(m_linhas.size()));
    LiberaNotas();
    GeraPasse(QStringLiteral("N"), serie, numero, emissao.date(), entrada.date());
    GeraPasse(QStringLiteral("A"), serie, numero, emissao.date(), entrada.date());
    m_atual = m_notas.empty() ? -1 : 0;
}

void TPedidoCompraAtendimentoParaNotaHandle::GeraPasse(const QString& marca, const QString& serie,
                                                       const QString& numero, const QDate& emissao,
                                                       const QDate& entrada)
{
    QList<TLinha> linhas;
    for (const TLinha& linha : m_linhas)
        if (linha.Agrupar == marca)
            linhas.append(linha);
    if (linhas.isEmpty())
        return;
    // stable_sort keeps rows that compare equal in the order they were added.
    std::stable_sort(linhas.begin(), linhas.end(), marca == QLatin1String("N") ? papn::AntesN : papn::AntesA);

    const QDate hoje = GetDefaultConnection()->DATE();
    auto pedido = std::make_unique<TPedidoEntrada>();
    qint64 carregado = 0;
    std::unique_ptr<TNotaEntrada> nota;
    for (const TLinha& linha : linhas) {
        KxWaitStep();
        // The order is only reloaded when the order key changes; the sort keeps each order's rows
        // adjacent, so every order is loaded once per pass.
        if (linha.fk_PedidoNota != carregado) {
            pedido = std::make_unique<TPedidoEntrada>();
            if (!pedido->LoadByPk(linha.fk_PedidoNota) || pedido->IsEmpty())
                throw EKxError(MsgItemNaoEncontrado.arg(QStringLiteral("TKxDataSet")));
            carregado = linha.fk_PedidoNota;
        }
        // The note is created from the order of the first sorted row, and every later row of the
        // pass is added to that same note.
        if (!nota) {
            nota = TPedidoEntradaHandle::GeraNotaEntrada(*pedido, false);
            if (!nota->IsEditing())
                nota->Edit();
            nota->SetFieldAsString(TNota::fk_serieNota, serie);
            // This literal number is set with validation suspended and also marks the note as own
            // issue; any other number is set with validation.
            if (numero == QLatin1String("######")) {
                TBusinessSemValidacao semValidacao(nota.get());
                nota->SetFieldAsString(TPedidoNota::numero, numero);
                nota->SetFieldAsBoolean(TNotaEntrada::emissaoPropria, true);
            } else {
                nota->SetFieldAsString(TPedidoNota::numero, numero);
            }
            nota->SetFieldAsDateTime(TNota::dataEmissao, QDateTime(emissao, QTime()));
            nota->SetFieldAsDateTime(TNotaEntrada::DataEntrada, QDateTime(entrada, QTime()));
            nota->SetFieldAsInteger(TNotaEntrada::fk_NotaEntradaStatus, 1);
        }
        TItemPedido* itensPedido = pedido->GetItems();
        TItemNota* itensNota = nota->GetItems();
        qint64 chaveItem = 0;
        {
            TBusinessSemValidacao semValidacao(itensPedido);
            if (!itensPedido->LocatePK(linha.fk_itemPedidoNota))
                throw EKxError(MsgItemNaoEncontrado.arg(QStringLiteral("TKxDataSet")));
            chaveItem = TPedidoEntradaHandle::CopiaItemParaNota(*itensPedido, *itensNota, linha.QuantAtender,
                                                                linha.QuantConvertida, linha.QuantConvertidaReal,
                                                                linha.vlrUnitario);
            // Rows are spread over the order item's schedule only when a valid date limit was set;
            // excess rows are collected into m_excedentes for GravaNotas.
            if (m_dataLimite.isValid()) {
                itensNota->Edit();
                TPedidoEntradaHandle::DistribuiProgramacaoEntrega(*itensPedido, *itensNota, m_excedentes,
                                                                  linha.QuantAtender, m_dataLimite);
                itensNota->Post();
            }
        }
        // Each copied item is converted with the server date read once per pass and the current
        // order's index.
        TIndiceHandle::ConverteIndice(itensNota, nullptr, int(chaveItem), hoje, pedido->GetIndice());
    }
    // The note itself is converted with the index of the order loaded last, then posted and kept.
    TIndiceHandle::ConverteIndice(nullptr, nota.get(), 0, hoje, pedido->GetIndice());
    if (!nota->IsEditing())
        nota->Edit();
    nota->Post();
    m_notas.push_back(std::move(nota));
}

// Lists the installments the installed generator computes for the note, with percentage and value
// at four places; without a generator the table stays empty.
void TPedidoCompraAtendimentoParaNotaHandle::CarregaParcelas(TNotaEntrada& nota)
{
    m_parcelas->EmptyDataSet();
    if (!papn::Gerador())
        return;
    for (const TParcelaPrevia& parcela : papn::Gerador()(nota)) {
        m_parcelas->Append();
        m_parcelas->FieldByName(QStringLiteral("Percentual"))->SetAsBCD(parcela.Percentual.Rescaled(4));
        m_parcelas->FieldByName(QStringLiteral("Pagamento"))->SetAsDateTime(QDateTime(parcela.Pagamento, QTime()));
        m_parcelas->FieldByName(QStringLiteral("Valor"))->SetAsBCD(parcela.Valor.Rescaled(4));
        m_parcelas->Post();
    }
    m_parcelas->First();
}

void TPedidoCompraAtendimentoParaNotaHandle::LigaParcelas(TKxDataSource* fonte)
{
    fonte->SetDataSet(nullptr);
    fonte->SetDataSet(m_parcelas.get());
}
