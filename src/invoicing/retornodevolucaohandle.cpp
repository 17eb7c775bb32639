/*
 * Drives a return wizard: it loads outgoing notes and their items into in-memory grids, takes a
 * quantity to return per item, and builds an incoming note in memory with one generated item per
 * returned quantity, each linked back to its source item. Scrolling the notes grid narrows the
 * items grid to that note through a range; generation drops the range to walk all loaded items and
 * puts it back afterwards. The note and its transaction are made on first need, and a second
 * generation first deletes, by recorded keys, what the previous one added. GravaNota posts and
 * applies the note, fills the source NF-e key and commits; a failure while saving, or
 * AbandonaNota, rolls the transaction back. The remaining methods answer the wizard's lookups: SQL
 * commands, stock balance, order links and single-column queries.
 */
#include "retornodevolucaohandle.h"

#include "notaentradafacade.h"
#include "notahandle.h"

#include "businessguards.h"
#include "cliforgeneric.h"
#include "estoque.h"
#include "formulafiscal.h"
#include "itemcentrocusto.h"
#include "itemnota.h"
#include "itemnotaentrada.h"
#include "itemnotalink.h"
#include "itempedidonotalink.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "macrooperfisicaempresafacade.h"
#include "notaentrada.h"
#include "notaentradadao.h"
#include "notalink.h"
#include "nfespedhandle.h"
#include "notasaida.h"
#include "opernota.h"
#include "operfisica.h"
#include "operfisicaestoque.h"
#include "pedidonotamensagem.h"
#include "pedidosaidadao.h"
#include "produto.h"
#include "runtimesession.h"
#include "session.h"
#include "erpinfo.h"
#include "ocorrenciamanager.h"
#include "itempedido.h"
#include "itempedidosaida.h"
#include "itemprogramacaoentrega.h"
#include "pedidoentrada.h"
#include "pedidoentradahandle.h"
#include "pedidosaida.h"
#include "pedidosaidahandle.h"

#include <QDateTime>
#include <QStringList>

#include <map>

namespace retornodevolucao {

// Scale of every quantity and price field in the items grid, and of the fallback conversion in
// DecimalDe.
constexpr int kDecimais = 6;

// Appends one field definition; it must run before CreateDataSet, which builds the set from the
// definitions. Every BCD field gets precision 18, and its size is used as the scale.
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

// Field lookup by a Latin-1 literal name; the result is used without a null check, so callers must
// pass a name that Campo defined.
TKxField* F(TKxDataSet& dados, const char* campo)
{
    return dados.FieldByName(QString::fromLatin1(campo));
}

// Converts a query value to an exact decimal. A value that is already a decimal is returned as is,
// and null or invalid gives a default decimal. Anything else is parsed from its text first, so
// "12.345" stays exact; only text that does not parse goes through double, rounded to kDecimais
// places.
TKxDecimal DecimalDe(const QVariant& valor)
{
    if (valor.metaType() == QMetaType::fromType<TKxDecimal>())
        return valor.value<TKxDecimal>();
    if (valor.isNull() || !valor.isValid())
        return TKxDecimal();
    TKxDecimal decimal;
    if (!TKxDecimal::TryParse(valor.toString(), &decimal))
        decimal = TKxDecimal::FromDouble(valor.toDouble(), kDecimais);
    return decimal;
}

// Accepts the three shapes a date column can arrive in and drops any time part, so later code
// compares and formats dates only.
QDate DataDe(const QVariant& valor)
{
    if (valor.metaType() == QMetaType::fromType<TKxTimeStamp>())
        return valor.value<TKxTimeStamp>().Date();
    if (valor.metaType() == QMetaType::fromType<QDateTime>())
        return valor.toDateTime().date();
    return valor.toDate();
}

QVector<kxsql::TRow> Select(const TSqlComando& comando)
{
    return kxsql::Select(GetDefaultConnection(), comando.Sql, comando.Params);
}

// True while a record is being edited or inserted; callers use it to choose between calling Edit
// and posting what is pending.
bool Editando(TKxDataSet& dados)
{
    return dados.State() == dsEdit || dados.State() == dsInsert;
}

void Edita(TBusiness* objeto)
{
    if (!objeto->IsEditing())
        objeto->Edit();
}

// The controls of a set stay quiet while the guard lives.
class TSemControles final {
public:
    // Controls are disabled for each set, in the order given, for as long as the guard lives, so
    // loops that move the cursor do not repaint the grids on every record.
    explicit TSemControles(std::initializer_list<TKxDataSet*> conjuntos) : m_conjuntos(conjuntos)
    {
        for (TKxDataSet* dados : m_conjuntos)
            dados->DisableControls();
    }
    // On leaving, each non-empty set is moved back to its first record before its controls come
    // back on. An error from First is swallowed so that EnableControls still runs, since the
    // destructor may be running while an exception unwinds.
    ~TSemControles()
    {
        for (TKxDataSet* dados : m_conjuntos) {
            try {
                if (!dados->IsEmpty())
                    dados->First();
            } catch (...) {
            }
            dados->EnableControls();
        }
    }
    TSemControles(const TSemControles&) = delete;
    TSemControles& operator=(const TSemControles&) = delete;

private:
    QVector<TKxDataSet*> m_conjuntos;
};

// Reads one column of the formula's FATMACRO row. An empty or blank formula, and a formula without
// a row, both give an empty string, which callers treat as "no value". The column name goes into
// the SQL text, so it has to be a real column name; the formula key goes in as a parameter.
QString Macro(const QString& formula, const char* coluna)
{
    if (formula.trimmed().isEmpty())
        return QString();
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(),
                      QStringLiteral("SELECT %1 FROM FATMACRO WHERE PK_MACRO = :M").arg(QString::fromLatin1(coluna)),
                      {{QStringLiteral("M"), formula.trimmed()}});
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]).trimmed();
}

// Joins keys with commas and no spaces: {12, 7} becomes "12,7", and an empty vector gives an empty
// string, so callers check for emptiness before querying with the result.
QString ListaChaves(const QVector<qint64>& chaves)
{
    QStringList partes;
    for (qint64 chave : chaves)
        partes << QString::number(chave);
    return partes.join(QLatin1Char(','));
}

// Company of the logged-in session; in transfer mode it is the receiving company, as opposed to
// Empresa, which is the issuing one.
int EmpresaSessao()
{
    return RunTimeSession()->GetERPInfo()->IdEmpresa;
}

} // namespace retornodevolucao

namespace rd = retornodevolucao;

const QString TRetornoDevolucaoHandle::MsgOperacaoCancelada = QStringLiteral("-Operação Cancelada.");
const QString TRetornoDevolucaoHandle::MsgTitulosBaixados =
    QStringLiteral("Atenção existem Titulos Baixados no Financeiro, Deseja continuar?");
// The "%s" is not a printf slot: GeraOcorrenciaTitulos replaces it with QString::replace.
const QString TRetornoDevolucaoHandle::MsgOcorrencia =
    QStringLiteral("Nota(s) devolvida(s) referente(s) aos Titulos a Rebecer: %s");

TRetornoDevolucaoHandle::TRetornoDevolucaoHandle()
    : m_notas(std::make_unique<TKxDataSet>())
    , m_itens(std::make_unique<TKxDataSet>())
    , m_geradas(std::make_unique<TKxDataSet>())
{
    // Columns of the notes grid, filled in CarregaNotas from query columns 0 to 10 in this order,
    // except TotalGeral.
    TKxDataSet& n = *m_notas;
    rd::Campo(n, "pk_pedidoNota", ftLargeint);
    rd::Campo(n, "numero", ftString, 20);
    rd::Campo(n, "fk_operNota", ftInteger);
    rd::Campo(n, "tipoFrete", ftString, 1);
    rd::Campo(n, "fk_transp", ftLargeint);
    rd::Campo(n, "fk_transpRedesp", ftLargeint);
    rd::Campo(n, "percDesconto", ftBCD, 4);
    rd::Campo(n, "dataGeracao", ftTimeStamp);
    rd::Campo(n, "pk_cliFor", ftLargeint);
    rd::Campo(n, "nome", ftString, 100);
    rd::Campo(n, "StatusDescricao", ftString, 60);
    // The grid's "Total Pedido": the query brings none, the column stays empty.
    rd::Campo(n, "TotalGeral", ftBCD, 4);
    n.CreateDataSet();

    // Columns of the items grid. qtdDevolver and MaterialTransformado are the user's inputs; the
    // rest come from the items query.
    TKxDataSet& i = *m_itens;
    rd::Campo(i, "fk_produto", ftString, 30);
    rd::Campo(i, "pk_pedidoNota", ftLargeint);
    rd::Campo(i, "numeroItem", ftInteger);
    rd::Campo(i, "descricao", ftString, 1000);
    rd::Campo(i, "quantidade", ftBCD, rd::kDecimais);
    rd::Campo(i, "vlrUnitario", ftBCD, rd::kDecimais);
    rd::Campo(i, "qtdDevolvida", ftBCD, rd::kDecimais);
    rd::Campo(i, "qtdDevolver", ftBCD, rd::kDecimais);
    rd::Campo(i, "pk_itemPedidoNota", ftLargeint);
    rd::Campo(i, "fk_unidadeFisica", ftString, 5);
    rd::Campo(i, "MaterialTransformado", ftBoolean);
    i.CreateDataSet();
    // The index on the note key is what lets RestringeItens show one note's items through
    // SetRange.
    i.SetIndexFields(QStringLiteral("pk_pedidoNota"));

    // Holds at most one row after GeraNotaEntrada: the generated note's key, number and client
    // name.
    TKxDataSet& g = *m_geradas;
    rd::Campo(g, "pk_pedidoNota", ftLargeint);
    rd::Campo(g, "Numero", ftString, 6);
    rd::Campo(g, "nome", ftString, 60);
    g.CreateDataSet();

    // Each move in the notes grid narrows the items grid to the note under the cursor.
    m_notas->AfterScroll = [this](TKxClientDataSet*) { RestringeItens(); };
}

TRetornoDevolucaoHandle::~TRetornoDevolucaoHandle()
{
    // A note still in memory drops its transaction with the handle.
    m_transacao.reset();
}

void TRetornoDevolucaoHandle::SetDataSourceNotas(TKxDataSource* fonte)
{
    fonte->SetDataSet(m_notas.get());
}

void TRetornoDevolucaoHandle::SetDataSourceItens(TKxDataSource* fonte)
{
    fonte->SetDataSet(m_itens.get());
}

void TRetornoDevolucaoHandle::SetDataSourceNotasGeradas(TKxDataSource* fonte)
{
    fonte->SetDataSet(m_geradas.get());
}

// A note key of -1 is used when the notes grid is empty, so the items grid is narrowed to that key
// instead of keeping the previous note's range. The range is set only when it changes, but the
// items cursor always goes back to the first row.
void TRetornoDevolucaoHandle::RestringeItens()
{
    const qint64 nota = m_notas->IsEmpty() ? -1 : rd::F(*m_notas, "pk_pedidoNota")->AsLargeInt();
    if (!m_itens->RangeIs({nota}))
        m_itens->SetRange({nota}, {nota});
    m_itens->First();
}

// Both grids are emptied before the guard is built. CancelRange comes first, so EmptyDataSet
// clears every item and not only those of the current note.
void TRetornoDevolucaoHandle::CarregaNotas()
{
    m_itens->CancelRange();
    m_itens->EmptyDataSet();
    m_notas->EmptyDataSet();
    rd::TSemControles semControles({m_notas.get(), m_itens.get()});

    // A trimmed value of "1" for the chosen operation turns on the filter's flag in the
    // return-notes query.
    m_beneficiamento = TPedidoSaidaDAO::GetBeneficiamento(Operacao).trimmed();
    QVector<kxsql::TRow> notas;
    // In transfer mode only the linked note is loaded, and its pk_cliFor (column 8) becomes the
    // client; no row sets Cliente to 0.
    if (Transferencia) {
        notas = rd::Select(TPedidoSaidaDAO::SqlNotaSaida(Empresa, NotaVinculada));
        Cliente = notas.isEmpty() ? 0 : kxsql::Key(notas[0][8]);
    } else {
        notas = rd::Select(TPedidoSaidaDAO::SqlNotasDevolucao(Empresa, Serie, DataInicial, DataFinal, OperacaoRealizar,
                                                              m_beneficiamento == QLatin1String("1"), Cliente));
    }

    TKxDataSet& n = *m_notas;
    TKxDataSet& i = *m_itens;
    TKxWaitGuard espera(QStringLiteral("Aguarde Pesquisando Notas..."), int(notas.size()));
    // One items query runs per note, so the number of queries grows with the number of notes
    // found.
    for (const kxsql::TRow& linha : notas) {
        KxWaitStep();
        const qint64 chave = kxsql::Key(linha[0]);
        n.Append();
        rd::F(n, "pk_pedidoNota")->SetAsLargeInt(chave);
        rd::F(n, "numero")->SetAsString(kxsql::Text(linha[1]).trimmed());
        rd::F(n, "fk_operNota")->SetAsInteger(int(kxsql::Key(linha[2])));
        rd::F(n, "tipoFrete")->SetAsString(kxsql::Text(linha[3]).trimmed());
        rd::F(n, "fk_transp")->SetAsLargeInt(kxsql::Key(linha[4]));
        rd::F(n, "fk_transpRedesp")->SetAsLargeInt(kxsql::Key(linha[5]));
        // Each decimal is rescaled to the scale its field was declared with: 4 for the discount,
        // kDecimais for the item values.
        rd::F(n, "percDesconto")->SetAsBCD(rd::DecimalDe(linha[6]).Rescaled(4));
        rd::F(n, "dataGeracao")->SetAsDateTime(QDateTime(rd::DataDe(linha[7]), QTime()));
        rd::F(n, "pk_cliFor")->SetAsLargeInt(kxsql::Key(linha[8]));
        rd::F(n, "nome")->SetAsString(kxsql::Text(linha[9]).trimmed());
        rd::F(n, "StatusDescricao")->SetAsString(kxsql::Text(linha[10]).trimmed());
        n.Post();
        for (const kxsql::TRow& item : rd::Select(TPedidoSaidaDAO::SqlItensNotaDevolucao(chave))) {
            i.Append();
            rd::F(i, "fk_produto")->SetAsString(kxsql::Text(item[0]).trimmed());
            rd::F(i, "numeroItem")->SetAsInteger(int(kxsql::Key(item[1])));
            rd::F(i, "pk_pedidoNota")->SetAsLargeInt(kxsql::Key(item[2]));
            rd::F(i, "descricao")->SetAsString(kxsql::Text(item[3]));
            rd::F(i, "quantidade")->SetAsBCD(rd::DecimalDe(item[4]).Rescaled(rd::kDecimais));
            rd::F(i, "vlrUnitario")->SetAsBCD(rd::DecimalDe(item[5]).Rescaled(rd::kDecimais));
            rd::F(i, "qtdDevolvida")->SetAsBCD(rd::DecimalDe(item[6]).Rescaled(rd::kDecimais));
            rd::F(i, "fk_unidadeFisica")->SetAsString(kxsql::Text(item[7]).trimmed());
            rd::F(i, "pk_itemPedidoNota")->SetAsLargeInt(kxsql::Key(item[8]));
            rd::F(i, "MaterialTransformado")->SetAsBoolean(false);
            // The quantity to return starts null, and GeraNotaEntrada skips null quantities, so an
            // item the user never touches adds nothing to the note.
            rd::F(i, "qtdDevolver")->Clear();
            i.Post();
        }
    }
    espera.Hide();
    // The range is applied explicitly after the cursor moves to the first note, because the loop
    // above filled the items with every note's rows.
    n.First();
    RestringeItens();
}

TKxField* TRetornoDevolucaoHandle::ItemFieldByName(const QString& nome) const
{
    return m_itens->FieldByName(nome);
}

// Works on the current item only. In charge-only mode nothing is checked, but a pending edit is
// still posted.
void TRetornoDevolucaoHandle::ValidaQtdDevolver()
{
    TKxDataSet& i = *m_itens;
    if (i.IsEmpty())
        return;
    if (OperacaoRealizar != OpSomenteCobranca) {
        // Exact decimals at the quantity mask: 0,125 pending lets 0,125 back, never 0,13.
        const TKxDecimal pendente = RoundQuantity(rd::F(i, "quantidade")->AsBCD() - rd::F(i, "qtdDevolvida")->AsBCD());
        const TKxDecimal devolver = RoundQuantity(rd::F(i, "qtdDevolver")->AsBCD());
        // A quantity above what is still pending is zeroed rather than cleared: with quantity 10
        // and 7 already returned, typing 4 leaves 0 in qtdDevolver.
        if (pendente < devolver) {
            if (!rd::Editando(i))
                i.Edit();
            rd::F(i, "qtdDevolver")->SetAsBCD(TKxDecimal().Rescaled(rd::kDecimais));
        }
    }
    // Posting here also saves an edit the grid left open when the quantity passed the check.
    if (rd::Editando(i))
        i.Post();
}

// Walks the records the items grid currently exposes and copies each one's full "quantidade" into
// qtdDevolver; no rounding or pending check is applied here.
void TRetornoDevolucaoHandle::AtenderTodos()
{
    TKxDataSet& i = *m_itens;
    rd::TSemControles semControles({&i});
    for (i.First(); !i.Eof(); i.Next()) {
        i.Edit();
        rd::F(i, "qtdDevolver")->SetAsBCD(rd::F(i, "quantidade")->AsBCD());
        i.Post();
    }
}

// Flags the current item; GeraItem reads the flag to choose the remittance formula and to
// distribute the referenced quantity.
void TRetornoDevolucaoHandle::SetMaterialTransformado(bool transformado)
{
    TKxDataSet& i = *m_itens;
    if (i.IsEmpty())
        return;
    if (!rd::Editando(i))
        i.Edit();
    rd::F(i, "MaterialTransformado")->SetAsBoolean(transformado);
    i.Post();
}

bool TRetornoDevolucaoHandle::TransacaoAberta() const
{
    return m_transacao != nullptr;
}

// The pointer is moved out before Rollback, so TransacaoAberta is already false even if Rollback
// throws, and the transaction object is destroyed at the end of this block in either case.
void TRetornoDevolucaoHandle::DesfazTransacao()
{
    if (m_transacao) {
        std::unique_ptr<TKxTransacao> transacao = std::move(m_transacao);
        transacao->Rollback();
    }
}

// Finds the company's own client/supplier record through its CNPJ. A company without a CNPJ, or a
// CNPJ with no matching record, gives 0.
qint64 TRetornoDevolucaoHandle::CliForDaEmpresa(int empresa)
{
    const QVector<kxsql::TRow> empresas =
        kxsql::Select(GetDefaultConnection(), QStringLiteral("SELECT CNPJ FROM ALLEMPRESAS WHERE PK_EMPRESAS = :E"),
                      {{QStringLiteral("E"), empresa}});
    const QString cnpj = empresas.isEmpty() ? QString() : kxsql::Text(empresas[0][0]).trimmed();
    if (cnpj.isEmpty())
        return 0;
    const QVector<kxsql::TRow> cliente = rd::Select(TPedidoSaidaDAO::SqlCliForPorCpf(cnpj));
    return cliente.isEmpty() ? 0 : kxsql::Key(cliente[0][0]);
}

void TRetornoDevolucaoHandle::CriaNotaEntrada()
{
    // The transaction is opened before the note is built, so everything the note loads and writes
    // afterwards runs inside it.
    if (!m_transacao)
        m_transacao = std::make_unique<TKxTransacao>();
    // A note screen cancelled over a note never posted drops its header: the
    // note is built again rather than left without one.
    if (m_nota && m_nota->IsEmpty()) {
        m_nota.reset();
        m_itensGerados.clear();
        m_mensagensGeradas.clear();
    }
    if (m_nota)
        return;
    // LoadByPk(-1) opens the note's structure with no stored row, and Append starts the new
    // header.
    auto nota = std::make_unique<TNotaEntrada>();
    nota->LoadByPk(-1);
    nota->Append();
    // In transfer mode the note belongs to the session company, and its client/supplier is the
    // issuing company's own record; otherwise the filter's company and client are used.
    nota->SetFieldAsInteger(TPedidoNota::fk_empresa, Transferencia ? rd::EmpresaSessao() : Empresa);
    nota->SetFieldAsString(TNota::fk_serieNota, Serie);
    nota->SetFieldAsInteger(TPedidoNota::fk_clifor, Transferencia ? CliForDaEmpresa(Empresa) : Cliente);
    nota->SetFieldAsInteger(TPedidoNota::fk_operNota, Operacao);
    nota->setProperty("OperacaoRealizar", OperacaoRealizar);
    // A payment condition the note already carries is kept; CondPagto fills only an empty one, and
    // only when it is positive.
    if (nota->GetFieldAsInteger(TPedidoNota::fk_condPagto) <= 0 && CondPagto > 0)
        nota->SetFieldAsInteger(TPedidoNota::fk_condPagto, CondPagto);
    // A charge-only note has no goods to move, so it is tied at header level to the note it bills
    // through a note link.
    if (OperacaoRealizar == OpSomenteCobranca) {
        TNotaLink* links = nota->GetNotaLinks();
        links->Append();
        links->SetFieldAsInteger(TNotaLink::pk_PedidoNota, nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
        links->SetFieldAsInteger(TNotaLink::fk_PedidoNota, NotaVinculada);
        links->Post();
    }
    // m_nota is assigned only once the build has finished, so a failure above leaves no half-built
    // note; the transaction opened above stays open.
    m_nota = std::move(nota);
}

// Each note's settled titles are read once per handle, whatever the number of calls. Non-positive
// keys are ignored, and the text keeps growing across notes.
void TRetornoDevolucaoHandle::LeTitulos(qint64 nota)
{
    if (nota <= 0 || m_notasComTitulosLidos.contains(nota))
        return;
    m_notasComTitulosLidos.insert(nota);
    for (const kxsql::TRow& titulo : rd::Select(TPedidoSaidaDAO::SqlTitulosBaixados(nota)))
        m_titulos += QStringLiteral("Número: ") + kxsql::Text(titulo[2]).trimmed() + QStringLiteral(" Situação: ") +
                     kxsql::Text(titulo[1]).trimmed() + QStringLiteral("\n\r");
}

// What the previous generation built goes: its items (with their links and
// cost centres) and its messages.
void TRetornoDevolucaoHandle::DesfazGeracao()
{
    // Pending edits are posted first, so LocatePK and Delete act on stored rows. Keys that are no
    // longer found are skipped, and both key lists are emptied, so the next generation starts
    // clean.
    TItemNota* itens = m_nota->GetItems();
    if (itens->IsEditing())
        itens->Post();
    for (qint64 chave : std::as_const(m_itensGerados))
        if (itens->LocatePK(chave))
            itens->Delete();
    m_itensGerados.clear();
    TPedidoNotaMensagem* mensagens = m_nota->GetMensagens();
    if (mensagens->IsEditing())
        mensagens->Post();
    for (qint64 chave : std::as_const(m_mensagensGeradas))
        if (mensagens->LocatePK(chave))
            mensagens->Delete();
    m_mensagensGeradas.clear();
}

// Builds one incoming item from the current row of the items grid. The source item is found by key
// in the loaded outgoing note, and a missing item aborts the whole generation through
// GeraNotaEntrada's handler.
void TRetornoDevolucaoHandle::GeraItem(TNota* origem)
{
    TKxDataSet& i = *m_itens;
    TItemNota* fonte = origem->GetItems();
    const qint64 chaveFonte = rd::F(i, "pk_itemPedidoNota")->AsLargeInt();
    if (!fonte->LocatePK(chaveFonte))
        throw EKxError(QStringLiteral("-Item %1 da nota de origem não encontrado.").arg(chaveFonte));
    const TKxDecimal quantidade = RoundQuantity(rd::F(i, "qtdDevolver")->AsBCD());
    const bool transformado = rd::F(i, "MaterialTransformado")->AsBoolean();
    TItemNotaEntrada* itens = m_nota->GetItems();
    // For a transformed item that moves goods, the returned quantity is spread over what the
    // transformed-material editor added for this source item.
    if (transformado && OperacaoRealizar != OpSomenteCobranca)
        TNotaHandle::DistribuiQuantidadeReferenciada(itens, int(chaveFonte), quantidade);

    // The formula is chosen from the source item's formula: a transformed item takes the
    // remittance formula, charge-only takes the service formula, Ambos takes the return formula,
    // and RemessaDevolucao takes the remittance formula. Transfer mode overrides all of these. For
    // example, an untransformed item under Ambos, outside transfer mode, takes FK_MACRODEVOLUCAO
    // of the source formula.
    const QString formulaFonte = fonte->GetFieldAsString(TItemPedidoNota::fk_macro).trimmed();
    QString formula;
    if (transformado)
        formula = rd::Macro(formulaFonte, "FK_MACROREMESSA");
    else if (OperacaoRealizar == OpSomenteCobranca)
        formula = rd::Macro(formulaFonte, "FK_MACROSERVICO");
    else if (OperacaoRealizar == OpAmbos)
        formula = rd::Macro(formulaFonte, "FK_MACRODEVOLUCAO");
    else
        formula = rd::Macro(formulaFonte, "FK_MACROREMESSA");
    if (Transferencia)
        formula = rd::Macro(formulaFonte, "FK_MACROTRANSF");

    itens->Append();
    {
        TItemPedidoNota::TPreenchimento preenchimento(*itens);
        itens->SetFieldAsString(TItemPedidoNota::fk_produto, fonte->GetFieldAsString(TItemPedidoNota::fk_produto));
        itens->SetFieldAsInteger(TItemPedidoNota::fk_operNota, Operacao);
        // An empty lookup leaves the item's formula as filling set it.
        if (!formula.isEmpty())
            itens->SetFieldAsString(TItemPedidoNota::fk_macro, formula);
        for (int coluna : {int(TItemPedidoNota::fk_unidadeFisica), int(TItemPedidoNota::consumo),
                           int(TItemPedidoNota::descricao), int(TItemPedidoNota::descricaoRed),
                           int(TItemPedidoNota::fk_cfop), int(TItemPedidoNota::sitTributaria)})
            itens->SetFieldAsString(coluna, fonte->GetFieldAsString(coluna));
        itens->SetFieldDecimal(TItemPedidoNota::quantidade, quantidade);
        itens->SetFieldDecimal(TItemPedidoNota::vlrUnitario, fonte->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario));
        itens->SetFieldDecimal(TItemPedidoNota::percDesconto, fonte->GetFieldAsDecimal(TItemPedidoNota::percDesconto));
        // The physical operation is filled only when filling left none. The company-specific
        // mapping is asked first, and the formula's own FK_OPERFISICA is used only if that gives
        // nothing.
        if (itens->GetFieldAsInteger(TItemPedidoNota::Fk_OperFisica) <= 0) {
            QString operFisica;
            TMacroOperFisicaEmpresaFacade::GetOperFisica(m_nota->GetFieldAsInteger(TPedidoNota::fk_empresa), formula,
                                                         operFisica);
            if (operFisica.trimmed().isEmpty())
                operFisica = rd::Macro(formula, "FK_OPERFISICA");
            if (!operFisica.trimmed().isEmpty())
                itens->SetFieldAsString(TItemPedidoNota::Fk_OperFisica, operFisica.trimmed());
        }
        preenchimento.Conclui();
    }
    // The new key is recorded so that DesfazGeracao can delete this item on the next run.
    const qint64 chaveNova = itens->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota);
    m_itensGerados.insert(chaveNova);

    // The link points the new item at the source item. For a charge-only return of an
    // untransformed item it carries 0, since no goods come back; otherwise it carries the returned
    // quantity.
    TItemNotaLink* link = itens->GetItemNotaLink();
    link->Append();
    link->SetFieldAsInteger(TItemNotaLink::fk_itemNotaDest, chaveFonte);
    link->SetFieldDecimal(TItemNotaLink::quantidade, !transformado && OperacaoRealizar == OpSomenteCobranca
                                                          ? TKxDecimal()
                                                          : quantidade);
    link->Post();

    TItemCentroCusto* centrosFonte = fonte->GetCentroCustos();
    TItemCentroCusto* centros = itens->GetCentroCustos();
    // The product's default share, if the item took one, gives way to the source's split.
    if (centrosFonte && centrosFonte->Active() && !centrosFonte->IsEmpty()) {
        while (centros->Active() && !centros->IsEmpty()) {
            centros->First();
            centros->Delete();
        }
        // Each cost centre of the source gets a row carrying the whole returned quantity: a source
        // split into centres A and B, with 5 returned, gives two rows of 5.
        for (centrosFonte->First(); !centrosFonte->Eof(); centrosFonte->Next()) {
            centros->Append();
            centros->SetFieldAsInteger(TItemCentroCusto::fk_centroCusto,
                                       centrosFonte->GetFieldAsInteger(TItemCentroCusto::fk_centroCusto));
            centros->SetFieldAsInteger(TItemCentroCusto::fk_itemPedidoNota, chaveNova);
            centros->SetFieldDecimal(TItemCentroCusto::quantidade, quantidade);
            centros->Post();
        }
    }
    // The cost-centre requirement is switched off for this Post; GeraNotaEntrada switches it back
    // on after the loop, on success and on failure alike.
    itens->ExigeCentroCusto = false;
    itens->Post();
}

void TRetornoDevolucaoHandle::AcrescentaMensagens(const QVector<qint64>& itensDevolvidos)
{
    TPedidoNotaMensagem* mensagens = m_nota->GetMensagens();
    // Every message added here is recorded for DesfazGeracao, so regenerating replaces the
    // messages instead of repeating them.
    const auto acrescenta = [&](const QString& texto) {
        mensagens->Append();
        mensagens->SetFieldAsString(TPedidoNotaMensagem::mensagem, texto);
        mensagens->SetFieldAsString(TPedidoNotaMensagem::digitado, QStringLiteral("0"));
        mensagens->SetFieldAsString(TPedidoNotaMensagem::obs, QStringLiteral("0"));
        mensagens->Post();
        m_mensagensGeradas.insert(mensagens->GetFieldAsLargeInt(TPedidoNotaMensagem::pk_pedidonotamensagem));
    };
    // First message: each note that the returned items came from, as "number - dd/MM/yyyy ***" in
    // the order the query returns them. It is skipped when nothing was returned or no note is
    // found.
    if (!itensDevolvidos.isEmpty()) {
        const QVector<kxsql::TRow> notas =
            rd::Select(TNotaEntradaDAO::SqlNotasDosItens(rd::ListaChaves(itensDevolvidos)));
        if (!notas.isEmpty()) {
            QString texto = QStringLiteral("Sua(s) NF(s): ");
            for (const kxsql::TRow& nota : notas)
                texto += kxsql::Text(nota[0]).trimmed() + QStringLiteral(" - ") +
                         rd::DataDe(nota[1]).toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" *** ");
            acrescenta(texto);
        }
    }
    // Second message: the distinct positive order-item keys linked to any item of the note,
    // including items the generation did not add, turned into their order numbers.
    QVector<qint64> itensPedido;
    TItemNota* itens = m_nota->GetItems();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        TItemPedidoNotaLink* links = itens->GetItemPedidoNotaLink();
        if (!links || !links->Active())
            continue;
        for (links->First(); !links->Eof(); links->Next()) {
            const qint64 item = links->GetFieldAsLargeInt(TItemPedidoNotaLink::fk_itemPedido);
            if (item > 0 && !itensPedido.contains(item))
                itensPedido.append(item);
        }
    }
    if (!itensPedido.isEmpty()) {
        const QVector<kxsql::TRow> pedidos = rd::Select(TNotaEntradaDAO::SqlPedidosDosItens(rd::ListaChaves(itensPedido)));
        if (!pedidos.isEmpty()) {
            QString texto = QStringLiteral("Pedidos: ");
            for (const kxsql::TRow& pedido : pedidos)
                texto += kxsql::Text(pedido[0]).trimmed() + QStringLiteral(" *** ");
            acrescenta(texto);
        }
    }
}

void TRetornoDevolucaoHandle::GeraNotaEntrada()
{
    TKxDataSet& i = *m_itens;
    // Only the note of the current item row has its titles read here; the question below is asked
    // on every call once any titles have been read, because m_titulos is never emptied.
    if (!i.IsEmpty())
        LeTitulos(rd::F(i, "pk_pedidoNota")->AsLargeInt());
    if (!m_titulos.isEmpty() && Pergunta(MsgTitulosBaixados) != IDYES)
        throw EKxError(MsgOperacaoCancelada);

    CriaNotaEntrada();
    // Validation stays off while items are generated, and controls stay off on the items and on
    // the generated-note grid.
    TBusinessSemValidacao semValidacao(m_nota.get());
    rd::TSemControles semControles({&i, m_geradas.get()});
    TItemNotaEntrada* itens = m_nota->GetItems();
    // The range is dropped so the loop sees the items of every loaded note, not just the current
    // one.
    i.CancelRange();
    i.First();
    TKxWaitGuard espera(QStringLiteral("Aguarde... Gerando Nota em memória"), i.RecordCount());
    try {
        DesfazGeracao();
        // Each source note is loaded once and kept here for the whole run, however many of its
        // items are returned.
        std::map<qint64, std::unique_ptr<TNotaSaida>> origens;
        QVector<qint64> devolvidos;
        for (i.First(); !i.Eof(); i.Next()) {
            KxWaitStep();
            const TKxDecimal devolver = rd::F(i, "qtdDevolver")->AsBCD();
            // Null, zero and negative quantities are skipped, so only typed positive quantities
            // become items.
            if (rd::F(i, "qtdDevolver")->IsNull() || devolver.Sign() <= 0)
                continue;
            const qint64 chaveNota = rd::F(i, "pk_pedidoNota")->AsLargeInt();
            std::unique_ptr<TNotaSaida>& origem = origens[chaveNota];
            if (!origem) {
                origem = std::make_unique<TNotaSaida>();
                if (!origem->LoadByPk(chaveNota) || origem->IsEmpty())
                    throw EKxError(QStringLiteral("-Nota de origem %1 não encontrada.").arg(chaveNota));
            }
            GeraItem(origem.get());
            devolvidos.append(rd::F(i, "pk_itemPedidoNota")->AsLargeInt());
        }
        AcrescentaMensagens(devolvidos);
    } catch (...) {
        itens->ExigeCentroCusto = true;
        RestringeItens();
        throw;
    }
    itens->ExigeCentroCusto = true;
    espera.Hide();

    // The generated-note grid always ends with exactly one row, for the single note in memory.
    m_geradas->EmptyDataSet();
    m_geradas->Append();
    rd::F(*m_geradas, "pk_pedidoNota")->SetAsLargeInt(m_nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
    TCliForGeneric* clifor = m_nota->GetCliFor();
    rd::F(*m_geradas, "nome")->SetAsString(clifor && !clifor->IsEmpty()
                                                ? clifor->GetFieldAsString(TCliForGeneric::nome).trimmed()
                                                : QString());
    rd::F(*m_geradas, "Numero")->SetAsString(m_nota->GetFieldAsString(TPedidoNota::numero).trimmed());
    m_geradas->Post();
    RestringeItens();
}

// Saving runs inside the note's transaction, which is opened here if none is held. The pointer is
// moved out just before Commit, so TransacaoAberta reads false once the save has gone through.
void TRetornoDevolucaoHandle::GravaNota()
{
    if (!m_nota)
        throw EKxError(QStringLiteral("-Nenhuma nota foi gerada."));
    if (!m_transacao)
        m_transacao = std::make_unique<TKxTransacao>();
    try {
        TKxWaitGuard espera(QStringLiteral("Processando Nota(s). Aguarde..."));
        m_nota->Post();
        m_nota->ApplyUpdates(0);
        AtualizaChaveNFeOrigem(m_nota.get());
        espera.Hide();
        std::unique_ptr<TKxTransacao> transacao = std::move(m_transacao);
        transacao->Commit();
    } catch (...) {
        // Any failure while posting, applying or filling the key rolls back the transaction still
        // held, and then passes the error on.
        DesfazTransacao();
        throw;
    }
}

// Only notes whose operation is flagged as a return are touched, and only when the note has items.
void TRetornoDevolucaoHandle::AtualizaChaveNFeOrigem(TNotaEntrada* nota)
{
    TOperNota* operacao = nota->GetOperNota();
    if (!operacao || operacao->IsEmpty() || !operacao->GetFieldAsBoolean(TOperNota::devolucao))
        return;
    TItemNota* itens = nota->GetItems();
    if (!itens->Active() || itens->IsEmpty())
        return;
    // The first item of a return CFOP that points back to an outgoing item.
    qint64 itemDevolvido = 0;
    // The loop stops at the first item whose CFOP counts as a return and which has a link; later
    // items are not considered.
    for (itens->First(); !itens->Eof() && itemDevolvido == 0; itens->Next()) {
        if (!TNfeSpedHandle::CfopDevolucao(itens->GetFieldAsString(TItemPedidoNota::fk_cfop)))
            continue;
        TItemNotaLink* links = itens->GetItemNotaLink();
        if (links && links->Active() && !links->IsEmpty()) {
            links->First();
            itemDevolvido = links->GetFieldAsLargeInt(TItemNotaLink::fk_itemNotaDest);
        }
    }
    if (itemDevolvido <= 0)
        return;
    // The NF-e id of the note that owns the linked item becomes the note's origin key. No NF-e row
    // leaves the note unchanged.
    const QVector<kxsql::TRow> chave = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT f.Id_Nfe FROM ItemPedidoNota i INNER JOIN NFe f ON (f.Pk_PedidoNota = i.fk_pedidoNota) "
                       "WHERE i.pk_itemPedidoNota = :ITEM"),
        {{QStringLiteral("ITEM"), itemDevolvido}});
    if (chave.isEmpty())
        return;
    // The key is written without validation and applied at once, so within GravaNota it is saved
    // inside the same transaction.
    TBusinessSemValidacao semValidacao(nota);
    rd::Edita(nota);
    nota->SetFieldAsString(TNota::Chv_NFeOrigem, kxsql::Text(chave[0][0]).trimmed());
    nota->Post();
    nota->ApplyUpdates(0);
}

// Sets to zero the quantity of every item-note link of every item, in memory and without
// validation; nothing is applied here.
void TRetornoDevolucaoHandle::ZeraQtdLinks(TNota* nota)
{
    TItemNota* itens = nota->GetItems();
    if (!itens->Active())
        return;
    TBusinessSemValidacao semValidacao(nota);
    for (itens->First(); !itens->Eof(); itens->Next()) {
        TItemNotaLink* links = itens->GetItemNotaLink();
        if (!links || !links->Active())
            continue;
        for (links->First(); !links->Eof(); links->Next()) {
            rd::Edita(links);
            links->SetFieldDecimal(TItemNotaLink::quantidade, TKxDecimal());
            links->Post();
        }
    }
}

// With no note there is nothing to undo. Otherwise the transaction is rolled back first, and then
// the links are zeroed and the physical receipt is cancelled on the note still in memory.
void TRetornoDevolucaoHandle::AbandonaNota()
{
    if (!m_nota)
        return;
    DesfazTransacao();
    TNotaEntrada* nota = m_nota.get();
    ZeraQtdLinks(nota);
    TNotaEntradaFacade::CancelaRecebimentoFisico(nota);
}

// Gives 0 when no settled titles were read or the occurrence map does not load; otherwise it
// returns what GeraTarefa returns. The text has every "%s" replaced with the collected titles, and
// the task is tied to the note when one exists.
qint64 TRetornoDevolucaoHandle::GeraOcorrenciaTitulos()
{
    if (m_titulos.isEmpty())
        return 0;
    TOcorrenciaManager ocorrencia;
    if (!ocorrencia.CarregaMapa(OcorrenciaTitulos))
        return 0;
    ocorrencia.Texto = QString(MsgOcorrencia).replace(QStringLiteral("%s"), m_titulos);
    if (m_nota)
        ocorrencia.IdDoc = m_nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
    return ocorrencia.GeraTarefa();
}

// The DAO's flag is the negation of comColunas.
TSqlComando TRetornoDevolucaoHandle::SqlPedidosCompra(int empresa, const QString& numero, bool comColunas)
{
    return TPedidoSaidaDAO::SqlPedidosEntradaAtendiveis(empresa, numero, !comColunas);
}

TSqlComando TRetornoDevolucaoHandle::SqlNotasEntradaFornecedor(int empresa, qint64 fornecedor)
{
    return TPedidoSaidaDAO::SqlNotasEntradaCliente(empresa, fornecedor);
}

// Notes issued by empresaEmissora to the session company, found through the session company's own
// client/supplier record.
TSqlComando TRetornoDevolucaoHandle::SqlNotasTransferidas(int empresaEmissora)
{
    return TPedidoSaidaDAO::SqlNotasTransferencia(empresaEmissora, CliForDaEmpresa(rd::EmpresaSessao()));
}

bool TRetornoDevolucaoHandle::TemSaldoEstoque(const QString& produto, int operFisica, const TKxDecimal& quantidade)
{
    TOperFisica operacao;
    operacao.LoadByPk(operFisica);
    TOperFisicaEstoque* locais = operacao.IsEmpty() ? nullptr : operacao.GetOperFisicaEstoque();
    if (!locais || !locais->Active() || locais->IsEmpty())
        return true;
    TProduto cadastro;
    cadastro.LoadByPk(produto.trimmed());
    if (!cadastro.IsEmpty() && cadastro.GetFieldAsBoolean(TProduto::quantidadeNegat))
        return true;
    const QDate hoje = GetDefaultConnection()->DATE();
    return TEstoque::SaldoDisponivelOperacao(produto.trimmed(), operFisica, hoje, nullptr) >= quantidade;
}

// Encontrado stays false when the item does not exist. Because of the LEFT JOIN, an item without a
// formula still comes back as found, with an empty Formula.
TRetornoDevolucaoHandle::TItemDevolvido TRetornoDevolucaoHandle::ItemDevolvido(qint64 item)
{
    TItemDevolvido devolvido;
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(),
        QStringLiteral("SELECT i.fk_cfop, i.sitTributaria, m.fk_macroDevolucao FROM ItemPedidoNota i "
                       "LEFT JOIN FatMacro m ON (m.pk_macro = i.fk_macro) WHERE i.pk_itemPedidoNota = :ITEM"),
        {{QStringLiteral("ITEM"), item}});
    if (linhas.isEmpty())
        return devolvido;
    devolvido.Encontrado = true;
    devolvido.Cfop = kxsql::Text(linhas[0][0]).trimmed();
    devolvido.SitTributaria = kxsql::Text(linhas[0][1]).trimmed();
    devolvido.Formula = kxsql::Text(linhas[0][2]).trimmed();
    return devolvido;
}

QString TRetornoDevolucaoHandle::OperFisicaDaFormula(const QString& formula)
{
    return rd::Macro(formula, "FK_OPERFISICA");
}

// Links the note's current item to an order item and updates the order. A pending item edit is
// posted first, so the item's key and quantity are the stored ones.
void TRetornoDevolucaoHandle::VinculaPedido(TNota* nota, qint64 pedido, qint64 itemPedido)
{
    TItemNota* itensNota = nota->GetItems();
    if (itensNota->IsEditing())
        itensNota->Post();
    const qint64 chaveItemNota = itensNota->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota);
    const TKxDecimal quantidade = itensNota->GetFieldAsDecimal(TItemPedidoNota::quantidade);
    const auto liga = [&] {
        TItemPedidoNotaLink* links = itensNota->GetItemPedidoNotaLink();
        links->Append();
        links->SetFieldAsInteger(TItemPedidoNotaLink::fk_itemNota, chaveItemNota);
        links->SetFieldAsInteger(TItemPedidoNotaLink::fk_itemPedido, itemPedido);
        links->Post();
    };
    const auto entrega = [&](TItemPedido* itens) {
        TItemProgramacaoEntrega* programacao = itens->GetProgramacaoEntrega();
        if (programacao && programacao->Active() && !programacao->IsEmpty())
            programacao->AdicionaQuantEntregue(quantidade);
    };
    // An outgoing note is tied to a sale order and any other note to a purchase order. In both
    // cases a missing order or order item throws before anything is linked.
    if (qobject_cast<TNotaSaida*>(nota)) {
        TPedidoSaida venda;
        if (!venda.LoadByPk(pedido) || venda.IsEmpty())
            throw EKxError(QStringLiteral("-Pedido %1 não encontrado.").arg(pedido));
        TItemPedidoSaida* itens = venda.GetItems();
        if (!itens->LocatePK(itemPedido))
            throw EKxError(QStringLiteral("-Item %1 do pedido não encontrado.").arg(itemPedido));
        liga();
        // The delivery schedule is updated with the note item's quantity, then the quantity
        // delivered is added when the order item has schedule rows, and the order status is
        // recomputed before the order is saved without validation.
        TPedidoSaidaHandle::VincularProgramacaoEntrega(*itens, *itensNota, quantidade);
        entrega(itens);
        TPedidoSaidaHandle::AtualizaStatusFaturamento(venda);
        TBusinessSemValidacao semValidacao(&venda);
        venda.Post();
        venda.ApplyUpdates(0);
        return;
    }
    TPedidoEntrada compra;
    if (!compra.LoadByPk(pedido) || compra.IsEmpty())
        throw EKxError(QStringLiteral("-Pedido %1 não encontrado.").arg(pedido));
    TItemPedido* itens = compra.GetItems();
    if (!itens->LocatePK(itemPedido))
        throw EKxError(QStringLiteral("-Item %1 do pedido não encontrado.").arg(itemPedido));
    liga();
    TProgExcedenteList excedentes;
    TPedidoEntradaHandle::DistribuiProgramacaoEntrega(*itens, *itensNota, excedentes, quantidade,
                                                      GetDefaultConnection()->DATE());
    entrega(itens);
    TPedidoEntradaHandle::AtualizaStatusFaturamento(compra);
    TBusinessSemValidacao semValidacao(&compra);
    compra.Post();
    compra.ApplyUpdates(0);
}

int TRetornoDevolucaoHandle::CondPagtoDoCliente(qint64 cliente)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(), QStringLiteral("SELECT FK_CONDPAGTO FROM ALLCLIFOR WHERE PK_CLIFOR = :C"),
                      {{QStringLiteral("C"), cliente}});
    return linhas.isEmpty() ? 0 : int(kxsql::Key(linhas[0][0]));
}

// The client is written only when a pointer is given; a missing note gives an empty number and a
// client of 0.
QString TRetornoDevolucaoHandle::NumeroDaNota(qint64 nota, qint64* cliente)
{
    const QVector<kxsql::TRow> linhas = kxsql::Select(
        GetDefaultConnection(), QStringLiteral("SELECT NUMERO, FK_CLIFOR FROM PEDIDONOTA WHERE PK_PEDIDONOTA = :N"),
        {{QStringLiteral("N"), nota}});
    if (cliente)
        *cliente = linhas.isEmpty() ? 0 : kxsql::Key(linhas[0][1]);
    return linhas.isEmpty() ? QString() : kxsql::Text(linhas[0][0]).trimmed();
}

int TRetornoDevolucaoHandle::MatrizDaEmpresa(int empresa)
{
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(GetDefaultConnection(), QStringLiteral("SELECT FK_MATRIZ FROM ALLEMPRESAS WHERE PK_EMPRESAS = :E"),
                      {{QStringLiteral("E"), empresa}});
    return linhas.isEmpty() ? 0 : int(kxsql::Key(linhas[0][0]));
}

qint64 TRetornoDevolucaoHandle::PedidoCompraPorNumero(int empresa, const QString& numero)
{
    if (numero.trimmed().isEmpty())
        return 0;
    // The second column is the order's key under "CODIGO".
    const QVector<kxsql::TRow> linhas = rd::Select(SqlPedidosCompra(empresa, numero.trimmed(), true));
    return linhas.isEmpty() ? 0 : kxsql::Key(linhas[0][1]);
}

// Sets the status column to 4 on the purchase order only when its key appears among the rows the
// query returns for that number; an empty number or a non-positive key does nothing.
void TRetornoDevolucaoHandle::MarcaPedidoCompraAtendido(int empresa, const QString& numero, qint64 pedido)
{
    if (pedido <= 0 || numero.trimmed().isEmpty())
        return;
    for (const kxsql::TRow& linha : rd::Select(SqlPedidosCompra(empresa, numero.trimmed(), false))) {
        if (kxsql::Key(linha[0]) != pedido)
            continue;
        kxsql::Exec(GetDefaultConnection(),
                    QStringLiteral("UPDATE PedidoEntrada SET Fk_PedidoEntradaStatus = 4 WHERE Pk_PedidoNota = :P"),
                    {{QStringLiteral("P"), pedido}});
    }
}
