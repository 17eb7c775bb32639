/*
 * Builds the cash-flow grids in memory from the receivables, payables and account movements of a
 * period. GeraFluxo picks the starting balance by TipoFluxo; MontaFluxo recreates the tables of
 * that kind, loads titles and then credit and debit movements, and each record passes Filtra
 * before the writer of its kind finds or appends its grid row through Posiciona and Grava. A
 * balance pass then walks the rows in index order carrying SaldoAtual, and SaldoFinal takes its
 * last value. Bank, group and description look-ups are cached for one run and cleared at the next
 * GeraFluxo.
 */
#include "dmflx.h"

#include "finmovctacorr.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "kxwaitsink.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <vector>

namespace dmflx {

// Heading of the message shown when writing one record of a synthetic or monthly row fails; the
// run goes on with the next record.
const QString kErroLinha = QStringLiteral("Erro na geração das informações !");

// TKxDecimal values pass unchanged; anything else is parsed from its text. Null, invalid or
// unparseable values become zero with four places, so a bad server value never stops the run.
TKxDecimal Decimal(const QVariant& valor)
{
    if (valor.isNull() || !valor.isValid())
        return TKxDecimal(0, 4);
    if (valor.userType() == qMetaTypeId<TKxDecimal>())
        return valor.value<TKxDecimal>();
    TKxDecimal d;
    if (!TKxDecimal::TryParse(valor.toString(), &d))
        return TKxDecimal(0, 4);
    return d;
}

// Null gives an empty string; other values are trimmed, which the comparisons with "R", "D", "S"
// and "1" rely on.
QString Texto(const QVariant& valor)
{
    return valor.isNull() ? QString() : kxsql::Text(valor).trimmed();
}

// Null and invalid give 0, which the loaders treat as "no key".
qint64 Inteiro(const QVariant& valor)
{
    return valor.isNull() || !valor.isValid() ? 0 : valor.toLongLong();
}

// Amounts live in float columns; every one stored went through RoundValue,
// so its shortest decimal text is the amount itself.
TKxDecimal Valor(const TKxField* campo)
{
    return campo->IsNull() ? TKxDecimal(0, 4) : TKxDecimal::FromDouble(campo->AsFloat(), 4);
}

TKxDecimal Valor(TKxDataSet* ds, const QString& campo)
{
    return Valor(ds->FieldByName(campo));
}

// Texts longer than their column are cut to it.
void PoeTexto(TKxDataSet* ds, const QString& campo, const QString& texto)
{
    TKxField* f = ds->FieldByName(campo);
    f->SetAsString(f->Size() > 0 ? texto.left(f->Size()) : texto);
}

// Stored as a double; callers pass amounts through RoundValue first, which is what the comment on
// Valor relies on.
void PoeValor(TKxDataSet* ds, const QString& campo, const TKxDecimal& valor)
{
    ds->FieldByName(campo)->SetAsFloat(valor.ToDouble());
}

TKxDecimal Zero()
{
    return TKxDecimal(0, 4);
}

// Example: Maior(-20, 0) gives 0, Maior(35, 0) gives 35.
TKxDecimal Maior(const TKxDecimal& valor, const TKxDecimal& minimo)
{
    return valor < minimo ? minimo : valor;
}

// One column to define: name, type, size (used for strings, 0 meaning 20) and display label.
struct TCampo {
    const char* Nome;
    TFieldType Tipo;
    int Tamanho;
    const char* Rotulo;
};

// Only appends the definition; the column exists after the next CreateDataSet, so every definition
// must precede Cria.
void DefineCampo(TKxDataSet* ds, const QString& nome, TFieldType tipo, int tamanho)
{
    TKxFieldDef def;
    def.Name = nome;
    def.DataType = tipo;
    def.Size = tipo == ftString ? (tamanho > 0 ? tamanho : 20) : tamanho;
    ds->FieldDefs().append(def);
}

// Closes the table and starts its definitions over.
void Limpa(TKxDataSet* ds)
{
    ds->Close();
    // The index is cleared with the definitions; Cria sets the new one once the new fields exist.
    ds->SetIndexFields(QString());
    ds->FieldDefs().clear();
}

// Labels are keyed by column name and applied later by Cria to the fields it finds.
void Define(TKxDataSet* ds, const QVector<TCampo>& campos, QHash<QString, QString>& rotulos)
{
    for (const TCampo& c : campos) {
        DefineCampo(ds, QString::fromUtf8(c.Nome), c.Tipo, c.Tamanho);
        rotulos.insert(QString::fromUtf8(c.Nome), QString::fromUtf8(c.Rotulo));
    }
}

void Cria(TKxDataSet* ds, const QHash<QString, QString>& rotulos, const QString& indice)
{
    // Fields come from the definitions; those with a label get it, and every float column shows
    // thousands separators and two decimals. The index is set last, when its fields exist.
    ds->CreateDataSet();
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TKxField* campo = ds->Fields(i);
        const auto it = rotulos.constFind(campo->FieldName());
        if (it != rotulos.constEnd())
            campo->DisplayLabel = *it;
        if (campo->DataType() == ftFloat)
            campo->DisplayFormat = QStringLiteral("###,###,##0.00");
    }
    ds->SetIndexFields(indice);
}

// A comma list of integer keys, as it may go into an IN list; "0" when empty.
QString ListaDeInteiros(const QString& lista, const QString& nome)
{
    QStringList saida;
    for (const QString& parte : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 chave = parte.trimmed().toLongLong(&ok);
        if (!ok)
            throw EKxError(QStringLiteral("-%1 inválida: \"%2\".").arg(nome, parte.trimmed()));
        saida << QString::number(chave);
    }
    return saida.isEmpty() ? QStringLiteral("0") : saida.join(QLatin1Char(','));
}

QString ChaveDia(const QDate& dia)
{
    // Eight digits year-month-day, so text order is date order; used in row keys and in the VAL
    // column names of the synthetic grid.
    return dia.toString(QStringLiteral("yyyyMMdd"));
}

// Keys are cut to the width of the column they mirror, so a key built from a long document matches
// the text stored in the row.
QString Corta(const QString& texto, int tamanho)
{
    return texto.left(tamanho);
}

// The synthetic grids keep planned and settled amounts of each direction
// in their own columns.
QString ColunaPrevista(bool saida)
{
    return saida ? QStringLiteral("ValorPagar") : QStringLiteral("ValorReceber");
}

QString ColunaRealizada(bool saida)
{
    return saida ? QStringLiteral("ValorPago") : QStringLiteral("ValorRecebido");
}

// History text of the by-bank rows, the bank between a fixed prefix and suffix.
QString HistoricoBanco(const QString& banco)
{
    return QStringLiteral("SALDO BCO ") + banco + QStringLiteral(" STA");
}

// Columns of the loaders' selections, in the order the SELECT lists them.
enum TColuna {
    cChave, cConta, cSituacao, cTipoDoc, cData, cLiquidacao, cTipoMovto, cDescricaoTitulo,
    cDistrib, cTitulo, cValor, cValorMovto, cOrigemDoc, cOrigemDocId, cCliFor, cNome,
    cAprop, cDescricao, cValorRateio, cCentroCusto, cReceitaDespesa, cDoctoOrigem
};

// What the first apportionment rows of a title or movement give: the
// appropriation of the first row, the description of the first row whose
// appropriation exists, and the cost centre of the first row that has one.
struct TPrimeirosRateios {
    bool Lido = false;
    QVariant Aprop;
    bool ApropExiste = false;
    QString Descricao;
    QVariant CentroCusto;
};

// Rows of a selection put in the order of the given columns (whole numbers or
// dates; a null first, as the server puts it), keeping the order of equal
// rows. The server would sort every column of the rows to order these few.
void Ordena(QVector<kxsql::TRow>& linhas, std::initializer_list<int> colunas)
{
    // Each row gets a vector of sort values and its original index, so the rows are moved only
    // once, after sorting.
    struct TChave {
        std::vector<qint64> valores;
        int linha;
    };
    std::vector<TChave> chaves;
    chaves.reserve(size_t(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        TChave k{{}, i};
        k.valores.reserve(colunas.size());
        for (int c : colunas) {
            const QVariant& v = linhas[i][c];
            // Null sorts lowest, dates by Julian day, anything else as a whole number.
            if (v.isNull())
                k.valores.push_back(std::numeric_limits<qint64>::min());
            else if (v.typeId() == QMetaType::QDate)
                k.valores.push_back(v.toDate().toJulianDay());
            else
                k.valores.push_back(Inteiro(v));
        }
        chaves.push_back(std::move(k));
    }
    // Vectors compare column by column: rows (day 5, key 2) and (day 5, key 1) come out key 1
    // first; fully equal rows keep the server's order.
    std::stable_sort(chaves.begin(), chaves.end(),
                     [](const TChave& a, const TChave& b) { return a.valores < b.valores; });
    QVector<kxsql::TRow> ordenadas;
    ordenadas.reserve(linhas.size());
    for (const TChave& k : chaves)
        ordenadas.push_back(std::move(linhas[k.linha]));
    linhas = std::move(ordenadas);
}

// The apportionment rows of every record of the period read in one pass,
// in the order of their keys, instead of a look-up per record.
QHash<qint64, TPrimeirosRateios> LePrimeirosRateios(TKxConnection* conexao, const QString& rateioTab,
                                                    const QString& rateioPk, const QString& fk,
                                                    const QString& tabela, const QString& pk,
                                                    const QString& data, const QDate& inicio, const QDate& fim,
                                                    const QString& tipoMovto = QString())
{
    // Each apportionment row is joined to its record by fk and to its appropriation with a LEFT
    // JOIN, so a missing appropriation gives a null key; the period and the optional movement
    // letter apply to the record. Ordering by record and then by apportionment key makes the first
    // row read for a record its first apportionment row.
    const QString sql =
        QStringLiteral("SELECT r.%1, r.FK_APROPFINAN, a.PK_APROPFINAN, a.DESCRICAO, r.FK_CENTROCUSTO FROM %2 r "
                       "JOIN %3 t ON (t.%4 = r.%1) LEFT JOIN FINAPROPFINAN a ON (a.PK_APROPFINAN = r.FK_APROPFINAN) "
                       "WHERE t.%5 >= :INICIO AND t.%5 <= :FIM%7 ORDER BY r.%1, r.%6")
            .arg(fk, rateioTab, tabela, pk, data, rateioPk,
                 tipoMovto.isEmpty() ? QString() : QStringLiteral(" AND t.TIPOMOVTO = :LETRA"));
    QVariantMap params{{"INICIO", inicio}, {"FIM", fim}};
    if (!tipoMovto.isEmpty())
        params.insert(QStringLiteral("LETRA"), tipoMovto);
    QHash<qint64, TPrimeirosRateios> primeiros;
    for (const kxsql::TRow& l : kxsql::Select(conexao, sql, params)) {
        // A record seen for the first time is default-inserted with nothing read yet.
        TPrimeirosRateios& p = primeiros[Inteiro(l[0])];
        if (!p.Lido) {
            p.Lido = true;
            // The appropriation of the first row is kept even when it is null.
            p.Aprop = l[1].isNull() ? QVariant() : QVariant(Inteiro(l[1]));
        }
        // The description is that of the first row whose appropriation was found, which may be a
        // later row than the one giving Aprop.
        if (!p.ApropExiste && !l[2].isNull()) {
            p.ApropExiste = true;
            p.Descricao = Texto(l[3]);
        }
        // Only a positive cost centre counts; zero is skipped like null.
        if (p.CentroCusto.isNull() && !l[4].isNull() && Inteiro(l[4]) > 0)
            p.CentroCusto = QVariant(Inteiro(l[4]));
    }
    return primeiros;
}

}  // namespace dmflx

using namespace dmflx;

TdmFlx::TdmFlx(QObject* owner, TKxConnection* connection)
    : QObject(owner)
    , m_connection(connection ? connection : GetDefaultConnection())
{
    // Tables are only named here; their fields and rows come from the Cria* methods of each run.
    auto tabela = [this](const char* nome) {
        auto* ds = new TKxDataSet(this);
        ds->Name = QString::fromLatin1(nome);
        return ds;
    };
    qFluxoAnalitico = tabela("qFluxoAnalitico");
    qFluxoSintetico = tabela("qFluxoSintetico");
    qFluxoSaldo = tabela("qFluxoSaldo");
    qFluxoSinteticoBanco = tabela("qFluxoSinteticoBanco");
    qFluxoAnaliticoCPagar_SB = tabela("qFluxoAnaliticoCPagar_SB");
    qFluxoAnaliticoCReceber_SB = tabela("qFluxoAnaliticoCReceber_SB");
    qFluxoSinteticoDiario = tabela("qFluxoSinteticoDiario");
    qFluxoAnaliticoMensal = tabela("qFluxoAnaliticoMensal");
    qFluxoAnalitico_DL = tabela("qFluxoAnalitico_DL");
}

TdmFlx::~TdmFlx() = default;

// --- helpers

QString TdmFlx::SentidoDoMovimento(const QString& codigo)
{
    // P, D and S are outflows ("S"); anything else, including "E", "C" and empty, is an inflow
    // ("E").
    const QString c = codigo.trimmed().toUpper();
    return c == QLatin1String("P") || c == QLatin1String("D") || c == QLatin1String("S") ? QStringLiteral("S")
                                                                                            : QStringLiteral("E");
}

QString TdmFlx::ListaDeContas() const
{
    // An empty account list becomes "0", so the IN list then holds only key 0.
    return ListaDeInteiros(ContasCorrentes, QStringLiteral("Lista de contas correntes"));
}

QString TdmFlx::ListaDeSituacoes() const
{
    return ListaDeInteiros(SituacoesMovCtaCorr, QStringLiteral("Lista de situações de movimento"));
}

bool TdmFlx::SoLanctosFixos() const
{
    // True only when fixed entries are taken and neither titles nor current-account movements are.
    return ConsideraLanctosFixos && !ConsideraPagarReceber && !ConsideraContaCorrente;
}

void TdmFlx::ProcessaMensagens()
{
    // Events are processed on every 64th call (the low six bits of the counter are zero), keeping
    // the screen alive without paying for it on each row.
    if ((++m_contador & 63) == 0)
        QCoreApplication::processEvents();
}

// Example: with PercInadimplencia 10, 200 becomes 200 × 90 / 100 = 180; with zero the amount
// returns unchanged.
TKxDecimal TdmFlx::Reduz(const TKxDecimal& valor) const
{
    if (PercInadimplencia.IsZero())
        return valor;
    const TKxDecimal fator = TKxDecimal(100, 0) - PercInadimplencia;
    return (valor * fator).Dividido(TKxDecimal(100, 0), 4);
}

void TdmFlx::MostraErroLinha(const QString& texto)
{
    // The error text follows the fixed heading on a new line, after ">> ".
    Mensagem(kErroLinha + QLatin1Char('\n') + QStringLiteral(">> ") + texto);
}

// True when the key already has a row: the cursor goes to its bookmark and edits it. Otherwise a
// row is appended and the key waits in m_pendente until Grava stores the bookmark. Every call must
// end in Grava, or in Cancel plus removing the pending key, or the stale key would be attached to
// a later post.
bool TdmFlx::Posiciona(TKxDataSet* ds, const QString& chave)
{
    const auto& chaves = m_chaves[ds];
    const auto it = chaves.constFind(chave);
    if (it != chaves.constEnd()) {
        ds->GotoBookmark(*it);
        ds->Edit();
        m_pendente.remove(ds);
        return true;
    }
    ds->Append();
    m_pendente.insert(ds, chave);
    return false;
}

// The bookmark is taken after Post, when the appended row has its place in the index.
void TdmFlx::Grava(TKxDataSet* ds, const QString& chave)
{
    Q_UNUSED(chave);
    ds->Post();
    const auto it = m_pendente.find(ds);
    if (it != m_pendente.end()) {
        m_chaves[ds].insert(*it, ds->GetBookmark());
        m_pendente.erase(it);
    }
}

// One look-up per account and run; an empty bank text is cached too.
QString TdmFlx::Banco(qint64 conta)
{
    const auto it = m_bancos.constFind(conta);
    if (it != m_bancos.constEnd())
        return *it;
    const QString banco = TfinMovCtaCorr::BancoDaConta(conta, m_connection);
    m_bancos.insert(conta, banco);
    return banco;
}

// An appropriation that is not found gets group 0, also cached.
int TdmFlx::GrupoDaApropriacao(int apropFinan)
{
    const auto it = m_grupos.constFind(apropFinan);
    if (it != m_grupos.constEnd())
        return *it;
    const auto linhas = kxsql::Select(m_connection,
                                      QStringLiteral("SELECT FK_APROPFINANGRUPO FROM FINAPROPFINAN "
                                                     "WHERE PK_APROPFINAN = :APROP"),
                                      {{"APROP", apropFinan}});
    const int grupo = linhas.isEmpty() ? 0 : int(Inteiro(linhas[0][0]));
    m_grupos.insert(apropFinan, grupo);
    return grupo;
}

// Missing appropriations give an empty description, cached like the others.
QString TdmFlx::DescricaoApropriacao(int aprop)
{
    const auto it = m_apropDescricao.constFind(aprop);
    if (it != m_apropDescricao.constEnd())
        return *it;
    const auto linhas = kxsql::Select(m_connection,
                                      QStringLiteral("SELECT DESCRICAO FROM FINAPROPFINAN WHERE PK_APROPFINAN = :K"),
                                      {{"K", aprop}});
    const QString texto = linhas.isEmpty() ? QString() : Texto(linhas[0][0]);
    m_apropDescricao.insert(aprop, texto);
    return texto;
}

// Same caching as the appropriation descriptions, for cost centres.
QString TdmFlx::DescricaoCentroCusto(int centro)
{
    const auto it = m_centroDescricao.constFind(centro);
    if (it != m_centroDescricao.constEnd())
        return *it;
    const auto linhas = kxsql::Select(m_connection,
                                      QStringLiteral("SELECT DESCRICAO FROM CONCENTROCUSTO WHERE PK_CENTROCUSTO = :K"),
                                      {{"K", centro}});
    const QString texto = linhas.isEmpty() ? QString() : Texto(linhas[0][0]);
    m_centroDescricao.insert(centro, texto);
    return texto;
}

bool TdmFlx::BaixaDeLanctoFixo(qint64 origemDocId, const QString& sentido)
{
    // Read from the settlement itself: the movement that points to it is the
    // one being examined, so it need not be searched for again.
    const bool pagar = sentido == QLatin1String("S");
    const QString sql = pagar
        ? QStringLiteral("SELECT FIRST 1 tit.FK_ORIGEMDOC FROM FINCPAGDOCBAIXA baixa "
                         "JOIN FINCPAGDOCBAIXALINK link ON (link.FK_CPAGDOCBAIXA = baixa.PK_CPAGDOCBAIXA) "
                         "JOIN FINCPAG tit ON (tit.PK_CPAG = link.FK_CPAG) "
                         "WHERE baixa.PK_CPAGDOCBAIXA = :K ORDER BY link.PK_CPAGDOCBAIXALINK")
        : QStringLiteral("SELECT FIRST 1 tit.FK_ORIGEMDOC FROM FINCRECDOCBAIXA baixa "
                         "JOIN FINCRECDOCBAIXALINK link ON (link.FK_CRECDOCBAIXA = baixa.PK_CRECDOCBAIXA) "
                         "JOIN FINCREC tit ON (tit.PK_CREC = link.FK_CREC) "
                         "WHERE baixa.PK_CRECDOCBAIXA = :K ORDER BY link.PK_CRECDOCBAIXALINK");
    const auto linhas = kxsql::Select(m_connection, sql, {{"K", origemDocId}});
    // The settlement counts as one of a fixed entry only when its first linked title, by link key,
    // has origin 40.
    return !linhas.isEmpty() && Inteiro(linhas[0][0]) == 40;
}

TdmFlx::TBaixa TdmFlx::TituloBaixado(qint64 baixa, bool pagar, bool soDeTerceiros)
{
    TBaixa resultado;
    // Zero or negative settlement keys mean the movement comes from no settlement, and nothing is
    // read.
    if (baixa <= 0)
        return resultado;
    QString sql = pagar
        ? QStringLiteral("SELECT FIRST 1 cpag.VALORPARCELA, cpag.DTPREVISAOPAG FROM FINCPAG cpag "
                         "JOIN FINCPAGDOCBAIXALINK link ON (link.FK_CPAG = cpag.PK_CPAG) "
                         "JOIN FINCPAGDOCBAIXA baixa ON (baixa.PK_CPAGDOCBAIXA = link.FK_CPAGDOCBAIXA) ")
        : QStringLiteral("SELECT FIRST 1 crec.VALORPARCELA, crec.DTPREVISAOREC FROM FINCREC crec "
                         "JOIN FINCRECDOCBAIXALINK link ON (link.FK_CREC = crec.PK_CREC) "
                         "JOIN FINCRECDOCBAIXA baixa ON (baixa.PK_CRECDOCBAIXA = link.FK_CRECDOCBAIXA) ");
    // For third parties only, the title's party must not be marked for this direction: "D" for
    // payables, "R" for receivables.
    if (soDeTerceiros)
        sql += pagar ? QStringLiteral("JOIN ALLCLIFOR clifor ON (clifor.PK_CLIFOR = cpag.FK_CLIFOR) ")
                     : QStringLiteral("JOIN ALLCLIFOR clifor ON (clifor.PK_CLIFOR = crec.FK_CLIFOR) ");
    // Only settlements in situation 9 or 10 give a title.
    sql += pagar ? QStringLiteral("WHERE baixa.PK_CPAGDOCBAIXA = :K AND baixa.FK_SITUACAO IN (9, 10)")
                 : QStringLiteral("WHERE baixa.PK_CRECDOCBAIXA = :K AND baixa.FK_SITUACAO IN (9, 10)");
    if (soDeTerceiros)
        sql += pagar ? QStringLiteral(" AND COALESCE(clifor.RECEITADESPESA, '0') <> 'D'")
                     : QStringLiteral(" AND COALESCE(clifor.RECEITADESPESA, '0') <> 'R'");
    sql += QStringLiteral(" ORDER BY link.%1").arg(pagar ? QStringLiteral("PK_CPAGDOCBAIXALINK")
                                                          : QStringLiteral("PK_CRECDOCBAIXALINK"));
    // Parcel and forecast come from the first linked title by link key; the other fields of TBaixa
    // keep their defaults when nothing is found.
    const auto linhas = kxsql::Select(m_connection, sql, {{"K", baixa}});
    if (!linhas.isEmpty()) {
        resultado.Achou = true;
        resultado.Parcela = Decimal(linhas[0][0]);
        resultado.Previsao = linhas[0][1].toDate();
    }
    return resultado;
}

QString TdmFlx::NomeDaBaixa(qint64 baixa, bool pagar)
{
    if (baixa <= 0)
        return QString();
    // The party name of the first linked title, from a settlement in any situation but 3; empty
    // when none.
    const QString sql = pagar
        ? QStringLiteral("SELECT FIRST 1 clifor.NOME FROM FINCPAG cpag "
                         "JOIN FINCPAGDOCBAIXALINK link ON (cpag.PK_CPAG = link.FK_CPAG) "
                         "JOIN FINCPAGDOCBAIXA baixa ON (link.FK_CPAGDOCBAIXA = baixa.PK_CPAGDOCBAIXA) "
                         "JOIN ALLCLIFOR clifor ON (clifor.PK_CLIFOR = cpag.FK_CLIFOR) "
                         "WHERE baixa.FK_SITUACAO <> 3 AND baixa.PK_CPAGDOCBAIXA = :K ORDER BY link.PK_CPAGDOCBAIXALINK")
        : QStringLiteral("SELECT FIRST 1 clifor.NOME FROM FINCREC crec "
                         "JOIN FINCRECDOCBAIXALINK link ON (crec.PK_CREC = link.FK_CREC) "
                         "JOIN FINCRECDOCBAIXA baixa ON (link.FK_CRECDOCBAIXA = baixa.PK_CRECDOCBAIXA) "
                         "JOIN ALLCLIFOR clifor ON (clifor.PK_CLIFOR = crec.FK_CLIFOR) "
                         "WHERE baixa.FK_SITUACAO <> 3 AND baixa.PK_CRECDOCBAIXA = :K ORDER BY link.PK_CRECDOCBAIXALINK");
    const auto linhas = kxsql::Select(m_connection, sql, {{"K", baixa}});
    return linhas.isEmpty() ? QString() : Texto(linhas[0][0]);
}

TKxDecimal TdmFlx::CreditoEfetivoDoDia(const TKxDecimal& percentual, const QDate& dia)
{
    // Credits in situation 2 dated on the day; a null sum gives zero. Example: 500 with percentual
    // 10 gives 450 before rounding.
    const auto linhas = kxsql::Select(m_connection,
                                      QStringLiteral("SELECT SUM(VALORMOVTO) FROM FINMOVCTACORR "
                                                     "WHERE DTMOVTO = :DIA AND TIPOMOVTO = 'C' AND FK_SITUACAO = 2"),
                                      {{"DIA", dia}});
    if (linhas.isEmpty() || linhas[0][0].isNull())
        return Zero();
    TKxDecimal total = Decimal(linhas[0][0]);
    if (percentual.Sign() > 0)
        total = (total * (TKxDecimal(100, 0) - percentual)).Dividido(TKxDecimal(100, 0), 4);
    return RoundValue(total);
}

TKxDecimal TdmFlx::RecebidoDoTituloNaData(qint64 crec, const QDate& dia)
{
    TKxDecimal total = Zero();
    // Every settlement of the title not in situation 3 is examined in key order.
    const auto baixas = kxsql::Select(m_connection,
                                      QStringLiteral("SELECT baixa.PK_CRECDOCBAIXA FROM FINCRECDOCBAIXA baixa "
                                                     "JOIN FINCRECDOCBAIXALINK link ON (baixa.PK_CRECDOCBAIXA = "
                                                     "link.FK_CRECDOCBAIXA) WHERE link.FK_CREC = :K AND "
                                                     "baixa.FK_SITUACAO <> 3 ORDER BY baixa.PK_CRECDOCBAIXA"),
                                      {{"K", crec}});
    for (const kxsql::TRow& baixa : baixas) {
        // Per settlement, the first credit movement of origin 50 on that day, not in situation 3,
        // is added; a settlement without one adds nothing.
        const auto mov = kxsql::Select(m_connection,
                                       QStringLiteral("SELECT FIRST 1 VALORMOVTO FROM FINMOVCTACORR WHERE "
                                                      "FK_ORIGEMDOC = 50 AND FK_ORIGEMDOCID = :B AND TIPOMOVTO = 'C' AND FK_SITUACAO <> 3 "
                                                      "AND DTMOVTO = :DIA ORDER BY PK_MOVCTACORR"),
                                       {{"B", Inteiro(baixa[0])}, {"DIA", dia}});
        if (!mov.isEmpty())
            total += RoundValue(Decimal(mov[0][0]));
    }
    return total;
}

// --- the run

void TdmFlx::GeraFluxo()
{
    // Hidden again however the run ends.
    TKxWaitGuard espera(QStringLiteral("Carregando informações para o fluxo ..."));
    // Lets the wait message paint before the first query blocks.
    QCoreApplication::processEvents();
    // Origins the title and movement filters treat as fixed: "0,40" when fixed entries are not
    // taken, "40" when they are the only source, "0" otherwise.
    OrigensFixas = QStringLiteral("0");
    if (!ConsideraLanctosFixos)
        OrigensFixas = QStringLiteral("0,40");
    else if (!ConsideraPagarReceber && !ConsideraContaCorrente)
        OrigensFixas = QStringLiteral("40");
    // Banks, groups and descriptions may have changed between runs, so each run starts with empty
    // caches.
    m_bancos.clear();
    m_grupos.clear();
    m_apropDescricao.clear();
    m_centroDescricao.clear();

    const QString tipo = TipoFluxo;
    // Kinds A, DL, S, SG and SD start from SaldoInicial, AM and SB from SaldoAnterior, DL from
    // their sum; an unknown kind only zeroes the totals.
    if (tipo == QLatin1String("A")) {
        SaldoAtual = SaldoInicial;
        MontaFluxo();
        PassaSaldo(qFluxoAnalitico);
    } else if (tipo == QLatin1String("AM")) {
        SaldoAtual = SaldoAnterior;
        MontaFluxo();
    } else if (tipo == QLatin1String("DL")) {
        SaldoAtual = SaldoInicial + SaldoAnterior;
        MontaFluxo();
    } else if (tipo == QLatin1String("S") || tipo == QLatin1String("SG")) {
        SaldoAtual = SaldoInicial;
        MontaFluxo();
        PassaSaldoSintetico();
        PassaSaldoDiario();
    } else if (tipo == QLatin1String("SB")) {
        SaldoAtual = SaldoAnterior;
        MontaFluxo();
        PassaSaldo(qFluxoSinteticoBanco);
    } else if (tipo == QLatin1String("SD")) {
        SaldoAtual = SaldoInicial;
        MontaFluxo();
        PassaSaldo(qFluxoSinteticoDiario);
    }
    // Whatever the last balance pass left in SaldoAtual.
    SaldoFinal = SaldoAtual;
}

void TdmFlx::MontaFluxo()
{
    // Totals start at zero every run; only Totaliza fills them, for SB and SD.
    TotalPagar = TotalPago = TotalReceber = TotalRecebido = SaldoPeriodo = Zero();
    const QString tipo = TipoFluxo;
    if (tipo == QLatin1String("A")) {
        CriaFluxoAnalitico();
    } else if (tipo == QLatin1String("AM")) {
        CriaFluxoAnaliticoMensal();
    } else if (tipo == QLatin1String("DL")) {
        CriaFluxoAnaliticoDL();
        InsereSaldoInicialDL();
    } else if (tipo == QLatin1String("S") || tipo == QLatin1String("SG")) {
        CriaFluxoSintetico();
    } else if (tipo == QLatin1String("SB")) {
        CriaFluxoAnaliticoCPagarSB();
        CriaFluxoAnaliticoCReceberSB();
        CriaFluxoSinteticoBanco();
    } else if (tipo == QLatin1String("SD")) {
        CriaFluxoAnaliticoCPagarSB();
        CriaFluxoAnaliticoCReceberSB();
        CriaFluxoSinteticoDiario();
    } else {
        // An unknown kind loads nothing.
        return;
    }

    // Titles load when fixed entries are taken or when titles are taken and the movement
    // situations are not exactly "2"; with only "2", titles are never loaded.
    if (ConsideraLanctosFixos || (ConsideraPagarReceber && SituacoesMovCtaCorr.trimmed() != QLatin1String("2"))) {
        CarregaContasReceber();
        CarregaContasPagar();
    }
    // Credits before debits, each letter with its own selection.
    CarregaMovimentos(QStringLiteral("C"));
    CarregaMovimentos(QStringLiteral("D"));

    if (tipo == QLatin1String("SB") || tipo == QLatin1String("SD")) {
        Totaliza(tipo == QLatin1String("SB") ? qFluxoSinteticoBanco : qFluxoSinteticoDiario);
    } else if (tipo == QLatin1String("DL")) {
        TotalizaFluxoDL();
        // Run after the totals, so an ST or DI row whose four amounts are all zero is removed too.
        RemoveZerados(qFluxoAnalitico_DL, {QStringLiteral("ValorDebito"), QStringLiteral("ValorCreditoReal"),
                                           QStringLiteral("ValorCreditoPrev"), QStringLiteral("ValorCreditoEfet")});
    } else if (tipo == QLatin1String("A")) {
        RemoveZerados(qFluxoAnalitico, {QStringLiteral("ValorPagar"), QStringLiteral("ValorPago"),
                                        QStringLiteral("ValorReceber"), QStringLiteral("ValorRecebido")});
    }
}

// Sums the four amount columns of every row; SaldoPeriodo uses the planned ones: receive 900 and
// pay 400 give 500.
void TdmFlx::Totaliza(TKxDataSet* ds)
{
    ds->DisableControls();
    ds->First();
    while (!ds->Eof()) {
        TotalPagar += Valor(ds, QStringLiteral("ValorPagar"));
        TotalPago += Valor(ds, QStringLiteral("ValorPago"));
        TotalReceber += Valor(ds, QStringLiteral("ValorReceber"));
        TotalRecebido += Valor(ds, QStringLiteral("ValorRecebido"));
        ds->Next();
    }
    ds->First();
    ds->EnableControls();
    SaldoPeriodo = TotalReceber - TotalPagar;
}

// A row goes when every listed column is zero; one non-zero amount keeps it.
void TdmFlx::RemoveZerados(TKxDataSet* ds, const QStringList& campos)
{
    ds->DisableControls();
    ds->First();
    while (!ds->Eof()) {
        bool zerada = true;
        for (const QString& campo : campos)
            zerada = zerada && Valor(ds, campo).IsZero();
        // Delete leaves the cursor on the following row, so only a kept row advances with Next.
        if (zerada)
            ds->Delete();
        else
            ds->Next();
    }
    ds->First();
    ds->EnableControls();
    // The stored bookmarks of this table are dropped, so a later Posiciona on it appends instead
    // of seeking.
    m_chaves.remove(ds);
}

// A running balance in index order. Example: 1000, a row with 200 received, 50 paid and 100 to
// receive, with IncideTitulosPrevisao, gives 1250; without it, 1150.
void TdmFlx::PassaSaldo(TKxDataSet* ds)
{
    ds->DisableControls();
    ds->First();
    while (!ds->Eof()) {
        const TKxDecimal previstoReceber = IncideTitulosPrevisao ? Valor(ds, QStringLiteral("ValorReceber")) : Zero();
        const TKxDecimal previstoPagar = IncideTitulosPrevisao ? Valor(ds, QStringLiteral("ValorPagar")) : Zero();
        SaldoAtual = SaldoAtual + Valor(ds, QStringLiteral("ValorRecebido")) + previstoReceber
            - (Valor(ds, QStringLiteral("ValorPago")) + previstoPagar);
        ds->Edit();
        PoeValor(ds, QStringLiteral("SaldoTotal"), RoundValue(SaldoAtual));
        ds->Post();
        ProcessaMensagens();
        ds->Next();
    }
    ds->First();
    ds->EnableControls();
}

// --- sources

TdmFlx::TRegistro TdmFlx::LeRegistro(const QVector<QVariant>& l, bool movimento) const
{
    // Titles and movements share one column layout, so one reader serves both; movement tells
    // Filtra which rules apply.
    TRegistro r;
    r.Movimento = movimento;
    r.Chave = Inteiro(l[cChave]);
    r.Conta = Inteiro(l[cConta]);
    r.Situacao = int(Inteiro(l[cSituacao]));
    r.TipoDoc = int(Inteiro(l[cTipoDoc]));
    r.Data = l[cData].toDate();
    // A null liquidation gives an invalid date, which CarregaTitulos reads as "not liquidated".
    r.Liquidacao = l[cLiquidacao].isNull() ? QDate() : l[cLiquidacao].toDate();
    r.TipoMovto = Texto(l[cTipoMovto]);
    r.DescricaoTitulo = Texto(l[cDescricaoTitulo]);
    r.DistribuicaoLucros = Texto(l[cDistrib]);
    r.Titulo = Texto(l[cTitulo]);
    r.Valor = Decimal(l[cValor]);
    r.ValorMovto = Decimal(l[cValorMovto]);
    r.OrigemDoc = int(Inteiro(l[cOrigemDoc]));
    r.OrigemDocId = Inteiro(l[cOrigemDocId]);
    r.CliFor = Inteiro(l[cCliFor]);
    r.Nome = Texto(l[cNome]);
    r.ApropFinan = l[cAprop].isNull() ? QVariant() : QVariant(Inteiro(l[cAprop]));
    r.Descricao = Texto(l[cDescricao]);
    r.ValorRateio = Decimal(l[cValorRateio]);
    r.CentroCusto = l[cCentroCusto].isNull() ? QVariant() : QVariant(Inteiro(l[cCentroCusto]));
    r.ReceitaDespesa = Texto(l[cReceitaDespesa]);
    // An unmarked party reads as "0", never empty, for the R and D comparisons.
    if (r.ReceitaDespesa.isEmpty())
        r.ReceitaDespesa = QStringLiteral("0");
    r.DoctoOrigem = Texto(l[cDoctoOrigem]);
    return r;
}

void TdmFlx::CarregaContasReceber()
{
    CarregaTitulos(true);
}

void TdmFlx::CarregaContasPagar()
{
    CarregaTitulos(false);
}

void TdmFlx::CarregaTitulos(bool receber)
{
    // Titles in situation 3 never load; the value is set again on every call.
    SituacoesExcluidas = QStringLiteral("3");
    const bool sintetico = TipoFluxo == QLatin1String("S") || TipoFluxo == QLatin1String("SG");
    const QString t = receber ? QStringLiteral("crec") : QStringLiteral("cpag");
    const QString tabela = receber ? QStringLiteral("FINCREC") : QStringLiteral("FINCPAG");
    const QString pk = receber ? QStringLiteral("PK_CREC") : QStringLiteral("PK_CPAG");
    const QString rateioTab = receber ? QStringLiteral("FINCRECAPROPRATEIO") : QStringLiteral("FINCPAGAPROPRATEIO");
    const QString rateioPk = receber ? QStringLiteral("PK_CRECAPROPRATEIO") : QStringLiteral("PK_CPAGAPROPRATEIO");
    const QString fk = receber ? QStringLiteral("FK_CREC") : QStringLiteral("FK_CPAG");
    const QString previsao = receber ? QStringLiteral("DTPREVISAOREC") : QStringLiteral("DTPREVISAOPAG");
    const QString quitado = receber ? QStringLiteral("VALORRECEBIDO") : QStringLiteral("VALORPAGO");
    const QString sentido = receber ? QStringLiteral("'E'") : QStringLiteral("'S'");

    // Column 6 is the literal direction, 'E' for receivables and 'S' for payables; column 11 is
    // the parcel less what was settled, nulls as zero: 1000 with 250 paid gives 750.
    QString sql = QStringLiteral("SELECT %1.%2, %1.FK_CONTACORRENTE, %1.FK_SITUACAO, %1.FK_TIPODOC, %1.%3, "
                                 "%1.DTLIQUIDACAO, %4, %1.DESCRICAO, %1.DISTRIBUICAOLUCROS, %1.NUMDOCTO, "
                                 "%1.VALORPARCELA, COALESCE(%1.VALORPARCELA, 0) - COALESCE(%1.%5, 0), "
                                 "%1.FK_ORIGEMDOC, %1.FK_ORIGEMDOCID, %1.FK_CLIFOR, clifor.NOME, ")
                      .arg(t, pk, previsao, sentido, quitado);
    if (sintetico)
        sql += QStringLiteral("rateio.FK_APROPFINAN, aprop.DESCRICAO, rateio.VALORRATEIO, ");
    else
        sql += QStringLiteral("CAST(NULL AS INTEGER), CAST(NULL AS VARCHAR(1)), CAST(NULL AS NUMERIC(18,4)), ");
    // The first apportionment row and the first one with a cost centre stand
    // for the title's appropriation and cost centre: read apart, in one pass
    // (see LePrimeirosRateios).
    sql += QStringLiteral("CAST(NULL AS INTEGER), clifor.RECEITADESPESA, CAST(NULL AS VARCHAR(1)) ");
    // The apportionment row's key, last, orders the rows of one title.
    sql += sintetico ? QStringLiteral(", rateio.%1 ").arg(rateioPk) : QStringLiteral(", CAST(NULL AS INTEGER) ");
    sql += QStringLiteral("FROM %1 %2 JOIN ALLCLIFOR clifor ON (%2.FK_CLIFOR = clifor.PK_CLIFOR) ").arg(tabela, t);
    // One row per apportionment row; the inner join to the appropriation drops rows whose
    // appropriation does not exist.
    if (sintetico)
        sql += QStringLiteral("JOIN %1 rateio ON (rateio.%2 = %3.%4) "
                              "JOIN FINAPROPFINAN aprop ON (aprop.PK_APROPFINAN = rateio.FK_APROPFINAN) ")
                   .arg(rateioTab, fk, t, pk);
    // A title loads when its forecast is in the period, its account in the list, and it was not
    // liquidated by the end of the period.
    sql += QStringLiteral("WHERE %1.FK_SITUACAO NOT IN (%2) AND (%1.DTLIQUIDACAO > :FIM OR %1.DTLIQUIDACAO IS NULL) "
                          "AND %1.%3 >= :INICIO AND %1.%3 <= :FIM AND %1.FK_CONTACORRENTE IN (%4)")
               .arg(t, SituacoesExcluidas, previsao, ListaDeContas());
    if (sintetico && FiltroApropFinan > 0)
        sql += QStringLiteral(" AND rateio.FK_APROPFINAN = :APROP");
    // Fixed only: the title's origin must be in OrigensFixas. Fixed not taken: a title whose
    // origin is 0 or 40 passes only when its party is not marked for this direction ("R" for
    // receivables, "D" for payables).
    if (ConsideraLanctosFixos && !ConsideraPagarReceber)
        sql += QStringLiteral(" AND %1.FK_ORIGEMDOC IN (%2)").arg(t, OrigensFixas);
    else if (!ConsideraLanctosFixos)
        sql += QStringLiteral(" AND (%1.FK_ORIGEMDOC NOT IN (%2) OR COALESCE(clifor.RECEITADESPESA, '0') <> '%3')")
                   .arg(t, OrigensFixas, receber ? QStringLiteral("R") : QStringLiteral("D"));
    QVariantMap params{{"INICIO", DataInicial}, {"FIM", DataFinal}};
    if (sintetico && FiltroApropFinan > 0)
        params.insert(QStringLiteral("APROP"), FiltroApropFinan);
    auto linhas = kxsql::Select(m_connection, sql, params);
    // By forecast, title and apportionment row.
    Ordena(linhas, {cData, cChave, cDoctoOrigem + 1});
    // Read once for the same period and table and looked up by title key, instead of a query per
    // title.
    const auto rateios =
        LePrimeirosRateios(m_connection, rateioTab, rateioPk, fk, tabela, pk, previsao, DataInicial, DataFinal);

    qint64 anterior = -1;
    for (const kxsql::TRow& linha : linhas) {
        TRegistro r = LeRegistro(linha, false);
        // A title without apportionment rows gets an empty entry: null appropriation and cost
        // centre.
        const TPrimeirosRateios p = rateios.value(r.Chave);
        if (!sintetico)
            r.ApropFinan = p.Aprop;
        r.CentroCusto = p.CentroCusto;
        // Kind A takes only the first row of each title key, so a title is written once even if
        // its rows repeat.
        const bool primeiro = r.Chave != anterior;
        anterior = r.Chave;
        if (TipoFluxo == QLatin1String("A") && !primeiro)
            continue;
        ProcessaMensagens();
        Filtra(r, sintetico);
        // A liquidated title stays only when its forecast is before the liquidation.
        if (IncluiRegistro && r.Liquidacao.isValid())
            IncluiRegistro = r.Data < r.Liquidacao;
        if (IncluiRegistro)
            DespachaTitulo(r);
    }
}

void TdmFlx::Filtra(const TRegistro& r, bool sintetico)
{
    // Besides the verdict, ApropFinanAtual and CentroCustoAtual are left for the writer; both
    // reset to 0 per record.
    IncluiRegistro = true;
    ApropFinanAtual = 0;
    CentroCustoAtual = 0;
    if (sintetico) {
        // Synthetic records filter by the appropriation of their own apportionment row, and
        // ApropFinanAtual stays 0 for them.
        if (FiltroApropFinan > 0 && Inteiro(r.ApropFinan) != FiltroApropFinan)
            IncluiRegistro = false;
    } else if (!r.ApropFinan.isNull()) {
        ApropFinanAtual = int(Inteiro(r.ApropFinan));
        if (FiltroApropFinan > 0 && ApropFinanAtual != FiltroApropFinan)
            IncluiRegistro = false;
    }
    // Titles always record their cost centre; movements only when a cost-centre filter is set.
    if (!r.CentroCusto.isNull() && (!r.Movimento || FiltroCentroCusto > 0)) {
        CentroCustoAtual = int(Inteiro(r.CentroCusto));
        if (FiltroCentroCusto > 0 && CentroCustoAtual != FiltroCentroCusto)
            IncluiRegistro = false;
    }
    // With neither filter set every record passes. Example: FiltroApropFinan 7 and a record with
    // appropriation 9 is left out; with both filters 0 it is written.
    if (FiltroApropFinan == 0 && FiltroCentroCusto == 0)
        IncluiRegistro = true;
}

void TdmFlx::DespachaTitulo(const TRegistro& r)
{
    const QString& tipo = TipoFluxo;
    if (tipo == QLatin1String("A")) {
        GravaTituloAnalitico(r);
    } else if (tipo == QLatin1String("AM")) {
        GravaTituloAM(r);
    } else if (tipo == QLatin1String("DL")) {
        // In kind DL an inflow title is written as "C" and an outflow as "D", the letters
        // movements carry.
        GravaTituloDL(r, r.TipoMovto == QLatin1String("E") ? QStringLiteral("C") : QStringLiteral("D"));
    } else if (tipo == QLatin1String("S") || tipo == QLatin1String("SG")) {
        GravaSintetico(r);
    } else if (tipo == QLatin1String("SB")) {
        GravaTituloSB(r);
        // SB and SD write the summary row of the day and a detail row in the payable or receivable
        // table.
        GravaTituloDetalheSB(r);
    } else if (tipo == QLatin1String("SD")) {
        GravaTituloSD(r);
        GravaTituloDetalheSB(r);
    }
}

void TdmFlx::CarregaMovimentos(const QString& letra)
{
    const bool sintetico = TipoFluxo == QLatin1String("S") || TipoFluxo == QLatin1String("SG");
    QString sql = QStringLiteral("SELECT cta.PK_MOVCTACORR, cta.FK_CONTACORRENTE, cta.FK_SITUACAO, cta.FK_TIPODOC, "
                                 "cta.DTMOVTO, CAST(NULL AS DATE), cta.TIPOMOVTO, cta.DESCRICAO, "
                                 "cta.DISTRIBUICAOLUCROS, cta.NUMDOCTO, cta.VALORMOVTO, cta.VALORMOVTO, "
                                 "cta.FK_ORIGEMDOC, cta.FK_ORIGEMDOCID, cta.FK_CLIFOR, CAST(NULL AS VARCHAR(1)), ");
    // Every apportionment row is a record of the synthetic kinds; the others
    // take a movement once, with the appropriation of its first row.
    if (sintetico)
        sql += QStringLiteral("rateio.FK_APROPFINAN, aprop.DESCRICAO, rateio.VALORRATEIO, ");
    else
        sql += QStringLiteral("CAST(NULL AS INTEGER), CAST(NULL AS VARCHAR(1)), CAST(NULL AS NUMERIC(18,4)), ");
    // The first apportionment rows are read apart, in one pass (see LePrimeirosRateios).
    sql += QStringLiteral("CAST(NULL AS INTEGER), "
                          "COALESCE(clifor.RECEITADESPESA, '0'), cta.NUMDOCTOORIGEM, ");
    // The apportionment row's key, last, orders the rows of one movement.
    sql += sintetico ? QStringLiteral("rateio.PK_MOVCTACORRAPROPRATEIO ") : QStringLiteral("CAST(NULL AS INTEGER) ");
    sql += QStringLiteral("FROM FINMOVCTACORR cta LEFT JOIN ALLCLIFOR clifor ON (cta.FK_CLIFOR = clifor.PK_CLIFOR) ");
    if (sintetico)
        sql += QStringLiteral("JOIN FINMOVCTACORRAPROPRATEIO rateio ON (rateio.FK_MOVCTACORR = cta.PK_MOVCTACORR) "
                              "JOIN FINAPROPFINAN aprop ON (aprop.PK_APROPFINAN = rateio.FK_APROPFINAN) ");
    // Movements load by the selected situations, the period, the accounts and the letter passed,
    // "C" or "D".
    sql += QStringLiteral("WHERE cta.FK_SITUACAO IN (%1) AND cta.DTMOVTO >= :INICIO AND cta.DTMOVTO <= :FIM "
                          "AND cta.FK_CONTACORRENTE IN (%2) AND cta.TIPOMOVTO = :LETRA")
               .arg(ListaDeSituacoes(), ListaDeContas());
    auto linhas = kxsql::Select(m_connection, sql, {{"INICIO", DataInicial}, {"FIM", DataFinal}, {"LETRA", letra}});
    // Synthetic rows by appropriation, movement, day, account and apportionment row; the others by
    // movement, day and account.
    if (sintetico)
        Ordena(linhas, {cAprop, cChave, cData, cConta, cDoctoOrigem + 1});
    else
        Ordena(linhas, {cChave, cData, cConta});
    // The letter restricts the apportionment pass to movements of the same letter as the
    // selection.
    const auto rateios = LePrimeirosRateios(m_connection, QStringLiteral("FINMOVCTACORRAPROPRATEIO"),
                                            QStringLiteral("PK_MOVCTACORRAPROPRATEIO"), QStringLiteral("FK_MOVCTACORR"),
                                            QStringLiteral("FINMOVCTACORR"), QStringLiteral("PK_MOVCTACORR"),
                                            QStringLiteral("DTMOVTO"), DataInicial, DataFinal, letra);

    const QString& tipo = TipoFluxo;
    for (const kxsql::TRow& linha : linhas) {
        TRegistro r = LeRegistro(linha, true);
        const TPrimeirosRateios p = rateios.value(r.Chave);
        if (!sintetico) {
            // A movement counts only with an apportionment to an existing appropriation.
            if (!p.ApropExiste)
                continue;
            r.ApropFinan = p.Aprop;
            r.Descricao = p.Descricao;
        }
        r.CentroCusto = p.CentroCusto;
        ProcessaMensagens();
        SentidoAtual = SentidoDoMovimento(r.TipoMovto);
        bool fixo = false;
        // Only a movement pointing to a settlement can belong to a fixed entry.
        if (r.OrigemDocId >= 1)
            fixo = BaixaDeLanctoFixo(r.OrigemDocId, SentidoAtual);
        const bool marcada = r.ReceitaDespesa == QLatin1String("R") || r.ReceitaDespesa == QLatin1String("D");
        // When current-account movements are not taken as such: with fixed entries only, a
        // movement must settle a fixed title of a marked party; otherwise those are dropped. With
        // titles taken, it must also come from a settlement, origin 50 or 60, with an origin id.
        if (!ConsideraContaCorrente) {
            bool passa = ConsideraLanctosFixos ? (fixo && marcada) : !(fixo && marcada);
            if (passa && ConsideraPagarReceber)
                passa = r.OrigemDocId != 0 && (r.OrigemDoc == 50 || r.OrigemDoc == 60);
            if (!passa)
                continue;
        }
        Filtra(r, sintetico);
        if (!IncluiRegistro)
            continue;
        if (tipo == QLatin1String("A")) {
            GravaMovimentoAnalitico(r, r.TipoMovto, fixo);
        } else if (tipo == QLatin1String("DL")) {
            GravaMovimentoDL(r, r.TipoMovto, fixo);
        } else if (sintetico) {
            GravaSintetico(r);
        } else if (tipo == QLatin1String("SB")) {
            GravaMovimentoSB(r, r.TipoMovto);
            GravaMovimentoDetalheSB(r, r.TipoMovto);
        } else if (tipo == QLatin1String("SD")) {
            GravaMovimentoSD(r, r.TipoMovto);
            GravaMovimentoDetalheSB(r, r.TipoMovto);
        }
    }
}

// --- kind A

void TdmFlx::CriaFluxoAnalitico()
{
    // Detail grid of kind A: one row per day and document, with planned and settled amounts of
    // each direction.
    TKxDataSet* ds = qFluxoAnalitico;
    Limpa(ds);
    QHash<QString, QString> rotulos;
    Define(ds,
           {{"Data", ftDate, 0, "Data"},
            {"Documento", ftString, 45, "Documento(s)"},
            {"FK_CliFor", ftInteger, 0, "Descrição"},
            {"Nome", ftString, 20, "Nome"},
            {"ValorPagar", ftFloat, 0, "Valor Pagar"},
            {"ValorReceber", ftFloat, 0, "Valor Receber"},
            {"TipoMovto", ftString, 10, "Tipo Movto."},
            {"FK_TipoDoc", ftString, 20, "Tipo Docto."},
            {"FK_OrigemDoc", ftString, 20, "Origem Docto."},
            {"FK_Situacao", ftInteger, 0, "Situação"},
            {"SaldoTotal", ftFloat, 0, "Saldo Total"},
            {"ValorPago", ftFloat, 0, "ValorPago"},
            {"ValorRecebido", ftFloat, 0, "ValorRecebido"},
            {"Documentos", ftString, 20, "Documento(s)"},
            {"DescricaoTitulo", ftString, 20, "DescricaoTitulo"},
            {"FK_ApropFinan", ftInteger, 0, "Cód.Aprop."},
            {"FK_CentroCusto", ftInteger, 0, "Cód.C.Custo"}},
           rotulos);
    // Rows run by day, then direction, then document, the order PassaSaldo carries the balance in.
    Cria(ds, rotulos, QStringLiteral("Data;TipoMovto;Documento"));
    m_chaves.remove(ds);
}

namespace dmflx {

QString ChaveDocumento(const QDate& dia, const QString& documento)
{
    // The document is cut to 45, the width of Documento, so the key equals what the row holds.
    return ChaveDia(dia) + QLatin1Char('|') + Corta(documento, 45);
}

// A number is not appended again only when it equals the whole current list. Example: "A1" then
// "B2" gives "A1, B2"; "A1" then "A1" stays "A1".
void AcrescentaDocumento(TKxDataSet* ds, const QString& numero)
{
    TKxField* campo = ds->FieldByName(QStringLiteral("Documentos"));
    const QString atual = campo->AsString();
    // The list is cut to the column, as every text of these tables is.
    if (!atual.isEmpty() && atual != numero)
        campo->SetAsString((atual + QStringLiteral(", ") + numero).left(campo->Size()));
    else
        campo->SetAsString(numero.left(campo->Size()));
}

// Direction, document type, origin and situation of a detail row.
void PoeOrigem(TKxDataSet* ds, const TdmFlx::TRegistro& r, const QString& sentido)
{
    // Document type and origin are stored as text, the situation as a number.
    PoeTexto(ds, QStringLiteral("TipoMovto"), sentido);
    PoeTexto(ds, QStringLiteral("FK_TipoDoc"), QString::number(r.TipoDoc));
    PoeTexto(ds, QStringLiteral("FK_OrigemDoc"), QString::number(r.OrigemDoc));
    ds->FieldByName(QStringLiteral("FK_Situacao"))->SetValue(r.Situacao);
}

}  // namespace dmflx

void TdmFlx::GravaTituloAnalitico(const TRegistro& r)
{
    TKxDataSet* ds = qFluxoAnalitico;
    const QString chave = ChaveDocumento(r.Data, r.Titulo);
    // The title's day is its forecast, so a later settlement's forecast key finds this row.
    Posiciona(ds, chave);
    ds->FieldByName(QStringLiteral("Data"))->SetAsDate(r.Data);
    PoeTexto(ds, QStringLiteral("Documento"), r.Titulo);
    ds->FieldByName(QStringLiteral("FK_CliFor"))->SetValue(r.CliFor);
    // ApropFinanAtual and CentroCustoAtual are written even when 0.
    ds->FieldByName(QStringLiteral("FK_ApropFinan"))->SetValue(ApropFinanAtual);
    ds->FieldByName(QStringLiteral("FK_CentroCusto"))->SetValue(CentroCustoAtual);
    PoeTexto(ds, QStringLiteral("Nome"), r.Nome);
    SentidoAtual = SentidoDoMovimento(r.TipoMovto);
    // Two titles of one day and document share the row: their parcels add up.
    const QString coluna = ColunaPrevista(SentidoAtual == QLatin1String("S"));
    // Example: two parcels of 100.50 and 49.50 on one day and document leave 150.00 to pay.
    PoeValor(ds, coluna, RoundValue(Valor(ds, coluna) + RoundValue(r.Valor)));
    PoeOrigem(ds, r, SentidoAtual);
    AcrescentaDocumento(ds, r.Titulo);
    PoeTexto(ds, QStringLiteral("DescricaoTitulo"), r.DescricaoTitulo);
    Grava(ds, chave);
}

void TdmFlx::GravaMovimentoAnalitico(const TRegistro& r, const QString& letra, bool fixo)
{
    TKxDataSet* ds = qFluxoAnalitico;
    // A movement without its own number uses the origin document's number.
    const QString documento = r.Titulo.isEmpty() ? r.DoctoOrigem : r.Titulo;
    const QString chave = ChaveDocumento(r.Data, documento);
    Posiciona(ds, chave);
    ds->FieldByName(QStringLiteral("Data"))->SetAsDate(r.Data);
    // Zero is not written, so a movement landing on a title's row keeps that title's appropriation
    // and cost centre.
    if (ApropFinanAtual > 0)
        ds->FieldByName(QStringLiteral("FK_ApropFinan"))->SetValue(ApropFinanAtual);
    if (CentroCustoAtual > 0)
        ds->FieldByName(QStringLiteral("FK_CentroCusto"))->SetValue(CentroCustoAtual);
    PoeTexto(ds, QStringLiteral("Documento"), documento);
    OrigemDocIdAtual = r.OrigemDocId;
    const bool pagar = letra != QLatin1String("C");
    // The settled title is read before this row is posted; its forecast decides the step after
    // Grava.
    const TBaixa baixa = TituloBaixado(OrigemDocIdAtual, pagar);
    // Document type 500 takes no party name from the settlement; the description stands in when no
    // name is found.
    QString nome = r.TipoDoc != 500 ? NomeDaBaixa(OrigemDocIdAtual, pagar) : QString();
    if (nome.isEmpty())
        nome = r.DescricaoTitulo;
    PoeTexto(ds, QStringLiteral("Nome"), nome);
    SentidoAtual = SentidoDoMovimento(r.TipoMovto);
    // The settled column is set, not added: a second movement of the same day and document
    // replaces the first amount.
    PoeValor(ds, ColunaRealizada(SentidoAtual == QLatin1String("S")), RoundValue(r.ValorMovto));
    PoeOrigem(ds, r, SentidoAtual);
    AcrescentaDocumento(ds, r.Titulo);
    PoeTexto(ds, QStringLiteral("DescricaoTitulo"), r.DescricaoTitulo);
    Grava(ds, chave);

    // A settlement made on or before the forecast consumes it.
    const bool marcada = r.ReceitaDespesa == QLatin1String("R") || r.ReceitaDespesa == QLatin1String("D");
    // Example: 300 planned on the forecast row and a settlement of 120 made by that day leave 180;
    // a settlement of 400 leaves 0, never less.
    if (baixa.Previsao.isValid() && r.Data <= baixa.Previsao
        && (ConsideraPagarReceber || (ConsideraLanctosFixos && fixo && marcada))) {
        const QString chavePrevisao = ChaveDocumento(baixa.Previsao, documento);
        // With no row on the forecast day yet, a new one gets its day and document, and its
        // planned amount starts from zero.
        if (!Posiciona(ds, chavePrevisao)) {
            ds->FieldByName(QStringLiteral("Data"))->SetAsDate(baixa.Previsao);
            PoeTexto(ds, QStringLiteral("Documento"), documento);
        }
        const QString coluna = ColunaPrevista(SentidoAtual == QLatin1String("S"));
        PoeValor(ds, coluna, Maior(RoundValue(Valor(ds, coluna) - r.ValorMovto), Zero()));
        Grava(ds, chavePrevisao);
    }
}

// --- kinds S and SG

void TdmFlx::CriaFluxoSintetico()
{
    // The synthetic grid gets one float column per day with records; the balance table gets one
    // row per such day.
    DiasUteis = 0;
    // The day balances: recreated empty with their three fields.
    Limpa(qFluxoSaldo);
    QHash<QString, QString> rotulosSaldo;
    Define(qFluxoSaldo,
           {{"DataSaldo", ftDate, 0, "DataSaldo"},
            {"ValorSaldo", ftFloat, 0, "ValorSaldo"},
            {"Sequencia", ftInteger, 0, "Sequencia"}},
           rotulosSaldo);
    Cria(qFluxoSaldo, rotulosSaldo, QStringLiteral("DataSaldo"));
    m_chaves.remove(qFluxoSaldo);

    TKxDataSet* ds = qFluxoSintetico;
    Limpa(ds);
    QHash<QString, QString> rotulos;
    Define(ds,
           {{"TipoMovto", ftString, 10, "Tipo Movto."},
            {"FK_ApropFinanGrupo", ftInteger, 0, "Grupo Aprop."},
            {"Descricao", ftString, 45, "Descrição"}},
           rotulos);

    // The appropriation filter applies to the apportionment rows of every part of the union.
    const QString contas = ListaDeContas();
    const QString apropRateio = FiltroApropFinan > 0 ? QStringLiteral(" AND rateio.FK_APROPFINAN = :APROP") : QString();
    QString sql;
    // The days of titles whenever the loaders load titles, so that none of
    // them lacks its column.
    if (ConsideraLanctosFixos || (ConsideraPagarReceber && SituacoesMovCtaCorr.trimmed() != QLatin1String("2"))) {
        // Each part gives distinct (day, account, party) triples from rows that have apportionment
        // to an existing appropriation, the same rows the synthetic loaders read.
        sql += QStringLiteral("SELECT crec.DTPREVISAOREC AS DATA, crec.FK_CONTACORRENTE, "
                              "crec.FK_CLIFOR FROM FINCREC crec "
                              "JOIN FINCRECAPROPRATEIO rateio ON (crec.PK_CREC = rateio.FK_CREC) "
                              "JOIN FINAPROPFINAN aprop ON (rateio.FK_APROPFINAN = aprop.PK_APROPFINAN) "
                              "WHERE crec.FK_SITUACAO <> 3 AND crec.DTPREVISAOREC >= :INICIO "
                              "AND crec.DTPREVISAOREC <= :FIM AND crec.FK_CONTACORRENTE IN (%1)%2 "
                              "GROUP BY crec.DTPREVISAOREC, crec.FK_CONTACORRENTE, crec.FK_CLIFOR UNION ")
                   .arg(contas, apropRateio);
        sql += QStringLiteral("SELECT cpag.DTPREVISAOPAG AS DATA, cpag.FK_CONTACORRENTE, "
                              "cpag.FK_CLIFOR FROM FINCPAG cpag "
                              "JOIN FINCPAGAPROPRATEIO rateio ON (cpag.PK_CPAG = rateio.FK_CPAG) "
                              "JOIN FINAPROPFINAN aprop ON (rateio.FK_APROPFINAN = aprop.PK_APROPFINAN) "
                              "WHERE cpag.FK_SITUACAO NOT IN (3) AND cpag.DTPREVISAOPAG >= :INICIO "
                              "AND cpag.DTPREVISAOPAG <= :FIM AND cpag.FK_CONTACORRENTE IN (%1)%2 "
                              "GROUP BY cpag.DTPREVISAOPAG, cpag.FK_CONTACORRENTE, cpag.FK_CLIFOR UNION ")
                   .arg(contas, apropRateio);
    }
    sql += QStringLiteral("SELECT movcta.DTMOVTO AS DATA, movcta.FK_CONTACORRENTE, "
                          "movcta.FK_CLIFOR FROM FINMOVCTACORR movcta "
                          "JOIN FINMOVCTACORRAPROPRATEIO rateio ON (movcta.PK_MOVCTACORR = rateio.FK_MOVCTACORR) "
                          "JOIN FINAPROPFINAN aprop ON (rateio.FK_APROPFINAN = aprop.PK_APROPFINAN) "
                          "WHERE movcta.DTMOVTO >= :INICIO AND movcta.DTMOVTO <= :FIM "
                          "AND movcta.FK_SITUACAO IN (%1) AND movcta.FK_CONTACORRENTE IN (%2)")
               .arg(ListaDeSituacoes(), contas);
    // Movements of the fixed origins are left out of the days unless the list is "0".
    if (OrigensFixas != QLatin1String("0"))
        sql += QStringLiteral(" AND movcta.FK_ORIGEMDOC NOT IN (%1)").arg(OrigensFixas);
    sql += apropRateio;
    // Ordered by day, account and party, so equal days come together and the columns appear in
    // date order.
    sql += QStringLiteral(" GROUP BY movcta.DTMOVTO, movcta.FK_CONTACORRENTE, movcta.FK_CLIFOR ORDER BY 1, 2, 3");
    QVariantMap params{{"INICIO", DataInicial}, {"FIM", DataFinal}};
    if (FiltroApropFinan > 0)
        params.insert(QStringLiteral("APROP"), FiltroApropFinan);
    const auto linhas = kxsql::Select(m_connection, sql, params);

    m_dias.clear();
    m_diasContas.clear();
    int sequencia = 1;
    for (const kxsql::TRow& linha : linhas) {
        const QDate dia = linha[0].toDate();
        // Every (day, account) pair is kept, repeats included; m_dias keeps each day once.
        m_diasContas.append({dia, Inteiro(linha[1])});
        // Rows are ordered by day, so a repeat is always the last day kept.
        if (!m_dias.isEmpty() && m_dias.constLast() == dia)
            continue;
        m_dias.append(dia);
        const QString nome = QStringLiteral("VAL") + ChaveDia(dia);
        DefineCampo(ds, nome, ftFloat, 0);
        rotulos.insert(nome, dia.toString(QStringLiteral("dd/MM/yyyy")));
        // A day counts as a working day when the next working day from it, for the municipality of
        // the party on its first row, is the day itself.
        const qint64 municipio = TfinMovCtaCorr::MunicipioCliFor(Inteiro(linha[2]), m_connection);
        if (TfinMovCtaCorr::ProximoDiaUtil(true, municipio, dia, m_connection) == dia)
            ++DiasUteis;
        // Sequence runs from 1 in day order; ValorSaldo starts at zero and PassaSaldoDiario fills
        // it.
        qFluxoSaldo->Append();
        qFluxoSaldo->FieldByName(QStringLiteral("DataSaldo"))->SetAsDate(dia);
        qFluxoSaldo->FieldByName(QStringLiteral("ValorSaldo"))->SetAsFloat(0);
        qFluxoSaldo->FieldByName(QStringLiteral("Sequencia"))->SetAsInteger(sequencia++);
        qFluxoSaldo->Post();
    }
    qFluxoSaldo->First();

    // Total and the key columns follow the day columns, so the day columns come between Descricao
    // and Total.
    Define(ds,
           {{"Total", ftFloat, 0, "Total"},
            {"Documentos", ftString, 20, "Documento(s)"},
            {"FK_ApropFinan", ftInteger, 0, "Cód.Aprop."},
            {"FK_CentroCusto", ftInteger, 0, "Cód.C.Custo"},
            {"OrdemGrupo", ftInteger, 0, "Ordem Grupo"}},
           rotulos);
    // Rows by direction, group, OrdemGrupo and description, the order PassaSaldoSintetico walks.
    Cria(ds, rotulos, QStringLiteral("TipoMovto;FK_ApropFinanGrupo;OrdemGrupo;Descricao"));
    m_chaves.remove(ds);
    // The group-and-direction set starts empty, so the first row written for each pair gets
    // OrdemGrupo 0.
    m_gruposSentido.clear();
}

void TdmFlx::GravaSintetico(const TRegistro& r)
{
    TKxDataSet* ds = qFluxoSintetico;
    try {
        // A record without appropriation uses 0, and its group is looked up as such.
        const int aprop = int(Inteiro(r.ApropFinan));
        const int grupo = GrupoDaApropriacao(aprop);
        const QString coluna = QStringLiteral("VAL") + ChaveDia(r.Data);
        const QString sentido = SentidoDoMovimento(r.TipoMovto);
        const QString grupoSentido = QString::number(grupo) + QLatin1Char('|') + sentido;
        // 0 when no row of this group and direction was written before this call, 1 otherwise.
        const int ordem = m_gruposSentido.contains(grupoSentido) ? 1 : 0;
        const QString chave = QStringLiteral("%1|%2|%3").arg(grupo).arg(aprop).arg(sentido);
        Posiciona(ds, chave);
        try {
            ds->FieldByName(QStringLiteral("FK_ApropFinanGrupo"))->SetValue(grupo);
            ds->FieldByName(QStringLiteral("FK_ApropFinan"))->SetValue(aprop);
            PoeTexto(ds, QStringLiteral("TipoMovto"), sentido);
            ds->FieldByName(QStringLiteral("OrdemGrupo"))->SetAsInteger(ordem);
            PoeTexto(ds, QStringLiteral("Descricao"), r.Descricao);
            // The day column adds the apportioned amount; Total adds the movement amount for
            // movements and the apportioned amount for titles.
            PoeValor(ds, coluna, RoundValue(Valor(ds, coluna)) + RoundValue(r.ValorRateio));
            PoeValor(ds, QStringLiteral("Total"),
                     RoundValue(Valor(ds, QStringLiteral("Total")))
                         + RoundValue(r.Movimento ? r.ValorMovto : r.ValorRateio));
            AcrescentaDocumento(ds, r.Titulo);
            Grava(ds, chave);
        } catch (...) {
            ds->Cancel();
            m_pendente.remove(ds);
            throw;
        }
        // Recorded only after the row was posted.
        m_gruposSentido.insert(grupoSentido);
    } catch (const EKxError& e) {
        MostraErroLinha(e.Message());
    } catch (const std::exception& e) {
        MostraErroLinha(QString::fromUtf8(e.what()));
    }
}

void TdmFlx::PassaSaldoSintetico()
{
    TKxDataSet* ds = qFluxoSintetico;
    const bool porGrupo = TipoFluxo == QLatin1String("SG");
    QVector<int> colunas;
    // Balance columns are the float or currency fields named VAL…, the day columns; Total and the
    // key fields are not among them.
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TKxField* campo = ds->Fields(i);
        if ((campo->DataType() == ftFloat || campo->DataType() == ftCurrency)
            && campo->FieldName().toUpper().startsWith(QLatin1String("VAL")))
            colunas << i;
    }
    ds->DisableControls();
    ds->First();
    while (!ds->Eof()) {
        const bool saida = ds->FieldByName(QStringLiteral("TipoMovto"))->AsString() == QLatin1String("S");
        // In SG only rows with OrdemGrupo 1 move the balance; in S every row does.
        const bool conta = !porGrupo || ds->FieldByName(QStringLiteral("OrdemGrupo"))->AsInteger() == 1;
        for (int i : colunas) {
            const TKxDecimal valor = Valor(ds->Fields(i));
            if (conta)
                SaldoAtual = saida ? SaldoAtual - valor : SaldoAtual + valor;
        }
        // Example: balance 1000, an inflow row with 200 and 50 in its days makes it 1250 and Total
        // shows 1250; an outflow of 1400 then gives -150, and that row's Total keeps its summed
        // amount.
        if (SaldoAtual.Sign() > 0) {
            ds->Edit();
            PoeValor(ds, QStringLiteral("Total"), RoundValue(SaldoAtual));
            ds->Post();
        }
        ProcessaMensagens();
        ds->Next();
    }
    ds->First();
    ds->EnableControls();
}

void TdmFlx::PassaSaldoDiario()
{
    // The balance of a day is that of every selected account: each one's
    // latest balance on or before the day, reconciled when only reconciled
    // movements are taken.
    const QString conciliado = SituacoesMovCtaCorr.trimmed() == QLatin1String("2") ? QStringLiteral("1")
                                                                                      : QStringLiteral("0");
    // The same normalised list as the SQL, so an empty selection queries account 0 only.
    QStringList contas = ListaDeContas().split(QLatin1Char(','));
    TKxDataSet* ds = qFluxoSaldo;
    ds->DisableControls();
    ds->First();
    while (!ds->Eof()) {
        const QDate dia = ds->FieldByName(QStringLiteral("DataSaldo"))->AsDate();
        TKxDecimal saldo = Zero();
        for (const QString& conta : std::as_const(contas)) {
            // The latest balance of the account dated on or before the day; an account without one
            // adds nothing.
            const auto linhas = kxsql::Select(m_connection,
                                              QStringLiteral("SELECT FIRST 1 VALORSALDO FROM FINCONTACORRENTESALDO "
                                                             "WHERE FK_CONTACORRENTE = :CONTA AND CONCILIADO = :F "
                                                             "AND DTSALDO <= :DIA ORDER BY DTSALDO DESC"),
                                              {{"CONTA", conta.toLongLong()}, {"F", conciliado}, {"DIA", dia}});
            if (!linhas.isEmpty())
                saldo += Decimal(linhas[0][0]);
        }
        ds->Edit();
        PoeValor(ds, QStringLiteral("ValorSaldo"), RoundValue(saldo));
        ds->Post();
        ds->Next();
    }
    ds->First();
    ds->EnableControls();
}

// --- kinds SB and SD

namespace dmflx {

// The daily synthetic tables: the by-bank one adds the bank and a history.
void CriaSinteticoDia(TKxDataSet* ds, bool porBanco)
{
    // The by-bank table adds FK_Bancos after Data and Historico at the end; both are indexed by
    // day.
    Limpa(ds);
    QVector<TCampo> campos{{"Data", ftDate, 0, "Data"}};
    if (porBanco)
        campos.append({"FK_Bancos", ftString, 20, "Banco"});
    campos.append({{"ValorPagar", ftFloat, 0, "Valor Pagar"},
                   {"ValorPago", ftFloat, 0, "Valor Pago"},
                   {"ValorReceber", ftFloat, 0, "Valor Receber"},
                   {"ValorRecebido", ftFloat, 0, "Valor Recebido"},
                   {"SaldoTotal", ftFloat, 0, "Saldo Total"}});
    if (porBanco)
        campos.append({"Historico", ftString, 20, "Histórico"});
    QHash<QString, QString> rotulos;
    Define(ds, campos, rotulos);
    Cria(ds, rotulos, QStringLiteral("Data"));
}

}  // namespace dmflx

void TdmFlx::CriaFluxoSinteticoBanco()
{
    CriaSinteticoDia(qFluxoSinteticoBanco, true);
    // The table was recreated, so its old bookmarks are dropped.
    m_chaves.remove(qFluxoSinteticoBanco);
}

void TdmFlx::CriaFluxoSinteticoDiario()
{
    CriaSinteticoDia(qFluxoSinteticoDiario, false);
    m_chaves.remove(qFluxoSinteticoDiario);
}

namespace dmflx {

void CriaDetalhe(TKxDataSet* ds)
{
    // Detail of SB and SD, one table for payables and one for receivables, indexed by day.
    Limpa(ds);
    QHash<QString, QString> rotulos;
    Define(ds,
           {{"Data", ftDate, 0, "Data"},
            {"Documento", ftString, 45, "Documento(s)"},
            {"FK_CliFor", ftInteger, 0, "Descrição"},
            {"FK_ApropFinan", ftInteger, 0, "Cód.Aprop."},
            {"FK_CentroCusto", ftInteger, 0, "Cód.C.Custo"},
            {"Nome", ftString, 20, "Nome"},
            {"Valor", ftFloat, 0, "Valor Pagar"},
            {"TipoMovto", ftString, 10, "Tipo Movto."},
            {"FK_TipoDoc", ftString, 20, "Tipo Docto."},
            {"FK_OrigemDoc", ftString, 20, "Origem Docto."},
            {"FK_Situacao", ftInteger, 0, "Situação"},
            {"DescricaoTitulo", ftString, 20, "DescricaoTitulo"}},
           rotulos);
    Cria(ds, rotulos, QStringLiteral("Data"));
}

}  // namespace dmflx

void TdmFlx::CriaFluxoAnaliticoCPagarSB()
{
    CriaDetalhe(qFluxoAnaliticoCPagar_SB);
    m_chaves.remove(qFluxoAnaliticoCPagar_SB);
}

void TdmFlx::CriaFluxoAnaliticoCReceberSB()
{
    CriaDetalhe(qFluxoAnaliticoCReceber_SB);
    m_chaves.remove(qFluxoAnaliticoCReceber_SB);
}

// One summary row per bank and day; a new one gets its bank and day, an existing one keeps them.
QString TdmFlx::PosicionaBanco(const TRegistro& r, QString& banco)
{
    TKxDataSet* ds = qFluxoSinteticoBanco;
    banco = Banco(r.Conta);
    const QString chave = banco + QLatin1Char('|') + ChaveDia(r.Data);
    if (!Posiciona(ds, chave)) {
        PoeTexto(ds, QStringLiteral("FK_Bancos"), banco);
        ds->FieldByName(QStringLiteral("Data"))->SetAsDate(r.Data);
    }
    return chave;
}

void TdmFlx::GravaTituloSB(const TRegistro& r)
{
    TKxDataSet* ds = qFluxoSinteticoBanco;
    QString banco;
    const QString chave = PosicionaBanco(r, banco);
    SentidoAtual = SentidoDoMovimento(r.TipoMovto);
    // Two titles of one bank and day share the row: their parcels add up.
    const QString coluna = ColunaPrevista(SentidoAtual == QLatin1String("S"));
    // The planned column of the title's direction, added like kind A: 200 and 300 on one bank and
    // day give 500.
    PoeValor(ds, coluna, RoundValue(Valor(ds, coluna) + RoundValue(r.Valor)));
    PoeTexto(ds, QStringLiteral("Historico"), HistoricoBanco(banco));
    Grava(ds, chave);
}

void TdmFlx::GravaMovimentoSB(const TRegistro& r, const QString& letra)
{
    Q_UNUSED(letra);
    TKxDataSet* ds = qFluxoSinteticoBanco;
    QString banco;
    const QString chave = PosicionaBanco(r, banco);
    SentidoAtual = SentidoDoMovimento(r.TipoMovto);
    OrigemDocIdAtual = r.OrigemDocId;
    const bool saida = SentidoAtual == QLatin1String("S");
    const TBaixa baixa = TituloBaixado(OrigemDocIdAtual, saida);
    const QString realizado = ColunaRealizada(saida);
    const QString previsto = ColunaPrevista(saida);
    // The settled column of the movement's direction adds the movement amount.
    PoeValor(ds, realizado, RoundValue(Valor(ds, realizado)) + RoundValue(r.ValorMovto));
    // Example: parcel 500 and movement 200 set the planned column to 300; with neither titles nor
    // fixed entries taken it is set to 0. A negative rest leaves the planned column as it was.
    TKxDecimal resta = (baixa.Achou ? baixa.Parcela : Zero()) - r.ValorMovto;
    if (resta.Sign() >= 0) {
        if (!ConsideraPagarReceber && !ConsideraLanctosFixos)
            resta = Zero();
        PoeValor(ds, previsto, RoundValue(resta));
    }
    PoeTexto(ds, QStringLiteral("Historico"), HistoricoBanco(banco));
    Grava(ds, chave);
}

void TdmFlx::GravaTituloSD(const TRegistro& r)
{
    TKxDataSet* ds = qFluxoSinteticoDiario;
    const QString chave = ChaveDia(r.Data);
    if (!Posiciona(ds, chave))
        ds->FieldByName(QStringLiteral("Data"))->SetAsDate(r.Data);
    SentidoAtual = SentidoDoMovimento(r.TipoMovto);
    const bool saida = SentidoAtual == QLatin1String("S");
    const QString sql = saida
        ? QStringLiteral("SELECT FIRST 1 mvc.VALORMOVTO, mvc.DTMOVTO FROM FINMOVCTACORR mvc "
                         "JOIN FINCPAGDOCBAIXA baixa ON (baixa.PK_CPAGDOCBAIXA = mvc.FK_ORIGEMDOCID) "
                         "JOIN FINCPAGDOCBAIXALINK link ON (link.FK_CPAGDOCBAIXA = baixa.PK_CPAGDOCBAIXA) "
                         "JOIN FINCPAG tit ON (tit.PK_CPAG = link.FK_CPAG) "
                         "WHERE tit.PK_CPAG = :K AND mvc.FK_ORIGEMDOC = 60 AND mvc.FK_SITUACAO IN (%1) "
                         "ORDER BY mvc.DTMOVTO, mvc.PK_MOVCTACORR")
        : QStringLiteral("SELECT FIRST 1 mvc.VALORMOVTO, mvc.DTMOVTO FROM FINMOVCTACORR mvc "
                         "JOIN FINCRECDOCBAIXA baixa ON (baixa.PK_CRECDOCBAIXA = mvc.FK_ORIGEMDOCID) "
                         "JOIN FINCRECDOCBAIXALINK link ON (link.FK_CRECDOCBAIXA = baixa.PK_CRECDOCBAIXA) "
                         "JOIN FINCREC tit ON (tit.PK_CREC = link.FK_CREC) "
                         "WHERE tit.PK_CREC = :K AND mvc.FK_ORIGEMDOC = 50 AND mvc.FK_SITUACAO IN (%1) "
                         "ORDER BY mvc.DTMOVTO, mvc.PK_MOVCTACORR");
    // The first movement, by date, of a settlement of this title: origin 60 for payables, 50 for
    // receivables, in the selected situations.
    const auto linhas = kxsql::Select(m_connection, sql.arg(ListaDeSituacoes()), {{"K", r.Chave}});
    TKxDecimal pago = Zero();
    QDate dataPago;
    if (!linhas.isEmpty()) {
        pago = Decimal(linhas[0][0]);
        dataPago = linhas[0][1].toDate();
    }
    // When a positive paid amount is found it is used instead: parcel 800 with 300 paid puts 300
    // in planned, not 500.
    TKxDecimal valor = r.Valor - pago;
    if (!linhas.isEmpty() && pago.Sign() > 0)
        valor = pago;
    const QString previsto = ColunaPrevista(saida);
    const QString realizado = ColunaRealizada(saida);
    // With fixed entries only, the planned amount replaces the day's value; otherwise it is added.
    if (SoLanctosFixos())
        PoeValor(ds, previsto, RoundValue(valor));
    else
        PoeValor(ds, previsto, Valor(ds, previsto) + RoundValue(valor));
    // The paid amount also counts as settled when it was paid on the title's forecast day.
    if (dataPago.isValid() && r.Data == dataPago)
        PoeValor(ds, realizado, RoundValue(Valor(ds, realizado)) + RoundValue(pago));
    bool algum = false;
    for (const char* c : {"ValorPagar", "ValorPago", "ValorReceber", "ValorRecebido"})
        algum = algum || !Valor(ds, QString::fromLatin1(c)).IsZero();
    // A row left with all four amounts zero is not kept: a new row is dropped and an existing
    // row's edit is undone.
    if (algum) {
        Grava(ds, chave);
    } else {
        ds->Cancel();
        m_pendente.remove(ds);
    }
}

void TdmFlx::GravaMovimentoSD(const TRegistro& r, const QString& letra)
{
    Q_UNUSED(letra);
    OrigemDocIdAtual = r.OrigemDocId;
    // With fixed entries only, a movement that points to no settlement is skipped.
    if (SoLanctosFixos() && OrigemDocIdAtual == 0)
        return;
    TKxDataSet* ds = qFluxoSinteticoDiario;
    const QString chave = ChaveDia(r.Data);
    if (!Posiciona(ds, chave))
        ds->FieldByName(QStringLiteral("Data"))->SetAsDate(r.Data);
    SentidoAtual = SentidoDoMovimento(r.TipoMovto);
    const bool saida = SentidoAtual == QLatin1String("S");
    // Third-party filtering applies when fixed entries are not taken.
    const TBaixa baixa = TituloBaixado(OrigemDocIdAtual, saida, !ConsideraLanctosFixos);
    const QString previsto = ColunaPrevista(saida);
    const QString realizado = ColunaRealizada(saida);
    // Set, not added: the day's settled amount is this movement's.
    PoeValor(ds, realizado, RoundValue(r.ValorMovto));
    TKxDecimal resta = Zero();
    // The rest counts only when the movement is on the title's forecast day: parcel 500, movement
    // 200 gives 300; on another day planned becomes 0.
    if (baixa.Previsao.isValid() && r.Data == baixa.Previsao)
        resta = baixa.Parcela - r.ValorMovto;
    if (resta.Sign() >= 0) {
        if (!ConsideraPagarReceber && !ConsideraLanctosFixos)
            resta = Zero();
        PoeValor(ds, previsto, RoundValue(resta));
    }
    bool algum = false;
    for (const char* c : {"ValorPagar", "ValorPago", "ValorReceber", "ValorRecebido"})
        algum = algum || !Valor(ds, QString::fromLatin1(c)).IsZero();
    if (algum) {
        Grava(ds, chave);
    } else {
        ds->Cancel();
        m_pendente.remove(ds);
    }
}

// Every title appends its own detail row, even for a repeated day and document.
void TdmFlx::GravaTituloDetalheSB(const TRegistro& r)
{
    const QString sentido = SentidoDoMovimento(r.TipoMovto);
    TKxDataSet* ds = sentido == QLatin1String("S") ? qFluxoAnaliticoCPagar_SB : qFluxoAnaliticoCReceber_SB;
    ds->Append();
    ds->FieldByName(QStringLiteral("Data"))->SetAsDate(r.Data);
    PoeTexto(ds, QStringLiteral("Documento"), r.Titulo);
    ds->FieldByName(QStringLiteral("FK_CliFor"))->SetValue(r.CliFor);
    ds->FieldByName(QStringLiteral("FK_ApropFinan"))->SetValue(ApropFinanAtual);
    ds->FieldByName(QStringLiteral("FK_CentroCusto"))->SetValue(CentroCustoAtual);
    PoeTexto(ds, QStringLiteral("Nome"), r.Nome);
    // The open part of the parcel when positive, else the whole parcel.
    PoeValor(ds, QStringLiteral("Valor"), RoundValue(r.ValorMovto.Sign() > 0 ? r.ValorMovto : r.Valor));
    PoeOrigem(ds, r, sentido);
    PoeTexto(ds, QStringLiteral("DescricaoTitulo"), r.DescricaoTitulo);
    ds->Post();
    // A later movement of the same direction, day and document takes this row.
    auto& chaves = m_chaves[ds];
    const QString chave = sentido + QLatin1Char('|') + ChaveDia(r.Data) + QLatin1Char('|') + Corta(r.Titulo, 45);
    if (!chaves.contains(chave))
        chaves.insert(chave, ds->GetBookmark());
}

// A movement edits the row of a title with the same direction, day and document, or appends a row
// of its own.
void TdmFlx::GravaMovimentoDetalheSB(const TRegistro& r, const QString& letra)
{
    const QString sentido = SentidoDoMovimento(r.TipoMovto);
    TKxDataSet* ds = sentido == QLatin1String("S") ? qFluxoAnaliticoCPagar_SB : qFluxoAnaliticoCReceber_SB;
    const QString documento = r.Titulo.isEmpty() ? r.DoctoOrigem : r.Titulo;
    const QString chave = sentido + QLatin1Char('|') + ChaveDia(r.Data) + QLatin1Char('|') + Corta(documento, 45);
    Posiciona(ds, chave);
    ds->FieldByName(QStringLiteral("Data"))->SetAsDate(r.Data);
    ds->FieldByName(QStringLiteral("FK_ApropFinan"))->SetValue(ApropFinanAtual);
    ds->FieldByName(QStringLiteral("FK_CentroCusto"))->SetValue(CentroCustoAtual);
    PoeTexto(ds, QStringLiteral("Documento"), documento);
    // The name comes from the settlement the movement points to, with the description when there
    // is none.
    QString nome = NomeDaBaixa(r.OrigemDocId, letra != QLatin1String("C"));
    if (nome.isEmpty())
        nome = r.DescricaoTitulo;
    PoeTexto(ds, QStringLiteral("Nome"), nome);
    PoeValor(ds, QStringLiteral("Valor"), RoundValue(r.ValorMovto));
    PoeOrigem(ds, r, sentido);
    PoeTexto(ds, QStringLiteral("DescricaoTitulo"), r.DescricaoTitulo);
    Grava(ds, chave);
}

// --- kind AM

void TdmFlx::CriaFluxoAnaliticoMensal()
{
    // One row per party and one column per bank of the titles in the period, labelled with the
    // bank's name.
    TKxDataSet* ds = qFluxoAnaliticoMensal;
    Limpa(ds);
    QHash<QString, QString> rotulos;
    Define(ds, {{"Nome", ftString, 45, "Nome"}}, rotulos);
    const QString contas = ListaDeContas();
    const QString sql =
        QStringLiteral("SELECT cta.PK_BANCOS FROM FINCREC crec JOIN VIEWALLCONTACORRENTE cta "
                       "ON (crec.FK_CONTACORRENTE = cta.PK_CONTACORRENTE) WHERE crec.FK_SITUACAO <> 3 "
                       "AND crec.DTPREVISAOREC >= :INICIO AND crec.DTPREVISAOREC <= :FIM "
                       "AND crec.FK_CONTACORRENTE IN (%1) GROUP BY cta.PK_BANCOS UNION "
                       "SELECT cta.PK_BANCOS FROM FINCPAG cpag JOIN VIEWALLCONTACORRENTE cta "
                       "ON (cpag.FK_CONTACORRENTE = cta.PK_CONTACORRENTE) WHERE cpag.FK_SITUACAO <> 3 "
                       "AND cpag.DTPREVISAOPAG >= :INICIO AND cpag.DTPREVISAOPAG <= :FIM "
                       "AND cpag.FK_CONTACORRENTE IN (%1) GROUP BY cta.PK_BANCOS")
            .arg(contas);
    const auto linhas = kxsql::Select(m_connection, sql, {{"INICIO", DataInicial}, {"FIM", DataFinal}});
    for (const kxsql::TRow& linha : linhas) {
        const QString banco = Texto(linha[0]);
        // An empty bank or one whose column already exists is skipped, so each bank appears once.
        if (banco.isEmpty() || rotulos.contains(QStringLiteral("VAL") + banco))
            continue;
        const QString nome = QStringLiteral("VAL") + banco;
        DefineCampo(ds, nome, ftFloat, 0);
        rotulos.insert(nome, TfinMovCtaCorr::NomeBanco(banco, m_connection));
    }
    Define(ds,
           {{"Total", ftFloat, 0, "Total"},
            {"TipoMovto", ftString, 10, "Tipo Movto."},
            {"FK_CliFor", ftInteger, 0, "Cód.Fornecedor"}},
           rotulos);
    // Rows by name.
    Cria(ds, rotulos, QStringLiteral("Nome"));
    m_chaves.remove(ds);
}

void TdmFlx::GravaTituloAM(const TRegistro& r)
{
    TKxDataSet* ds = qFluxoAnaliticoMensal;
    try {
        const QString coluna = QStringLiteral("VAL") + Banco(r.Conta);
        const QString sentido = SentidoDoMovimento(r.TipoMovto);
        // Outflows count negative: a payable of 150 puts -150 in its bank column and in Total.
        const TKxDecimal valor = sentido == QLatin1String("S") ? -r.Valor : r.Valor;
        const QString chave = QString::number(r.CliFor);
        Posiciona(ds, chave);
        try {
            ds->FieldByName(QStringLiteral("FK_CliFor"))->SetValue(r.CliFor);
            PoeTexto(ds, QStringLiteral("Nome"), r.Nome);
            PoeValor(ds, coluna, RoundValue(Valor(ds, coluna) + valor));
            PoeValor(ds, QStringLiteral("Total"), RoundValue(Valor(ds, QStringLiteral("Total")) + valor));
            Grava(ds, chave);
        } catch (...) {
            ds->Cancel();
            m_pendente.remove(ds);
            throw;
        }
    } catch (const EKxError& e) {
        MostraErroLinha(e.Message());
    } catch (const std::exception& e) {
        MostraErroLinha(QString::fromUtf8(e.what()));
    }
}

// --- kind DL

void TdmFlx::CriaFluxoAnaliticoDL()
{
    // Bands: 1 the opening balance, 2 credits, 3 debits, 4 the totals (ST), 5 the profit
    // distributions (DI).
    TKxDataSet* ds = qFluxoAnalitico_DL;
    Limpa(ds);
    QHash<QString, QString> rotulos;
    Define(ds,
           {{"Faixa", ftString, 20, "Faixa"},
            {"Data", ftDate, 0, "Data"},
            {"TipoMovto", ftString, 20, "Tipo Movto."},
            {"NumDocto", ftString, 20, "Docto."},
            {"Descricao", ftString, 20, "Descrição"},
            {"FK_ApropFinan", ftInteger, 0, "Apropriação"},
            {"Apropriacao", ftString, 20, "Apropriação"},
            {"FK_CentroCusto", ftInteger, 0, "Centro Custo"},
            {"CentroCusto", ftString, 20, "Centro Custo"},
            {"DistribLucros", ftString, 20, "Distrib.Lucros"},
            {"DespFixa", ftString, 20, "Desp.Fixa"},
            {"ValorDebito", ftFloat, 0, "Débito"},
            {"ValorCreditoReal", ftFloat, 0, "Créd.Real"},
            {"ValorCreditoPrev", ftFloat, 0, "Créd.Previsto"},
            {"ValorCreditoEfet", ftFloat, 0, "Créd.Efetivo"},
            {"ValorDuplAberto", ftFloat, 0, "Dupl.Aberto"},
            {"ValorSaldoReal", ftFloat, 0, "Saldo Real"},
            {"ValorSaldoEfet", ftFloat, 0, "Saldo Efetivo"}},
           rotulos);
    // Indexed by band first, so the opening row comes first and the total rows last.
    Cria(ds, rotulos, QStringLiteral("Faixa;TipoMovto;Data;NumDocto"));
    m_chaves.remove(ds);
}

void TdmFlx::InsereSaldoInicialDL()
{
    TKxDataSet* ds = qFluxoAnalitico_DL;
    const QDate vespera = DataInicial.addDays(-1);
    // The opening row is dated the day before the period and marked SI; both running balances
    // start at SaldoInicial.
    ds->Append();
    PoeTexto(ds, QStringLiteral("Faixa"), QStringLiteral("1"));
    ds->FieldByName(QStringLiteral("Data"))->SetAsDate(vespera);
    PoeTexto(ds, QStringLiteral("TipoMovto"), QStringLiteral("SI"));
    PoeTexto(ds, QStringLiteral("Descricao"), DataInicial.toString(QStringLiteral("dd/MM/yyyy")));
    SaldoReal = SaldoInicial;
    SaldoEfetivo = SaldoInicial;
    PoeValor(ds, QStringLiteral("ValorDebito"), Zero());
    PoeValor(ds, QStringLiteral("ValorCreditoReal"), RoundValue(SaldoInicial));
    PoeValor(ds, QStringLiteral("ValorCreditoPrev"), Zero());
    // The effective credit of that day is shown here and is added to the effective balance by
    // TotalizaFluxoDL.
    PoeValor(ds, QStringLiteral("ValorCreditoEfet"), CreditoEfetivoDoDia(PercInadimplencia, vespera));
    PoeValor(ds, QStringLiteral("ValorDuplAberto"), Zero());
    PoeValor(ds, QStringLiteral("ValorSaldoReal"), RoundValue(SaldoReal));
    PoeValor(ds, QStringLiteral("ValorSaldoEfet"), RoundValue(SaldoEfetivo));
    ds->Post();
}

namespace dmflx {

QString ChaveDL(const QDate& dia, const QString& documento)
{
    // Cut to 20, the width of NumDocto.
    return ChaveDia(dia) + QLatin1Char('|') + Corta(documento, 20);
}

QString DescricaoDL(const QString& titulo, const QString& descricao)
{
    return titulo.trimmed() + QLatin1Char(' ') + descricao.trimmed();
}

}  // namespace dmflx

// Titles always append a row, and their bookmark is stored under day and number, so a movement's
// forecast step finds the title's row.
void TdmFlx::GravaTituloDL(const TRegistro& r, const QString& letra)
{
    TKxDataSet* ds = qFluxoAnalitico_DL;
    ds->Append();
    ds->FieldByName(QStringLiteral("Data"))->SetAsDate(r.Data);
    PoeTexto(ds, QStringLiteral("TipoMovto"), letra);
    PoeTexto(ds, QStringLiteral("NumDocto"), r.Titulo);
    PoeTexto(ds, QStringLiteral("Descricao"), DescricaoDL(r.Titulo, r.DescricaoTitulo));
    ds->FieldByName(QStringLiteral("FK_ApropFinan"))->SetValue(ApropFinanAtual);
    ds->FieldByName(QStringLiteral("FK_CentroCusto"))->SetValue(CentroCustoAtual);
    PoeTexto(ds, QStringLiteral("Apropriacao"), DescricaoApropriacao(ApropFinanAtual));
    PoeTexto(ds, QStringLiteral("CentroCusto"), DescricaoCentroCusto(CentroCustoAtual));
    PoeTexto(ds, QStringLiteral("DespFixa"), r.OrigemDoc == 40 ? QStringLiteral("S") : QStringLiteral("N"));
    ds->FieldByName(QStringLiteral("DistribLucros"))
        ->SetAsString(r.DistribuicaoLucros == QLatin1String("1") ? QStringLiteral("S") : QStringLiteral("N"));
    const bool receber = r.TipoMovto == QLatin1String("E");
    const TKxDecimal debito = receber ? Zero() : r.Valor;
    const TKxDecimal real = receber ? r.Valor : Zero();
    // Example: receivable of 1000 with 10% default: planned 900; 400 received on its day makes
    // effective 400 and open 600; nothing received makes effective 900 and open 0.
    const TKxDecimal previsto = receber ? Reduz(r.Valor) : Zero();
    TKxDecimal recebido = Zero();
    TKxDecimal efetivo = Zero();
    if (receber) {
        PoeTexto(ds, QStringLiteral("Faixa"), QStringLiteral("2"));
        recebido = RecebidoDoTituloNaData(r.Chave, r.Data);
        efetivo = recebido.Sign() > 0 ? recebido : previsto;
    } else {
        PoeTexto(ds, QStringLiteral("Faixa"), QStringLiteral("3"));
    }
    const TKxDecimal aberto = real.Sign() > 0 && recebido.Sign() > 0 ? (real - efetivo).Abs() : Zero();
    PoeValor(ds, QStringLiteral("ValorDebito"), RoundValue(debito));
    PoeValor(ds, QStringLiteral("ValorCreditoReal"), RoundValue(real));
    PoeValor(ds, QStringLiteral("ValorCreditoPrev"), RoundValue(previsto));
    PoeValor(ds, QStringLiteral("ValorCreditoEfet"), RoundValue(efetivo));
    PoeValor(ds, QStringLiteral("ValorDuplAberto"), RoundValue(aberto));
    // The balance columns are placeholders here; TotalizaFluxoDL rewrites them in index order.
    PoeValor(ds, QStringLiteral("ValorSaldoReal"), RoundValue(SaldoReal));
    PoeValor(ds, QStringLiteral("ValorSaldoEfet"), RoundValue(SaldoEfetivo));
    ds->Post();
    // The bookmark replaces one stored for the same day and number.
    m_chaves[ds].insert(ChaveDL(r.Data, r.Titulo), ds->GetBookmark());
}

void TdmFlx::GravaMovimentoDL(const TRegistro& r, const QString& letra, bool fixo)
{
    TKxDataSet* ds = qFluxoAnalitico_DL;
    const QString documento = r.Titulo.isEmpty() ? r.DoctoOrigem : r.Titulo;
    const QString sentido = SentidoDoMovimento(r.TipoMovto);
    OrigemDocIdAtual = r.OrigemDocId;
    const TBaixa baixa = TituloBaixado(OrigemDocIdAtual, letra != QLatin1String("C"));
    // Rest starts at the settled title's parcel, zero when none is found.
    TKxDecimal resta = baixa.Achou ? baixa.Parcela : Zero();
    TKxDecimal previsto = Zero();
    // What earlier rows of the same document already took of the parcel.
    const bool entrada = sentido == QLatin1String("E");
    const QString faixa = entrada ? QStringLiteral("2") : QStringLiteral("3");
    const QString documentoGravado = Corta(documento, 20);
    ds->DisableControls();
    ds->First();
    // The scan leaves the cursor at the end; Posiciona then moves to the row it needs.
    while (!ds->Eof()) {
        if (ds->FieldByName(QStringLiteral("Faixa"))->AsString() == faixa
            && ds->FieldByName(QStringLiteral("NumDocto"))->AsString() == documentoGravado
            && ds->FieldByName(QStringLiteral("Data"))->AsDate() < r.Data)
            resta -= Valor(ds, entrada ? QStringLiteral("ValorCreditoEfet") : QStringLiteral("ValorDebito"));
        ds->Next();
    }
    ds->EnableControls();
    // Example: parcel 1000, an earlier credit row of 300 leaves 700, reduced to 630 as planned at
    // 10%; a movement of 500 then leaves 200 open.
    if (entrada)
        previsto = Reduz(resta);

    const QString chave = ChaveDL(r.Data, documento);
    Posiciona(ds, chave);
    const QString descricao = DescricaoDL(r.Titulo, r.DescricaoTitulo);
    ds->FieldByName(QStringLiteral("Data"))->SetAsDate(r.Data);
    PoeTexto(ds, QStringLiteral("TipoMovto"), letra);
    PoeTexto(ds, QStringLiteral("NumDocto"), documento);
    PoeTexto(ds, QStringLiteral("Descricao"), descricao);
    if (ApropFinanAtual > 0)
        ds->FieldByName(QStringLiteral("FK_ApropFinan"))->SetValue(ApropFinanAtual);
    if (CentroCustoAtual > 0)
        ds->FieldByName(QStringLiteral("FK_CentroCusto"))->SetValue(CentroCustoAtual);
    PoeTexto(ds, QStringLiteral("Apropriacao"), DescricaoApropriacao(ApropFinanAtual));
    PoeTexto(ds, QStringLiteral("CentroCusto"), DescricaoCentroCusto(CentroCustoAtual));
    PoeTexto(ds, QStringLiteral("DespFixa"), r.OrigemDoc == 40 ? QStringLiteral("S") : QStringLiteral("N"));
    ds->FieldByName(QStringLiteral("DistribLucros"))
        ->SetAsString(r.DistribuicaoLucros == QLatin1String("1") ? QStringLiteral("S") : QStringLiteral("N"));
    if (!entrada) {
        PoeTexto(ds, QStringLiteral("Faixa"), QStringLiteral("3"));
        PoeValor(ds, QStringLiteral("ValorDebito"), RoundValue(r.ValorMovto));
    } else {
        PoeTexto(ds, QStringLiteral("Faixa"), QStringLiteral("2"));
        const TKxDecimal aberto = resta.Sign() > 0 ? (resta - r.ValorMovto).Abs() : Zero();
        PoeValor(ds, QStringLiteral("ValorCreditoReal"), RoundValue(resta));
        PoeValor(ds, QStringLiteral("ValorCreditoPrev"), RoundValue(previsto));
        PoeValor(ds, QStringLiteral("ValorCreditoEfet"), RoundValue(r.ValorMovto));
        PoeValor(ds, QStringLiteral("ValorDuplAberto"), RoundValue(aberto));
    }
    Grava(ds, chave);

    const bool marcada = r.ReceitaDespesa == QLatin1String("R") || r.ReceitaDespesa == QLatin1String("D");
    // A settlement before the title's forecast puts what is left on the forecast row, editing the
    // title's row when its key matches.
    if (baixa.Previsao.isValid() && r.Data < baixa.Previsao
        && (ConsideraPagarReceber || (ConsideraLanctosFixos && fixo && marcada))) {
        const QString chavePrevisao = ChaveDL(baixa.Previsao, documento);
        if (!Posiciona(ds, chavePrevisao)) {
            ds->FieldByName(QStringLiteral("Data"))->SetAsDate(baixa.Previsao);
            PoeTexto(ds, QStringLiteral("TipoMovto"), letra);
            PoeTexto(ds, QStringLiteral("NumDocto"), documento);
            PoeTexto(ds, QStringLiteral("Descricao"), descricao);
        }
        // Example: rest 700 and movement 500 leave 200 on the forecast row, 180 planned and
        // effective at 10%.
        const TKxDecimal resto = resta - r.ValorMovto;
        if (!entrada) {
            PoeValor(ds, QStringLiteral("ValorDebito"), RoundValue(resto));
        } else {
            PoeValor(ds, QStringLiteral("ValorCreditoReal"), RoundValue(resto));
            PoeValor(ds, QStringLiteral("ValorCreditoPrev"), RoundValue(Reduz(resto)));
            PoeValor(ds, QStringLiteral("ValorCreditoEfet"), RoundValue(Reduz(resto)));
        }
        Grava(ds, chavePrevisao);
    }
}

// Walks the rows in index order, rewriting both running balances and summing the amounts, then
// appends the ST and DI rows.
void TdmFlx::TotalizaFluxoDL()
{
    TKxDataSet* ds = qFluxoAnalitico_DL;
    const QString debito = QStringLiteral("ValorDebito");
    const QString real = QStringLiteral("ValorCreditoReal");
    const QString prev = QStringLiteral("ValorCreditoPrev");
    const QString efet = QStringLiteral("ValorCreditoEfet");
    // Both balances keep their sign: a debit larger than the balance shows
    // as a negative balance.
    TKxDecimal somas[4] = {Zero(), Zero(), Zero(), Zero()};
    TKxDecimal distrib[4] = {Zero(), Zero(), Zero(), Zero()};
    ds->DisableControls();
    ds->First();
    while (!ds->Eof()) {
        const TKxDecimal d = Valor(ds, debito);
        const TKxDecimal cr = Valor(ds, real);
        const TKxDecimal cp = Valor(ds, prev);
        const TKxDecimal ce = Valor(ds, efet);
        ds->Edit();
        // The opening row does not move the real balance, already seeded with SaldoInicial.
        // Example: 1000, a debit of 300 gives 700, a real credit of 500 then 1200.
        if (ds->FieldByName(QStringLiteral("Faixa"))->AsString() != QLatin1String("1")) {
            SaldoReal = SaldoReal - d + cr;
            PoeValor(ds, QStringLiteral("ValorSaldoReal"), RoundValue(SaldoReal));
        }
        // Every row moves the effective balance, the opening row's effective credit included.
        SaldoEfetivo = SaldoEfetivo - d + ce;
        PoeValor(ds, QStringLiteral("ValorSaldoEfet"), RoundValue(SaldoEfetivo));
        ds->Post();
        // The period totals leave out the opening row.
        if (ds->FieldByName(QStringLiteral("TipoMovto"))->AsString() != QLatin1String("SI")) {
            somas[0] += d;
            somas[1] += cr;
            somas[2] += cp;
            somas[3] += ce;
        }
        // Rows with profit distribution are also summed apart for the DI row.
        if (ds->FieldByName(QStringLiteral("DistribLucros"))->AsString() == QLatin1String("S")) {
            distrib[0] += d;
            distrib[1] += cr;
            distrib[2] += cp;
            distrib[3] += ce;
        }
        ProcessaMensagens();
        ds->Next();
    }
    // A total row dated after the period end, its kind as both type and description.
    const auto linha = [&](const char* faixa, int dias, const char* tipo, const TKxDecimal* v) {
        ds->Append();
        PoeTexto(ds, QStringLiteral("Faixa"), QString::fromLatin1(faixa));
        ds->FieldByName(QStringLiteral("Data"))->SetAsDate(DataFinal.addDays(dias));
        PoeTexto(ds, QStringLiteral("TipoMovto"), QString::fromLatin1(tipo));
        PoeTexto(ds, QStringLiteral("Descricao"), QString::fromLatin1(tipo));
        PoeValor(ds, debito, RoundValue(v[0]));
        PoeValor(ds, real, RoundValue(v[1]));
        PoeValor(ds, prev, RoundValue(v[2]));
        PoeValor(ds, efet, RoundValue(v[3]));
        ds->Post();
    };
    linha("4", 1, "ST", somas);
    // The flow's balance moves by effective credits less debits; GeraFluxo then copies it to
    // SaldoFinal.
    SaldoAtual = SaldoAtual - somas[0] + somas[3];
    linha("5", 2, "DI", distrib);
    ds->First();
    ds->EnableControls();
}
