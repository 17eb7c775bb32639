/*
 * Builds sales commission rows for sellers from invoiced notes, either one row per note or one per
 * note item as the general config chooses, and later turns qualified commissions into payable
 * titles. The constructor opens empty append buffers for commissions and their links.
 * GeraComissoes loads the preferences, then ProcessaPeriodo walks the source rows;
 * CalculaComissaoLinha works out each line's value, title share, rate and deductions, and
 * IncluiComissao appends one or two rows with their links, all held in memory until Grava applies
 * them. Other entry points recompute zero-rate point-of-sale rows, generate target-based bonuses,
 * readjust rates with change-log rows, and pay commissions through an installable title service,
 * with one payable title per run of rows of the same seller.
 */
#include "comissoeshandle.h"

#include "comissaodao.h"
#include "comissoes.h"
#include "comissoesdao.h"
#include "comissoesestabelecerhandel.h"
#include "comissoeslinkcpag.h"
#include "comissoeslinkcrec.h"
#include "config.h"
#include "empresa.h"
#include "empresahandle.h"
#include "fincpag.h"
#include "fincpagrateio.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxrounding.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "prefcomercial.h"
#include "produto.h"
#include "runtimesession.h"
#include "session.h"

#include <QDateTime>
#include <QSet>

namespace comissoeshandle {

// The origin kind of the titles a note's billing creates.
constexpr int kOrigemNota = 215;

// The divisor that turns a percentage into a fraction; Pct and the title share below both rest on
// it.
const TKxDecimal kCem = TKxDecimal::FromInt(100);

// Money as the commission columns keep it.
TKxDecimal Moeda(const TKxDecimal& valor)
{
    // Every money value IncluiComissao and GeraBonificacao write to the commission columns passes
    // through here, and so do the summed deductions, so they are all held at four decimal places.
    return valor.Rescaled(4);
}

// Dec, Texto and Chave read a field pointer that may be null because FindField missed the column
// in this query variant, or a field holding SQL NULL. Both cases give a default decimal, an empty
// string or key 0, so the walk can read item columns on per-note rows without checking first.
TKxDecimal Dec(const TKxField* campo)
{
    return campo && !campo->IsNull() ? campo->AsBCD() : TKxDecimal();
}

QString Texto(const TKxField* campo)
{
    return campo && !campo->IsNull() ? campo->AsString() : QString();
}

qint64 Chave(const TKxField* campo)
{
    return campo && !campo->IsNull() ? campo->AsLargeInt() : 0;
}

// Intermediate values kept to six places, so that sums and products of them
// stay within the 18 digits a decimal holds.
TKxDecimal Vezes(const TKxDecimal& a, const TKxDecimal& b)
{
    // Both factors are cut to six places before multiplying and the product is cut again. For
    // example, 12.5 times 3 gives 37.5 held at six places, and long fractions cannot pile up
    // digits through chained products.
    return (a.Rescaled(6) * b.Rescaled(6)).Rescaled(6);
}

// `perc` percent of `valor`.
TKxDecimal Pct(const TKxDecimal& valor, const TKxDecimal& perc)
{
    // Worked number: Pct(200, 15) multiplies to 3000 at six places, then divides by 100 to give
    // 30.
    return Vezes(valor, perc).Dividido(kCem, 6);
}

// Divided, or 0 when the divisor is 0.
TKxDecimal Divide(const TKxDecimal& valor, const TKxDecimal& divisor)
{
    // A zero divisor yields a default decimal instead of attempting the division. This is how a
    // note whose total is 0 gives its titles a share of 0 rather than failing. For example,
    // Divide(10, 4) gives 2.5.
    return divisor.IsZero() ? TKxDecimal() : valor.Rescaled(6).Dividido(divisor, 6);
}

int MesAno(const QDate& data)
{
    // Maps a date to a running month count (year times 12 plus month), so two dates compare by
    // calendar month alone. A December date and a January date of the next year differ by exactly
    // 1, even when they are one day apart.
    return data.year() * 12 + data.month();
}

// The change-log row of an update a process made, written as its screen would.
void GravaLog(const QString& tabela, qint64 chave, const QString& campos)
{
    // Both callers run this on the default connection inside a transaction they opened, so the log
    // row is written together with the change it records.
    TKxConnection* conexao = GetDefaultConnection();
    // A non-positive cooperator id is written as NULL rather than as 0.
    const int usuario = RunTimeSession()->GetERPInfo()->IdCooperador;
    // The key comes from the LOGTABLE generator on the same connection. The row records an update
    // ('U') with status 'L' and the comma-separated list of changed columns exactly as passed in.
    kxsql::Exec(conexao,
        QStringLiteral("INSERT INTO LOGTABLE (PK_LOGTABLE, TABLENAME, CRIACAO, OPERACAO, PK, FK_COOPERADOR, STATUS, "
                       "CAMPOSALTERADOS) VALUES (:CHAVE, :TABELA, :CRIACAO, 'U', :PK, :USUARIO, 'L', :CAMPOS)"),
        {{QStringLiteral("CHAVE"), conexao->NextID(QStringLiteral("LOGTABLE"), false)},
            {QStringLiteral("TABELA"), tabela}, {QStringLiteral("CRIACAO"), QDateTime::currentDateTime()},
            {QStringLiteral("PK"), QString::number(chave)},
            {QStringLiteral("USUARIO"), usuario > 0 ? QVariant(usuario) : QVariant()},
            {QStringLiteral("CAMPOS"), campos}});
}

} // namespace comissoeshandle

using namespace comissoeshandle;

// A seller's commission settings (FATCLIFORVEND).
struct TComissoesHandle::TVendedor {
    // Day of the month for the base-day mode; 0 turns the mode off. A missing DIABASECOMISSAO
    // column also yields 0.
    int DiaBase = 0;
    // Passed on to AplicaCustoEBase, where it decides whether the product's resale cost is
    // subtracted before the base percentage is applied.
    bool AbaterCusto = false;
    qint64 ComissaoCondPagto = 0;
};

// One source line, read once into values: the walk's keys and the
// computation use each column several times.
struct TComissoesHandle::TLinha {
    QString Numero;
    qint64 PkNota = 0;
    TKxDecimal TotalGeral;
    QDate DataEmissao;
    TKxDecimal PercEncargoFinan;
    qint64 Cliente = 0;
    qint64 CondPagto = 0;
    qint64 TabPreco = 0;
    qint64 GrupoProd = 0;
    qint64 Vendedor = 0;
    qint64 Atividade = 0;
    qint64 PkCRec = 0;
    QString NumeroDocumento;
    TKxDecimal ValorParcela;
    QDate DataVencimento;
    TKxDecimal PercComissao;
    TKxDecimal PercBaseComissao;
    TKxDecimal ValorFixo;
    // Non-zero restricts the seller row to the instalment held in ParcelaMarcada. ProcessaPeriodo
    // compares that mark with the instalment parsed from NumeroDocumento and skips the line when
    // they differ.
    int Escopo = 0;
    qint64 ChaveVendedor = 0;  // the seller row whose instalment marks apply
    int ParcelaMarcada = 0;
    bool TemMarca = false;
    qint64 ComissaoCondPagto = 0;
    QString NumeroContrato;
    int ParcelaContrato = 0;
    QString NumeroPedido;
    QString SeuPedido;
    // Per note.
    QString TipoFrete;
    TKxDecimal VlrFrete;
    // Per note the note's totals, per item the item's amounts.
    TKxDecimal VlrIcms, VlrIr, VlrIss, VlrInss, VlrPis, VlrCofins, VlrSubst, VlrIpi, VlrDifal, VlrFundoPobreza;
    // Per item.
    qint64 PkItem = 0;
    QString Produto;
    TKxDecimal VlrUnitario, Quantidade, PercDescontoNota, PercDescontoItem;
    TKxDecimal AliqIcms, AliqPis, AliqCofins;
    // Only meaningful per item: when set, the item's value is kept whole instead of being scaled
    // by the title's share of the note.
    bool PeloValorItem = false;
};

// The mode is fixed for the handle's life, because the constructor opens either the note-link or
// the item-link buffer, never both.
TComissoesHandle::TComissoesHandle()
    : TComissoesHandle(GetConfigGeral()->IsSet(QStringLiteral("ComissaoPorNotaFiscal")))
{
}

TComissoesHandle::TComissoesHandle(bool porNotaFiscal)
    : m_porNotaFiscal(porNotaFiscal)
{
    // Must run before PreparaExibicao, which looks up fields of m_comissoes and so needs the
    // dataset open.
    AbreConjuntos();
    PreparaExibicao();
}

TComissoesHandle::~TComissoesHandle() = default;

void TComissoesHandle::AbreConjuntos()
{
    // Opens each buffer with the refresh cache on. The bonus-history buffer selects key -1, so it
    // opens with no rows and only collects appended ones.
    auto abre = [](const TSqlComando& sql) {
        std::unique_ptr<TKxDataSet> conjunto = sql.CriaQuery();
        conjunto->SetRefreshCache(true);
        conjunto->Open();
        return conjunto;
    };
    m_comissoes = abre(TComissoesDAO::SqlNovaComissao());
    m_linksCRec = abre(TComissoesDAO::SqlNovoLinkCRec());
    // Only one of the two link buffers is created; the other stays null. IncluiComissao and Grava
    // branch on m_porNotaFiscal the same way, and any new code touching them must do so too.
    if (m_porNotaFiscal)
        m_linksNota = abre(TComissoesDAO::SqlNovoLinkNota());
    else
        m_linksItemNota = abre(TComissoesDAO::SqlNovoLinkItemNota());
    m_historicoBonus = abre(
        {QStringLiteral("select * from regrabonusitemhist where pk_regrabonusitemhist=-1"), {}});
}

void TComissoesHandle::PreparaExibicao()
{
    struct TColuna {
        const char* nome;
        const char* rotulo;
    };
    static const TColuna rotulos[] = {
        {"FK_PRODUTO", "Produto"}, {"FK_VENDEDOR", "Vendedor"}, {"REFERENCIA", "Referencia"},
        {"DATACOBRANCA", "Data Cobranca"}, {"VALORCOBRANCA", "Valor Cobrança"},
        {"VALORBASECOMISSAO", "Base Comissão"}, {"PERCCOMISSAO", "% Comissão"},
        {"VALORCOMISSAO", "Valor Comissão"},
    };
    // Labels are set first. Then every column is hidden, and only the listed ones are shown again,
    // so a column added to the query stays out of sight unless it is listed here.
    for (const TColuna& coluna : rotulos) {
        if (TKxField* campo = m_comissoes->FindField(QString::fromLatin1(coluna.nome)))
            campo->DisplayLabel = QString::fromUtf8(coluna.rotulo);
    }
    for (int i = 0; i < m_comissoes->FieldCount(); ++i)
        m_comissoes->Fields(i)->Visible = false;
    for (const TColuna& coluna : rotulos) {
        // Per note the rows carry no product, so FK_PRODUTO stays hidden in that mode even though
        // it is listed.
        if (TKxField* campo = m_comissoes->FindField(QString::fromLatin1(coluna.nome)))
            campo->Visible = !(m_porNotaFiscal && campo->FieldName().compare(QLatin1String("FK_PRODUTO"),
                                                                             Qt::CaseInsensitive) == 0);
    }
}

void TComissoesHandle::CarregaPreferencias()
{
    // Reloaded on every generation call from m_empresa's preference key. A fresh resolver is built
    // each time, so its per-key caches start empty for each run.
    m_prefComercial = std::make_unique<TPrefComercial>();
    m_prefComercial->LoadByPk(TEmpresaHandle::GetPreferencia(m_empresa));
    m_resolvedor = std::make_unique<TComissoesEstabelecerHandel>(m_prefComercial.get());
    // Server date and time are taken once, so every row appended in this run gets the same
    // DATAGERACAO and HORAGERACAO.
    const QDateTime agora = GetDefaultConnection()->DATETIME();
    m_dataServidor = agora.date();
    m_horaServidor = agora.time().toString(QStringLiteral("hh:mm"));
}

int TComissoesHandle::ParcelaDoDocumento(const QString& numeroDocumento)
{
    // Reads the instalment from at most two characters after the first slash. For example,
    // "123/02" gives 2, while "123" with no slash, or "123/AB" and "123/1X" that do not parse,
    // give 1.
    const int barra = numeroDocumento.indexOf(QLatin1Char('/'));
    if (barra < 0)
        return 1;
    bool ok = false;
    const int parcela = numeroDocumento.mid(barra + 1, 2).trimmed().toInt(&ok);
    return ok ? parcela : 1;
}

QDate TComissoesHandle::VencimentoDiaBase(const QDate& referencia, int dia)
{
    // Day `dia` of the month after the reference, clamped to that month's length. A January
    // reference with dia 31 lands on February's last day, and dia 15 lands on the 15th.
    const QDate mes = QDate(referencia.year(), referencia.month(), 1).addMonths(1);
    return QDate(mes.year(), mes.month(), qMin(dia, mes.daysInMonth()));
}

void TComissoesHandle::GeraComissoes(qint64 VendedorIni, qint64 VendedorFim, const QDate& DataIni,
                                     const QDate& DataFim)
{
    // Orders the grid by reference and seller. The rows appended by the walk stay in memory until
    // Grava applies them.
    m_comissoes->SetIndexFieldNames(QStringLiteral("REFERENCIA;FK_VENDEDOR"));
    CarregaPreferencias();
    ProcessaPeriodo(VendedorIni, VendedorFim, DataIni, DataFim);
}

TKxDecimal TComissoesHandle::ImpostosTitulo(qint64 pkCRec)
{
    // Cached per receivable title for the handle's life. Per note, several rows of one title ask
    // again, and the first answer is reused.
    const auto achado = m_impostosTitulo.constFind(pkCRec);
    if (achado != m_impostosTitulo.constEnd())
        return *achado;
    // Sums the title's taxes except tax key 1. A value that does not parse leaves a default
    // decimal, which is also what gets cached.
    const QVariant valor = TSqlComando{QStringLiteral("SELECT COALESCE(SUM(VALOR), 0) FROM FINCRECIMPOSTO "
                                                      "WHERE FK_CREC = :CREC AND FK_IMPOSTO <> 1"),
                                       {{QStringLiteral("CREC"), pkCRec}}}
                               .PrimeiroValor();
    TKxDecimal impostos;
    if (valor.isValid() && !valor.isNull())
        TKxDecimal::TryParse(kxsql::Text(valor), &impostos);
    m_impostosTitulo.insert(pkCRec, impostos);
    return impostos;
}

int TComissoesHandle::PrimeiraParcelaMarcada(qint64 chaveVendedor)
{
    // Cached per seller-row key. A key of 0 or below gets 1 without querying. A found value below
    // 1, or a NULL result, is raised or defaulted to 1.
    const auto achado = m_primeiraParcela.constFind(chaveVendedor);
    if (achado != m_primeiraParcela.constEnd())
        return *achado;
    int parcela = 1;
    if (chaveVendedor > 0) {
        // Which table holds the instalment marks depends on the mode, so the query follows
        // m_porNotaFiscal.
        const QVariant valor = (m_porNotaFiscal ? TComissoesDAO::SqlMenorParcelaVendedorNota(chaveVendedor)
                                                : TComissoesDAO::SqlMenorParcelaVendedorItem(chaveVendedor))
                                   .PrimeiroValor();
        if (valor.isValid() && !valor.isNull())
            parcela = qMax(1, valor.toInt());
    }
    m_primeiraParcela.insert(chaveVendedor, parcela);
    return parcela;
}

void TComissoesHandle::ProcessaPeriodo(qint64 VendedorIni, qint64 VendedorFim, const QDate& DataIni,
                                       const QDate& DataFim)
{
    // Lines already commissioned: (seller, note) or (seller, note item).
    QSet<QPair<qint64, qint64>> existentes;
    {
        // Pairs of (seller, note) or (seller, note item) already commissioned in the range, so
        // running the same period again adds nothing for them.
        std::unique_ptr<TKxDataSet> geradas =
            (m_porNotaFiscal ? TComissoesDAO::SqlComissoesNotasGeradas(VendedorIni, VendedorFim, DataIni, DataFim)
                             : TComissoesDAO::SqlComissoesItensGeradas(VendedorIni, VendedorFim, DataIni, DataFim))
                .CriaQuery();
        geradas->Open();
        TKxField* vendedor = geradas->FieldByName(QStringLiteral("FK_VENDEDOR"));
        TKxField* origem = geradas->FieldByName(
            m_porNotaFiscal ? QStringLiteral("FK_PEDIDONOTA") : QStringLiteral("FK_ITEMPEDIDONOTA"));
        for (geradas->First(); !geradas->Eof(); geradas->Next())
            existentes.insert({Chave(vendedor), Chave(origem)});
    }

    TSqlComando fonte =
        m_porNotaFiscal ? TComissoesDAO::SqlNotasComissao(m_empresa, VendedorIni, VendedorFim, DataIni, DataFim)
                        : TComissoesDAO::SqlItensNotasComissao(m_empresa, VendedorIni, VendedorFim, DataIni, DataFim);
    // Narrows the source to one note by rewriting the status clause of the DAO text. The filter
    // takes effect only when that text appears verbatim in the statement; the parameter is bound
    // either way.
    if (m_pedidoNota > 0) {
        fonte.Sql.replace(QStringLiteral("AND NS.FK_NOTASAIDASTATUS = 2"),
                          QStringLiteral("AND NS.FK_NOTASAIDASTATUS = 2 AND NS.PK_PEDIDONOTA = :PEDIDONOTA"));
        fonte.Params.insert(QStringLiteral("PEDIDONOTA"), m_pedidoNota);
    }
    std::unique_ptr<TKxDataSet> linhas = fonte.CriaQuery();
    linhas->Open();

    // Settings of every seller who earns, read once.
    QHash<qint64, TVendedor> vendedores;
    {
        // One settings row per seller; the first row of a FK_CLIFOR wins and later ones are
        // skipped. A seller missing from this map earns nothing: the walk never computes their
        // lines.
        std::unique_ptr<TKxDataSet> ajustes = TComissoesDAO::SqlVendedoresComissao(-1).CriaQuery();
        ajustes->Open();
        TKxField* cliFor = ajustes->FieldByName(QStringLiteral("FK_CLIFOR"));
        TKxField* diaBase = ajustes->FindField(QStringLiteral("DIABASECOMISSAO"));
        TKxField* abater = ajustes->FieldByName(QStringLiteral("ABATERCUSTOPRODUTONACOMISSAO"));
        TKxField* condPagto = ajustes->FieldByName(QStringLiteral("FK_COMISSAOCONDPAGTO"));
        for (ajustes->First(); !ajustes->Eof(); ajustes->Next()) {
            const qint64 chave = Chave(cliFor);
            if (vendedores.contains(chave))
                continue;
            TVendedor vendedor;
            vendedor.DiaBase = int(Chave(diaBase));
            // Only the trimmed text "1" turns cost deduction on; anything else, NULL included,
            // leaves it off.
            vendedor.AbaterCusto = Texto(abater).trimmed() == QLatin1String("1");
            vendedor.ComissaoCondPagto = Chave(condPagto);
            vendedores.insert(chave, vendedor);
        }
    }

    // FindField rather than FieldByName, because the per-note and per-item source queries differ
    // in columns; a missing one gives a null pointer that the readers turn into a default.
    auto campo = [&linhas](const char* nome) { return linhas->FindField(QString::fromLatin1(nome)); };
    TKxField* fNumero = campo("NUMERO");
    TKxField* fPkNota = campo("ID_PEDIDONOTA");
    TKxField* fTotalGeral = campo("TOTALGERAL");
    TKxField* fEmissao = campo("DATAEMISSAO");
    TKxField* fEncargo = campo("PERCENCARGOFINAN");
    TKxField* fCliente = campo("FK_CLIFOR");
    TKxField* fCondPagto = campo("FK_CONDPAGTO");
    TKxField* fTabPreco = campo("FK_TABPRECO");
    TKxField* fGrupo = campo("FK_GRUPOPROD");
    TKxField* fVendedor = campo("FK_VENDEDOR");
    TKxField* fAtividade = campo("FK_ATIVIDADEEMPRESA");
    TKxField* fCRec = campo("PK_CREC");
    TKxField* fDocumento = campo("NUMERODOCUMENTO");
    TKxField* fValorParcela = campo("VALORPARCELA");
    TKxField* fVencimento = campo("DATAVENCIMENTO");
    TKxField* fPerc = campo("PERCCOMISSAO");
    TKxField* fPercBase = campo("PERCBASECOMISSAO");
    TKxField* fFixo = campo("VALORFIXOCOMISSAO");
    TKxField* fEscopo = campo("ESCOPOCOMISSAO");
    TKxField* fParcela = campo("PARCELA");
    TKxField* fChaveVendedor = campo(m_porNotaFiscal ? "FK_PEDIDONOTAVENDEDOR" : "FK_ITEMPEDIDONOTAVENDEDOR");
    TKxField* fCondTabela = campo("FK_COMISSAOCONDPAGTO");
    TKxField* fContrato = campo("NUMEROCONTRATO");
    TKxField* fParcelaContrato = campo("NUMEROPARCELA");
    TKxField* fPedido = campo("NUMEROPEDIDO");
    TKxField* fSeuPedido = campo("SEUPEDIDO");
    TKxField* fTipoFrete = campo("TIPOFRETE");
    TKxField* fFrete = campo("VLRFRETE");
    TKxField* fIcms = campo("VLRICMS");
    TKxField* fIr = campo("VLRIR");
    TKxField* fIss = campo("VLRISS");
    TKxField* fInss = campo("VLRINSS");
    TKxField* fPis = campo("VLRPIS");
    TKxField* fCofins = campo("VLRCOFINS");
    TKxField* fSubst = campo("VLRSUBST");
    TKxField* fIpi = campo("VLRIPI");
    TKxField* fDifal = campo("VLRDIFAL");
    TKxField* fPobreza = campo("VLRFUNDOPOBREZA");
    TKxField* fItem = campo("PK_ITEMPEDIDONOTA");
    TKxField* fProduto = campo("FK_PRODUTO");
    TKxField* fUnitario = campo("VLRUNITARIO");
    TKxField* fQuantidade = campo("QUANTIDADE");
    TKxField* fDescNota = campo("PERCDESCONTONOTA");
    TKxField* fDescItem = campo("PERCDESCONTOITEM");
    TKxField* fAliqIcms = campo("ALIQICMS");
    TKxField* fAliqPis = campo("ALIQPIS");
    TKxField* fAliqCofins = campo("ALIQCOFINS");
    TKxField* fPeloItem = campo("COMISSAOPELOVALORITEM");

    // The progress bar counts source records. Both the skip path and the normal end of an
    // iteration step it once.
    TKxWaitGuard espera(QStringLiteral("Aguarde gerando comissões..."), linhas->RecordCount());
    // Per note only: strings of title key followed by seller key for the titles already
    // represented by a row.
    QSet<QString> titulosVendedor;
    QString notaAnterior;
    bool primeira = true;
    int numTitulos = 0;
    QString chaveAnterior;
    // One TLinha is reused across rows. The keys are read on every row; the remaining columns are
    // read only for rows that will be computed, so stale values are never passed on.
    TLinha linha;
    for (linhas->First(); !linhas->Eof(); linhas->Next()) {
        // Returning here leaves the rows already appended in the buffers; they are written only if
        // Grava is called afterwards.
        if (m_cancelar)
            return;
        linha.Numero = Texto(fNumero);
        linha.PkNota = Chave(fPkNota);
        linha.PkCRec = Chave(fCRec);
        linha.Vendedor = Chave(fVendedor);
        linha.NumeroDocumento = Texto(fDocumento);
        linha.PkItem = Chave(fItem);
        linha.ParcelaMarcada = int(Chave(fParcela));
        linha.TemMarca = fParcela && !fParcela->IsNull();
        const QString tituloVendedor = QString::number(linha.PkCRec) + QString::number(linha.Vendedor);
        // Per note, the first line of a title and seller stands for it; a
        // line its scope excludes does not, so that another mark of the same
        // seller row may still earn on the title.
        if (m_porNotaFiscal && titulosVendedor.contains(tituloVendedor)) {
            KxWaitStep();
            continue;
        }
        // Counts the receivable titles whose origin is this note. It is queried again only when
        // the note number changes, which relies on the source rows of one note being consecutive.
        if (primeira || linha.Numero != notaAnterior) {
            numTitulos = int(kxsql::Key(TSqlComando{QStringLiteral("SELECT COUNT(1) AS NUM FROM FINCREC "
                                                                   "WHERE FK_ORIGEMDOCID = :NOTA AND FK_ORIGEMDOC = :ORIGEM"),
                                                    {{QStringLiteral("NOTA"), linha.PkNota},
                                                     {QStringLiteral("ORIGEM"), kOrigemNota}}}
                                             .PrimeiroValor()));
            notaAnterior = linha.Numero;
            primeira = false;
        }
        // The line's identity: per note its number, seller, document and note key; per item also
        // the item and its marked instalment. It is compared only with the previous row, so a
        // duplicate is dropped only when adjacent.
        const QString chaveLinha = m_porNotaFiscal
            ? QStringLiteral("%1 %2 %3 %4").arg(linha.Numero).arg(linha.Vendedor).arg(linha.NumeroDocumento)
                  .arg(linha.PkNota)
            : QStringLiteral("%1 %2 %3 %4 %5").arg(linha.Numero).arg(linha.Vendedor).arg(linha.PkItem)
                  .arg(linha.NumeroDocumento).arg(linha.ParcelaMarcada);
        const auto vendedor = vendedores.constFind(linha.Vendedor);
        // Looks up the existing-commission set with the note key per note and the item key per
        // item, matching how that set was filled.
        const bool jaGerada =
            existentes.contains({linha.Vendedor, m_porNotaFiscal ? linha.PkNota : linha.PkItem});
        bool excluidaPeloEscopo = false;
        // A row is computed only if it differs from the previous one, has no commission yet, and
        // belongs to a seller with settings.
        if (chaveLinha != chaveAnterior && !jaGerada && vendedor != vendedores.constEnd()) {
            linha.TotalGeral = Dec(fTotalGeral);
            linha.DataEmissao = fEmissao ? fEmissao->AsDate() : QDate();
            linha.PercEncargoFinan = Dec(fEncargo);
            linha.Cliente = Chave(fCliente);
            linha.CondPagto = Chave(fCondPagto);
            linha.TabPreco = Chave(fTabPreco);
            linha.GrupoProd = Chave(fGrupo);
            linha.Atividade = Chave(fAtividade);
            linha.ValorParcela = Dec(fValorParcela);
            linha.DataVencimento = fVencimento ? fVencimento->AsDate() : QDate();
            linha.PercComissao = Dec(fPerc);
            linha.PercBaseComissao = Dec(fPercBase);
            linha.ValorFixo = Dec(fFixo);
            linha.Escopo = Texto(fEscopo).trimmed().toInt();
            linha.ChaveVendedor = Chave(fChaveVendedor);
            linha.ComissaoCondPagto = Chave(fCondTabela);
            linha.NumeroContrato = Texto(fContrato).trimmed();
            linha.ParcelaContrato = int(Chave(fParcelaContrato));
            linha.NumeroPedido = Texto(fPedido).trimmed();
            linha.SeuPedido = Texto(fSeuPedido).trimmed();
            linha.TipoFrete = Texto(fTipoFrete).trimmed();
            linha.VlrFrete = Dec(fFrete);
            linha.VlrIcms = Dec(fIcms);
            linha.VlrIr = Dec(fIr);
            linha.VlrIss = Dec(fIss);
            linha.VlrInss = Dec(fInss);
            linha.VlrPis = Dec(fPis);
            linha.VlrCofins = Dec(fCofins);
            linha.VlrSubst = Dec(fSubst);
            linha.VlrIpi = Dec(fIpi);
            linha.VlrDifal = Dec(fDifal);
            linha.VlrFundoPobreza = Dec(fPobreza);
            linha.Produto = Texto(fProduto);
            linha.VlrUnitario = Dec(fUnitario);
            linha.Quantidade = Dec(fQuantidade);
            linha.PercDescontoNota = Dec(fDescNota);
            linha.PercDescontoItem = Dec(fDescItem);
            linha.AliqIcms = Dec(fAliqIcms);
            linha.AliqPis = Dec(fAliqPis);
            linha.AliqCofins = Dec(fAliqCofins);
            linha.PeloValorItem = Texto(fPeloItem).trimmed() == QLatin1String("1");
            // For example, a row with scope 1 marked for instalment 2 on document "55/01" is
            // excluded, while "55/02" passes. A zero scope never excludes.
            excluidaPeloEscopo = linha.Escopo != 0
                && linha.ParcelaMarcada != ParcelaDoDocumento(linha.NumeroDocumento);
            if (!excluidaPeloEscopo)
                CalculaComissaoLinha(linha, numTitulos, *vendedor);
        }
        // Recorded even when the row was skipped as duplicate, already generated or sellerless, so
        // later rows of the same title and seller are skipped too.
        if (m_porNotaFiscal && !excluidaPeloEscopo)
            titulosVendedor.insert(tituloVendedor);
        chaveAnterior = chaveLinha;
        KxWaitStep();
    }
}

void TComissoesHandle::CalculaComissaoLinha(const TLinha& linha, int numTitulos, const TVendedor& vendedor)
{
    // 1. The reference.
    int parcelaContrato = 0;
    QString documento;
    // A contract number takes precedence over the note and order numbers, and only then is the
    // contract instalment kept for step 10.
    if (!linha.NumeroContrato.isEmpty()) {
        documento = QStringLiteral("CTR.:") + linha.NumeroContrato;
        parcelaContrato = linha.ParcelaContrato;
    } else {
        documento = QStringLiteral("NF:") + linha.Numero.trimmed();
        if (!linha.NumeroPedido.isEmpty())
            documento += QStringLiteral(" PED:") + linha.NumeroPedido + QStringLiteral(" SEU PED:") + linha.SeuPedido;
    }
    // Prefixed by the note key per note or the product per item, then cut to 100 characters. For
    // example, product P1, note 55, no order and document 55/01 give "P1 NF:55 FATURA.:55/01".
    const QString referencia =
        ((m_porNotaFiscal ? QString::number(linha.PkNota) : linha.Produto) + QLatin1Char(' ') + documento
         + QStringLiteral(" FATURA.:") + linha.NumeroDocumento)
            .left(100);

    // 2. The line's value.
    TKxDecimal valor;
    if (m_porNotaFiscal) {
        valor = linha.TotalGeral;
        // Freight type "2" is taken out of the note total; any other type leaves the total as it
        // is.
        if (linha.TipoFrete == QLatin1String("2"))
            valor -= linha.VlrFrete;
    } else {
        // Both discounts on the gross value, not one over the other.
        const TKxDecimal bruto = Vezes(linha.VlrUnitario, linha.Quantidade);
        valor = bruto - Pct(bruto, linha.PercDescontoNota) - Pct(bruto, linha.PercDescontoItem);
    }

    // 3-6. Instalment, base-day mode, rate and the title's share.
    int parcela = ParcelaDoDocumento(linha.NumeroDocumento);
    // The base-day mode applies only when the seller has a base day and the note has more than one
    // title. A single-title note is handled in IncluiComissao instead.
    const bool diaBase = vendedor.DiaBase > 0 && numTitulos > 1;
    // Per note the product is passed as a single space, and the state is always a single space, so
    // product- and state-keyed rules look up those keys. The line's own PERCCOMISSAO goes in as
    // the informed rate.
    const TKxDecimal perc = m_resolvedor->EstabelecePerc(
        linha.Vendedor, linha.Cliente, linha.ComissaoCondPagto, m_porNotaFiscal ? QStringLiteral(" ") : linha.Produto,
        QStringLiteral(" "), linha.PercComissao, linha.CondPagto, linha.Atividade, linha.TabPreco, linha.GrupoProd);
    // A note of total 0 gives its titles no share.
    const TKxDecimal parte = diaBase
        ? kCem
        : Divide(Vezes(linha.ValorParcela + ImpostosTitulo(linha.PkCRec), kCem), linha.TotalGeral);
    // Per item with PeloValorItem set, the item value is not scaled by the share. Every other case
    // is.
    if (m_porNotaFiscal || !linha.PeloValorItem)
        valor = Moeda(Pct(valor, parte));
    else
        valor = Moeda(valor);

    // 9. Deductions the company's preferences switch on.
    const TKxDecimal divisor = TKxDecimal::FromInt(diaBase ? 1 : qMax(1, numTitulos));
    TPrefComercial* pref = m_prefComercial.get();
    auto liga = [pref](int coluna) { return pref->GetFieldAsBoolean(coluna); };
    TKxDecimal deducoes;
    // Per note, the note's ICMS is taken at the title's share; per item, the ICMS rate is applied
    // to the already-scaled value.
    if (liga(TPrefComercial::DeduzComICMS))
        deducoes += m_porNotaFiscal ? Pct(linha.VlrIcms, parte) : Pct(valor, linha.AliqIcms);
    // IR, ISS and INSS are deducted in full on every title, not divided by the title count.
    if (liga(TPrefComercial::DeduzComIR))
        deducoes += linha.VlrIr;
    if (liga(TPrefComercial::DeduzComISS))
        deducoes += linha.VlrIss;
    if (liga(TPrefComercial::DeduzComINSS))
        deducoes += linha.VlrInss;
    // The financial charge is a percentage of the scaled value, with no further division.
    if (liga(TPrefComercial::DeduzComEncFinan))
        deducoes += Pct(valor, linha.PercEncargoFinan);
    if (liga(TPrefComercial::deduzComPIS))
        deducoes += m_porNotaFiscal ? Divide(linha.VlrPis, divisor) : Divide(Pct(valor, linha.AliqPis), divisor);
    if (liga(TPrefComercial::deduzComCofins))
        deducoes += m_porNotaFiscal ? Divide(linha.VlrCofins, divisor)
                                    : Divide(Pct(valor, linha.AliqCofins), divisor);
    // These two rates come from the company preferences, not from the note, and apply to the
    // scaled value.
    if (liga(TPrefComercial::deduzComPisFaturamento))
        deducoes += Pct(valor, pref->GetFieldAsDecimal(TPrefComercial::AlqdeduzPisFaturamento));
    if (liga(TPrefComercial::deduzComCofinsFaturamento))
        deducoes += Pct(valor, pref->GetFieldAsDecimal(TPrefComercial::AlqdeduzCofinsFaturamento));
    if (liga(TPrefComercial::SubstTrib))
        deducoes += Divide(linha.VlrSubst, divisor);
    if (liga(TPrefComercial::DeduzComIPI))
        deducoes += Divide(linha.VlrIpi, divisor);
    // A note's line carries no DIFAL, poverty fund or product: those three are
    // deducted per item only.
    if (!m_porNotaFiscal) {
        if (liga(TPrefComercial::DeduzComDifal))
            deducoes += Divide(linha.VlrDifal, divisor);
        if (liga(TPrefComercial::DeduzComFundoPobreza))
            deducoes += Divide(linha.VlrFundoPobreza, divisor);
        // The resale cost read here is divided by the title count. Loading the product can throw;
        // the catch only swallows that error so one unreadable product does not stop the run.
        if (liga(TPrefComercial::DeduzPrecoRevenda)) {
            try {
                TProduto produto;
                if (produto.LoadByPk(linha.Produto) && !produto.IsEmpty())
                    deducoes += Divide(produto.GetFieldAsDecimal(TProduto::precocustorevenda), divisor);
            } catch (const EKxError&) {
                // A product that cannot be read deducts nothing.
            }
        }
    }

    // 10. A contract's instalment names the line's.
    if (parcelaContrato != 0)
        parcela = parcelaContrato;
    // Deductions are cut to money precision before the row computes its base from value minus
    // deductions.
    IncluiComissao(linha, vendedor, referencia, valor, perc, numTitulos, Moeda(deducoes), parcela);
}

void TComissoesHandle::IncluiComissao(const TLinha& linha, const TVendedor& vendedor, const QString& referencia,
                                      const TKxDecimal& valor, const TKxDecimal& perc, int numTitulos,
                                      const TKxDecimal& deducoes, int parcela)
{
    const int diaBase = vendedor.DiaBase;
    // Compares calendar months only: a title due in the month after emission differs even when the
    // due day comes first.
    const bool mesesDiferem = MesAno(linha.DataVencimento) != MesAno(linha.DataEmissao);
    int linhas = 1;
    // In the base-day mode two rows are written either for a single title due in a month other
    // than the emission month, or, with several titles, for the instalment equal to the seller
    // row's first marked one. Every other case gets one row.
    if (diaBase > 0) {
        if (numTitulos <= 1 && mesesDiferem)
            linhas = 2;
        else if (numTitulos > 1 && parcela == PrimeiraParcelaMarcada(linha.ChaveVendedor))
            linhas = 2;
    }

    TKxDataSet* comissoes = m_comissoes.get();
    for (int k = 1; k <= linhas; ++k) {
        comissoes->Append();
        if (!m_porNotaFiscal)
            comissoes->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(linha.Produto);
        comissoes->FieldByName(QStringLiteral("FK_EMPRESA"))->SetAsInteger(m_empresa);
        comissoes->FieldByName(QStringLiteral("FK_VENDEDOR"))->SetAsLargeInt(linha.Vendedor);
        comissoes->FieldByName(QStringLiteral("REFERENCIA"))->SetAsString(referencia);
        comissoes->FieldByName(QStringLiteral("DATACOBRANCA"))->SetAsDate(linha.DataEmissao);

        TKxDecimal cobranca = valor;
        // The base comes from the value less deductions through AplicaCustoEBase, with the title
        // count as the number of instalments. It is computed for fixed values too, and is stored
        // even though the fixed commission ignores it.
        TKxDecimal base = Moeda(m_resolvedor->AplicaCustoEBase(linha.Produto, numTitulos, valor - deducoes,
                                                               linha.PercBaseComissao, vendedor.AbaterCusto));
        TKxDecimal comissao;
        const bool fixo = !linha.ValorFixo.IsZero();
        // The fixed amount replaces the percentage computation whole; any non-zero ValorFixo
        // counts.
        if (fixo) {
            // A fixed value has no rate: the column stays empty.
            comissoes->FieldByName(QStringLiteral("PERCCOMISSAO"))->Clear();
            comissao = linha.ValorFixo;
        } else {
            comissoes->FieldByName(QStringLiteral("PERCCOMISSAO"))->SetAsBCD(perc);
            comissao = Pct(base, perc);
        }
        if (diaBase > 0) {
            QDate referenciaVencimento = linha.DataVencimento;
            // For a single title split in two, only the commission is halved. The first row is
            // dated from the emission month and the second from the due date, while base and
            // billing stay whole on both.
            if (numTitulos <= 1) {
                if (linhas == 2) {
                    comissao = comissao.Dividido(TKxDecimal::FromInt(2), 6);
                    if (k == 1)
                        referenciaVencimento = linha.DataEmissao;
                }
            } else if (linhas == 2 && k == 1) {
                referenciaVencimento = linha.DataEmissao;
                comissao = comissao.Dividido(TKxDecimal::FromInt(2), 6);
                base = base.Dividido(TKxDecimal::FromInt(2), 6);
                cobranca = cobranca.Dividido(TKxDecimal::FromInt(2), 6);
            } else {
                const TKxDecimal partes = TKxDecimal::FromInt(2 * numTitulos);
                comissao = comissao.Dividido(partes, 6);
                base = base.Dividido(partes, 6);
                cobranca = cobranca.Dividido(partes, 6);
            }
            // DATAVENCIMENTO is set only in the base-day mode; otherwise the appended row keeps
            // whatever default the dataset gives it.
            comissoes->FieldByName(QStringLiteral("DATAVENCIMENTO"))
                ->SetAsDate(VencimentoDiaBase(referenciaVencimento, diaBase));
        }
        comissoes->FieldByName(QStringLiteral("VALORCOBRANCA"))->SetAsBCD(Moeda(cobranca));
        comissoes->FieldByName(QStringLiteral("VALORBASECOMISSAO"))->SetAsBCD(Moeda(base));
        comissoes->FieldByName(QStringLiteral("VALORCOMISSAO"))->SetAsBCD(Moeda(comissao));
        comissoes->FieldByName(QStringLiteral("PARCELA"))->SetAsInteger(parcela);
        comissoes->FieldByName(QStringLiteral("DATAGERACAO"))->SetAsDate(m_dataServidor);
        comissoes->FieldByName(QStringLiteral("HORAGERACAO"))->SetAsString(m_horaServidor);
        comissoes->Post();
        // The key is read after Post, where the dataset has filled it, and is needed at once for
        // the two link rows below.
        const qint64 chave = comissoes->FieldByName(QStringLiteral("PK_COMISSAO"))->AsLargeInt();

        // Each commission row gets one receivable-title link plus one note or item link, in the
        // buffer the mode opened.
        LigaNovaChave(m_linksCRec.get(), QStringLiteral("FK_CREC"), linha.PkCRec, chave);
        if (m_porNotaFiscal)
            LigaNovaChave(m_linksNota.get(), QStringLiteral("FK_PEDIDONOTA"), linha.PkNota, chave);
        else
            LigaNovaChave(m_linksItemNota.get(), QStringLiteral("FK_ITEMPEDIDONOTA"), linha.PkItem, chave);
    }
}

void TComissoesHandle::LigaNovaChave(TKxDataSet* links, const QString& campo, qint64 chave, qint64 comissao)
{
    // Appends into an in-memory buffer; nothing reaches the database until Grava applies it.
    links->Append();
    links->FieldByName(QStringLiteral("FK_COMISSAO"))->SetAsLargeInt(comissao);
    links->FieldByName(campo)->SetAsLargeInt(chave);
    links->Post();
}

void TComissoesHandle::Grava()
{
    // Commissions are applied before the link and history rows that hold their keys, and only the
    // link buffer of the current mode is touched.
    m_comissoes->ApplyChanges();
    m_linksCRec->ApplyChanges();
    m_historicoBonus->ApplyChanges();
    if (m_porNotaFiscal)
        m_linksNota->ApplyChanges();
    else
        m_linksItemNota->ApplyChanges();
}

void TComissoesHandle::GravaComissoes()
{
    // Only the commission rows are written here; pending link and bonus-history rows stay in their
    // buffers.
    m_comissoes->ApplyChanges();
}

void TComissoesHandle::GeraComissoesPDV()
{
    // Prepares like GeraComissoes, but every row is updated and applied straight away, one record
    // at a time, instead of being buffered for Grava.
    m_comissoes->SetIndexFieldNames(QStringLiteral("REFERENCIA;FK_VENDEDOR"));
    CarregaPreferencias();
    std::unique_ptr<TKxDataSet> zeradas = TComissoesDAO::SqlComissoesZeradas().CriaQuery();
    zeradas->Open();
    TKxWaitGuard espera(QStringLiteral("Aguarde calculando comissões [PDV]..."), zeradas->RecordCount());
    TKxField* fChave = zeradas->FieldByName(QStringLiteral("PK_COMISSAO"));
    TKxField* fVendedor = zeradas->FieldByName(QStringLiteral("FK_VENDEDOR"));
    TKxField* fPerc = zeradas->FieldByName(QStringLiteral("PERCCOMISSAO"));
    TKxField* fProduto = zeradas->FieldByName(QStringLiteral("FK_PRODUTO"));
    for (zeradas->First(); !zeradas->Eof(); zeradas->Next()) {
        // Only seller, product (a single space per note) and the stored rate feed the resolver;
        // client, terms, activity, price table and group are passed as 0, so rules keyed on them
        // see 0.
        const TKxDecimal perc = m_resolvedor->EstabelecePerc(
            Chave(fVendedor), 0, 0, m_porNotaFiscal ? QStringLiteral(" ") : Texto(fProduto), QString(), Dec(fPerc), 0,
            0, 0, 0);
        TComissoes comissao;
        comissao.LoadByPk(Chave(fChave));
        comissao.Edit();
        comissao.SetFieldDecimal(TComissoes::percComissao, perc);
        // The new value is the stored base times the new rate over 100, rounded by the money mask
        // before it is stored.
        comissao.SetFieldMoney(TComissoes::valorComissao,
                               RoundByMask(QStringLiteral("0,.00"),
                                           Pct(comissao.GetFieldAsDecimal(TComissoes::valorBaseComissao), perc)));
        comissao.Post();
        comissao.ApplyUpdates();
        KxWaitStep();
    }
}

void TComissoesHandle::GeraBonificacao(qint64 VendedorIni, qint64 VendedorFim, const QDate& DataIni,
                                       const QDate& DataFim, qint64 RegraBonus)
{
    {
        // Any bonus row already present for these sellers, rule and period stops the whole run
        // with a message, so one range cannot be bonused twice.
        std::unique_ptr<TKxDataSet> geradas =
            TComissoesDAO::SqlRegrasBonusPeriodo(VendedorIni, VendedorFim, RegraBonus, DataIni, DataFim).CriaQuery();
        geradas->Open();
        if (!geradas->IsEmpty()) {
            Mensagem(QStringLiteral("Bonificação já gerada para esse Período ou Vendedor!"));
            return;
        }
    }
    int tipo = 0;
    std::unique_ptr<TKxDataSet> itens;
    {
        TKxWaitGuard carregando(QStringLiteral("Carregando bonificações, aguarde..."));
        // Rule type 1 bonuses per product group and type 2 per product. A missing rule reads as
        // type 0, which sets neither column.
        const QVariant tipoRegra =
            TSqlComando{QStringLiteral("SELECT COALESCE(FK_TIPOREGRA, 0) FROM REGRABONUS WHERE PK_REGRABONUS = :REGRA"),
                        {{QStringLiteral("REGRA"), RegraBonus}}}
                .PrimeiroValor();
        tipo = tipoRegra.isValid() ? tipoRegra.toInt() : 0;
        itens = TComissoesDAO::SqlBonusVendedores(VendedorIni, VendedorFim, tipo, RegraBonus, DataIni, DataFim)
                    .CriaQuery();
        itens->Open();
    }
    // The bonus grid replaces the commission buffer's query only when there are items, so the
    // columns made visible just below assume that replacement happened.
    if (!itens->IsEmpty())
        PreparaGradeBonificacao();
    CarregaPreferencias();
    if (tipo == 1)
        m_comissoes->FieldByName(QStringLiteral("FK_GRUPOPROD"))->Visible = true;
    else if (tipo == 2)
        m_comissoes->FieldByName(QStringLiteral("FK_PRODUTO"))->Visible = true;

    const QString referencia = QStringLiteral("Bonificação ref. período %1 até %2")
                                   .arg(DataIni.toString(QStringLiteral("dd/MM/yyyy")),
                                        DataFim.toString(QStringLiteral("dd/MM/yyyy")));
    // DATACOBRANCA and DATAVENCIMENTO take the local clock, while DATAGERACAO and HORAGERACAO keep
    // the server time read by CarregaPreferencias.
    const QDateTime agora = QDateTime::currentDateTime();
    TKxWaitGuard espera(QStringLiteral("Aguarde gerando comissões..."), itens->RecordCount());
    TKxField* fVendedor = itens->FieldByName(QStringLiteral("FK_VENDEDOR"));
    TKxField* fMeta = itens->FieldByName(QStringLiteral("META"));
    TKxField* fItem = itens->FieldByName(QStringLiteral("PK_REGRABONUSITEM"));
    TKxField* fPerc = itens->FieldByName(QStringLiteral("PERCCOMISSAO"));
    TKxField* fFixo = itens->FieldByName(QStringLiteral("VALORFIXO"));
    TKxField* fBase = itens->FieldByName(QStringLiteral("VALORBASECOMISSAO"));
    TKxField* fGrupo = itens->FindField(QStringLiteral("FK_GRUPOPROD"));
    TKxField* fProduto = itens->FindField(QStringLiteral("FK_PRODUTO"));
    TKxDataSet* comissoes = m_comissoes.get();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        const TKxDecimal base = Moeda(Dec(fBase));
        const TKxDecimal meta = Dec(fMeta);
        const TKxDecimal taxa = Dec(fPerc);
        const bool fixo = !Dec(fFixo).IsZero();
        comissoes->Append();
        if (tipo == 1 && fGrupo && !fGrupo->IsNull())
            comissoes->FieldByName(QStringLiteral("FK_GRUPOPROD"))->SetAsLargeInt(Chave(fGrupo));
        if (tipo == 2 && fProduto && !fProduto->IsNull())
            comissoes->FieldByName(QStringLiteral("FK_PRODUTO"))->SetAsString(Texto(fProduto));
        comissoes->FieldByName(QStringLiteral("FK_EMPRESA"))->SetAsInteger(m_empresa);
        comissoes->FieldByName(QStringLiteral("FK_VENDEDOR"))->SetAsLargeInt(Chave(fVendedor));
        comissoes->FieldByName(QStringLiteral("REFERENCIA"))->SetAsString(referencia);
        comissoes->FieldByName(QStringLiteral("DATACOBRANCA"))->SetAsDate(agora.date());
        comissoes->FieldByName(QStringLiteral("VALORBASECOMISSAO"))->SetAsBCD(base);
        comissoes->FieldByName(QStringLiteral("VALORCOBRANCA"))->SetAsBCD(base);
        comissoes->FieldByName(QStringLiteral("META"))->SetAsBCD(meta);
        // VALORFIXO stores a flag, 1 or 0, not an amount. For a fixed bonus the amount is the
        // rule's rate field itself.
        comissoes->FieldByName(QStringLiteral("VALORFIXO"))->SetAsInteger(fixo ? 1 : 0);
        // Below the target the row still records base and target, without rate and value.
        TKxField* percComissao = comissoes->FieldByName(QStringLiteral("PERCCOMISSAO"));
        TKxField* valorComissao = comissoes->FieldByName(QStringLiteral("VALORCOMISSAO"));
        percComissao->Clear();
        valorComissao->Clear();
        // For example, base 5000 against a target of 4000 at 2% gives 100; a fixed bonus of 300
        // gives rate 0 and value 300. A base of 3000 leaves rate and value NULL. A base equal to
        // the target qualifies.
        if (base >= meta) {
            if (fixo) {
                percComissao->SetAsBCD(TKxDecimal());
                valorComissao->SetAsBCD(Moeda(taxa));
            } else {
                percComissao->SetAsBCD(taxa);
                valorComissao->SetAsBCD(Moeda(Pct(base, taxa)));
            }
        }
        comissoes->FieldByName(QStringLiteral("DATAVENCIMENTO"))->SetAsDate(agora.date());
        comissoes->FieldByName(QStringLiteral("PARCELA"))->SetAsInteger(0);
        comissoes->FieldByName(QStringLiteral("DATAGERACAO"))->SetAsDate(m_dataServidor);
        comissoes->FieldByName(QStringLiteral("HORAGERACAO"))->SetAsString(m_horaServidor);
        comissoes->Post();

        // Each bonus row gets a history row tying the rule item to the new commission key and the
        // period; Grava applies it with the rest.
        m_historicoBonus->Append();
        m_historicoBonus->FieldByName(QStringLiteral("FK_REGRABONUSITEM"))->SetAsLargeInt(Chave(fItem));
        m_historicoBonus->FieldByName(QStringLiteral("FK_COMISSAO"))
            ->SetAsLargeInt(comissoes->FieldByName(QStringLiteral("PK_COMISSAO"))->AsLargeInt());
        m_historicoBonus->FieldByName(QStringLiteral("DATAINICIO"))->SetAsDate(DataIni);
        m_historicoBonus->FieldByName(QStringLiteral("DATAFIM"))->SetAsDate(DataFim);
        m_historicoBonus->Post();
        KxWaitStep();
    }
}

void TComissoesHandle::PreparaGradeBonificacao()
{
    // Closed before its query is replaced. The new query selects key -1, so the reopened buffer is
    // empty and shaped for bonus rows.
    m_comissoes->Close();
    TSqlComando{QStringLiteral("SELECT fk_Vendedor, referencia,fk_produto,fk_grupoprod,meta,valorbasecomissao,"
                               "perccomissao,valorfixo,valorcomissao,datavencimento,    pk_comissao,datageracao,"
                               "horageracao, parcela, valorcobranca,DataCobranca,fk_empresa FROM COMISSAO c "
                               "WHERE c.PK_COMISSAO = -1 "),
                {}}
        .AplicaEm(m_comissoes.get());
    m_comissoes->SetRefreshCache(true);
    m_comissoes->Open();
    struct TColuna {
        const char* nome;
        const char* rotulo;
        int largura;
        bool visivel;
    };
    static const TColuna colunas[] = {
        {"FK_VENDEDOR", "Vendedor", 20, true},
        {"FK_PRODUTO", "Produto", 20, false},
        {"FK_GRUPOPROD", "Grupo Produto", 20, false},
        {"META", "Meta Definida", 12, true},
        {"VALORFIXO", "Bônus Fixo", 0, true},
        {"REFERENCIA", "Referencia", 45, true},
        {"VALORBASECOMISSAO", "Base Cálculo", 12, true},
        {"PERCCOMISSAO", "% Bônus", 10, true},
        {"VALORCOMISSAO", "Valor Bônus", 10, true},
        {"PK_COMISSAO", "", 0, false},
        {"DATAGERACAO", "", 0, false},
        {"HORAGERACAO", "", 0, false},
        {"DATAVENCIMENTO", "", 0, false},
        {"DATACOBRANCA", "", 0, false},
        {"VALORCOBRANCA", "", 0, false},
        {"FK_EMPRESA", "", 0, false},
        {"PARCELA", "", 0, false},
    };
    // Columns the query lacks are skipped; an empty label or zero width leaves the field's current
    // one in place.
    for (const TColuna& coluna : colunas) {
        TKxField* campo = m_comissoes->FindField(QString::fromLatin1(coluna.nome));
        if (!campo)
            continue;
        if (*coluna.rotulo)
            campo->DisplayLabel = QString::fromUtf8(coluna.rotulo);
        if (coluna.largura > 0)
            campo->DisplayWidth = coluna.largura;
        campo->Visible = coluna.visivel;
    }
}

std::unique_ptr<TKxDataSet> TComissoesHandle::ConsultaPorNota(bool FiltraVendedor, qint64 Vendedor,
                                                              const QDate& DataIni, const QDate& DataFim) const
{
    // The dataset is returned open and owned by the caller.
    std::unique_ptr<TKxDataSet> consulta =
        TComissoesDAO::SqlComissaoPorNota(FiltraVendedor, Vendedor, m_porNotaFiscal, DataIni, DataFim).CriaQuery();
    consulta->Open();
    return consulta;
}

std::unique_ptr<TKxDataSet> TComissoesHandle::ConsultaItensNota(qint64 PkNota, qint64 Vendedor) const
{
    std::unique_ptr<TKxDataSet> consulta = TComissoesDAO::SqlComissoesDaNota(PkNota, Vendedor).CriaQuery();
    consulta->Open();
    return consulta;
}

void TComissoesHandle::CarregaComissoesReajuste(qint64 VendedorIni, qint64 VendedorFim, bool CobrancaUnica,
                                                TKxDataSet* DataSet, const QDate& DataIni, const QDate& DataFim)
{
    TKxWaitGuard espera(QStringLiteral("Carregando comissões, aguarde..."));
    // Closed first because the caller's dataset gets a new statement, the contract commissions for
    // the range, before reopening.
    DataSet->Close();
    TComissaoDAO::SqlComissoesContrato(VendedorIni, VendedorFim, DataIni, DataFim, CobrancaUnica).AplicaEm(DataSet);
    DataSet->Open();
}

void TComissoesHandle::ReajustaComissao(qint64 PkComissao, QStringList& Relatorio, double NovoPerc)
{
    TComissoes comissao;
    comissao.LoadByPk(PkComissao);
    const double percAntigo = comissao.GetFieldAsDouble(TComissoes::percComissao);
    // The report gets a separator, the old and new rate, seller and product, and the old value
    // before the change. The new value is added only after the commit succeeds.
    Relatorio << QString(73, QLatin1Char('-'));
    Relatorio << QStringLiteral("Reajustando Comissão de %1, para %2").arg(percAntigo).arg(NovoPerc);
    Relatorio << QStringLiteral("Vend.: %1, Prod.:%2")
                     .arg(comissao.GetFieldAsString(TComissoes::fk_vendedor),
                          comissao.GetFieldAsString(TComissoes::fk_produto));
    Relatorio << QStringLiteral("De R$:%1").arg(comissao.GetFieldAsDouble(TComissoes::valorComissao));
    // The double is turned into a decimal at four places before it is stored and used.
    const TKxDecimal perc = TKxDecimal::FromDouble(NovoPerc, 4);
    // Edit, log row, post and apply all run in this transaction, committed only at the end.
    kxsql::TTransacaoPropria transacao(GetDefaultConnection());
    comissao.Edit();
    comissao.SetFieldDecimal(TComissoes::percComissao, perc);
    // The new value is the stored base at the new rate, rounded by the money mask. For example,
    // base 1000 at 3.5 gives 35.
    const TKxDecimal valor = RoundByMask(QStringLiteral("0,.00"),
                                         Pct(comissao.GetFieldAsDecimal(TComissoes::valorBaseComissao), perc));
    comissao.SetFieldMoney(TComissoes::valorComissao, valor);
    GravaLog(QStringLiteral("Comissao"), PkComissao, QStringLiteral("PERCCOMISSAO,VALORCOMISSAO"));
    comissao.Post();
    comissao.ApplyUpdates();
    transacao.Commit();
    Relatorio << QStringLiteral("Para R$:%1").arg(valor.ToDouble());
}

QString TComissoesHandle::SqlContratoItemVendedor()
{
    // Reads by position: column 1 is the seller and column 2 the current rate, as
    // ReajustaPercentualContrato expects.
    return QStringLiteral("SELECT PK_CONTRATOITEMVENDEDOR, FK_VENDEDOR, PERCCOMISSAO FROM CONTRATOITEMVENDEDOR "
                          "WHERE PK_CONTRATOITEMVENDEDOR = :CHAVE");
}

QString TComissoesHandle::SqlAtualizaPercContrato()
{
    return QStringLiteral("UPDATE CONTRATOITEMVENDEDOR SET PERCCOMISSAO = :PERCCOMISSAO "
                          "WHERE PK_CONTRATOITEMVENDEDOR = :CHAVE");
}

void TComissoesHandle::ReajustaPercentualContrato(qint64 PkContratoItemVendedor, QStringList& Relatorio,
                                                  double NovoPerc)
{
    TKxConnection* conexao = GetDefaultConnection();
    const QVector<kxsql::TRow> linhas =
        kxsql::Select(conexao, SqlContratoItemVendedor(), {{QStringLiteral("CHAVE"), PkContratoItemVendedor}});
    // An unknown key returns without touching the report.
    if (linhas.isEmpty())
        return;
    // The contract rate keeps two decimal places, unlike the commission rate in ReajustaComissao,
    // which keeps four.
    const TKxDecimal perc = TKxDecimal::FromDouble(NovoPerc, 2);
    Relatorio << QString(73, QLatin1Char('-'));
    Relatorio << QStringLiteral("Atualizando Aliq. Comissão de %1, para %2")
                     .arg(linhas[0][2].toDouble())
                     .arg(NovoPerc);
    Relatorio << QStringLiteral("Vend.: %1.").arg(kxsql::Text(linhas[0][1]));
    // The log row and the update run inside the same kxsql::Grava call.
    kxsql::Grava(conexao, [&] {
        GravaLog(QStringLiteral("ContratoItemVendedor"), PkContratoItemVendedor, QStringLiteral("PERCCOMISSAO"));
        kxsql::Exec(conexao, SqlAtualizaPercContrato(),
                    {{QStringLiteral("PERCCOMISSAO"), perc.ToDouble()},
                     {QStringLiteral("CHAVE"), PkContratoItemVendedor}});
    });
}

// --- payment of the commissions

namespace comissoeshandle {

TComissoesHandle::TGeraTitulo& GeraTituloCPag()
{
    // One service shared by every handle in the process; it stays empty until InstalaGeraTitulo
    // replaces it.
    static TComissoesHandle::TGeraTitulo servico;
    return servico;
}

int EmpresaDaSessao()
{
    TEmpresa* empresa = RunTimeSession()->GetSession()->GetEmpresa();
    // 0 when the session has no active, non-empty company.
    return empresa && empresa->Active() && !empresa->IsEmpty() ? empresa->GetFieldAsInteger(TEmpresa::PK_Empresas) : 0;
}

} // namespace comissoeshandle

void TComissoesHandle::InstalaGeraTitulo(TGeraTitulo servico)
{
    // Replaces the shared service for every handle, including ones already created.
    comissoeshandle::GeraTituloCPag() = std::move(servico);
}

QDate TComissoesHandle::CalculaVencimento(int DiaPagamento, int TipoPagamento, const QDate& Servidor,
                                          const QDate& FinalEmissao, const QDate& FinalBaixa)
{
    // Payment type 2 uses the end of the emission period, and any other type uses the end of the
    // write-off period. An invalid end date falls back to the server date's month length.
    const QDate finalDoTipo = TipoPagamento == 2 ? FinalEmissao : FinalBaixa;
    const int diasDoMes = (finalDoTipo.isValid() ? finalDoTipo : Servidor).daysInMonth();
    int dia = DiaPagamento;
    // A payment day longer than that month is held at 30 while comparing. For example, day 31
    // against a 30-day month compares as 30.
    const bool longo = DiaPagamento > diasDoMes;
    if (longo)
        dia = 30;
    int mes = Servidor.month();
    int ano = Servidor.year();
    // A server day already past the payment day moves to the next month and restores the original
    // day when it was held at 30. For example, day 10 with server day 15 gives the 10th of next
    // month, and day 31 with server day 31 gives next month's last day.
    if (Servidor.day() > dia) {
        if (++mes > 12) {
            mes = 1;
            ++ano;
        }
        if (longo)
            dia = DiaPagamento;
    }
    // A day the month does not have falls on its last day.
    const QDate primeiro(ano, mes, 1);
    return QDate(ano, mes, qMin(dia, primeiro.daysInMonth()));
}

QDate TComissoesHandle::CalculaVencimento(int DiaPagamento, int TipoPagamento) const
{
    // Uses the server date and the period end dates held by this handle.
    return CalculaVencimento(DiaPagamento, TipoPagamento, GetDefaultConnection()->DATE(), m_dataFinalEmissao,
                             m_dataFinalBaixa);
}

TComissoesHandle::TPagamentoVendedor TComissoesHandle::LePagamentoVendedor(qint64 vendedor) const
{
    TPagamentoVendedor pagamento;
    std::unique_ptr<TKxDataSet> ajustes = TComissoesDAO::SqlVendedoresComissao(vendedor).CriaQuery();
    ajustes->Open();
    // No settings row leaves Existe false, which keeps every commission of this seller from
    // qualifying.
    if (ajustes->IsEmpty())
        return pagamento;
    pagamento.Existe = true;
    TKxField* dia = ajustes->FindField(QStringLiteral("DIAPAGAMENTOCOMISSAO"));
    pagamento.DiaPagamento = dia && !dia->IsNull() ? dia->AsInteger() : 0;
    // The payment mode is read as text and converted; text that is not a number gives 0.
    pagamento.PagtoComissao = comissoeshandle::Texto(ajustes->FieldByName(QStringLiteral("PAGTOCOMISSAO"))).toInt();
    return pagamento;
}

bool TComissoesHandle::TituloLiquidado(qint64 pkCRec)
{
    // Remembers only the last title asked about. GeraFinanceiroLista resets the memory to -1 at
    // the start of each list.
    if (pkCRec != m_tituloLido) {
        std::unique_ptr<TKxDataSet> titulo = TComissoesDAO::SqlTituloLiquidado(pkCRec).CriaQuery();
        titulo->Open();
        m_tituloLido = pkCRec;
        m_tituloLiquidado = !titulo->IsEmpty();
    }
    return m_tituloLiquidado;
}

void TComissoesHandle::MarcaComissaoPagar(TComissoes& Comissao)
{
    // The payable-title key stays 0 until GeraTituloVendedor fills it.
    m_comissoesPagar.append({Comissao.GetFieldAsLargeInt(TComissoes::pk_comissao), 0});
}

void TComissoesHandle::GeraFinanceiro(TKxDataSet* Emissao, TKxDataSet* Baixa)
{
    // With no company set, the session's company is used.
    if (m_empresa == 0)
        m_empresa = comissoeshandle::EmpresaDaSessao();
    TComissoes comissao;
    // Emission list first, then the write-off list, both loading into the same TComissoes record.
    GeraFinanceiroLista(Emissao, comissao);
    GeraFinanceiroLista(Baixa, comissao);
}

void TComissoesHandle::GeraFinanceiroLista(TKxDataSet* Lista, TComissoes& Comissao)
{
    using comissoeshandle::Chave;
    if (!Lista)
        return;
    if (!Lista->Active())
        Lista->Open();
    TKxWaitGuard espera(QStringLiteral("Gerando financeiro "), Lista->RecordCount());
    TKxField* fVendedor = Lista->FieldByName(QStringLiteral("FK_VENDEDOR"));
    TKxField* fChave = Lista->FieldByName(QStringLiteral("PK_COMISSAO"));
    // A seller's group is a run of consecutive rows with the same seller, so the list must be
    // ordered by seller; a seller appearing in two separate runs gets two titles.
    m_comissoesPagar.clear();
    m_tituloLido = -1;
    TKxDecimal soma;
    bool algumQualificado = false;
    TPagamentoVendedor pagamento;
    qint64 vendedorGrupo = 0;
    bool primeiraLinha = true;
    Lista->First();
    while (!Lista->Eof()) {
        KxWaitStep();
        const qint64 vendedor = Chave(fVendedor);
        if (primeiraLinha || vendedor != vendedorGrupo) {
            pagamento = LePagamentoVendedor(vendedor);
            vendedorGrupo = vendedor;
            primeiraLinha = false;
        }
        Comissao.LoadByPk(Chave(fChave));
        // A row qualifies only when its seller has settings and a payment day. In mode 3 its
        // receivable title must also be settled; otherwise only mode 2 qualifies.
        bool qualifica = pagamento.Existe && pagamento.DiaPagamento > 0;
        if (qualifica && pagamento.PagtoComissao == 3) {
            TComissoesLinkCRec* linkCRec = Comissao.GetLinkCRec();
            qualifica = linkCRec && !linkCRec->IsEmpty()
                && TituloLiquidado(linkCRec->GetFieldAsLargeInt(TComissoesLinkCRec::fk_CRec));
        } else if (qualifica) {
            qualifica = pagamento.PagtoComissao == 2;
        }
        if (qualifica) {
            MarcaComissaoPagar(Comissao);
            soma += Comissao.GetFieldAsDecimal(TComissoes::valorComissao);
            algumQualificado = true;
        }
        Lista->Next();
        const bool fimDaLista = Lista->Eof();
        // Closes the group when the next row has another seller or the list ends. A group closed
        // by the list's end must also sum to more than zero before a title is created.
        if (fimDaLista || Chave(fVendedor) != vendedorGrupo) {
            if (algumQualificado && (!fimDaLista || soma.Sign() > 0))
                GeraTituloVendedor(Comissao, pagamento, soma);
            m_comissoesPagar.clear();
            soma = TKxDecimal();
            algumQualificado = false;
        }
    }
}

void TComissoesHandle::GeraTituloVendedor(TComissoes& Comissao, const TPagamentoVendedor& Vendedor,
                                          const TKxDecimal& Soma)
{
    TComissoesLinkCPag* links = Comissao.GetLinkCPag();
    // No title is made when that commission has no payable-link set or already has a link.
    if (!links || !links->IsEmpty())
        return;
    if (!comissoeshandle::GeraTituloCPag())
        throw EKxError(QString::fromUtf8("-Geração de títulos a pagar indisponível: as comissões não podem ser pagas!"));
    if (m_empresa == 0)
        m_empresa = comissoeshandle::EmpresaDaSessao();
    const qint64 ultima = Comissao.GetFieldAsLargeInt(TComissoes::pk_comissao);
    const qint64 vendedor = Comissao.GetFieldAsLargeInt(TComissoes::fk_vendedor);

    TTituloComissao dados;
    // Numbered from the seller and the group's last commission key. For example, seller 7 and
    // commission 120 give "COM_7_120".
    dados.NumDocto = QStringLiteral("COM_%1_%2").arg(vendedor).arg(ultima);
    dados.Empresa = m_empresa;
    dados.CliFor = vendedor;
    // The seller's payment mode doubles as the type that picks the period end date.
    dados.Vencimento = CalculaVencimento(Vendedor.DiaPagamento, Vendedor.PagtoComissao);
    dados.Valor = Soma;
    dados.Emissao = GetDefaultConnection()->DATE();
    dados.OrigemDocId = ultima;
    TEntidadeCustom::Ptr<TfinCPag> titulo = comissoeshandle::GeraTituloCPag()(dados);
    TKxDataSet* ds = titulo->DataSet();
    // The title record may still be in insert or edit; it is posted so its key can be read.
    if (ds->State() == dsInsert || ds->State() == dsEdit)
        ds->Post();
    const qint64 chaveTitulo = ds->FieldByName(QStringLiteral("PK_CPAG"))->AsLargeInt();

    // Every commission marked in the group is linked to the one new title through the last
    // commission's link set.
    for (TComissaoPagar& paga : m_comissoesPagar) {
        paga.fk_linkCPag = chaveTitulo;
        links->Append();
        links->SetFieldAsInteger(TComissoesLinkCPag::fk_Comissao, paga.fk_comissao);
        links->SetFieldAsInteger(TComissoesLinkCPag::fk_CPag, chaveTitulo);
        links->Post();
    }

    TPrefComercial preferencia;
    preferencia.LoadByPk(TEmpresaHandle::GetPreferencia(m_empresa));
    const int apropriacao = preferencia.IsEmpty() ? 0 : preferencia.GetFieldAsInteger(TPrefComercial::fk_apropFinan_CPag);
    // With an apportionment set in the preferences, one apportionment row takes the whole
    // instalment value, plus the cost centre when it is positive.
    if (apropriacao != 0) {
        TfinCPagApropFinanRateio* rateio = titulo->Rateio();
        rateio->Insert();
        TKxDataSet* r = rateio->GetValidQry();
        r->FieldByName(QStringLiteral("FK_APROPFINAN"))->SetAsInteger(apropriacao);
        r->FieldByName(QStringLiteral("VALORRATEIO"))->SetAsBCD(ds->FieldByName(QStringLiteral("VALORPARCELA"))->AsBCD());
        const int centroCusto = preferencia.GetFieldAsInteger(TPrefComercial::fk_centroCusto);
        if (centroCusto > 0)
            r->FieldByName(QStringLiteral("FK_CENTROCUSTO"))->SetAsInteger(centroCusto);
        // The apportionment is saved before the title. Either failure throws with the record's
        // error text, and the title is then never committed.
        if (!rateio->Save())
            throw EKxError(QString::fromUtf8("-Erro na geração do rateio por Apropriação: ") + rateio->ErrorText());
    }
    if (!titulo->Save())
        throw EKxError(QString::fromUtf8("-Erro na geração de lançamentos em Contas a Pagar: ") + titulo->ErrorText());
    titulo->Commit();
    // Applies the commission's pending updates, including the link rows appended above, after the
    // title is committed.
    Comissao.ApplyUpdates(0);
}
