// The billing of the marked pre-invoiced contracts: outgoing notes (one per
// contract, or one per client and payment term for the contracts that do not
// ask for their own) or sales orders, with the billed lines stored and linked
// to their note items and the exits, returns, service orders and contracts
// marked, all in one transaction.
#include "prefaturamentoequipamentos.h"

#include "classgerapedido.h"
#include "classgerapedidoitem.h"
#include "config.h"
#include "configmanutencao.h"
#include "itemnotasaida.h"
#include "itempedidonotavendedor.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxsql.h"
#include "notasaida.h"
#include "pedidonotacomplemento.h"
#include "pedidonotacomplementohandle.h"
#include "pedidonotamensagem.h"
#include "runtimesession.h"

#include "entidadecustom.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <tuple>

namespace prefatgeracao {

TKxConnection* Conexao()
{
    return TKxConnection::GetDefault();
}

// Formats in the day/month/year form (two-digit day and month, four-digit year) that the note and
// order texts print; an invalid date gives an empty text.
QString Dt(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// Zero at four places, so the sums that start from it keep the four-place scale of every other
// value.
TKxDecimal Zero()
{
    return TKxDecimal(0, 4);
}

// A contract row as the generation reads it, taken before anything moves the
// set's cursor.
struct TContrato {
    // The contract's key: it filters the contract's lines in Itens and identifies it to the
    // billing marks, the sellers lookup and the orders.
    qint64 Chave = 0;
    QString Numero;
    qint64 CliFor = 0;
    qint64 CondPagto = 0;
    // "N" sends the contract to a note shared with its client and payment term; any other value,
    // an empty one included, gives it a note of its own.
    QString Separada;
    // Read as zero when null; for a shared note the group adds up the freights of all its
    // contracts.
    TKxDecimal ValorFrete;
    QString SeuPedido;
    QString TipoFrete;
    QString LocalEntrega;
    QString Hora;
    QString Indice;
    qint64 TabPreco = 0;
    qint64 EndCobranca = 0;
    qint64 EndEntrega = 0;
    qint64 Contato = 0;
    QDate Emissao;
    TKxDecimal VlrFixoMoeda;
};

QString Tx(TKxClientDataSet* ds, const char* nome)
{
    return ds->FieldByName(QString::fromLatin1(nome))->AsString().trimmed();
}

// A null key reads as 0, and 0 means "none" in every caller, e.g. a line with no exit or no
// return.
qint64 Ch(TKxClientDataSet* ds, const char* nome)
{
    TKxField* f = ds->FieldByName(QString::fromLatin1(nome));
    return f->IsNull() ? 0 : f->AsLargeInt();
}

// A null value reads as zero, and every value is rescaled to four places so sums and comparisons
// stay at the document's scale.
TKxDecimal Vl(TKxClientDataSet* ds, const char* nome)
{
    TKxField* f = ds->FieldByName(QString::fromLatin1(nome));
    return f->IsNull() ? Zero() : f->AsBCD().Rescaled(4);
}

// A null date reads as an invalid QDate, which PeriodoFaturamento and the period texts treat as
// absent.
QDate Dd(TKxClientDataSet* ds, const char* nome)
{
    TKxField* f = ds->FieldByName(QString::fromLatin1(nome));
    return f->IsNull() ? QDate() : f->AsDate();
}

// The marked contracts, in their number order.
QVector<TContrato> Marcados(TKxClientDataSet* k)
{
    // The filter is switched off so that marked contracts hidden by the screen's current filter
    // are billed too. Every field is copied out while the cursor is on the row, because the
    // callers move the set afterwards.
    QVector<TContrato> r;
    const bool filtrado = k->Filtered();
    k->SetFiltered(false);
    for (k->First(); !k->Eof(); k->Next()) {
        // Only rows whose Selecionado is exactly "1" after trimming are billed.
        if (Tx(k, "Selecionado") != QLatin1String("1"))
            continue;
        TContrato c;
        c.Chave = Ch(k, "FK_ContratoServico");
        c.Numero = Tx(k, "NumeroContrato");
        c.CliFor = Ch(k, "FK_CliFor");
        c.CondPagto = Ch(k, "FK_CondPagto");
        c.Separada = Tx(k, "GerarNotaSeparada");
        c.ValorFrete = Vl(k, "ValorFrete");
        c.SeuPedido = Tx(k, "SeuPedido");
        c.TipoFrete = Tx(k, "TipoFrete");
        c.LocalEntrega = Tx(k, "LocalEntrega");
        c.Hora = Tx(k, "Hora");
        c.Indice = Tx(k, "FK_Indice");
        c.TabPreco = Ch(k, "FK_TabPreco");
        c.EndCobranca = Ch(k, "FK_EndCobranca");
        c.EndEntrega = Ch(k, "FK_EndEntrega");
        c.Contato = Ch(k, "FK_ContatoCliFor");
        c.Emissao = Dd(k, "Emissao");
        c.VlrFixoMoeda = Vl(k, "VlrFixoMoeda");
        r << c;
    }
    // Restores the filter state only; the cursor is left at the end of the set.
    k->SetFiltered(filtrado);
    // The numbers compare as text, so "10" sorts before "9"; the stable sort keeps the set's order
    // among equal numbers.
    std::stable_sort(r.begin(), r.end(), [](const TContrato& a, const TContrato& b) { return a.Numero < b.Numero; });
    return r;
}

// Puts the lines set on the lines of one contract, in number order.
void FiltraLinhas(TKxClientDataSet* it, qint64 contrato)
{
    // Replaces whatever filter the lines set had, so each call puts the cursor on the first line
    // of this contract alone. The callers then walk the lines until Eof.
    it->SetFilter(QStringLiteral("FK_ContratoServico = '%1'").arg(contrato));
    it->SetFiltered(true);
    it->First();
}

QVector<qint64> Vendedores(qint64 contrato)
{
    QVector<qint64> r;
    // Sellers come in key order, null keys are skipped, and a contract with no seller gives an
    // empty list, so no commission or seller rows are written.
    const auto l = kxsql::Select(Conexao(),
                                 QStringLiteral("SELECT FK_VENDEDOR FROM FATVENDEDORCONTRATOSERVICO WHERE "
                                                "FK_CONTRATOSERVICO = :C ORDER BY FK_VENDEDOR"),
                                 {{QStringLiteral("C"), contrato}});
    for (const auto& row : l)
        if (!row.value(0).isNull())
            r << kxsql::Key(row.value(0));
    return r;
}

QString DoComplemento(TPedidoNotaComplemento* c, int coluna)
{
    // Empty when there is no complement, when it is not active or when it has no row, so the
    // callers then leave the field null.
    if (!c || !c->Active() || c->IsEmpty())
        return {};
    return c->GetFieldAsString(coluna).trimmed();
}

// An empty text is stored as null rather than as an empty string.
void PoeTexto(TBusiness& b, int coluna, const QString& v)
{
    if (v.isEmpty())
        b.SetFieldNull(coluna);
    else
        b.SetFieldAsString(coluna, v);
}

// The quantity a line bills: its meter quantity when there is one, else its
// quantity.
TKxDecimal Quantidade(TKxClientDataSet* it)
{
    // Only a meter quantity above zero counts. For example, QtdeControleFaturar 0 with Qtde 3
    // bills 3, while 12,5 bills 12,5 whatever Qtde holds.
    const TKxDecimal faturar = Vl(it, "QtdeControleFaturar");
    return faturar.Sign() > 0 ? faturar : Vl(it, "Qtde");
}

// The billing marks of a line that came from an exit.
void MarcaLinha(TKxClientDataSet* it, const QDate& dfat)
{
    // Lines that did not come from an exit get no mark. The exit is marked with the meter quantity
    // as it stands, even when that is zero, and the return is marked only on a line that also has
    // an exit.
    const qint64 saida = Ch(it, "FK_SaidaEquipamento");
    if (saida == 0)
        return;
    TPreFaturamentoEquipamentos::AtualizaSaidaFaturada(saida, Ch(it, "FK_SaidaEquipamentoItem"),
                                                       Vl(it, "QtdeControleFaturar"), dfat);
    const qint64 entrada = Ch(it, "FK_EntradaEquipamento");
    if (entrada != 0)
        TPreFaturamentoEquipamentos::AtualizaEntradaFaturada(entrada, dfat);
}

// One note in the making, with the summing items it already has per product.
struct TNotaGerada {
    // The note is owned here. The complement is shared with every other note of the same client in
    // the run. Somadores maps a summing product code to the key of its item, so a shared note adds
    // later contracts' sums into one item per product.
    std::unique_ptr<TNotaSaida> Nota;
    std::shared_ptr<TPedidoNotaComplemento> Complemento;
    QMap<QString, qint64> Somadores;
};

} // namespace prefatgeracao

namespace pg = prefatgeracao;

// ---------------------------------------------------------------- shared

TPreFaturamentoEquipamentos::TPeriodo TPreFaturamentoEquipamentos::PeriodoFaturamento(const QDate& dfat,
                                                                                      const QDate& saida,
                                                                                      const QDate& entrada,
                                                                                      const QDate& ultimo)
{
    // For example, a line last billed on day 10 starts on day 11. A line never billed starts on
    // its exit date, and with no exit date either it starts on the billing date. It ends on its
    // return date when there is one, else on the billing date.
    TPeriodo p;
    p.Inicio = ultimo.isValid() ? ultimo.addDays(1) : saida;
    if (!p.Inicio.isValid())
        p.Inicio = dfat;
    p.Fim = entrada.isValid() ? entrada : dfat;
    return p;
}

QString TPreFaturamentoEquipamentos::BuscaDescricaoProduto(const QString& produto)
{
    // Only the first row found is used, trimmed.
    const auto l = kxsql::Select(pg::Conexao(),
                                 QStringLiteral("SELECT DESCRICAORED FROM FATPRODUTO WHERE PK_PRODUTO = :P"),
                                 {{QStringLiteral("P"), produto}});
    return l.isEmpty() ? QString() : kxsql::Text(l.first().value(0)).trimmed();
}

namespace prefatgeracao {

void Somador(TPreFaturamentoEquipamentos::TConfigFaturamento& c, bool acentos)
{
    // When the summing item is switched off, ProdutoSomador and DescricaoSomador stay empty and
    // nothing else is checked.
    c.Somador = TConfigManutencao::Ligado(QStringLiteral("PermitirProdutoSomadorNota"));
    if (!c.Somador)
        return;
    c.ProdutoSomador = TConfigManutencao::Valor(QStringLiteral("lblProdutoSomadorNota")).trimmed();
    // A refusal's text starts with "-". The flag only chooses between the accented and the
    // unaccented wording of the same message.
    if (c.ProdutoSomador.isEmpty())
        throw EKxError(acentos ? QStringLiteral("-Nas configurações do sistema está informado que permite somador da "
                                                "nota,\rmas não informou o produto")
                               : QStringLiteral("-Nas configurações do sistema esta informado que permite somador da "
                                                "nota,\rmas não informou o produto"));
    // The configured product must exist, and its short description becomes the text of every
    // summing item that falls back on it.
    const auto l = kxsql::Select(Conexao(), QStringLiteral("SELECT DESCRICAORED FROM FATPRODUTO WHERE PK_PRODUTO = :P"),
                                 {{QStringLiteral("P"), c.ProdutoSomador}});
    if (l.isEmpty())
        throw EKxError(QStringLiteral("- Produto somador de notas :") + c.ProdutoSomador +
                       (acentos ? QStringLiteral(" informado nas preferências comerciais não existe,") +
                                      QStringLiteral("\rverifique se está no cadastro de produto.")
                                : QStringLiteral(" informado nas preferências comerciais nao existe,") +
                                      QStringLiteral("\rverifique se esta no cadastro de produto.")));
    c.DescricaoSomador = kxsql::Text(l.first().value(0)).trimmed();
}

} // namespace prefatgeracao

// Notes check only the summing product, so Formula stays empty and OperNota stays 0 for them.
TPreFaturamentoEquipamentos::TConfigFaturamento TPreFaturamentoEquipamentos::ConfiguracaoNotas()
{
    TConfigFaturamento c;
    pg::Somador(c, true);
    return c;
}

TPreFaturamentoEquipamentos::TConfigFaturamento TPreFaturamentoEquipamentos::ConfiguracaoPedidos()
{
    TConfigFaturamento c;
    pg::Somador(c, false);
    if (TConfigManutencao::Ligado(QStringLiteral("PermitirFormulaFiscFatu"))) {
        QString formula = TConfigManutencao::Valor(QStringLiteral("lblFormulaFiscalFaturamento"));
        // Whitespace, dots, underscores, slashes and hyphens are stripped before the lookup, e.g.
        // "1.2-3" becomes "123", and the stripped code is the one stored in Formula.
        formula.remove(QRegularExpression(QStringLiteral("[\\s._/-]")));
        if (formula.isEmpty())
            throw EKxError(QStringLiteral("-Nas preferênicas comerciais esta informado Fórmula fiscal (Faturamento) "
                                          "padrão,\rmas não informou a fórmula"));
        const auto l = kxsql::Select(pg::Conexao(),
                                     QStringLiteral("SELECT COUNT(*) FROM FATMACRO WHERE PK_MACRO = :M"),
                                     {{QStringLiteral("M"), formula}});
        // A missing row or a count of 0 both refuse the formula.
        if (l.isEmpty() || l.first().value(0).toLongLong() == 0)
            throw EKxError(QStringLiteral("- Fórmula fiscal :") + formula +
                           QStringLiteral(" informada nas configurações do sistema não existe,\rverifique o cadastro "
                                          "de Fórmula fiscal."));
        c.Formula = formula;
    }
    if (TConfigManutencao::Ligado(QStringLiteral("PermitirOperNotaFatu"))) {
        // A value that is not a number converts to 0 and is refused like an empty one.
        const qint64 operacao = TConfigManutencao::Valor(QStringLiteral("lblOperacaoNotaFaturamento")).trimmed().toLongLong();
        if (operacao == 0)
            throw EKxError(QStringLiteral("-Nas preferênicas comerciais esta informado operação de nota padrão "
                                          "(Faturamento),\rmas não informou a operaçao"));
        const auto l = kxsql::Select(pg::Conexao(),
                                     QStringLiteral("SELECT COUNT(*) FROM FATOPERNOTA WHERE PK_OPERNOTA = :O"),
                                     {{QStringLiteral("O"), operacao}});
        if (l.isEmpty() || l.first().value(0).toLongLong() == 0)
            throw EKxError(QStringLiteral("- Operação de nota  :") + QString::number(operacao) +
                           QStringLiteral(" informado nas configuraçoes do sistema nao existe,") +
                           QStringLiteral("\rverifique o cadastro de Operação de nota."));
        c.OperNota = operacao;
    }
    return c;
}

void TPreFaturamentoEquipamentos::RemoveContratosGerados(const QStringList& numeros)
{
    // Contracts of numbers not found are skipped. For each contract found, its lines and summary
    // rows go first and the contract row last. At the end the lines and summary are unfiltered and
    // the contracts set is left unfiltered on its first row.
    TKxClientDataSet* k = m_contratos.get();
    TKxClientDataSet* it = m_itens.get();
    TKxClientDataSet* r = m_resumo.get();
    // Unfiltered so that contracts hidden by the screen's filter can still be located and removed.
    k->SetFiltered(false);
    for (const QString& numero : numeros) {
        if (!k->Locate(QStringLiteral("NumeroContrato"), numero))
            continue;
        const qint64 contrato = pg::Ch(k, "FK_ContratoServico");
        pg::FiltraLinhas(it, contrato);
        // Each Delete removes the current row, and the loop runs until the filter shows none, so
        // no row of the contract is left.
        while (!it->IsEmpty())
            it->Delete();
        QString n = numero;
        // Quotes in the number are doubled for the filter text, e.g. O'B becomes 'O''B'.
        n.replace(QLatin1Char('\''), QStringLiteral("''"));
        r->SetFilter(QStringLiteral("NumeroContrato = '%1'").arg(n));
        r->SetFiltered(true);
        r->First();
        while (!r->IsEmpty())
            r->Delete();
        // Locate left the contracts cursor on this row, and only the other two sets have moved
        // since then, so this deletes the located contract.
        k->Delete();
    }
    it->SetFiltered(false);
    r->SetFiltered(false);
    k->First();
}

// ---------------------------------------------------------------- notes

TPreFaturamentoEquipamentos::TMovimentos TPreFaturamentoEquipamentos::AcumulaPeriodoMovimentos(qint64 contrato)
{
    // Both ends start at the billing date, so the range always contains it. For example, lines
    // starting on days 3 and 8 with a billing on day 20 give 3 to 20, unless a return falls later.
    // The lines stay filtered to the contract when this returns.
    TKxClientDataSet* it = m_itens.get();
    const QDate dfat = m_filtro.DataFaturamento;
    TMovimentos m;
    m.Inicio = m.Fim = dfat;
    pg::FiltraLinhas(it, contrato);
    for (; !it->Eof(); it->Next()) {
        const TPeriodo p = PeriodoFaturamento(dfat, pg::Dd(it, "DataSaidaMaquinaNota"), pg::Dd(it, "DataEntrada"),
                                              pg::Dd(it, "DataUltimoFaturamento"));
        if (p.Inicio < m.Inicio)
            m.Inicio = p.Inicio;
        if (p.Fim > m.Fim)
            m.Fim = p.Fim;
        // Each line with a return adds "/ " and its key, so two lines give "/ 12/ 15"; a key
        // repeated on several lines is repeated in the text.
        if (const qint64 e = pg::Ch(it, "FK_EntradaEquipamento"); e != 0)
            m.Entradas += QStringLiteral("/ ") + QString::number(e);
        if (const qint64 s = pg::Ch(it, "FK_SaidaEquipamento"); s != 0)
            m.Saidas += QStringLiteral("/ ") + QString::number(s);
    }
    return m;
}

void TPreFaturamentoEquipamentos::AgrupaContratosNota()
{
    // Rebuilt from scratch on each call. The first contract of a client and payment term seeds the
    // group, and the later ones are appended. For example, contracts 7 and 9 give "7 / 9", with
    // their freights summed and their date ranges widened.
    m_grupos.clear();
    for (const pg::TContrato& c : pg::Marcados(m_contratos.get())) {
        if (c.Separada != QLatin1String("N"))
            continue;
        const TMovimentos m = AcumulaPeriodoMovimentos(c.Chave);
        auto g = std::find_if(m_grupos.begin(), m_grupos.end(), [&](const TGrupoNota& x) {
            return x.CliFor == c.CliFor && x.CondPagto == c.CondPagto;
        });
        if (g == m_grupos.end()) {
            TGrupoNota n;
            n.CliFor = c.CliFor;
            n.CondPagto = c.CondPagto;
            n.ValorFrete = c.ValorFrete;
            // The contract texts are cut to 100 characters and the return and exit texts to 80, so
            // a long group loses its tail silently.
            n.NumeroContrato = c.Numero.left(100);
            n.Menor = m.Inicio;
            n.Maior = m.Fim;
            n.Entradas = m.Entradas.left(80);
            n.Saidas = m.Saidas.left(80);
            m_grupos << n;
            continue;
        }
        g->NumeroContrato = (g->NumeroContrato + QStringLiteral(" / ") + c.Numero).left(100);
        g->ValorFrete = (g->ValorFrete + c.ValorFrete).Rescaled(4);
        g->Entradas = (g->Entradas + m.Entradas).left(80);
        g->Saidas = (g->Saidas + m.Saidas).left(80);
        if (m.Inicio < g->Menor)
            g->Menor = m.Inicio;
        if (m.Fim > g->Maior)
            g->Maior = m.Fim;
    }
    // AcumulaPeriodoMovimentos leaves the lines filtered, so the filter is lifted here.
    m_itens->SetFiltered(false);
}

namespace prefatgeracao {

// The delivery address of the note: the contract's note address for a
// note of its own, the client's default billing address for a shared one.
qint64 EnderecoEntregaNota(const TContrato& c, bool separada)
{
    // A note of its own looks up the contract's note address by the contract's number. A shared
    // note looks up the client's default billing address with the lowest key. Either lookup gives
    // 0 when nothing is found, and then no address is set.
    const auto l =
        separada ? kxsql::Select(Conexao(),
                                 QStringLiteral("SELECT AECF.PK_ENDCLIFOR FROM ALLENDCLIFOR AECF INNER JOIN "
                                                "FATCONTRATOSERVICO FCS ON (FCS.FK_ENDENTREGANOTA = AECF.PK_ENDCLIFOR) "
                                                "WHERE FCS.NUMERO = :N"),
                                 {{QStringLiteral("N"), c.Numero}})
                 : kxsql::Select(Conexao(),
                                 QStringLiteral("SELECT PK_ENDCLIFOR FROM ALLENDCLIFOR WHERE FK_CLIFOR = :C AND "
                                                "FATURAMENTO = '1' AND ENDDEFAULT = '1' ORDER BY PK_ENDCLIFOR"),
                                 {{QStringLiteral("C"), c.CliFor}});
    return l.isEmpty() || l.first().value(0).isNull() ? 0 : kxsql::Key(l.first().value(0));
}

void Mensagem(TNotaSaida* nota, const QString& texto)
{
    // Each message is posted at once under the key of the note header in hand, with obs "1".
    TPedidoNotaMensagem* m = nota->GetMensagens();
    m->Append();
    m->SetFieldAsInteger(TPedidoNotaMensagem::fk_pedidonota, nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota));
    m->SetFieldAsString(TPedidoNotaMensagem::mensagem, texto);
    m->SetFieldAsString(TPedidoNotaMensagem::obs, QStringLiteral("1"));
    m->Post();
}

struct TTextosNota {
    QString Contratos, Entradas, Saidas;
    TKxDecimal Frete;
};

// Appends a new header to the note. The carrier is set only when the complement gives a value
// other than "0", the payment term only when above 0, and the customer's order only up to 60
// characters. The series, IPI split and operation come from the complement, or stay null without
// one.
void CriaCabecalhoNota(TNotaGerada& n, const TContrato& c, const TTextosNota& t, bool separada)
{
    TNotaSaida* nota = n.Nota.get();
    TPedidoNotaComplemento* comp = n.Complemento.get();
    nota->Append();
    nota->SetFieldAsInteger(TPedidoNota::fk_clifor, c.CliFor);
    nota->SetFieldAsInteger(TPedidoNota::fk_empresa, RunTimeSession()->GetERPInfo()->IdEmpresa);
    const QString transp = DoComplemento(comp, TPedidoNotaComplemento::fk_transp);
    if (!transp.isEmpty() && transp != QLatin1String("0"))
        nota->SetFieldAsString(TPedidoNota::fk_transp, transp);
    PoeTexto(*nota, ::TNota::fk_serieNota, DoComplemento(comp, TPedidoNotaComplemento::fk_serieNota));
    PoeTexto(*nota, TPedidoNota::DesdobramentoIPI, DoComplemento(comp, TPedidoNotaComplemento::desdobramentoIpi));
    if (c.CondPagto > 0)
        nota->SetFieldAsInteger(TPedidoNota::fk_condPagto, c.CondPagto);
    nota->SetFieldAsString(TNotaSaida::seuPedido, c.SeuPedido.left(60));
    nota->SetFieldDecimal(TPedidoNota::vlrFrete, t.Frete);
    nota->SetFieldAsString(::TNota::viaTransport, QStringLiteral("1"));
    PoeTexto(*nota, TPedidoNota::fk_operNota, DoComplemento(comp, TPedidoNotaComplemento::fk_operNotaFinalidade));
    if (const qint64 endereco = EnderecoEntregaNota(c, separada); endereco > 0)
        nota->SetFieldAsInteger(TNotaSaida::fk_endEntrega, endereco);
    // The generation date is the server's day at midnight, and its time is stored separately as
    // text.
    const QDateTime agora = Conexao()->DATETIME();
    nota->SetFieldAsDateTime(TPedidoNota::dataGeracao, QDateTime(agora.date(), QTime()));
    nota->SetFieldAsString(TPedidoNota::horaGeracao, agora.time().toString(QStringLiteral("HH:mm:ss")));
    PoeTexto(*nota, TPedidoNota::tipoFrete, c.TipoFrete);
    // Four messages carry the contracts, returns, exits and customer's order; each is written even
    // when its text after the label is empty.
    Mensagem(nota, QStringLiteral("N. Contrato : ") + t.Contratos);
    Mensagem(nota, QStringLiteral("N. Entrada Equipamento :") + t.Entradas);
    Mensagem(nota, QStringLiteral("N. Saida Equipamento : ") + t.Saidas);
    Mensagem(nota, QStringLiteral("Seu Pedido : ") + c.SeuPedido);
}

// Appends an item to the note with the complement's operations; posted, its key.
qint64 NovoItem(TNotaGerada& n, const QString& produto, const TKxDecimal& quantidade, const TKxDecimal& unitario,
                const QString& descricao, const QString& descricaoRed, const QString& unidade, qint64 clasFiscal)
{
    // The item is posted here, and its key is read back from the posted row. Weights are zero, the
    // consumption flag is off, the classification is set only when above 0, and quantity and price
    // are rescaled to four places.
    TItemNotaSaida* itens = n.Nota->GetItems();
    TPedidoNotaComplemento* comp = n.Complemento.get();
    itens->Append();
    itens->SetFieldAsBoolean(TItemPedidoNota::consumo, false);
    itens->SetFieldAsString(TItemPedidoNota::fk_produto, produto);
    itens->SetFieldDecimal(TItemPedidoNota::quantidade, quantidade.Rescaled(4));
    itens->SetFieldDecimal(TItemPedidoNota::vlrUnitario, unitario.Rescaled(4));
    PoeTexto(*itens, TItemPedidoNota::fk_operNota, DoComplemento(comp, TPedidoNotaComplemento::fk_operNotaFinalidade));
    PoeTexto(*itens, TItemPedidoNota::fk_macro, DoComplemento(comp, TPedidoNotaComplemento::fk_macro));
    PoeTexto(*itens, TItemPedidoNota::Fk_OperFisica, DoComplemento(comp, TPedidoNotaComplemento::fk_operFisica));
    PoeTexto(*itens, TItemPedidoNota::descricao, descricao);
    PoeTexto(*itens, TItemPedidoNota::descricaoRed, descricaoRed);
    PoeTexto(*itens, TItemPedidoNota::fk_unidadeFisica, unidade);
    itens->SetFieldDecimal(TItemPedidoNota::pesoLiquidoTotal, Zero());
    itens->SetFieldDecimal(TItemPedidoNota::pesoBrutoTotal, Zero());
    if (clasFiscal > 0)
        itens->SetFieldAsInteger(TItemPedidoNota::fk_clasFiscal, clasFiscal);
    itens->Post();
    return itens->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota);
}

// A share of each of the contract's sellers (read once per contract) on the
// note's current item.
void GravaVendedoresItemNota(TNotaGerada& n, const QVector<qint64>& vendedores)
{
    // Uses the item the cursor is on, so it must follow the NovoItem that posted that item. Each
    // seller gets scope "0".
    TItemNotaSaida* itens = n.Nota->GetItems();
    const qint64 item = itens->GetFieldAsLargeInt(TItemPedidoNota::pk_itemPedidoNota);
    TItemPedidoNotaVendedor* v = itens->GetComissaoVendedor();
    for (qint64 vendedor : vendedores) {
        v->Append();
        v->SetFieldAsInteger(TItemPedidoNotaVendedor::fk_vendedor, vendedor);
        v->SetFieldAsString(TItemPedidoNotaVendedor::escopoComissao, QStringLiteral("0"));
        v->SetFieldAsInteger(TItemPedidoNotaVendedor::fk_itemPedidoNota, item);
        v->Post();
    }
}

// CalculoOnLine is switched on before the pending item is posted. The header always goes through
// Edit and Post before ApplyUpdates writes it.
void SalvaNota(TNotaSaida* nota)
{
    TItemNotaSaida* itens = nota->GetItems();
    itens->CalculoOnLine = true;
    if (itens->IsEditing())
        itens->Post();
    if (!nota->IsEditing())
        nota->Edit();
    nota->Post();
    nota->ApplyUpdates(0);
}

} // namespace prefatgeracao

QVector<qint64> TPreFaturamentoEquipamentos::GeraNotas()
{
    // The configuration is checked before the transaction opens, so a refusal there changes
    // nothing.
    const TConfigFaturamento cfg = ConfiguracaoNotas();
    const QDate dfat = m_filtro.DataFaturamento;
    const QDateTime dataFat(dfat, QTime());
    TKxClientDataSet* it = m_itens.get();
    QVector<pg::TContrato> contratos = pg::Marcados(m_contratos.get());
    // Sorted by client and payment term, and the stable sort keeps number order inside each pair,
    // so the contracts of one shared note follow one another.
    std::stable_sort(contratos.begin(), contratos.end(), [](const pg::TContrato& a, const pg::TContrato& b) {
        return std::tie(a.CliFor, a.CondPagto) < std::tie(b.CliFor, b.CondPagto);
    });
    // The groups are built before the loop because a shared note's header texts need the whole
    // group from its first contract.
    AgrupaContratosNota();
    QStringList gerados;
    std::vector<std::unique_ptr<pg::TNotaGerada>> notas;
    // Raw pointers into the notes owned by the vector below; moving the unique_ptrs into the
    // vector does not move the notes, so the pointers stay valid.
    QMap<QPair<qint64, qint64>, pg::TNotaGerada*> compartilhadas;
    QHash<qint64, std::shared_ptr<TPedidoNotaComplemento>> complementos;
    m_pendentes.clear();
    // the general configuration read once for every note and item of the run
    TConfigGeralEscopo escopo;
    kxsql::TTransacaoPropria tx(pg::Conexao());
    try {
        for (const pg::TContrato& c : contratos) {
            // The number is listed before any work, but the list is used only after the commit, so
            // a failure discards it.
            gerados << c.Numero;
            // The service orders are marked and the contract closed before its lines are billed.
            MarcaOSFaturadas(c.Chave, dfat);
            EncerraContrato(c.Chave);
            const bool separada = c.Separada != QLatin1String("N");
            const QVector<qint64> vendedores = pg::Vendedores(c.Chave);
            pg::TNotaGerada* n = nullptr;
            if (!separada)
                n = compartilhadas.value(qMakePair(c.CliFor, c.CondPagto), nullptr);
            if (!n) {
                auto nova = std::make_unique<pg::TNotaGerada>();
                nova->Nota = std::make_unique<TNotaSaida>();
                nova->Nota->LoadByPk(-1);
                // one client's complement serves all its notes of the run
                auto& complemento = complementos[c.CliFor];
                if (!complemento)
                    complemento = TPedidoNotaComplementoHandle::GetPedidoNotaComplemento(
                        static_cast<int>(RunTimeSession()->GetERPInfo()->IdEmpresa), c.CliFor, QStringLiteral("SAIDA"));
                nova->Complemento = complemento;
                pg::TTextosNota t;
                if (separada) {
                    // A note of its own takes its return and exit texts from the contract's first
                    // line only.
                    pg::FiltraLinhas(it, c.Chave);
                    t.Contratos = c.Numero;
                    if (!it->IsEmpty()) {
                        const qint64 e = pg::Ch(it, "FK_EntradaEquipamento");
                        const qint64 s = pg::Ch(it, "FK_SaidaEquipamento");
                        t.Entradas = e ? QString::number(e) : QString();
                        t.Saidas = s ? QString::number(s) : QString();
                    }
                    t.Frete = c.ValorFrete;
                } else {
                    // A shared note takes the texts of its group; AgrupaContratosNota makes one
                    // group per pair, so exactly one matches.
                    for (const TGrupoNota& g : std::as_const(m_grupos))
                        if (g.CliFor == c.CliFor && g.CondPagto == c.CondPagto) {
                            t.Contratos = g.NumeroContrato;
                            t.Entradas = g.Entradas;
                            t.Saidas = g.Saidas;
                            t.Frete = g.ValorFrete;
                        }
                }
                pg::CriaCabecalhoNota(*nova, c, t, separada);
                n = nova.get();
                if (!separada)
                    compartilhadas.insert(qMakePair(c.CliFor, c.CondPagto), n);
                notas.push_back(std::move(nova));
            }

            pg::FiltraLinhas(it, c.Chave);
            // Without summing, each line becomes one item. The order matters: the item is posted,
            // the line's exit is marked, the line is stored, the stored line is linked to the
            // item, and the sellers go on that same item.
            if (!cfg.Somador) {
                for (; !it->Eof(); it->Next()) {
                    const qint64 item = pg::NovoItem(*n, pg::Tx(it, "FK_Produto"), pg::Quantidade(it),
                                                     pg::Vl(it, "PrUnitarioReal"), pg::Tx(it, "Descricao"),
                                                     pg::Tx(it, "DescricaoRed"), pg::Tx(it, "FK_UnidadeFisica"),
                                                     pg::Ch(it, "fk_ClasFiscal"));
                    pg::MarcaLinha(it, dfat);
                    GravaResumoPreFaturamento(dataFat);
                    VinculaPreFaturamentoItemNota(item);
                    pg::GravaVendedoresItemNota(*n, vendedores);
                }
            } else if (!it->IsEmpty()) {
                // Read once per contract for the period text of a note of its own.
                const QDate ultimo = DataUltimoFaturamentoContrato(c.Chave);
                QString produto = pg::Tx(it, "ProdutoSomadorNota");
                QString unidade = pg::Tx(it, "FK_UnidadeFisica");
                qint64 clas = pg::Ch(it, "fk_ClasFiscal");
                TKxDecimal soma = pg::Zero();
                bool temPeriodo = false;
                TPeriodo periodo;
                // Closes the run in hand. An empty run product falls back on the configured
                // summing product and its description.
                const auto fecha = [&](const QString& texto) {
                    QString codigo = produto;
                    QString descricao;
                    if (!codigo.isEmpty()) {
                        descricao = BuscaDescricaoProduto(codigo);
                    } else {
                        codigo = cfg.ProdutoSomador;
                        descricao = cfg.DescricaoSomador;
                    }
                    // Only a shared note reuses its item for the product. For example, run X of
                    // 150 from one contract and run X of 40 from the next make one item X at 190,
                    // and the second run's stored lines are linked to it. Sellers are not added
                    // again on a reused item.
                    if (!separada && n->Somadores.contains(codigo)) {
                        const qint64 chave = n->Somadores.value(codigo);
                        TItemNotaSaida* itens = n->Nota->GetItems();
                        // A summing item that cannot be found again refuses, which rolls back the
                        // whole run.
                        if (!itens->LocatePK(chave))
                            throw EKxError(QStringLiteral("-O item somador da nota não foi encontrado."));
                        itens->Edit();
                        itens->SetFieldDecimal(TItemPedidoNota::vlrUnitario,
                                               (itens->GetFieldAsDecimal(TItemPedidoNota::vlrUnitario) + soma)
                                                   .Rescaled(4));
                        itens->Post();
                        VinculaPreFaturamentoItemNota(chave);
                        return;
                    }
                    // The item's long description is the product's description followed by the
                    // run's text.
                    const qint64 chave = pg::NovoItem(*n, codigo, TKxDecimal::FromInt(1), soma, descricao + texto,
                                                      descricao, unidade, clas);
                    n->Somadores.insert(codigo, chave);
                    VinculaPreFaturamentoItemNota(chave);
                    pg::GravaVendedoresItemNota(*n, vendedores);
                };
                QString numeroLinha = c.Numero;
                for (; !it->Eof(); it->Next()) {
                    const QString deste = pg::Tx(it, "ProdutoSomadorNota");
                    // The first line matches the starting product, so nothing closes before it. A
                    // change of product closes the previous run without text and whatever its sum,
                    // then starts the new run from this line's classification and unit.
                    if (deste != produto) {
                        fecha(QString());
                        produto = deste;
                        clas = pg::Ch(it, "fk_ClasFiscal");
                        // each run is of its own line's unit
                        unidade = pg::Tx(it, "FK_UnidadeFisica");
                        soma = pg::Zero();
                    }
                    soma = (soma + pg::Vl(it, "TotalItem")).Rescaled(4);
                    // Each exit line replaces the period, so the last exit line of the contract
                    // sets it, and only exit lines are marked.
                    if (pg::Ch(it, "FK_SaidaEquipamento") != 0) {
                        periodo = PeriodoFaturamento(dfat, pg::Dd(it, "DataSaidaMaquinaNota"), pg::Dd(it, "DataEntrada"),
                                                     pg::Dd(it, "DataUltimoFaturamento"));
                        temPeriodo = true;
                        pg::MarcaLinha(it, dfat);
                    }
                    // The text names the number of the contract's last line.
                    numeroLinha = pg::Tx(it, "NumeroContrato");
                    // Every line is stored, and its key waits among the pending keys until the
                    // next close links it.
                    GravaResumoPreFaturamento(dataFat);
                }
                // Only the last run is dropped when its sum is zero; the runs closed before it
                // always make an item.
                if (!soma.IsZero()) {
                    QString texto;
                    if (temPeriodo && separada) {
                        // A note of its own starts its period the day after the contract's last
                        // billing whenever there is one, replacing the start taken from the last
                        // exit line.
                        if (ultimo.isValid())
                            periodo.Inicio = ultimo.addDays(1);
                        texto = QStringLiteral(" Conforme Contrato: ") + numeroLinha + QStringLiteral("\r\n") +
                                QStringLiteral(" Executado em sua Obra: ") + c.LocalEntrega + QStringLiteral("\r\n") +
                                QStringLiteral(" No Período de: ") + pg::Dt(periodo.Inicio) + QStringLiteral(" a ") +
                                pg::Dt(periodo.Fim);
                    } else if (temPeriodo) {
                        // A shared note states its group's earliest start and latest end instead.
                        for (const TGrupoNota& g : std::as_const(m_grupos))
                            if (g.CliFor == c.CliFor && g.CondPagto == c.CondPagto)
                                texto = QStringLiteral(" Período de : ") + pg::Dt(g.Menor) + QStringLiteral(" atá ") +
                                        pg::Dt(g.Maior);
                    }
                    fecha(texto);
                } else {
                    // nothing billed in the last run: its stored lines keep no item
                    m_pendentes.clear();
                }
            }
            // Runs inside the transaction, so an EKxError thrown there rolls back every contract
            // of the run.
            if (AposContrato)
                AposContrato(c.Chave);
        }
        QVector<qint64> chaves;
        // The notes are saved only after all contracts are processed, so a shared note holds the
        // items of every contract in it. The key of each header row of each note is returned.
        for (const auto& n : notas) {
            pg::SalvaNota(n->Nota.get());
            // every header the object holds
            for (n->Nota->First(); !n->Nota->Eof(); n->Nota->Next())
                chaves << n->Nota->GetFieldAsLargeInt(TPedidoNota::pk_pedidoNota);
        }
        // Committed first; the sets lose the billed contracts only once the billing is stored.
        tx.Commit();
        m_itens->SetFiltered(false);
        RemoveContratosGerados(gerados);
        return chaves;
    } catch (const EKxError& e) {
        tx.Rollback();
        m_pendentes.clear();
        m_itens->SetFiltered(false);
        throw EKxError(e.Message());
    }
}

// ---------------------------------------------------------------- orders

QVector<qint64> TPreFaturamentoEquipamentos::GeraPedidos()
{
    // Orders check the summing product, the default fiscal formula and the default note operation,
    // all before the transaction opens.
    const TConfigFaturamento cfg = ConfiguracaoPedidos();
    const QDate dfat = m_filtro.DataFaturamento;
    TKxClientDataSet* it = m_itens.get();
    const QVector<pg::TContrato> contratos = pg::Marcados(m_contratos.get());
    QStringList gerados;
    QVector<qint64> chaves;
    const qint64 empresa = m_filtro.Empresa;
    kxsql::TTransacaoPropria tx(pg::Conexao());
    try {
        auto geraPedido = TEntidadeCustom::Create<TClassGeraPedido>();
        auto geraItem = TEntidadeCustom::Create<TClassGeraPedidoItem>();
        // The receivable account is read once for the company and given to every order.
        const qint64 conta = geraPedido->ContaCorrenteReceber(empresa);
        for (const pg::TContrato& c : contratos) {
            MarcaOSFaturadas(c.Chave, dfat);
            EncerraContrato(c.Chave);
            pg::FiltraLinhas(it, c.Chave);
            TDadosPedido d;
            // Each order is of type "S", status 5, kind "P" and transport "1".
            d.TipoPedido = QStringLiteral("S");
            d.StatusPedido = 5;
            d.PedidoNota = QStringLiteral("P");
            d.Hora = c.Hora;
            d.TipoFrete = c.TipoFrete;
            d.ViaTransporte = QStringLiteral("1");
            d.Indice = c.Indice;
            // The first remark holds the contract's number. The second holds the exit of the
            // contract's first line and the third its return, each empty when absent.
            d.ObsNota1 = c.Numero;
            if (!it->IsEmpty()) {
                const qint64 s = pg::Ch(it, "FK_SaidaEquipamento");
                const qint64 e = pg::Ch(it, "FK_EntradaEquipamento");
                d.ObsNota2 = s ? QString::number(s) : QString();
                d.ObsNota3 = e ? QString::number(e) : QString();
            }
            d.Empresa = empresa;
            d.ContaCorrente = conta;
            d.OperNota = cfg.OperNota;
            d.CliFor = c.CliFor;
            d.CondPagto = c.CondPagto;
            d.TabPreco = c.TabPreco;
            d.EndCobranca = c.EndCobranca;
            d.EndEntrega = c.EndEntrega;
            d.ContratoServico = c.Chave;
            d.ContatoCliFor = c.Contato;
            // The issue date is the contract's issue date at midnight, and the reservation date is
            // the same.
            d.Emissao = QDateTime(c.Emissao, QTime(0, 0));
            d.DataReserva = d.Emissao;
            d.VlrFixoMoeda = c.VlrFixoMoeda;
            d.ValorFrete = c.ValorFrete;
            d.SeuPedido = c.SeuPedido;
            const qint64 pedido = geraPedido->GeraPedido(d);
            chaves << pedido;

            // Item numbers restart at 1 for each order and count up in the order the items are
            // made.
            int numero = 0;
            const auto item = [&](const QString& produto, const QString& descricao, const QString& descricaoRed,
                                  const QString& unidade, const QString& tipo, qint64 clas, qint64 local,
                                  const TKxDecimal& quantidade, const TKxDecimal& preco, const TKxDecimal& real,
                                  const TKxDecimal& total, const TKxDecimal& liquido, const TKxDecimal& bruto) {
                TDadosPedidoItem i;
                i.Macro = cfg.Formula;
                i.Descricao = descricao;
                i.DescricaoRed = descricaoRed;
                i.Produto = produto;
                i.UnidadeFisica = unidade;
                i.TipoItem = tipo;
                i.Consumo = QStringLiteral("0");
                i.ClasFiscal = clas;
                i.OperNota = cfg.OperNota;
                i.LocalEstoque = local;
                i.NumeroItem = ++numero;
                i.Quantidade = quantidade;
                i.PrecoUnitario = preco;
                i.PrUnitarioReal = real;
                i.TotalItem = total;
                i.PesoLiquido = liquido;
                i.PesoBruto = bruto;
                geraItem->GeraItemPedido(i);
            };
            // Without summing, each line becomes one item with its own prices, total and weights,
            // and its exit is marked; the lines are not stored here.
            if (!cfg.Somador) {
                for (; !it->Eof(); it->Next()) {
                    item(pg::Tx(it, "FK_Produto"), pg::Tx(it, "Descricao"), pg::Tx(it, "DescricaoRed"),
                         pg::Tx(it, "FK_UnidadeFisica"), pg::Tx(it, "TipoItem"), pg::Ch(it, "fk_ClasFiscal"),
                         pg::Ch(it, "FK_LocalEstoque"), pg::Quantidade(it), pg::Vl(it, "PrecoUnitario"),
                         pg::Vl(it, "PrUnitarioReal"), pg::Vl(it, "TotalItem"), pg::Vl(it, "PesoLiquido"),
                         pg::Vl(it, "PesoBruto"));
                    pg::MarcaLinha(it, dfat);
                }
            } else if (!it->IsEmpty()) {
                QString produto = pg::Tx(it, "ProdutoSomadorNota");
                qint64 local = pg::Ch(it, "FK_LocalEstoque");
                QString unidade = pg::Tx(it, "FK_UnidadeFisica");
                qint64 clas = pg::Ch(it, "fk_ClasFiscal");
                TKxDecimal soma = pg::Zero();
                bool temPeriodo = false;
                TPeriodo periodo;
                const auto fecha = [&](const QString& texto) {
                    QString codigo = produto;
                    QString descricao;
                    if (!codigo.isEmpty()) {
                        descricao = BuscaDescricaoProduto(codigo);
                    } else {
                        codigo = cfg.ProdutoSomador;
                        descricao = cfg.DescricaoSomador;
                    }
                    item(codigo, descricao + texto, descricao, unidade, QStringLiteral("S"), clas, local,
                         TKxDecimal::FromInt(1), soma, soma, soma, pg::Zero(), pg::Zero());
                };
                QString numeroLinha = c.Numero;
                for (; !it->Eof(); it->Next()) {
                    const QString deste = pg::Tx(it, "ProdutoSomadorNota");
                    if (deste != produto) {
                        fecha(QString());
                        produto = deste;
                        local = pg::Ch(it, "FK_LocalEstoque");
                        unidade = pg::Tx(it, "FK_UnidadeFisica");
                        clas = pg::Ch(it, "fk_ClasFiscal");
                        soma = pg::Zero();
                    }
                    soma = (soma + pg::Vl(it, "TotalItem")).Rescaled(4);
                    if (pg::Ch(it, "FK_SaidaEquipamento") != 0) {
                        // The period here starts from DataSaida, and it is not moved to the day
                        // after the contract's last billing.
                        periodo = PeriodoFaturamento(dfat, pg::Dd(it, "DataSaida"), pg::Dd(it, "DataEntrada"),
                                                     pg::Dd(it, "DataUltimoFaturamento"));
                        temPeriodo = true;
                        pg::MarcaLinha(it, dfat);
                    }
                    numeroLinha = pg::Tx(it, "NumeroContrato");
                }
                // As for the notes, only the last run is dropped when its sum is zero.
                if (!soma.IsZero()) {
                    QString texto;
                    // The period text goes on the last run whenever any exit line was seen.
                    if (temPeriodo)
                        texto = QStringLiteral(" Conforme Contrato : ") + numeroLinha + QStringLiteral("\r\n") +
                                QStringLiteral(" Executado em sua Obra : ") + c.LocalEntrega + QStringLiteral("\r\n") +
                                QStringLiteral(" No Período de : ") + pg::Dt(periodo.Inicio) + QStringLiteral(" a ") +
                                pg::Dt(periodo.Fim);
                    fecha(texto);
                }
            }
            // Each seller of the contract gets a row of the order, keyed from the
            // FATVENDEDORPEDIDO sequence.
            for (qint64 vendedor : pg::Vendedores(c.Chave))
                kxsql::Exec(pg::Conexao(),
                            QStringLiteral("INSERT INTO FATVENDEDORPEDIDO (PK_VENDEDORPEDIDO, FK_PEDIDO, FK_VENDEDOR) "
                                           "VALUES (NEXT VALUE FOR FATVENDEDORPEDIDO, :P, :V)"),
                            {{QStringLiteral("P"), pedido}, {QStringLiteral("V"), vendedor}});
            // The order is stored after its items and sellers.
            geraPedido->GravaPedido();
            // Here the number is listed only once the order is stored.
            gerados << c.Numero;
            if (AposContrato)
                AposContrato(c.Chave);
        }
        // Committed before the billed contracts are taken off the sets.
        tx.Commit();
        m_itens->SetFiltered(false);
        RemoveContratosGerados(gerados);
        return chaves;
    } catch (const EKxError& e) {
        // Rolled back with the sets left whole and the error passed up with the same message.
        tx.Rollback();
        m_itens->SetFiltered(false);
        throw EKxError(e.Message());
    }
}
