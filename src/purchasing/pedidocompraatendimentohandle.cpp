/*
 * Drives the receipt screen's purchase order working set in three in-memory tables: orders, their
 * items and each item's schedule rows. Pesquisar fills them from queries for the chosen supplier
 * and date. Scroll hooks keep the items limited to the current order and the schedule rows to the
 * current item. The user's or an XML's quantities go into quantAtender, are checked, spread over
 * the schedule rows and converted to the stock unit. GerarNotas collects every item with a
 * positive quantity into the note generator, and GravaNotas and CancelaNota are the only steps
 * that write, each inside its own transaction.
 */
#include "pedidocompraatendimentohandle.h"

#include "atendimentopedidocompraxml.h"
#include "pedidocompraatendimentoparanotahandle.h"
#include "pedidoentradahandle.h"

#include "businessguards.h"
#include "config.h"
#include "estoque.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "notaentrada.h"
#include "pedidoentradadao.h"
#include "sqlcomando.h"

namespace pedidocompraatendimento {

// Scale of every quantity and unit price stored through SetDec and of every double converted by
// DecimalDe; order totals and discount use 4 instead.
constexpr int kDecimais = 6;

// Appends one field definition and so must run before CreateDataSet. For BCD fields tamanho acts
// as the scale under a fixed precision of 18.
void Campo(TKxDataSet& dados, const char* nome, TFieldType tipo, int tamanho = 0, bool requerido = false)
{
    TKxFieldDef def;
    def.Name = QString::fromLatin1(nome);
    def.DataType = tipo;
    def.Size = tamanho;
    def.Required = requerido;
    if (tipo == ftBCD)
        def.Precision = 18;
    dados.FieldDefs().append(def);
}

TKxField* F(TKxDataSet& dados, const char* campo)
{
    return dados.FieldByName(QString::fromLatin1(campo));
}

TKxDecimal Dec(TKxDataSet& dados, const char* campo)
{
    return F(dados, campo)->AsBCD();
}

// Rescales to kDecimais before storing, so every quantity field holds the same scale, e.g. 2.5 is
// stored as 2.500000.
void SetDec(TKxDataSet& dados, const char* campo, const TKxDecimal& valor)
{
    F(dados, campo)->SetAsBCD(valor.Rescaled(kDecimais));
}

// Converts a query value: a TKxDecimal passes through unchanged, a null or invalid value gives a
// default TKxDecimal (the value the code compares against as zero), and anything else goes through
// double and is cut to six places.
TKxDecimal DecimalDe(const QVariant& valor)
{
    if (valor.metaType() == QMetaType::fromType<TKxDecimal>())
        return valor.value<TKxDecimal>();
    if (valor.isNull() || !valor.isValid())
        return TKxDecimal();
    return TKxDecimal::FromDouble(valor.toDouble(), kDecimais);
}

// Accepts a TKxTimeStamp or a QDateTime and keeps only the date; any other value goes through
// QVariant::toDate, which yields an invalid date when it cannot convert.
QDate DataDe(const QVariant& valor)
{
    if (valor.metaType() == QMetaType::fromType<TKxTimeStamp>())
        return valor.value<TKxTimeStamp>().Date();
    if (valor.canConvert<QDateTime>() && valor.metaType() == QMetaType::fromType<QDateTime>())
        return valor.toDateTime().date();
    return valor.toDate();
}

bool Editando(TKxDataSet& dados)
{
    return dados.State() == dsEdit || dados.State() == dsInsert;
}

// Edit is only called when the record is not already being edited or inserted, so a pending insert
// or edit is kept and posted later by the caller.
void Edita(TKxDataSet& dados)
{
    if (!Editando(dados))
        dados.Edit();
}

// Keeps a table's position and its controls, restored however the walk ends.
class TPosicao final {
public:
    // The bookmark is taken before controls are disabled, so the destructor can return to the
    // record that was current when the walk began.
    explicit TPosicao(TKxDataSet& dados)
        : m_dados(dados)
        , m_marca(dados.GetBookmark())
    {
        m_dados.DisableControls();
    }
    // The bookmark is only followed while the table still finds it valid, e.g. after a range
    // change; controls are re-enabled in any case, also when an exception unwinds.
    ~TPosicao()
    {
        if (m_marca && m_dados.BookmarkValid(m_marca))
            m_dados.GotoBookmark(m_marca);
        m_dados.EnableControls();
    }
    TPosicao(const TPosicao&) = delete;
    TPosicao& operator=(const TPosicao&) = delete;

private:
    // Reference to a table owned elsewhere; the guard must not outlive it.
    TKxDataSet& m_dados;
    TKxBookmark m_marca;
};

} // namespace pedidocompraatendimento

namespace pca = pedidocompraatendimento;

const QString TPedidoCompraAtendimentoHandle::MsgClienteNaoInformado = QStringLiteral("-Cliente não Informado!");

// Builds the three tables. Items are indexed by order then item number, so a range on the first
// index field limits them to one order. Schedule rows are indexed by item then date, so a range
// limits them to one item and the rows are walked in date order, which ConsomeProgramacao relies
// on.
TPedidoCompraAtendimentoHandle::TPedidoCompraAtendimentoHandle()
    : m_pedidos(std::make_unique<TKxDataSet>())
    , m_itens(std::make_unique<TKxDataSet>())
    , m_programacao(std::make_unique<TKxDataSet>())
    , m_paraNota(std::make_unique<TPedidoCompraAtendimentoParaNotaHandle>())
{
    TKxDataSet& p = *m_pedidos;
    pca::Campo(p, "pk_pedidoNota", ftLargeint);
    pca::Campo(p, "dataGeracao", ftTimeStamp);
    pca::Campo(p, "TotalGeral", ftBCD, 4);
    pca::Campo(p, "numero", ftString, 20);
    pca::Campo(p, "pk_cliFor", ftLargeint);
    pca::Campo(p, "nome", ftString, 100);
    pca::Campo(p, "StatusDescricao", ftString, 60);
    pca::Campo(p, "desdobramentoIPI", ftString, 1);
    pca::Campo(p, "fk_condPagto", ftInteger);
    pca::Campo(p, "fk_condPagtoEspec", ftInteger);
    pca::Campo(p, "fk_operNota", ftInteger);
    pca::Campo(p, "tipoFrete", ftString, 1);
    pca::Campo(p, "fk_transp", ftLargeint);
    pca::Campo(p, "fk_transpRedesp", ftLargeint);
    pca::Campo(p, "percDesconto", ftBCD, 4);
    pca::Campo(p, "SLOT", ftString, 15);
    pca::Campo(p, "Agrupado", ftString, 1);
    p.CreateDataSet();

    TKxDataSet& i = *m_itens;
    pca::Campo(i, "fk_pedidoNota", ftLargeint, 0, true);
    pca::Campo(i, "fk_itemPedidoNota", ftLargeint, 0, true);
    pca::Campo(i, "fk_produto", ftString, 30);
    pca::Campo(i, "fk_LocalEstoque", ftInteger);
    pca::Campo(i, "numeroItem", ftInteger);
    pca::Campo(i, "descricao", ftString, 1000);
    pca::Campo(i, "quantidade", ftBCD, pca::kDecimais);
    pca::Campo(i, "fk_unidadeFisica", ftString, 5);
    pca::Campo(i, "fk_unidadeFisicaEstoque", ftString, 5);
    pca::Campo(i, "vlrUnitario", ftBCD, pca::kDecimais);
    pca::Campo(i, "quantAtendida", ftBCD, pca::kDecimais);
    pca::Campo(i, "quantPendente", ftBCD, pca::kDecimais);
    pca::Campo(i, "quantProgramada", ftBCD, pca::kDecimais);
    pca::Campo(i, "quantNecessaria", ftBCD, pca::kDecimais);
    pca::Campo(i, "quantAtender", ftBCD, pca::kDecimais);
    pca::Campo(i, "quantAtendidaEst", ftBCD, pca::kDecimais);
    pca::Campo(i, "quantConvertida", ftBCD, pca::kDecimais);
    pca::Campo(i, "quantConvertidaCalc", ftBCD, pca::kDecimais);
    pca::Campo(i, "Servico", ftBoolean);
    pca::Campo(i, "CodigoAlternativo", ftString, 60);
    i.CreateDataSet();
    i.SetIndexFields(QStringLiteral("fk_pedidoNota;numeroItem"));

    TKxDataSet& s = *m_programacao;
    pca::Campo(s, "fk_itemPedidoNota", ftLargeint);
    pca::Campo(s, "quantidade", ftBCD, pca::kDecimais);
    pca::Campo(s, "quantidadeEntregue", ftBCD, pca::kDecimais);
    pca::Campo(s, "quantidadeAtual", ftBCD, pca::kDecimais);
    pca::Campo(s, "quantidadePendente", ftBCD, pca::kDecimais);
    pca::Campo(s, "quantidadePendenteReal", ftBCD, pca::kDecimais);
    pca::Campo(s, "data", ftDate);
    s.CreateDataSet();
    s.SetIndexFields(QStringLiteral("fk_itemPedidoNota;data"));

    // The hooks chain master and detail: moving to another order re-limits the items, which in
    // turn re-limits the schedule rows to the new current item.
    m_pedidos->AfterScroll = [this](TKxClientDataSet*) { RestringeItens(); };
    m_itens->AfterScroll = [this](TKxClientDataSet*) { RestringeProgramacao(); };
}

TPedidoCompraAtendimentoHandle::~TPedidoCompraAtendimentoHandle() = default;

// Keeps at most one supplier; calling with incluir false leaves the list empty, and Pesquisar then
// throws MsgClienteNaoInformado.
void TPedidoCompraAtendimentoHandle::AdicionaFornecedor(qint64 fornecedor, bool incluir)
{
    m_fornecedores.clear();
    if (incluir)
        m_fornecedores.append(fornecedor);
}

// The note generator's date limit follows this date only while the schedule is in use; otherwise
// it keeps the invalid date set by SetUsaProgramacao.
void TPedidoCompraAtendimentoHandle::SetDataProgramacao(const QDate& data)
{
    m_data = data;
    if (m_usaProgramacao)
        m_paraNota->SetDataLimite(data);
}

// Turning the schedule off passes an invalid QDate, which GeraPasse reads as no distribution over
// schedule rows.
void TPedidoCompraAtendimentoHandle::SetUsaProgramacao(bool usa)
{
    m_usaProgramacao = usa;
    m_paraNota->SetDataLimite(usa ? m_data : QDate());
}

// A miss stores 0, dropping any order picked earlier.
bool TPedidoCompraAtendimentoHandle::LocalizaPedidoEspecifico(const QString& numero)
{
    m_pedidoEspecifico = TPedidoEntradaDAO::PedidoPorNumero(numero, m_empresa);
    return m_pedidoEspecifico != 0;
}

TKxField* TPedidoCompraAtendimentoHandle::CampoItem(const QString& nome) const
{
    return m_itens->FieldByName(nome);
}

TKxField* TPedidoCompraAtendimentoHandle::CampoPedido(const QString& nome) const
{
    return m_pedidos->FieldByName(nome);
}

void TPedidoCompraAtendimentoHandle::LigaPedidos(TKxDataSource* fonte)
{
    fonte->SetDataSet(m_pedidos.get());
}

void TPedidoCompraAtendimentoHandle::LigaItens(TKxDataSource* fonte)
{
    fonte->SetDataSet(m_itens.get());
}

void TPedidoCompraAtendimentoHandle::LigaProgramacao(TKxDataSource* fonte)
{
    fonte->SetDataSet(m_programacao.get());
}

// With no orders loaded -1 is used as the key, so the items get a range on that value instead of
// keeping the previous order's. The range is only reset when it differs, and the schedule rows are
// then limited to the item now current.
void TPedidoCompraAtendimentoHandle::RestringeItens()
{
    const qint64 pedido =
        m_pedidos->IsEmpty() ? -1 : pca::F(*m_pedidos, "pk_pedidoNota")->AsLargeInt();
    if (!m_itens->RangeIs({pedido}))
        m_itens->SetRange({pedido}, {pedido});
    m_itens->First();
    RestringeProgramacao();
}

// Same as RestringeItens one level down: -1 when the items table is empty, otherwise the current
// item's key.
void TPedidoCompraAtendimentoHandle::RestringeProgramacao()
{
    const qint64 item = m_itens->IsEmpty() ? -1 : pca::F(*m_itens, "fk_itemPedidoNota")->AsLargeInt();
    if (!m_programacao->RangeIs({item}))
        m_programacao->SetRange({item}, {item});
}

// All three tables are emptied before the supplier check, so a refused search also leaves the
// screen empty. Ranges are lifted first so the items and schedule rows of every order are removed.
void TPedidoCompraAtendimentoHandle::Pesquisar()
{
    m_itens->CancelRange();
    m_itens->EmptyDataSet();
    m_programacao->CancelRange();
    m_programacao->EmptyDataSet();
    m_pedidos->EmptyDataSet();
    if (m_fornecedores.isEmpty())
        throw EKxError(MsgClienteNaoInformado);

    const TSqlComando comando =
        TPedidoEntradaDAO::SqlPedidosProgramados(m_empresa, m_fornecedores, m_data, m_pedidoEspecifico);
    const QVector<kxsql::TRow> linhas = kxsql::Select(GetDefaultConnection(), comando.Sql, comando.Params);

    TKxDataSet& p = *m_pedidos;
    // Controls stay disabled while rows are appended and are re-enabled in reverse order both on
    // success and before rethrowing.
    p.DisableControls();
    m_itens->DisableControls();
    m_programacao->DisableControls();
    const auto reabilita = [&] {
        m_programacao->EnableControls();
        m_itens->EnableControls();
        p.EnableControls();
    };
    try {
        // One wait step per order row returned by the query.
        TKxWaitGuard espera(QStringLiteral("Aguarde Pesquisando Pedidos..."), int(linhas.size()));
        for (const kxsql::TRow& linha : linhas) {
            KxWaitStep();
            p.Append();
            pca::F(p, "pk_pedidoNota")->SetAsLargeInt(kxsql::Key(linha[0]));
            // Only the date of the generation value is kept, at midnight.
            pca::F(p, "dataGeracao")->SetAsDateTime(QDateTime(pca::DataDe(linha[1]), QTime()));
            pca::F(p, "TotalGeral")->SetAsBCD(pca::DecimalDe(linha[2]).Rescaled(4));
            pca::F(p, "numero")->SetAsString(kxsql::Text(linha[3]).trimmed());
            pca::F(p, "pk_cliFor")->SetAsLargeInt(kxsql::Key(linha[4]));
            pca::F(p, "nome")->SetAsString(kxsql::Text(linha[5]).trimmed());
            pca::F(p, "StatusDescricao")->SetAsString(kxsql::Text(linha[6]).trimmed());
            pca::F(p, "desdobramentoIPI")->SetAsString(kxsql::Text(linha[7]).trimmed());
            pca::F(p, "fk_condPagto")->SetAsInteger(int(kxsql::Key(linha[8])));
            const int especial = int(kxsql::Key(linha[9]));
            pca::F(p, "fk_condPagtoEspec")->SetAsInteger(especial);
            pca::F(p, "fk_operNota")->SetAsInteger(int(kxsql::Key(linha[10])));
            pca::F(p, "tipoFrete")->SetAsString(kxsql::Text(linha[11]).trimmed());
            pca::F(p, "fk_transp")->SetAsLargeInt(kxsql::Key(linha[12]));
            pca::F(p, "fk_transpRedesp")->SetAsLargeInt(kxsql::Key(linha[13]));
            pca::F(p, "percDesconto")->SetAsBCD(pca::DecimalDe(linha[14]).Rescaled(4));
            // Every loaded order starts with the same status text.
            pca::F(p, "SLOT")->SetAsString(QStringLiteral("NÃO ATENDIDO"));
            // Special payment condition 5 marks the order "N", anything else "A"; the note
            // generator builds the "N" rows and the "A" rows in separate passes.
            pca::F(p, "Agrupado")->SetAsString(especial == 5 ? QStringLiteral("N") : QStringLiteral("A"));
            p.Post();
            // Each order's items and schedule rows are loaded right after the order is posted.
            CarregaItens(kxsql::Key(linha[0]));
        }
        espera.Hide();
        // In automatic mode every item of every order goes through the over-receipt check once the
        // load is complete; afterwards the first order and its items become current.
        if (m_automatico)
            TentaAtenderTodos();
        p.First();
        RestringeItens();
    } catch (...) {
        reabilita();
        throw;
    }
    reabilita();
}

// Loads one order's open items and schedule rows with two queries, plus one product lookup per
// item. quantProgramada is the item's total still open on its schedule rows, e.g. rows 10 with 4
// delivered and 5 with 0 give 11. quantPendente is quantity minus invoiced, rounded by
// RoundQuantity, e.g. 100 - 30 = 70. The typed and converted quantities start at zero.
void TPedidoCompraAtendimentoHandle::CarregaItens(qint64 pedido)
{
    const TSqlComando itens = TPedidoEntradaDAO::SqlItensProgramados(pedido, m_data);
    const TSqlComando programacao = TPedidoEntradaDAO::SqlProgramacoesAbertas(pedido, m_data);
    TKxConnection* conexao = GetDefaultConnection();
    const QVector<kxsql::TRow> linhasItens = kxsql::Select(conexao, itens.Sql, itens.Params);
    const QVector<kxsql::TRow> linhasProgramacao = kxsql::Select(conexao, programacao.Sql, programacao.Params);
    TKxDataSet& i = *m_itens;
    TKxDataSet& s = *m_programacao;
    for (const kxsql::TRow& linha : linhasItens) {
        const qint64 chave = kxsql::Key(linha[0]);
        const QString produto = kxsql::Text(linha[1]).trimmed();
        const TKxDecimal quantidade = pca::DecimalDe(linha[5]);
        const TKxDecimal faturada = pca::DecimalDe(linha[8]);
        TKxDecimal programada;
        // The schedule query's rows are scanned in full for each item, matching on the item key in
        // the first column.
        for (const kxsql::TRow& prog : linhasProgramacao)
            if (kxsql::Key(prog[0]) == chave)
                programada += pca::DecimalDe(prog[1]) - pca::DecimalDe(prog[2]);
        const QVector<kxsql::TRow> dadosProduto =
            kxsql::Select(conexao,
                          QStringLiteral("SELECT PRODUTOSERVICO, CODIGOALTERNATIVO FROM FATPRODUTO "
                                         "WHERE PK_PRODUTO = :P"),
                          {{QStringLiteral("P"), produto}});
        i.Append();
        pca::F(i, "fk_pedidoNota")->SetAsLargeInt(pedido);
        pca::F(i, "fk_itemPedidoNota")->SetAsLargeInt(chave);
        pca::F(i, "fk_produto")->SetAsString(produto);
        pca::F(i, "numeroItem")->SetAsInteger(int(kxsql::Key(linha[2])));
        pca::F(i, "descricao")->SetAsString(kxsql::Text(linha[3]));
        pca::SetDec(i, "quantidade", quantidade);
        pca::F(i, "fk_unidadeFisica")->SetAsString(kxsql::Text(linha[6]).trimmed());
        pca::F(i, "fk_unidadeFisicaEstoque")->SetAsString(kxsql::Text(linha[10]).trimmed());
        pca::SetDec(i, "vlrUnitario", pca::DecimalDe(linha[7]));
        pca::SetDec(i, "quantAtendida", faturada);
        // quantNecessaria starts equal to quantProgramada.
        pca::SetDec(i, "quantPendente", RoundQuantity(quantidade - faturada));
        pca::SetDec(i, "quantProgramada", programada);
        pca::SetDec(i, "quantNecessaria", programada);
        pca::SetDec(i, "quantAtender", TKxDecimal());
        pca::SetDec(i, "quantAtendidaEst", TKxDecimal());
        pca::SetDec(i, "quantConvertida", TKxDecimal());
        pca::SetDec(i, "quantConvertidaCalc", TKxDecimal());
        pca::F(i, "fk_LocalEstoque")
            ->SetAsInteger(TEstoque::LocalEstoqueOperacao(int(kxsql::Key(linha[9])), QStringLiteral("E")));
        // Servico is true only when the product was found and its first column reads "S"; an
        // unknown product gives false and an empty alternative code.
        pca::F(i, "Servico")
            ->SetAsBoolean(!dadosProduto.isEmpty() && kxsql::Text(dadosProduto[0][0]).trimmed() == QLatin1String("S"));
        pca::F(i, "CodigoAlternativo")
            ->SetAsString(dadosProduto.isEmpty() ? QString() : kxsql::Text(dadosProduto[0][1]).trimmed());
        i.Post();

        // Schedule rows are added once per item key: when the schedule table already holds a row
        // for that key, the item's schedule rows are not appended again. Locate also moves the
        // schedule cursor.
        if (s.Locate(QStringLiteral("fk_itemPedidoNota"), chave))
            continue;
        for (const kxsql::TRow& prog : linhasProgramacao) {
            if (kxsql::Key(prog[0]) != chave)
                continue;
            const TKxDecimal programado = pca::DecimalDe(prog[1]);
            const TKxDecimal entregue = pca::DecimalDe(prog[2]);
            s.Append();
            pca::F(s, "fk_itemPedidoNota")->SetAsLargeInt(chave);
            pca::SetDec(s, "quantidade", programado);
            pca::SetDec(s, "quantidadeEntregue", entregue);
            // quantidadeAtual and quantidadePendenteReal keep the values read from the database,
            // so ConsomeProgramacao can reset the working fields to them before each spread.
            pca::SetDec(s, "quantidadeAtual", entregue);
            pca::SetDec(s, "quantidadePendente", programado - entregue);
            pca::SetDec(s, "quantidadePendenteReal", programado - entregue);
            pca::F(s, "data")->SetAsDate(pca::DataDe(prog[3]));
            s.Post();
        }
    }
}

// Walks every order with its position kept by TPosicao, limits the items to that order and runs
// the over-receipt check on each item.
void TPedidoCompraAtendimentoHandle::TentaAtenderTodos()
{
    TKxDataSet& p = *m_pedidos;
    pca::TPosicao posicao(p);
    TKxWaitGuard espera(QStringLiteral("Aguarde Tentando Atender Pedidos ..."), p.RecordCount());
    for (p.First(); !p.Eof(); p.Next()) {
        KxWaitStep();
        RestringeItens();
        for (m_itens->First(); !m_itens->Eof(); m_itens->Next())
            ConfereQuantidadeAtender();
    }
}

// The configuration value is read on every call; only "1" allows receiving more than is pending.
// Otherwise a larger quantity is reset to zero, e.g. pending 70 and typed 80 gives 0. The item is
// posted even when nothing changed.
void TPedidoCompraAtendimentoHandle::ConfereQuantidadeAtender()
{
    TKxDataSet& i = *m_itens;
    if (i.IsEmpty())
        return;
    const bool permite =
        GetConfigGeral()->GetValue(QStringLiteral("PermiteRecebSupProgramado")).toString().trimmed() ==
        QLatin1String("1");
    pca::Edita(i);
    if (!permite && pca::Dec(i, "quantAtender") > pca::Dec(i, "quantPendente"))
        pca::SetDec(i, "quantAtender", TKxDecimal());
    i.Post();
}

// Works only on the current item's rows, after RestringeProgramacao. The first walk puts every row
// back to its database values, so repeated calls do not pile up. The second walk, in date order,
// skips rows with nothing pending; each row takes the smaller of its pending quantity and what is
// left, and the last row takes all that is left. E.g. rows pending 4 and 5 with quantity 12: the
// first takes 4 and the last takes 8, leaving it at -3 pending. A last row with nothing pending is
// skipped too, and the remainder then stays unplaced.
void TPedidoCompraAtendimentoHandle::ConsomeProgramacao(const TKxDecimal& quantidade)
{
    TKxDataSet& s = *m_programacao;
    RestringeProgramacao();
    s.DisableControls();
    try {
        for (s.First(); !s.Eof(); s.Next()) {
            s.Edit();
            pca::SetDec(s, "quantidadeEntregue", pca::Dec(s, "quantidadeAtual"));
            pca::SetDec(s, "quantidadePendente", pca::Dec(s, "quantidadePendenteReal"));
            s.Post();
        }
        // With a zero quantity the second walk does not start, so the call only resets the rows.
        TKxDecimal atendido;
        const int total = s.RecordCount();
        int posicao = 0;
        for (s.First(); !s.Eof() && atendido < quantidade; s.Next()) {
            ++posicao;
            const TKxDecimal pendente = pca::Dec(s, "quantidadePendente");
            if (pendente <= TKxDecimal())
                continue;
            TKxDecimal parte = quantidade - atendido;
            if (pendente < parte && posicao < total)
                parte = pendente;
            s.Edit();
            pca::SetDec(s, "quantidadeEntregue", pca::Dec(s, "quantidadeEntregue") + parte);
            pca::SetDec(s, "quantidadePendente", pca::Dec(s, "quantidade") - pca::Dec(s, "quantidadeEntregue"));
            s.Post();
            atendido += parte;
        }
        // The cursor is left on the item's first schedule row.
        s.First();
    } catch (...) {
        s.EnableControls();
        throw;
    }
    s.EnableControls();
}

// Converts quantAtender from the item's unit to the stock unit of its product. Both converted
// fields get the same value; GerarNotas passes quantConvertida as QuantConvertida and
// quantConvertidaCalc as QuantConvertidaReal.
void TPedidoCompraAtendimentoHandle::ConverteQuantidadeItem()
{
    TKxDataSet& i = *m_itens;
    if (i.IsEmpty())
        return;
    const TKxDecimal convertida =
        ConverteQuantidadeUnidade(pca::F(i, "fk_produto")->AsString(), pca::F(i, "fk_unidadeFisica")->AsString(),
                                  false, pca::Dec(i, "quantAtender"));
    pca::Edita(i);
    pca::SetDec(i, "quantConvertida", convertida);
    pca::SetDec(i, "quantConvertidaCalc", convertida);
    i.Post();
}

// Runs over the items in the current range, i.e. the current order, with the item position kept by
// TPosicao. Each item gets its scheduled quantity, spreads it over its schedule rows and converts
// it; the over-receipt check is not run here.
void TPedidoCompraAtendimentoHandle::AtendeAutomaticamente()
{
    TKxDataSet& i = *m_itens;
    pca::TPosicao posicao(i);
    for (i.First(); !i.Eof(); i.Next()) {
        RestringeProgramacao();
        pca::Edita(i);
        pca::SetDec(i, "quantAtender", pca::Dec(i, "quantProgramada"));
        i.Post();
        ConsomeProgramacao(pca::Dec(i, "quantAtender"));
        ConverteQuantidadeItem();
    }
}

// Items are found by number within the current range, so XML items of other numbers are skipped.
// The unit is only replaced when the XML gives one, and the conversion then uses it. The check may
// zero the quantity, and the schedule is spread with what remains.
void TPedidoCompraAtendimentoHandle::AplicaXml(const TAtendimentoPedidoCompraXml& xml)
{
    TKxDataSet& i = *m_itens;
    for (const TItemXml& item : xml.Itens) {
        if (!i.Locate(QStringLiteral("numeroItem"), item.NumeroItem))
            continue;
        RestringeProgramacao();
        pca::Edita(i);
        if (!item.Unidade.isEmpty())
            pca::F(i, "fk_unidadeFisica")->SetAsString(item.Unidade);
        pca::SetDec(i, "vlrUnitario", item.ValorUnitario);
        pca::SetDec(i, "quantAtender", item.Quantidade);
        i.Post();
        ConfereQuantidadeAtender();
        ConsomeProgramacao(pca::Dec(i, "quantAtender"));
        ConverteQuantidadeItem();
    }
    // The first item becomes current once the XML has been applied.
    i.First();
}

// Posts any pending edit, then lifts the items range to look through every order's items for a
// positive quantAtender. Afterwards the range is set back to the current order and the item that
// was current is located again; -1 stands for no order or no item.
bool TPedidoCompraAtendimentoHandle::ExisteItemAtender()
{
    GravaItem();
    TKxDataSet& i = *m_itens;
    const qint64 pedido = m_pedidos->IsEmpty() ? -1 : pca::F(*m_pedidos, "pk_pedidoNota")->AsLargeInt();
    const qint64 item = i.IsEmpty() ? -1 : pca::F(i, "fk_itemPedidoNota")->AsLargeInt();
    i.DisableControls();
    i.CancelRange();
    bool existe = false;
    for (i.First(); !i.Eof() && !existe; i.Next())
        existe = pca::Dec(i, "quantAtender") > TKxDecimal();
    i.SetRange({pedido}, {pedido});
    i.Locate(QStringLiteral("fk_itemPedidoNota"), item);
    i.EnableControls();
    return existe;
}

void TPedidoCompraAtendimentoHandle::GravaItem()
{
    if (pca::Editando(*m_itens))
        m_itens->Post();
}

// Posts any pending item, empties the generator's rows and walks every order, and within it every
// item with a positive quantAtender. Each row carries its order's header fields next to the item's
// quantities and price, so the generator can group by them.
void TPedidoCompraAtendimentoHandle::GerarNotas(const QString& serie)
{
    GravaItem();
    TKxDataSet& p = *m_pedidos;
    TKxDataSet& i = *m_itens;
    TPedidoCompraAtendimentoParaNotaHandle& paraNota = *m_paraNota;
    {
        pca::TPosicao posicao(p);
        TKxWaitGuard espera(QStringLiteral("Aguarde... computando items a faturar."), p.RecordCount());
        paraNota.LimpaItens();
        for (p.First(); !p.Eof(); p.Next()) {
            KxWaitStep();
            const qint64 pedido = pca::F(p, "pk_pedidoNota")->AsLargeInt();
            // The range set here overrides the one left by the scroll hook, so each order's own
            // items are walked.
            i.SetRange({pedido}, {pedido});
            for (i.First(); !i.Eof(); i.Next()) {
                if (pca::Dec(i, "quantAtender") <= TKxDecimal())
                    continue;
                KxWaitStep();
                TPedidoCompraAtendimentoParaNotaHandle::TLinha linha;
                linha.Agrupar = pca::F(p, "Agrupado")->AsString();
                linha.fk_clifor = pca::F(p, "pk_cliFor")->AsLargeInt();
                linha.percDesconto = pca::Dec(p, "percDesconto");
                linha.fk_condPagto = pca::F(p, "fk_condPagto")->AsInteger();
                linha.fk_condPagtoEspec = pca::F(p, "fk_condPagtoEspec")->AsInteger();
                linha.DesdobramentoIPI = pca::F(p, "desdobramentoIPI")->AsString();
                linha.fk_operNota = pca::F(p, "fk_operNota")->AsInteger();
                linha.tipoFrete = pca::F(p, "tipoFrete")->AsString();
                linha.fk_transp = pca::F(p, "fk_transp")->AsLargeInt();
                linha.fk_transpRedesp = pca::F(p, "fk_transpRedesp")->AsLargeInt();
                linha.fk_PedidoNota = pedido;
                linha.fk_itemPedidoNota = pca::F(i, "fk_itemPedidoNota")->AsLargeInt();
                linha.QuantAtender = pca::Dec(i, "quantAtender");
                linha.QuantConvertida = pca::Dec(i, "quantConvertida");
                linha.QuantConvertidaReal = pca::Dec(i, "quantConvertidaCalc");
                linha.vlrUnitario = pca::Dec(i, "vlrUnitario");
                paraNota.AdicionaItem(linha);
            }
        }
    }
    // Re-limits the items to the order made current again by TPosicao.
    RestringeItens();
    paraNota.GerarNotas(serie, m_numeroNota, m_emissao, m_entrada);
}

// Notes are generated inside the transaction, and the commit only comes after every note has been
// applied with its schedule deliveries and origin updates. The excess schedule list is read once,
// after generation. When an XML was read, each note gets its key, its content and the import flag,
// set with validation suspended.
void TPedidoCompraAtendimentoHandle::GravaNotas(const QString& serie, const TAtendimentoPedidoCompraXml* xml)
{
    TKxTransacao transacao;
    GerarNotas(serie);
    TPedidoCompraAtendimentoParaNotaHandle& paraNota = *m_paraNota;
    const TProgExcedenteList excedentes = paraNota.ProgramacoesExcedentes();
    for (int indice = 0; indice < paraNota.QuantidadeNotas(); ++indice) {
        TNotaEntrada* nota = paraNota.Nota(indice);
        if (xml && xml->Carregado()) {
            TBusinessSemValidacao semValidacao(nota);
            if (!nota->IsEditing())
                nota->Edit();
            nota->SetFieldAsString(TNota::Id_Nfe, xml->Chave);
            nota->SetFieldAsString(TNota::XMLNFe, QString::fromUtf8(xml->Conteudo));
            nota->SetFieldAsString(TNotaEntrada::ImportXml, QStringLiteral("1"));
            nota->Post();
        }
        // Each note is applied before its schedule deliveries and origins are updated from it.
        nota->ApplyUpdates(0);
        TPedidoEntradaHandle::AtualizaEntregasNota(*nota, excedentes);
        TPedidoEntradaHandle::AtualizaOrigens(*nota, false);
    }
    transacao.Commit();
}

// For every link between this note's items and schedule rows, the delivered quantity goes back to
// the schedule row: an excess row also loses the same quantity, while any other row gets
// finalizado '0'. The note then gets status 5, and its origins are updated with the cancel flag
// set. All of this is committed together.
void TPedidoCompraAtendimentoHandle::CancelaNota(qint64 chave)
{
    TKxTransacao transacao;
    TKxConnection* conexao = GetDefaultConnection();
    const QVector<kxsql::TRow> links = kxsql::Select(
        conexao,
        QStringLiteral("SELECT l.fk_itemProgramacaoEntrega, l.quantEntregue, COALESCE(ipe.excedente, '0') "
                       "FROM ItemProgEntregaNotaLink l "
                       "INNER JOIN ItemPedidoNota inn ON (inn.pk_itemPedidoNota = l.fk_itemNota) "
                       "INNER JOIN ItemProgramacaoEntrega ipe "
                       "ON (ipe.pk_itemProgramacaoEntrega = l.fk_itemProgramacaoEntrega) "
                       "WHERE inn.fk_pedidoNota = :NOTA"),
        {{QStringLiteral("NOTA"), chave}});
    for (const kxsql::TRow& link : links) {
        // A row made only for this note's excess shrinks with its delivery.
        const bool excedente = kxsql::Text(link[2]).trimmed() == QLatin1String("1");
        kxsql::Exec(conexao,
                    excedente ? QStringLiteral("UPDATE ItemProgramacaoEntrega SET quantEntregue = quantEntregue - :Q, "
                                               "quantidade = quantidade - :Q WHERE pk_itemProgramacaoEntrega = :L")
                              : QStringLiteral("UPDATE ItemProgramacaoEntrega SET quantEntregue = quantEntregue - :Q, "
                                               "finalizado = '0' WHERE pk_itemProgramacaoEntrega = :L"),
                    {{QStringLiteral("Q"), link[1]}, {QStringLiteral("L"), link[0]}});
    }
    kxsql::Exec(conexao, QStringLiteral("UPDATE NotaEntrada SET fk_NotaEntradaStatus = 5 WHERE pk_pedidoNota = :NOTA"),
                {{QStringLiteral("NOTA"), chave}});
    TNotaEntrada nota;
    // Origins are only updated when the note loads and has data.
    if (nota.LoadByPk(chave) && !nota.IsEmpty())
        TPedidoEntradaHandle::AtualizaOrigens(nota, true);
    transacao.Commit();
}
