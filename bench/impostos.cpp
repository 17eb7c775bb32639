// Measures the taxes of outgoing notes on a fresh database on the disk: notes
// of 10 items, one to a substitution client in another state (ICMS-ST by
// margin) and one to a final consumer in Bahia (interstate sharing and poverty
// fund), each with two fiscal formulas and two classifications.
//
// Cold: a fresh note, built as billing builds it, whose taxes read their
// context (company, party, addresses, operation, formulas, tax situations,
// ICMS class, classifications with their substitution and poverty-fund rows,
// products) from the database. Warm: the same order recalculated again, its
// context already in memory.
//
// The ceiling, measured in the same run: prepared statements reading the same
// rows once per note, and the same arithmetic on plain structs. Goal: cold
// within 2x of the ceiling and at or above 1.000 notes/s.
#include "benchcomum.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxconnection.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxvalues.h"

#include "calcimpostosfaturamento.h"
#include "calculoimpostositem.h"
#include "empresa.h"
#include "itempedidonota.h"
#include "notasaida.h"
#include "pedidonotaimposto.h"
#include "pedidosaida.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QVector>

#include <cstdio>
#include <memory>

namespace {

const int kNotas = KxBench::Tamanho(400, 4);
// Warm-up rounds alternate the two cases by n % 2, like the timed loops, and nothing from them is
// measured.
const int kAquecimento = KxBench::Tamanho(20, 2);
// Ten items with alternating parity give five items with formula F, product P1 and classification
// 1, and five with G, P2 and 2.
constexpr int kItens = 10;
// Warm rounds alternate between the two loaded orders, so each order is recalculated about half of
// kRecalculos times.
const int kRecalculos = KxBench::Tamanho(400, 4);

// Used only for literals written in this file, such as the quantity 3; the result of TryParse is
// not checked, so the value is whatever TryParse left in the default-constructed decimal.
TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

// Rates are stored as whole percents (18, 20.5, 1.65), so every rate is divided by kCem, or
// multiplied by TKxDecimal(1, 2), before it is applied.
const TKxDecimal kCem = TKxDecimal::FromInt(100);

// Both the document side (totalBruto in MontaDocumento) and the plain side (bruto in
// TributaSimples) round the gross total through R2, so the two sides start each item from the same
// value.
TKxDecimal R2(const TKxDecimal& valor)
{
    return RoundDecimals(valor, 2);
}

// Unit price of item n: a spread of values, so no two items round alike.
TKxDecimal Unitario(int n)
{
    // The second argument sets two decimal places. For example, n = 0 gives 100.00, n = 1 gives
    // 112.37 and n = 9 gives 10000 + 9 × 1237 = 21133, or 211.33; with only ten items, n % 37
    // never wraps.
    return TKxDecimal(10000 + qint64(n % 37) * 1237, 2);
}

const TKxDecimal& Quantidade()
{
    // The function-local static is parsed once on first use, and every item of every note takes
    // this same quantity.
    static const TKxDecimal quantidade = Dec("3");
    return quantidade;
}

// The two notes: client 100 (substitution, Minas Gerais, contributor) and
// client 200 (final consumer in Bahia, not a contributor).
struct TCasoNota {
    // cliente is the ALLCLIFOR key used for the document's party and for the direct reads of
    // ALLCLIFOR and ALLCLIFORCONFIG.
    int cliente;
    // endereco is the ALLENDCLIFOR key; its FK_UF (MG or BA) becomes the destination state on both
    // sides.
    int endereco;
    // consumidorFinal is set on the document and also gates the sharing and poverty-fund branch in
    // TributaSimples.
    bool consumidorFinal;
};

// main picks a case by n % 2 and builds pedidos[i] from kCasos[i], so exactly these two entries
// are assumed.
const TCasoNota kCasos[] = {
    {100, 1001, false},
    {200, 2001, true},
};

// Item n takes formula "F" with product "P1" (classification 1) or formula "G"
// with "P2" (classification 2).
const char* Formula(int n)
{
    // Formula, Produto and Classificacao are called by both MontaDocumento and TributaSimples, so
    // any change here applies to both sides alike and keeps them comparable.
    return n % 2 == 0 ? "F" : "G";
}

const char* Produto(int n)
{
    return n % 2 == 0 ? "P1" : "P2";
}

int Classificacao(int n)
{
    return n % 2 == 0 ? 1 : 2;
}

// Cadastros adds the rows the two notes need on top of what the new database already holds; the
// company row (ALLEMPRESAS, key 1) and FATPREFERENCIA are not inserted here, only updated or read.
void Cadastros(TKxConnection& connection)
{
    // Rows that others refer to come first: states before municipalities and addresses, parties
    // before their config and addresses, formulas before the automation rows, and classifications
    // before their substitution, FCP and product rows.
    const QStringList linhas = {
        "UPDATE ALLUF SET ALIQINTERNAICMS = 18 WHERE PK_UF = 'MG'",
        "INSERT INTO ALLUF (PK_UF, ESTADO, ALIQINTERNAICMS) VALUES ('MG', 'Minas Gerais', 18)",
        "INSERT INTO ALLUF (PK_UF, ESTADO, ALIQINTERNAICMS) VALUES ('BA', 'Bahia', 20.5)",
        "INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF, ESTADO, ALIQISS) "
        "VALUES (2, 'Belo Horizonte', 'MG', 'Minas Gerais', 0)",
        "INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF, ESTADO, ALIQISS) "
        "VALUES (3, 'Salvador', 'BA', 'Bahia', 0)",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA, PERCENCARGO, SUBTRIBUTARIA) "
        "VALUES (100, 'ATACADO MG', '1', 'J', 0, '1')",
        "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA, PERCENCARGO, SUBTRIBUTARIA) "
        "VALUES (200, 'CONSUMIDOR BA', '1', 'F', 0, '0')",
        "INSERT INTO ALLCLIFORCONFIG (PK_CLIFOR, CONTRIBUINTE) VALUES (100, '1')",
        "INSERT INTO ALLCLIFORCONFIG (PK_CLIFOR, CONTRIBUINTE) VALUES (200, '0')",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENTREGA, ENDDEFAULT, "
        "ENDERECO, FK_UF, IE) VALUES (1001, 100, 2, '1', '1', '1', 'RUA COMERCIAL', 'MG', '0620000000000')",
        "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, COMERCIAL, ENTREGA, ENDDEFAULT, "
        "ENDERECO, FK_UF, IE) VALUES (2001, 200, 3, '1', '1', '1', 'RUA DA PRAIA', 'BA', '')",
        "INSERT INTO FATOPERNOTA (PK_OPERNOTA, DESCRICAO) VALUES (1, 'VENDA')",
        "INSERT INTO FATCONDPAGTO (PK_CONDPAGTO, DESCRICAO) VALUES (1, 'A VISTA')",
        // The tax situations "000" and "010" (ICMS and IPI computed) come with the new database.
        "INSERT INTO FATCLASSEICMS (PK_CLASSEICMS, DESCRICAO) VALUES (1, 'NORMAL')",
        "INSERT INTO FATCLASSEICMSALIQ (PK_CLASSEICMSALIQ, FK_CLASSEICMS, FK_UF, ALIQICMS, CST2DIGITO) "
        "VALUES (11, 1, 'SP', 18, '00')",
        "INSERT INTO FATCLASSEICMSALIQ (PK_CLASSEICMSALIQ, FK_CLASSEICMS, FK_UF, ALIQICMS, CST2DIGITO) "
        "VALUES (12, 1, 'MG', 12, '00')",
        "INSERT INTO FATCLASSEICMSALIQ (PK_CLASSEICMSALIQ, FK_CLASSEICMS, FK_UF, ALIQICMS, CST2DIGITO) "
        "VALUES (13, 1, 'BA', 7, '00')",
        "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO) VALUES (3, 'SAIDA')",
        "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, SAIDA, MACROATIVA, TOTALIZADOR, GERAFINANCEIRO, FK_OPERFISICA, "
        "FK_CLASSEICMS, FK_CFOPEST, FK_CFOPFORA, FK_CFOPEXT, FK_CFOPESTSUBST, FK_CFOPFORASUBST, FK_SITTRIBUTARIA, "
        "FK_SITTRIBUTARIASUBST, FK_SITTRIBPIS, FK_SITTRIBCOFINS, CALCULAIMPOSTO, PIS, COFINS, GERAPARTILHAICMS, "
        "CONV522017) VALUES ('F', 'VENDA', '1', '1', '1', '0', 3, 1, '5102', '6102', '7102', '5403', '6403', '000', "
        "'010', '01', '01', '1', 1.65, 7.6, '1', '1')",
        "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO, SAIDA, MACROATIVA, TOTALIZADOR, GERAFINANCEIRO, FK_OPERFISICA, "
        "FK_CLASSEICMS, FK_CFOPEST, FK_CFOPFORA, FK_CFOPEXT, FK_CFOPESTSUBST, FK_CFOPFORASUBST, FK_SITTRIBUTARIA, "
        "FK_SITTRIBUTARIASUBST, FK_SITTRIBPIS, FK_SITTRIBCOFINS, CALCULAIMPOSTO, PIS, COFINS, GERAPARTILHAICMS, "
        "CONV522017) VALUES ('G', 'REVENDA', '1', '1', '1', '0', 3, 1, '5102', '6102', '7102', '5403', '6403', '000', "
        "'010', '01', '01', '1', 1.65, 7.6, '1', '1')",
        // The fiscal automation offers formula F for P1 and G for P2 in both states.
        "INSERT INTO FATAUTOMACAOMACRO (PK_AUTOMACAOMACRO, DESCRICAO) VALUES (10, 'NOTEBOOKS')",
        "INSERT INTO FATAUTOMACAOMACRO (PK_AUTOMACAOMACRO, DESCRICAO) VALUES (20, 'TELEVISORES')",
        "INSERT INTO FATAUTOMACAOMACROADJ (PK_AUTOMACAOMACROADJ, FK_AUTOMACAOMACRO, FK_OPERNOTA, FK_UF, "
        "FK_UFDESTINO, FK_MACROPF, FK_MACROPJ) VALUES (1, 10, 1, 'SP', 'MG', 'F', 'F')",
        "INSERT INTO FATAUTOMACAOMACROADJ (PK_AUTOMACAOMACROADJ, FK_AUTOMACAOMACRO, FK_OPERNOTA, FK_UF, "
        "FK_UFDESTINO, FK_MACROPF, FK_MACROPJ) VALUES (2, 10, 1, 'SP', 'BA', 'F', 'F')",
        "INSERT INTO FATAUTOMACAOMACROADJ (PK_AUTOMACAOMACROADJ, FK_AUTOMACAOMACRO, FK_OPERNOTA, FK_UF, "
        "FK_UFDESTINO, FK_MACROPF, FK_MACROPJ) VALUES (3, 20, 1, 'SP', 'MG', 'G', 'G')",
        "INSERT INTO FATAUTOMACAOMACROADJ (PK_AUTOMACAOMACROADJ, FK_AUTOMACAOMACRO, FK_OPERNOTA, FK_UF, "
        "FK_UFDESTINO, FK_MACROPF, FK_MACROPJ) VALUES (4, 20, 1, 'SP', 'BA', 'G', 'G')",
        "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CODIGOREDUZIDO, CLASSIFICACAO, DESCRICAO, DESMEMBRAMENTO, "
        "MARGEMLUCRO, IPISAIDA) VALUES (1, '1', '8471.30.12', 'COMPUTADORES', 0, 0, 0)",
        "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CODIGOREDUZIDO, CLASSIFICACAO, DESCRICAO, DESMEMBRAMENTO, "
        "MARGEMLUCRO, IPISAIDA) VALUES (2, '2', '8528.72.00', 'TELEVISORES', 0, 0, 5)",
        "INSERT INTO FATSUBTRIBUTARIA (PK_SUBTRIBUT, VALORSUBSTITUICAO, FK_UF, FK_CLASFISCAL, ALIQSUBSTITUICAO, "
        "SUBTRIBUTARIA, MARGEMLUCRO, REDUCAO, DIFALIQUOTA) VALUES (1, 0, 'MG', 1, 18, '1', 40, 0, '0')",
        "INSERT INTO FATSUBTRIBUTARIA (PK_SUBTRIBUT, VALORSUBSTITUICAO, FK_UF, FK_CLASFISCAL, ALIQSUBSTITUICAO, "
        "SUBTRIBUTARIA, MARGEMLUCRO, REDUCAO, DIFALIQUOTA) VALUES (2, 0, 'MG', 2, 18, '1', 35, 0, '0')",
        "INSERT INTO FCP (PK_FCP, FK_UF, ALIQ, FK_CLASFISCAL, PERCREDPARTILHA) VALUES (1, 'BA', 2, 1, 0)",
        "INSERT INTO FCP (PK_FCP, FK_UF, ALIQ, FK_CLASFISCAL, PERCREDPARTILHA) VALUES (2, 'BA', 2, 2, 0)",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, FK_CLASFISCAL, "
        "FK_UNIDADEVENDA, PRODATIVO, CST1DIGITO, FK_AUTOMACAOMACRO) "
        "VALUES ('P1', 'NOTEBOOK', 'NOTEBOOK', 'P', 1, 'UN', '1', '0', 10)",
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODUTOSERVICO, FK_CLASFISCAL, "
        "FK_UNIDADEVENDA, PRODATIVO, CST1DIGITO, FK_AUTOMACAOMACRO) "
        "VALUES ('P2', 'TELEVISOR', 'TELEVISOR', 'P', 2, 'UN', '1', '0', 20)",
        // No delivery schedules: the warm run's order items are posted without one.
        "UPDATE FATPREFERENCIA SET CALCULOONLINEPEDIDONOTA = '0', PERCPARTILHA = 100, PRAZOENTREGAITEM = '0'",
    };
    // Each statement runs on its own, in list order; any failure other than an ALLUF insert
    // propagates to main's handlers and ends the run with exit code 1.
    for (const QString& sql : linhas) {
        try {
            // If MG already exists, its insert fails and is skipped, and the UPDATE before it has
            // already set its internal rate to 18; if MG does not exist, the UPDATE touches no row
            // and the insert creates it.
            connection.Database().ExecuteImmediate(sql);
        } catch (const EKxError&) {
            // The state rows may come with the base rows already.
            if (!sql.startsWith(QLatin1String("INSERT INTO ALLUF")))
                throw;
        }
    }
}

// A new document of the case's client with its items, as billing builds it:
// every item posted, gross totals filled, the taxes not yet computed.
void MontaDocumento(TPedidoNota& documento, const TCasoNota& caso)
{
    documento.LoadByPk(-1);
    // The header is appended after the load; the fields below are set on this new, unposted
    // header.
    documento.Append();
    documento.SetFieldAsInteger(TPedidoNota::fk_operNota, 1);
    documento.SetFieldAsInteger(TPedidoNota::fk_clifor, caso.cliente);
    documento.SetFieldAsInteger(TPedidoNota::fk_condPagto, 1);
    documento.SetFieldAsInteger(TPedidoNota::fk_endComercial, caso.endereco);
    // The delivery address is a field of each subclass, so the concrete type is checked: notes in
    // the cold run take TNotaSaida::fk_endEntrega, and orders in the warm run take
    // TPedidoSaida::fk_endEntrega.
    if (qobject_cast<TNotaSaida*>(&documento))
        documento.SetFieldAsInteger(TNotaSaida::fk_endEntrega, caso.endereco);
    if (qobject_cast<TPedidoSaida*>(&documento))
        documento.SetFieldAsInteger(TPedidoSaida::fk_endEntrega, caso.endereco);
    // A zero finance charge, matching PERCENCARGO 0 of both clients, so nothing is added to the
    // gross totals.
    documento.SetFieldDecimal(TPedidoNota::percEncargoFinan, TKxDecimal());
    // For client 200 this flag, together with the formula's GERAPARTILHAICMS and the BA
    // destination, is what brings in the sharing and the poverty fund.
    documento.SetFieldAsBoolean(TPedidoNota::ConsumidorFinal, caso.consumidorFinal);
    TItemPedidoNota* item = documento.GetItems();
    // Each item is appended, filled and posted in turn; its taxes are left for TributaDocumento.
    // For example, item 1 gets P2, formula G, classification 2 and a gross total of 3 × 112.37 =
    // 337.11.
    for (int n = 0; n < kItens; ++n) {
        item->Append();
        item->SetFieldAsString(TItemPedidoNota::fk_produto, QString::fromLatin1(Produto(n)));
        item->SetFieldAsInteger(TItemPedidoNota::fk_operNota, 1);
        item->SetFieldAsString(TItemPedidoNota::fk_macro, QString::fromLatin1(Formula(n)));
        item->SetFieldAsInteger(TItemPedidoNota::fk_clasFiscal, Classificacao(n));
        item->SetFieldAsString(TItemPedidoNota::fk_unidadeFisica, QStringLiteral("UN"));
        item->SetFieldDecimal(TItemPedidoNota::quantidade, Quantidade());
        item->SetFieldDecimal(TItemPedidoNota::vlrUnitario, Unitario(n));
        // The gross total is rounded here exactly as bruto is in TributaSimples; if only one
        // side's rounding changed, the agreement check in main would fail.
        item->SetFieldDecimal(TItemPedidoNota::totalBruto, R2(Quantidade() * Unitario(n)));
        item->SetFieldAsString(TItemPedidoNota::statusCalc, QStringLiteral("C"));
        item->Post();
    }
}

// The taxes of every item of a document, as the totals run them; answers the
// sum of the ICMS-ST, sharing and poverty-fund values, to check the run.
// Where the time of the taxes goes: the engine itself, and the post of the
// item it left in edit state (the item's own checks), which the totals run
// pays too.
struct TTempos {
    // motorNs accumulates the nanoseconds spent inside CalculaImpostos, summed over items and
    // notes.
    qint64 motorNs = 0;
    // postNs accumulates the nanoseconds of the Post that follows, including calls where the item
    // was not in edit state and nothing is posted.
    qint64 postNs = 0;
};
// g_tempos is shared state: TributaDocumento only adds to it, while main resets it before the cold
// and warm runs and copies it right after each one.
TTempos g_tempos;

// TributaDocumento walks the items from First to Eof, computes and posts each one, then adds seven
// values of its tax row: ICMS, ICMS-ST, destination sharing, poverty fund, IPI, PIS and COFINS.
// TributaSimples sums the same seven.
TKxDecimal TributaDocumento(TPedidoNota& documento)
{
    TKxDecimal soma;
    TItemPedidoNota* item = documento.GetItems();
    // One timer is restarted for each measure, so the walk over items and the reading of the tax
    // row count toward neither engine nor post time.
    QElapsedTimer relogio;
    for (item->First(); !item->Eof(); item->Next()) {
        relogio.start();
        // The argument is a default TKxDecimal, passed the same way for notes and for orders.
        item->CalculaImpostos(TKxDecimal());
        g_tempos.motorNs += relogio.nsecsElapsed();
        relogio.start();
        // Only an item the engine left in edit state is posted, and the item's tax row is read
        // only after that post.
        if (item->IsEditing())
            item->Post();
        g_tempos.postNs += relogio.nsecsElapsed();
        TPedidoNotaImposto* linha = item->GetImposto();
        soma += linha->GetFieldAsDecimal(TPedidoNotaImposto::vlrICMS) +
                linha->GetFieldAsDecimal(TPedidoNotaImposto::vlrSubst) +
                linha->GetFieldAsDecimal(TPedidoNotaImposto::VlrPartilhaDest) +
                linha->GetFieldAsDecimal(TPedidoNotaImposto::VlrFundoPobreza) +
                linha->GetFieldAsDecimal(TPedidoNotaImposto::vlrIPI) +
                linha->GetFieldAsDecimal(TPedidoNotaImposto::vlrPIS) +
                linha->GetFieldAsDecimal(TPedidoNotaImposto::vlrCOFINS);
    }
    return soma;
}

// ---------------------------------------------------------------------------
// The ceiling: the same rows read by prepared statements into plain structs,
// and the same arithmetic.

struct TFormulaSimples {
    // pis and cofins are the FATMACRO rates (1.65 and 7.6 here). partilha and conv522017 come from
    // GERAPARTILHAICMS and CONV522017.
    TKxDecimal pis, cofins;
    bool partilha = false;
    bool conv522017 = false;
    // situacao is the formula's FK_SITTRIBUTARIA; calcIcms and calcIpi come from that situation's
    // row.
    QString situacao;
    bool calcIcms = false, calcIpi = false;
};

struct TSubstSimples {
    // A FATSUBTRIBUTARIA row of one classification; uf is the state it applies to.
    QString uf;
    TKxDecimal aliq, margem;
    bool subtributaria = false, difAliquota = false;
};

struct TClassifSimples {
    // ipiSaida is the outgoing IPI percent (0 for classification 1, 5 for 2). subst holds every
    // substitution row of the classification, and fcp maps a state to its poverty-fund rate.
    TKxDecimal ipiSaida, margem;
    QVector<TSubstSimples> subst;
    QHash<QString, TKxDecimal> fcp;
};

struct TContextoSimples {
    // ufEmpresa comes from company 1's row and ufDestino from the address's FK_UF. The sharing
    // only applies when the two differ.
    QString ufEmpresa, ufDestino;
    bool subtributaria = false;
    bool contribuinte = false;
    // percPartilha is the preference's share percent (set to 100 by Cadastros); aliqInternaDestino
    // is the destination state's ALIQINTERNAICMS (18 for MG, 20.5 for BA).
    TKxDecimal percPartilha, aliqInternaDestino;
    QHash<QString, TKxDecimal> aliqIcms;  // state -> rate of the formulas' class
    QHash<QString, TFormulaSimples> formulas;
    // Keys are the classification numbers 1 and 2, and the products map points into them.
    QHash<int, TClassifSimples> classificacoes;
    QHash<QString, int> produtos;  // product -> classification
};

// TLeituraDireta prepares every statement once and then, on each call to Le, re-executes them with
// that note's keys inside one short read-only transaction.
class TLeituraDireta {
public:
    // Members are initialised in declaration order, and m_transacao is declared before the
    // statements, so it exists before each statement is bound to it; it must stay declared first.
    explicit TLeituraDireta(TKxConnection& connection)
        : m_transacao(connection.Database()),
          m_empresa(connection.Database(), m_transacao),
          m_preferencia(connection.Database(), m_transacao),
          m_cliFor(connection.Database(), m_transacao),
          m_endereco(connection.Database(), m_transacao),
          m_operacao(connection.Database(), m_transacao),
          m_uf(connection.Database(), m_transacao),
          m_contribuinte(connection.Database(), m_transacao),
          m_formula(connection.Database(), m_transacao),
          m_situacao(connection.Database(), m_transacao),
          m_classe(connection.Database(), m_transacao),
          m_classeAliq(connection.Database(), m_transacao),
          m_classeOrigDest(connection.Database(), m_transacao),
          m_classificacao(connection.Database(), m_transacao),
          m_subst(connection.Database(), m_transacao),
          m_fcp(connection.Database(), m_transacao),
          m_produto(connection.Database(), m_transacao)
    {
        // Only the SQL is prepared here; the key is bound as parameter 0 on each execution by
        // Executa.
        m_empresa.Prepare(QStringLiteral("SELECT * FROM ALLEMPRESAS WHERE PK_EMPRESAS = ?"));
        m_preferencia.Prepare(QStringLiteral("SELECT * FROM FATPREFERENCIA WHERE PK_PREFERENCIA = ?"));
        m_cliFor.Prepare(QStringLiteral("SELECT * FROM ALLCLIFOR WHERE PK_CLIFOR = ?"));
        m_endereco.Prepare(QStringLiteral("SELECT * FROM ALLENDCLIFOR WHERE PK_ENDCLIFOR = ?"));
        m_operacao.Prepare(QStringLiteral("SELECT * FROM FATOPERNOTA WHERE PK_OPERNOTA = ?"));
        m_uf.Prepare(QStringLiteral("SELECT * FROM ALLUF WHERE PK_UF = ?"));
        m_contribuinte.Prepare(QStringLiteral("SELECT CONTRIBUINTE FROM ALLCLIFORCONFIG WHERE PK_CLIFOR = ?"));
        m_formula.Prepare(QStringLiteral("SELECT * FROM FATMACRO WHERE PK_MACRO = ?"));
        m_situacao.Prepare(QStringLiteral("SELECT * FROM FATSITTRIBUTARIA WHERE PK_SITTRIBUTARIA = ?"));
        m_classe.Prepare(QStringLiteral("SELECT * FROM FATCLASSEICMS WHERE PK_CLASSEICMS = ?"));
        m_classeAliq.Prepare(QStringLiteral("SELECT * FROM FATCLASSEICMSALIQ WHERE FK_CLASSEICMS = ?"));
        m_classeOrigDest.Prepare(QStringLiteral("SELECT * FROM FATCLASSEICMSORIGDEST WHERE FK_CLASSEICMS = ?"));
        m_classificacao.Prepare(QStringLiteral("SELECT * FROM FATCLASFISCAL WHERE PK_CLASFISCAL = ?"));
        m_subst.Prepare(QStringLiteral("SELECT * FROM FATSUBTRIBUTARIA WHERE FK_CLASFISCAL = ?"));
        m_fcp.Prepare(QStringLiteral("SELECT * FROM FCP WHERE FK_CLASFISCAL = ?"));
        m_produto.Prepare(QStringLiteral("SELECT * FROM FATPRODUTO WHERE PK_PRODUTO = ?"));
    }

    // Everything one note's taxes read, each row once.
    TContextoSimples Le(const TCasoNota& caso)
    {
        // Le returns a fresh context on each call, so the ceiling pays for all these reads on
        // every note.
        TContextoSimples c;
        // Read-only, as the program's own reads outside a transaction.
        m_transacao.Start(true);
        try {
            QVector<QVariant> linha;
            // The same linha vector is reused for every read, so each field must be taken with
            // Campo before the next Uma. When a read finds no row, Uma leaves linha as it was.
            Uma(m_empresa, 1, linha);
            c.ufEmpresa = Campo(m_empresa, linha, "FK_UF").toString();
            // The preference key is read from the company row before this call overwrites linha
            // with the preference row.
            Uma(m_preferencia, Campo(m_empresa, linha, "FK_PREFERENCIA"), linha);
            c.percPartilha = Decimal(Campo(m_preferencia, linha, "PERCPARTILHA"));
            Uma(m_cliFor, caso.cliente, linha);
            c.subtributaria = Campo(m_cliFor, linha, "SUBTRIBUTARIA").toString() == QLatin1String("1");
            // Commercial and delivery addresses (the same row here, read twice as the note holds two).
            Uma(m_endereco, caso.endereco, linha);
            // Both reads return the same row; ufDestino is taken from the second one.
            Uma(m_endereco, caso.endereco, linha);
            c.ufDestino = Campo(m_endereco, linha, "FK_UF").toString();
            // The operation row here, like the class row and the origin/destination rows below, is
            // read and dropped, so the ceiling reads the same rows the engine reads.
            Uma(m_operacao, 1, linha);
            Uma(m_uf, c.ufDestino, linha);
            c.aliqInternaDestino = Decimal(Campo(m_uf, linha, "ALIQINTERNAICMS"));
            // The contributor flag is the only read whose result is checked; without an
            // ALLCLIFORCONFIG row it stays false.
            if (Uma(m_contribuinte, caso.cliente, linha))
                c.contribuinte = linha.value(0).toString() == QLatin1String("1");

            // Both formulas point to situation '000' in Cadastros, so the same situation row is
            // read once for each of them.
            for (const char* chave : {"F", "G"}) {
                Uma(m_formula, QString::fromLatin1(chave), linha);
                TFormulaSimples f;
                f.pis = Decimal(Campo(m_formula, linha, "PIS"));
                f.cofins = Decimal(Campo(m_formula, linha, "COFINS"));
                f.partilha = Campo(m_formula, linha, "GERAPARTILHAICMS").toString() == QLatin1String("1");
                f.conv522017 = Campo(m_formula, linha, "CONV522017").toString() == QLatin1String("1");
                f.situacao = Campo(m_formula, linha, "FK_SITTRIBUTARIA").toString();
                Uma(m_situacao, f.situacao, linha);
                f.calcIcms = Campo(m_situacao, linha, "CALCICMS").toString() == QLatin1String("1");
                f.calcIpi = Campo(m_situacao, linha, "CALCIPI").toString() == QLatin1String("1");
                c.formulas.insert(QString::fromLatin1(chave), f);
            }
            Uma(m_classe, 1, linha);
            // Every rate row of class 1 is fetched until Fetch returns false, giving SP 18, MG 12
            // and BA 7 keyed by state.
            for (Executa(m_classeAliq, 1); m_classeAliq.Fetch();) {
                m_classeAliq.TakeRow(linha);
                c.aliqIcms.insert(Campo(m_classeAliq, linha, "FK_UF").toString(),
                                  Decimal(Campo(m_classeAliq, linha, "ALIQICMS")));
            }
            for (Executa(m_classeOrigDest, 1); m_classeOrigDest.Fetch();)
                m_classeOrigDest.TakeRow(linha);

            // For each classification, its own row, all its substitution rows and all its FCP rows
            // are read.
            for (int chave : {1, 2}) {
                TClassifSimples cl;
                Uma(m_classificacao, chave, linha);
                cl.ipiSaida = Decimal(Campo(m_classificacao, linha, "IPISAIDA"));
                cl.margem = Decimal(Campo(m_classificacao, linha, "MARGEMLUCRO"));
                // With the rows from Cadastros, both classifications get one MG row and no BA row,
                // so client 200 never finds a substitution row.
                for (Executa(m_subst, chave); m_subst.Fetch();) {
                    m_subst.TakeRow(linha);
                    TSubstSimples s;
                    s.uf = Campo(m_subst, linha, "FK_UF").toString();
                    s.aliq = Decimal(Campo(m_subst, linha, "ALIQSUBSTITUICAO"));
                    s.margem = Decimal(Campo(m_subst, linha, "MARGEMLUCRO"));
                    s.subtributaria = Campo(m_subst, linha, "SUBTRIBUTARIA").toString() == QLatin1String("1");
                    s.difAliquota = Campo(m_subst, linha, "DIFALIQUOTA").toString() == QLatin1String("1");
                    cl.subst << s;
                }
                for (Executa(m_fcp, chave); m_fcp.Fetch();) {
                    m_fcp.TakeRow(linha);
                    cl.fcp.insert(Campo(m_fcp, linha, "FK_UF").toString(), Decimal(Campo(m_fcp, linha, "ALIQ")));
                }
                c.classificacoes.insert(chave, cl);
            }
            // Product keys map to their FK_CLASFISCAL, here P1 to 1 and P2 to 2.
            for (const char* chave : {"P1", "P2"}) {
                Uma(m_produto, QString::fromLatin1(chave), linha);
                c.produtos.insert(QString::fromLatin1(chave), Campo(m_produto, linha, "FK_CLASFISCAL").toInt());
            }
            // On any exception the transaction is rolled back if it is still active, and the
            // exception goes on to the caller.
            m_transacao.Commit();
        } catch (...) {
            if (m_transacao.IsActive())
                m_transacao.Rollback();
            throw;
        }
        return c;
    }

private:
    // Executa binds the single key and executes; the caller then fetches.
    static void Executa(TFbStatement& comando, const QVariant& chave)
    {
        comando.SetParam(0, chave);
        comando.Execute();
    }

    // Uma fetches at most one row and always closes the cursor, so the statement can be executed
    // again on the next call; it returns whether a row was found.
    static bool Uma(TFbStatement& comando, const QVariant& chave, QVector<QVariant>& linha)
    {
        Executa(comando, chave);
        const bool achou = comando.Fetch();
        if (achou)
            comando.TakeRow(linha);
        comando.CloseCursor();
        return achou;
    }

    // Campo looks up the column by name on each call. QVector::value gives an empty QVariant for
    // an index outside the row.
    static QVariant Campo(const TFbStatement& comando, const QVector<QVariant>& linha, const char* nome)
    {
        return linha.value(comando.ColumnIndex(QString::fromLatin1(nome)));
    }

    // A decimal variant is used as it is; any other type is read as a whole number, so an empty
    // QVariant gives 0.
    static TKxDecimal Decimal(const QVariant& valor)
    {
        if (valor.userType() == qMetaTypeId<TKxDecimal>())
            return valor.value<TKxDecimal>();
        return TKxDecimal::FromInt(valor.toLongLong());
    }

    TFbTransaction m_transacao;
    TFbStatement m_empresa, m_preferencia, m_cliFor, m_endereco, m_operacao, m_uf, m_contribuinte, m_formula,
        m_situacao, m_classe, m_classeAliq, m_classeOrigDest, m_classificacao, m_subst, m_fcp, m_produto;
};

// The taxes the engine computes for these notes, on the plain structs: IPI by
// rate, own ICMS, ICMS-ST by margin for the substitution client, the sharing
// (agreement 52/2017) and the poverty fund for the final consumer, PIS and
// COFINS. Answers the same sum as TributaDocumento.
TKxDecimal TributaSimples(const TContextoSimples& c, const TCasoNota& caso)
{
    TKxDecimal soma;
    for (int n = 0; n < kItens; ++n) {
        // Both formula keys always exist, since Le inserts F and G unconditionally, so the
        // dereference of constFind rests on that.
        const TFormulaSimples& f = *c.formulas.constFind(QString::fromLatin1(Formula(n)));
        const TClassifSimples& cl = *c.classificacoes.constFind(c.produtos.value(QString::fromLatin1(Produto(n))));
        // Same rounded gross total as MontaDocumento's totalBruto; for example, n = 0 gives 3 ×
        // 100.00 = 300.00.
        const TKxDecimal bruto = R2(Quantidade() * Unitario(n));

        // IPI is the gross total times ipiSaida percent. For example, n = 1 with classification 2
        // at 5% gives 337.11 × 0.05 = 16.8555 before RoundValue.
        const TKxDecimal ipi = f.calcIpi ? RoundValue(bruto * cl.ipiSaida * TKxDecimal(1, 2)) : TKxDecimal();
        // The rate of class 1 for the destination state: 12 for MG and 7 for BA.
        const TKxDecimal aliqIcms = c.aliqIcms.value(c.ufDestino);

        // The first substitution row for the destination state that is marked as substitution and
        // not as rate difference is chosen; BA has none, so st stays null for client 200.
        const TSubstSimples* st = nullptr;
        for (const TSubstSimples& s : cl.subst) {
            if (s.uf == c.ufDestino && s.subtributaria && !s.difAliquota) {
                st = &s;
                break;
            }
        }
        // Own ICMS is computed for every item. For example, n = 0 to MG gives R2(12 × 0.01 ×
        // 300.00) = 36.00, and to BA gives 21.00.
        const TKxDecimal icms = R2(aliqIcms * TKxDecimal(1, 2) * bruto);
        TKxDecimal vlrSubst;
        // ICMS-ST needs a substitution client, a matching row and a positive rate. For example, n
        // = 0 for client 100: the base is 300.00 + 0 IPI, plus R2(40/100 × 300) = 420.00, and
        // 420.00 × 18% = 75.60, minus 12% of 300 = 36.00, gives 39.60.
        if (c.subtributaria && st && st->aliq > TKxDecimal()) {
            TKxDecimal base = bruto + ipi;
            base += R2(st->margem / kCem * base);
            base = R2(base);
            vlrSubst = R2(base * st->aliq / kCem) - aliqIcms / kCem * bruto;
            // A negative difference is clamped to zero before the final rounding.
            if (vlrSubst < TKxDecimal())
                vlrSubst = TKxDecimal();
            vlrSubst = R2(vlrSubst);
        }

        TKxDecimal partilha, fundo;
        // The sharing applies only to a formula with sharing, a final consumer and a destination
        // outside the company's state, so client 100 never takes this branch.
        if (f.partilha && caso.consumidorFinal && c.ufDestino != c.ufEmpresa) {
            TKxDecimal b = bruto;
            // Under CONV522017 the base is recomputed from the value without ICMS. For example, n
            // = 0 to BA gives R2((300.00 − 21.00) / 0.795) = 350.94, then dest = R2(20.5% ×
            // 350.94) = 71.94 and v = 71.94 − 21.00 = 50.94.
            if (f.conv522017)
                b = R2((b - icms) / ((kCem - c.aliqInternaDestino) / kCem));
            const TKxDecimal dest = R2(c.aliqInternaDestino.Abs() * b / kCem);
            TKxDecimal v = R2(dest - icms);
            if (v < TKxDecimal())
                v = TKxDecimal();
            // With percPartilha 100, all of v goes to the destination, 50.94 in the example above.
            partilha = R2(c.percPartilha * v / kCem);
            // The poverty fund uses the plain gross total, not the recomputed base, so n = 0 gives
            // 2% × 300.00 = 6.00; a state missing from fcp gives 0.
            fundo = R2(cl.fcp.value(c.ufDestino) * bruto / kCem);
        }

        // For example, n = 0 gives PIS 1.65% × 300.00 = 4.95 and COFINS 7.6% × 300.00 = 22.80.
        const TKxDecimal pis = RoundValue(f.pis * TKxDecimal(1, 2) * bruto);
        const TKxDecimal cofins = RoundValue(f.cofins * TKxDecimal(1, 2) * bruto);
        // The same seven values as TributaDocumento; any value added to one sum must be added to
        // the other, or the agreement checks in main fail.
        soma += icms + vlrSubst + partilha + fundo + ipi + pis + cofins;
    }
    return soma;
}

} // namespace

int main(int argc, char** argv)
{
    TKxDiskBench bench(argc, argv);
    // Without a ready folder the run ends with code 1 before any database is made.
    if (!bench.FolderReady())
        return 1;
    TKxScriptedMessageSink& sink = bench.Sink();
    try {
        QElapsedTimer timer;
        // This first reading of the timer covers database creation plus Cadastros only.
        timer.start();
        TKxBenchDatabase banco(bench.Folder(), QStringLiteral("impostos.fdb"));
        TKxConnection& connection = banco.Connection();
        TKxConnection::LoadDatabaseIds();
        Cadastros(connection);
        std::printf("database created in %.1f s\n", timer.elapsed() / 1000.0);

        // The session's company 1 and its commercial preference are loaded before any document is
        // built, and they are set up together with the rounding method and the tax installation
        // before both sides run.
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetSession()->GetEmpresa()->LoadByPk(1);
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        SetRoundingMethod(1);
        InstalaCalculoImpostos();

        // The engine and the ceiling must agree before either is timed.
        TLeituraDireta direta(connection);
        // Each case is computed once by the engine and once by the plain arithmetic, and any
        // difference ends the run with code 1 before anything is timed.
        for (const TCasoNota& caso : kCasos) {
            TNotaSaida nota;
            MontaDocumento(nota, caso);
            const TKxDecimal motor = TributaDocumento(nota);
            const TKxDecimal simples = TributaSimples(direta.Le(caso), caso);
            std::printf("client %d: engine %s, plain arithmetic %s\n", caso.cliente, qPrintable(motor.ToString()),
                        qPrintable(simples.ToString()));
            if (motor != simples) {
                std::fprintf(stderr, "the engine and the plain arithmetic disagree for client %d\n", caso.cliente);
                return 1;
            }
        }

        // Warm-up of both sides: statements, pages and caches seen once.
        for (int n = 0; n < kAquecimento; ++n) {
            const TCasoNota& caso = kCasos[n % 2];
            TNotaSaida nota;
            MontaDocumento(nota, caso);
            TributaDocumento(nota);
            TributaSimples(direta.Le(caso), caso);
        }

        // Cold: a fresh note per round; only its taxes are timed.
        g_tempos = TTempos();
        double montagemS = 0;
        double frioS = 0;
        TKxDecimal somaFrio;
        // Each round builds a new note that is destroyed at the end of the round. Only
        // TributaDocumento counts toward frioS, while building is timed apart in montagemS.
        for (int n = 0; n < kNotas; ++n) {
            const TCasoNota& caso = kCasos[n % 2];
            TNotaSaida nota;
            timer.restart();
            MontaDocumento(nota, caso);
            montagemS += timer.nsecsElapsed() / 1e9;
            timer.restart();
            somaFrio += TributaDocumento(nota);
            frioS += timer.nsecsElapsed() / 1e9;
        }

        // The cold breakdown is copied here because g_tempos is reset again before the warm run.
        const TTempos temposFrio = g_tempos;
        timer.restart();
        TKxDecimal somaTeto;
        // The ceiling's timer covers Le and TributaSimples on every note, so the prepared reads
        // count toward it.
        for (int n = 0; n < kNotas; ++n) {
            const TCasoNota& caso = kCasos[n % 2];
            somaTeto += TributaSimples(direta.Le(caso), caso);
        }
        const double tetoS = timer.nsecsElapsed() / 1e9;

        // Warm: one order per client, taxed once, then recalculated.
        TPedidoSaida pedidos[2];
        // Both orders are built and taxed once outside the timer, so the timed loop measures
        // recalculation of orders already in memory.
        for (int i = 0; i < 2; ++i) {
            MontaDocumento(pedidos[i], kCasos[i]);
            TributaDocumento(pedidos[i]);
        }
        g_tempos = TTempos();
        timer.restart();
        for (int n = 0; n < kRecalculos; ++n)
            TributaDocumento(pedidos[n % 2]);
        const double quenteS = timer.nsecsElapsed() / 1e9;
        const TTempos temposQuente = g_tempos;

        // The ceiling of the warm run: the arithmetic alone on rows already read.
        const TContextoSimples contextos[2] = {direta.Le(kCasos[0]), direta.Le(kCasos[1])};
        timer.restart();
        for (int n = 0; n < kRecalculos; ++n)
            TributaSimples(contextos[n % 2], kCasos[n % 2]);
        const double quenteTetoS = timer.nsecsElapsed() / 1e9;

        // Both loops run kNotas rounds over the same alternating cases, so the cold sum and the
        // ceiling sum must match exactly; otherwise the run ends with code 1.
        if (somaFrio != somaTeto) {
            std::fprintf(stderr, "sums differ: engine %s, ceiling %s\n", qPrintable(somaFrio.ToString()),
                         qPrintable(somaTeto.ToString()));
            return 1;
        }

        const double frioPorS = kNotas / frioS;
        const double tetoPorS = kNotas / tetoS;
        const double quentePorS = kRecalculos / quenteS;
        const double quenteTetoPorS = kRecalculos / quenteTetoS;
        // razao is the ceiling rate over the cold rate. For example, a ceiling of 3000 notes/s and
        // a cold run of 1500 notes/s gives 2.00, which meets the goal because 1500 is also at
        // least 1000.
        const double razao = tetoPorS / frioPorS;
        std::printf("%d notes of %d items (ICMS-ST and DIFAL+FCP alternating; 2 formulas, 2 classifications)\n",
                    kNotas, kItens);
        std::printf("notes built (not timed below):                 %.1f ms each\n", 1000.0 * montagemS / kNotas);
        std::printf("cold, taxes of a fresh note:                   %.1f notes/s (%.2f ms each)\n", frioPorS,
                    1000.0 * frioS / kNotas);
        std::printf("  of which the engine %.2f ms, the items' post %.2f ms\n", temposFrio.motorNs / 1e6 / kNotas,
                    temposFrio.postNs / 1e6 / kNotas);
        std::printf("ceiling, prepared reads + plain arithmetic:    %.1f notes/s (%.2f ms each)\n", tetoPorS,
                    1000.0 * tetoS / kNotas);
        std::printf("warm, recalculation of a loaded order:         %.1f notes/s (%.2f ms each)\n", quentePorS,
                    1000.0 * quenteS / kRecalculos);
        std::printf("  of which the engine %.2f ms, the items' post %.2f ms\n",
                    temposQuente.motorNs / 1e6 / kRecalculos, temposQuente.postNs / 1e6 / kRecalculos);
        std::printf("warm ceiling, plain arithmetic alone:          %.1f notes/s (%.3f ms each)\n", quenteTetoPorS,
                    1000.0 * quenteTetoS / kRecalculos);
        const bool ok = razao <= 2.0 && frioPorS >= 1000.0;
        std::printf("cold ratio %.2fx; goal: within 2x and at least 1000 notes/s: %s\n", razao, ok ? "ok" : "MISSED");
        // The sums of both sides were compared above.
        KxBenchResultado("impostos", 1000.0 * frioS / kNotas, 1000.0 * tetoS / kNotas, "ms", TKxBenchMeta::Razao(2),
                         true);

        // TCalculoImpostosItem::InstalaFabrica is called with an empty argument once all runs are
        // over, before the messages are printed.
        TCalculoImpostosItem::InstalaFabrica({});
        if (sink.Count() > 0)
            std::printf("messages: %s\n", qPrintable(sink.Texts().join(QLatin1Char('|'))));
        // The default connection is set to null before banco goes out of scope.
        TKxConnection::SetDefault(nullptr);
        // Exit code 2 marks a missed goal and stays apart from code 1, used for errors and
        // disagreements.
        return ok ? 0 : 2;
    } catch (const EKxError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
