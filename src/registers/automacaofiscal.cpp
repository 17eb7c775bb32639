/*
 * Works out which note operations and active fiscal formulas an item may take, reading each list
 * through its own dataset. The setters store the inputs, and those that bear on the person
 * recompute the effective legal person at once, so the inputs must be set before CarregaOperacoes
 * or CarregaMacros is called. With memorizing on, each list is kept in a hash keyed by the inputs
 * its query uses, and SetMemoriza or Esquece empties both hashes.
 */
#include "automacaofiscal.h"

#include "kxdataset.h"
#include "kxfield.h"
#include "opernota.h"

namespace {

// The first branch yields the operation itself and the second yields each operation attached to it
// in FATOPERNOTAADJ, so the list is the document's operation plus its conjugated ones. UNION drops
// repeated rows, and CarregaOperacoes reads only the first column.
const char* const kSqlOperacoes =
    "SELECT OPN.PK_OPERNOTA, OPN.DESCRICAO, OPN.CONSIGNACAO, OPN.DEVOLUCAO, OPN.BENEFICIAMENTO, "
    "OPN.ENTREGAFUTURA, OPN.COMPLICMS, OPN.COMPLIPI, OPN.COMPLFRETE, OPN.COMPLDESPESA "
    "FROM FATOPERNOTA OPN "
    "WHERE OPN.PK_OPERNOTA = :OPERNOTA "
    "UNION "
    "SELECT OPNA.FK_OPERNOTAADJ, OPN.DESCRICAO, OPN.CONSIGNACAO, OPN.DEVOLUCAO, OPN.BENEFICIAMENTO, "
    "OPN.ENTREGAFUTURA, OPN.COMPLICMS, OPN.COMPLIPI, OPN.COMPLFRETE, OPN.COMPLDESPESA "
    "FROM FATOPERNOTAADJ OPNA "
    "JOIN FATOPERNOTA OPN ON OPNA.FK_OPERNOTAADJ = OPN.PK_OPERNOTA "
    "WHERE OPNA.FK_OPERNOTA = :OPERNOTA";

// The join column is one of two fixed names, chosen by the effective person.
QString SqlMacros(bool padrao, bool pessoaJuridica)
{
    // The column is picked from two literals, so no input reaches the statement text.
    const QString coluna = pessoaJuridica ? QStringLiteral("AUT.FK_MACROPJ") : QStringLiteral("AUT.FK_MACROPF");
    QString sql = QStringLiteral("SELECT M.PK_MACRO, M.DESCRICAO, AUT.FK_MACROPJ, M.FK_APROPFINAN FROM FATMACRO M ");
    // The default automation filters by operation alone. The product rule also needs the product's
    // automation group and both states, so only that branch binds PRODUTO, UFORIGEM and UFDESTINO.
    if (padrao) {
        sql += QStringLiteral("JOIN AUTOFISCALPADRAO AUT ON ") + coluna + QStringLiteral(" = M.PK_MACRO "
                              "WHERE M.MACROATIVA = '1' AND AUT.FK_OPERNOTA = :OPERNOTA");
    } else {
        sql += QStringLiteral("JOIN FATAUTOMACAOMACROADJ AUT ON ") + coluna + QStringLiteral(" = M.PK_MACRO "
                              "JOIN FATPRODUTO PROD ON PROD.PK_PRODUTO = :PRODUTO "
                              "WHERE AUT.FK_AUTOMACAOMACRO = PROD.FK_AUTOMACAOMACRO "
                              "AND M.MACROATIVA = '1' "
                              "AND AUT.FK_UF = :UFORIGEM "
                              "AND AUT.FK_UFDESTINO = :UFDESTINO "
                              "AND AUT.FK_OPERNOTA = :OPERNOTA");
    }
    return sql;
}

} // namespace

TAutomacaoFiscal::TAutomacaoFiscal(QObject* owner)
    : TGeneric(owner)
    , m_qryOperacoes(new TKxDataSet(this))
    , m_qryMacros(new TKxDataSet(this))
{
}

TAutomacaoFiscal::~TAutomacaoFiscal() = default;

void TAutomacaoFiscal::SetConsumo(bool value)
{
    m_consumo = value;
    AtualizaPessoaJuridica();
}

void TAutomacaoFiscal::SetPessoaJuridica(bool value)
{
    m_pessoaJuridica = value;
    AtualizaPessoaJuridica();
}

void TAutomacaoFiscal::SetUFOrigem(const QString& value)
{
    m_ufOrigem = value;
    AtualizaPessoaJuridica();
}

void TAutomacaoFiscal::SetUFDestino(const QString& value)
{
    m_ufDestino = value;
    AtualizaPessoaJuridica();
}

void TAutomacaoFiscal::SetProduto(const QString& value)
{
    // Trimmed here so that the cache key and the bound parameter hold the same code.
    m_produto = value.trimmed();
}

void TAutomacaoFiscal::SetOperNota(int value)
{
    m_operNota = value;
}

// The return mark is read from the item's operation: an owner that sets it
// after the person must not be left with the previous operation's answer.
void TAutomacaoFiscal::SetOperNotaItem(int value)
{
    m_operNotaItem = value;
    AtualizaPessoaJuridica();
}

void TAutomacaoFiscal::SetRegraEstado(bool value)
{
    m_regraEstado = value;
    AtualizaPessoaJuridica();
}

void TAutomacaoFiscal::AtualizaPessoaJuridica()
{
    if (!m_consumo || !m_regraEstado) {
        m_pessoaJuridicaEfetiva = m_pessoaJuridica;
        return;
    }
    // Each call reads the item's operation from the database. Example: a consumption item, state
    // rule on, a legal-person party: a return operation keeps true, while any other operation, or
    // a key that fails to load, gives false.
    TOperNota operacao;
    const bool devolucao = operacao.LoadByPk(m_operNotaItem) && operacao.GetFieldAsBoolean(TOperNota::devolucao);
    m_pessoaJuridicaEfetiva = devolucao ? m_pessoaJuridica : false;
}

void TAutomacaoFiscal::SetMemoriza(bool value)
{
    m_memoriza = value;
    // Clearing on every switch means lists read during an earlier spell of memorizing are never
    // reused.
    Esquece();
}

void TAutomacaoFiscal::Esquece()
{
    m_operacoesLidas.clear();
    m_macrosLidas.clear();
}

QString TAutomacaoFiscal::ChaveMacros() const
{
    // Example: item operation 12, product rule, legal person, product P1 and states " sp" and "rj"
    // give "12|01|P1|SP|RJ". The default rule drops the last three parts because its statement
    // does not bind them. States are normalized the same way they are bound, so case and blanks do
    // not split entries.
    QString chave = QString::number(m_operNotaItem) + QLatin1Char('|') + QLatin1Char(m_autoFiscalPadrao ? '1' : '0') +
                    QLatin1Char(m_pessoaJuridicaEfetiva ? '1' : '0');
    if (!m_autoFiscalPadrao)
        chave += QLatin1Char('|') + m_produto + QLatin1Char('|') + m_ufOrigem.trimmed().toUpper() + QLatin1Char('|') +
                 m_ufDestino.trimmed().toUpper();
    return chave;
}

void TAutomacaoFiscal::CarregaOperacoes()
{
    // Keyed by the document operation alone, since it is the statement's only parameter. An empty
    // result is cached too.
    if (m_memoriza) {
        const auto lida = m_operacoesLidas.constFind(m_operNota);
        if (lida != m_operacoesLidas.constEnd()) {
            m_operacoes = lida.value();
            return;
        }
    }
    // Closed before the text changes and again after the rows are read, so no cursor stays open
    // between calls.
    m_qryOperacoes->Close();
    m_qryOperacoes->SetCommandText(QString::fromLatin1(kSqlOperacoes));
    m_qryOperacoes->SetParamByName(QStringLiteral("OPERNOTA"), m_operNota);
    m_qryOperacoes->Open();
    m_operacoes.clear();
    for (m_qryOperacoes->First(); !m_qryOperacoes->Eof(); m_qryOperacoes->Next())
        m_operacoes << m_qryOperacoes->Fields(0)->AsString().trimmed();
    m_qryOperacoes->Close();
    if (m_memoriza)
        m_operacoesLidas.insert(m_operNota, m_operacoes);
}

void TAutomacaoFiscal::CarregaMacros()
{
    QString chave;
    // The key is built before the query from the same inputs the query binds, so the stored entry
    // matches what was read.
    if (m_memoriza) {
        chave = ChaveMacros();
        const auto lida = m_macrosLidas.constFind(chave);
        if (lida != m_macrosLidas.constEnd()) {
            m_macros = lida.value();
            return;
        }
    }
    m_qryMacros->Close();
    m_qryMacros->SetCommandText(SqlMacros(m_autoFiscalPadrao, m_pessoaJuridicaEfetiva));
    m_qryMacros->SetParamByName(QStringLiteral("OPERNOTA"), m_operNotaItem);
    if (!m_autoFiscalPadrao) {
        m_qryMacros->SetParamByName(QStringLiteral("PRODUTO"), m_produto);
        m_qryMacros->SetParamByName(QStringLiteral("UFORIGEM"), m_ufOrigem.trimmed().toUpper());
        m_qryMacros->SetParamByName(QStringLiteral("UFDESTINO"), m_ufDestino.trimmed().toUpper());
    }
    m_qryMacros->Open();
    m_macros.clear();
    for (m_qryMacros->First(); !m_qryMacros->Eof(); m_qryMacros->Next())
        m_macros << m_qryMacros->Fields(0)->AsString().trimmed();
    m_qryMacros->Close();
    if (m_memoriza)
        m_macrosLidas.insert(chave, m_macros);
}
