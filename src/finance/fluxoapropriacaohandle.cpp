/*
 * Builds an in-memory cash-flow grid by appropriation. GeraFluxo opens realised movements, open
 * titles, unreconciled movements and forecasts, and ColetaColunas turns their dates into "dia_"
 * column names. CriaEstrutura then defines m_dados from those names, and LancaMovimentos with
 * LancaValor adds each amount into a row keyed by code and kind letter. GeraTotais, GeraSaldos,
 * GeraGrupos and GeraGruposSuperiores then append summary rows, and AplicaAgrupamento filters by
 * level. Columns must all be collected before CriaEstrutura, and the summaries read state shared
 * across the run: m_colunas, m_marcas, m_rotulos, the m_visiveis cache, m_linhasLancadas bookmarks
 * and m_menorData.
 */
#include "fluxoapropriacaohandle.h"

#include "apropfinandao.h"
#include "clifordao.h"
#include "contacorrentedao.h"
#include "empresadao.h"
#include "kxdatasource.h"
#include "finfluxotitulos.h"
#include "finpreferencia.h"
#include "movctadao.h"
#include "runtimesession.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxsql.h"
#include "kxdateutils.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxrounding.h"

#include <QMap>

namespace {

// Code that IncluiLinha writes on every summary row; GeraGruposSuperiores skips rows carrying it,
// so summaries are never summed again.
const QString kGrupoLinha = QStringLiteral("  .GRUPO");
// Code and group under which LancaMovimentos posts overdue titles; being in CodigosEspeciais, it
// is left out of group sums and always passes the level filter.
const QString kVencido = QStringLiteral("YYYYYYY");

// Deduction and addition kinds of a movement, in the order they are handled.
struct TTipoDeducao {
    // Joined with "Pag" or "Rec" and prefixed by Codigo, Grupo, Descricao or Operacional to name
    // the link columns, e.g. "CodigoDescontoPag".
    const char* Nome;      // part of the link columns' names
    const char* Campo;     // amount column of the movement
    // True adds the amount back into the movement's main value; false subtracts it.
    bool Deducao;
    // Passed as the texto of LancaValor, which uses it only to build the error raised when the
    // link has no code; the trailing spaces pad "Pagtos" to the eight characters the message
    // takes.
    QString TextoPag;
    QString TextoRec;
};

// Three deductions first, then three additions; LancaMovimentos posts the split amounts in this
// order.
const QVector<TTipoDeducao>& TiposDeducao()
{
    static const QVector<TTipoDeducao> tipos{
        {"Desconto", "ValorDesconto", true, QStringLiteral("Desconto Pagtos  "), QStringLiteral("Desconto Recebtos")},
        {"Abatimento", "ValorAbatimento", true, QStringLiteral("Abatimento Pagtos  "), QStringLiteral("Abatimento Recebtos")},
        {"OutrasDeducoes", "ValorOutrasDeduc", true, QStringLiteral("Outras Deduções Pagtos  "),
         QStringLiteral("Outras Deduções Recebtos")},
        {"Juros", "ValorJuros", false, QStringLiteral("Juros Pagtos  "), QStringLiteral("Juros Recebtos")},
        {"Multa", "ValorMulta", false, QStringLiteral("Multa Pagtos  "), QStringLiteral("Multa Recebtos")},
        {"OutrosAcrescimos", "ValorOutrosAcres", false, QStringLiteral("Outros Acréscimos Pagtos  "),
         QStringLiteral("Outros Acréscimos Recebtos")},
    };
    return tipos;
}

// A missing dataset, missing field or null value all read as an empty string.
QString Texto(TKxClientDataSet* ds, const QString& campo)
{
    TKxField* f = ds ? ds->FindField(campo) : nullptr;
    return f && !f->IsNull() ? f->AsString() : QString();
}

// Like Texto: a missing dataset, field or null value reads as 0.
double Valor(TKxClientDataSet* ds, const QString& campo)
{
    TKxField* f = ds ? ds->FindField(campo) : nullptr;
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// The row's date and its column suffix: "'B" marks the period's unreconciled
// column and "'C" the earlier unreconciled column.
QDate LeData(TKxField* f, QString* sufixo)
{
    // A null or missing field yields an invalid date, which callers treat as a row to skip.
    if (!f || f->IsNull())
        return {};
    // True date columns carry no suffix.
    if (f->DataType() == ftDate || f->DataType() == ftTimeStamp) {
        if (sufixo)
            sufixo->clear();
        return f->AsDate();
    }
    QString texto = f->AsString();
    // The letter is looked for anywhere in the text, "B" before "C", so a text holding both gets
    // "B".
    if (sufixo) {
        if (texto.contains(QLatin1Char('B')))
            *sufixo = QStringLiteral("B");
        else if (texto.contains(QLatin1Char('C')))
            *sufixo = QStringLiteral("C");
        else
            sufixo->clear();
    }
    // After the marks are stripped, the first ten characters are tried against each format in turn
    // and the first valid parse wins; e.g. a "yyyy-MM-dd'B" text gives suffix "B" and parses with
    // the first format.
    texto.remove(QStringLiteral("'B")).remove(QStringLiteral("'C"));
    texto = texto.trimmed();
    // Day-first dd/MM/yyyy is tried before MM/dd/yyyy, so a text valid under both reads as day
    // first.
    for (const char* formato : {"yyyy-MM-dd", "dd.MM.yyyy", "dd/MM/yyyy", "MM/dd/yyyy", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(texto.left(10), QLatin1String(formato));
        if (d.isValid())
            return d;
    }
    return {};
}

// Builds a comma-separated key list; duplicates are kept as given.
void AdicionaChave(QString& lista, qint64 chave)
{
    if (!lista.isEmpty())
        lista += QLatin1Char(',');
    lista += QString::number(chave);
}

// A validated key list, written back as digits and commas only.
QString Chaves(const QString& lista, const QString& oque)
{
    QStringList r;
    for (qint64 k : TCliForDAO::ListaDeChaves(lista, oque))
        r << QString::number(k);
    return r.join(QLatin1Char(','));
}

QString Data(const QDate& d)
{
    // Quoted ISO date literal, spliced straight into the forecast SQL.
    return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

int Pontos(const QString& codigo)
{
    // The dot count is the group's depth; the group methods store it plus one as nivel, e.g.
    // "1.02.3" has two dots and gets nivel 3.
    return int(codigo.count(QLatin1Char('.')));
}

} // namespace

// All five datasets are owned here; CarregaGrupos({}) gives m_grupos its structure and the single
// NDEF row before any run.
TFluxoApropriacaoHandle::TFluxoApropriacaoHandle()
    : m_dados(std::make_unique<TKxDataSet>()), m_grupos(std::make_unique<TKxDataSet>()),
      m_empresasDs(std::make_unique<TKxDataSet>()), m_contasDs(std::make_unique<TKxDataSet>()),
      m_centrosDs(std::make_unique<TKxDataSet>())
{
    m_dados->Name = QStringLiteral("cdsFluxo");
    m_grupos->Name = QStringLiteral("cdsGrupos");
    CarregaGrupos({});
}

TFluxoApropriacaoHandle::~TFluxoApropriacaoHandle() = default;

// Rows grouped under these codes are kept out of group summaries and always pass the level filter.
const QStringList& TFluxoApropriacaoHandle::CodigosEspeciais()
{
    static const QStringList codigos{QStringLiteral("EEEEEEE"), QStringLiteral("SSSSSSS"), kVencido,
                                     QStringLiteral("CCCCCCC"), QStringLiteral("VVVVVVV"), QStringLiteral("MMMMMMM")};
    return codigos;
}

// Lowercases the whole text, restores everything up to the first hyphen as given and capitalises
// the letter after it; e.g. "01-CONTAS A PAGAR" becomes "01-Contas a pagar", and with no hyphen
// only the first letter is capitalised.
QString TFluxoApropriacaoHandle::FormataDescricao(const QString& texto)
{
    QString r = texto.toLower();
    const int hifen = int(r.indexOf(QLatin1Char('-')));
    if (hifen >= 0) {
        r = texto.left(hifen + 1) + r.mid(hifen + 1);
        if (hifen + 1 < r.size())
            r[hifen + 1] = r[hifen + 1].toUpper();
    } else if (!r.isEmpty()) {
        r[0] = r[0].toUpper();
    }
    return r;
}

// Rebuilds the group table from scratch on each call.
void TFluxoApropriacaoHandle::CarregaGrupos(const QVector<std::pair<QString, QString>>& grupos)
{
    m_grupos->Close();
    QVector<TKxFieldDef>& defs = m_grupos->FieldDefs();
    defs.clear();
    TKxFieldDef codigo;
    codigo.Name = QStringLiteral("codigo");
    codigo.Size = 15;
    TKxFieldDef descricao;
    descricao.Name = QStringLiteral("descricao");
    descricao.Size = 255;
    defs << codigo << descricao;
    m_grupos->CreateDataSet();
    auto inclui = [this](const QString& c, const QString& d) {
        m_grupos->Append();
        m_grupos->FieldByName(QStringLiteral("codigo"))->SetAsString(c);
        m_grupos->FieldByName(QStringLiteral("descricao"))->SetAsString(d);
        m_grupos->Post();
    };
    for (const auto& [c, d] : grupos)
        inclui(c, d);
    // NDEF is always appended last, so the fallback lookup in DescricaoGrupo can find it whatever
    // the source returned.
    inclui(QStringLiteral("NDEF"), QStringLiteral("GRUPO NÃO DEFINIDO"));
}

// Resets the per-run column state; must precede ColetaColunas.
void TFluxoApropriacaoHandle::Prepara(const QDate& inicio, const QDate& fim, const QDate& hoje, bool mensal)
{
    m_inicio = inicio;
    m_fim = fim;
    m_hoje = hoje;
    m_mensal = mensal;
    // Starts one day past the end so that any collected date lowers it.
    m_menorData = fim.addDays(1);
    m_colunas.clear();
    m_visiveis.clear();
    m_marcas.clear();
    m_rotulos.clear();
}

// Skips rows with a zero value or an unreadable date. With vencidosHoje, past dates are moved to
// today, or to the current month's first day when monthly.
void TFluxoApropriacaoHandle::ColetaColunas(TKxClientDataSet* fonte, bool vencidosHoje)
{
    QString sufixo;
    TKxField* data = fonte->FindField(QStringLiteral("data"));
    for (fonte->First(); !fonte->Eof(); fonte->Next()) {
        if (Valor(fonte, QStringLiteral("valor")) == 0)
            continue;
        QString deste;
        QDate d = LeData(data, &deste);
        if (!d.isValid())
            continue;
        // E.g. monthly, a date before today lands on the first day of today's month, merging all
        // overdue rows into one column.
        if (vencidosHoje && d < m_hoje)
            d = m_mensal ? QDate(m_hoje.year(), m_hoje.month(), 1) : m_hoje;
        // Once a row of the source was marked, the mark stays for the rest of it.
        if (deste == QLatin1String("B"))
            sufixo = deste;
        else if (deste == QLatin1String("C"))
            sufixo = deste;
        // Names read dia_yyyyMMdd plus an optional "B" or "C"; DataDaColumna and the label logic
        // depend on this layout.
        const QString nome = QStringLiteral("dia_") + d.toString(QStringLiteral("yyyyMMdd")) + sufixo;
        // Earliest date across every source; GeraFluxo uses it as the start of the unreconciled
        // read and the date of the account balance.
        if (d < m_menorData)
            m_menorData = d;
        // The first source to add a column fixes its mark; a mark of 1 later shows as " *" in the
        // label.
        if (!m_marcas.contains(nome)) {
            m_colunas << nome;
            m_marcas.insert(nome, vencidosHoje ? 1 : 0);
        }
    }
}

QDate TFluxoApropriacaoHandle::DataDaColuna(const QString& coluna) const
{
    // Characters 4 to 11 skip "dia_" and ignore any suffix.
    return QDate::fromString(coluna.mid(4, 8), QStringLiteral("yyyyMMdd"));
}

bool TFluxoApropriacaoHandle::ColunaVisivel(const QString& coluna) const
{
    return DataDaColuna(coluna) >= m_inicio;
}

// Each index must be below m_colunas.size().
bool TFluxoApropriacaoHandle::Visivel(int indice) const
{
    // Read once per run: the summary rows ask it for every cell.
    if (m_visiveis.size() != m_colunas.size()) {
        // The cache is rebuilt only when its size differs from m_colunas, so Prepara and
        // CriaEstrutura clear it whenever the columns change.
        m_visiveis.resize(m_colunas.size());
        for (int i = 0; i < m_colunas.size(); ++i)
            m_visiveis[i] = ColunaVisivel(m_colunas[i]);
    }
    return m_visiveis[indice];
}

void TFluxoApropriacaoHandle::CriaEstrutura()
{
    // The filter is switched off before the fields are redefined, so the old filter never runs
    // against the new structure.
    m_dados->Close();
    m_dados->SetFiltered(false);
    m_dados->OnFilterRecord = nullptr;
    QVector<TKxFieldDef>& defs = m_dados->FieldDefs();
    defs.clear();
    auto def = [&defs](const QString& nome, TFieldType tipo, int tamanho) {
        TKxFieldDef d;
        d.Name = nome;
        d.DataType = tipo;
        d.Size = tamanho;
        defs << d;
    };
    def(QStringLiteral("tipo"), ftString, 1);
    def(QStringLiteral("codGrupoAprop"), ftString, 15);
    def(QStringLiteral("codigo"), ftString, 15);
    def(QStringLiteral("descricao"), ftString, 255);
    def(QStringLiteral("nivel"), ftInteger, 0);
    // Sorting the names sorts by date, and a day's suffixed names follow its plain one (dia_X,
    // dia_XB, dia_XC); the NCP/NCA labelling below relies on this order.
    m_colunas.sort();
    for (const QString& c : m_colunas)
        def(c, ftFloat, 0);
    def(QStringLiteral("Total"), ftFloat, 0);
    m_dados->CreateDataSet();
    // Ordered by kind letter first, so each total row (C, E, H) follows its kind's rows (B, D, G),
    // and the balance rows A, F, I, J and K fall before, between and after them.
    m_dados->SetIndexFields(QStringLiteral("tipo;codGrupoAprop;codigo"));
    // Bookmarks into the previous structure are no longer valid.
    m_linhasLancadas.clear();
    m_visiveis.clear();

    int deHoje = 0;
    m_rotulos.clear();
    for (const QString& c : m_colunas) {
        TKxField* f = m_dados->FieldByName(c);
        const QDate d = DataDaColuna(c);
        // Monthly labels are the month's first three letters and the year, e.g. "mar-yyyy"; daily
        // labels are the day and the month, e.g. "05-mar".
        QString rotulo = m_mensal ? MonthName(d.month()).left(3).toLower() + QLatin1Char('-') + d.toString(QStringLiteral("yyyy"))
                                  : d.toString(QStringLiteral("dd")) + QLatin1Char('-') + MonthName(d.month()).left(3).toLower();
        if (m_marcas.value(c) == 1)
            rotulo += QStringLiteral(" *");
        // Columns before the start stay in the data and in column sums but are hidden; only
        // visible columns enter each row's Total.
        f->Visible = d >= m_inicio;
        // Counts today's columns in sorted order: the plain one keeps its label, the second ("B")
        // becomes NCP and the third ("C") NCA, replacing any star. GeraSaldos recognises these two
        // by label.
        if (d == m_hoje) {
            ++deHoje;
            if (deHoje == 2)
                rotulo = QStringLiteral("NCP");
            else if (deHoje == 3)
                rotulo = QStringLiteral("NCA");
        }
        f->DisplayLabel = rotulo;
        m_rotulos.insert(c, rotulo);
    }
    for (const char* oculto : {"tipo", "codGrupoAprop", "nivel", "codigo"})
        m_dados->FieldByName(QLatin1String(oculto))->Visible = false;
    m_dados->FieldByName(QStringLiteral("codigo"))->DisplayLabel = QStringLiteral("Código");
    m_dados->FieldByName(QStringLiteral("descricao"))->DisplayLabel = QStringLiteral("Apropriação");
    m_dados->FieldByName(QStringLiteral("Total"))->DisplayLabel = QStringLiteral("Total Linha");
}

void TFluxoApropriacaoHandle::LancaValor(const QString& tipo, const QString& grupo, const QString& codigo,
                                         const QString& texto, double valor, const QString& coluna, int nivel,
                                         const QString& descricao)
{
    // Zero amounts create no row.
    if (valor == 0)
        return;
    // A nonzero split amount without a linked code refuses. E.g. texto "Desconto Pagtos  " names
    // field "Desconto" and tab "Pagtos"; "Desconto Recebtos" names tab "Recebtos".
    if (!texto.isEmpty() && codigo.isEmpty()) {
        QString campo = texto;
        campo.remove(QStringLiteral("Pagtos")).remove(QStringLiteral("Recebtos"));
        throw EKxError(QStringLiteral("-Atenção, campo ") + campo.trimmed()
                       + QStringLiteral(" não está preenchido na opção Financeiro - Configurações - Preferências (pasta ")
                       + QLatin1Char('"') + QStringLiteral("Vínculo Deduções e Acréscimos - ") + texto.right(8).trimmed()
                       + QLatin1Char('.') + QLatin1Char('"') + QStringLiteral(")! Favor ajustar."));
    }
    TKxDataSet* ds = m_dados.get();
    // The rows posted so far, by code and kind: a year of sources posts
    // thousands of amounts into a few hundred rows.
    const QString chave = codigo + QChar(0x1f) + tipo;
    const auto linha = m_linhasLancadas.constFind(chave);
    // A cached, still valid bookmark is used first; otherwise Locate searches by code and kind.
    // The group is not part of the key, so a row keeps the group it was created with.
    const bool existe = linha != m_linhasLancadas.constEnd() && ds->BookmarkValid(*linha)
                            ? (ds->GotoBookmark(*linha), true)
                            : ds->Locate(QStringLiteral("codigo;tipo"), QVariantList{codigo, tipo});
    // An existing row only gets its column added to; kind, group, description and level are
    // written once, when the row is created.
    if (existe) {
        ds->Edit();
    } else {
        ds->Append();
        ds->FieldByName(QStringLiteral("tipo"))->SetAsString(tipo);
        ds->FieldByName(QStringLiteral("codGrupoAprop"))->SetAsString(grupo);
        ds->FieldByName(QStringLiteral("codigo"))->SetAsString(codigo);
        ds->FieldByName(QStringLiteral("descricao"))->SetAsString(descricao);
        ds->FieldByName(QStringLiteral("nivel"))->SetAsInteger(nivel);
    }
    TKxField* f = ds->FieldByName(coluna);
    // The cell is rounded after every addition, so a cell fed by many amounts does not build up
    // float drift.
    f->SetAsFloat(RoundValue(f->AsFloat() + valor));
    ds->Post();
    if (!existe)
        m_linhasLancadas.insert(chave, ds->GetBookmark());
}

// Each source row posts its main amount and, when separating and the source has deduction columns,
// six split amounts to their linked rows. A nonempty codigo forces every row onto that code and
// group, and a nonempty rotulo replaces the description.
void TFluxoApropriacaoHandle::LancaMovimentos(TKxClientDataSet* fonte, bool vencidos, TKxClientDataSet* vinculos,
                                              bool separar, const QString& rotulo, const QString& codigo,
                                              const QString& tipo)
{
    const bool comDeducoes = fonte->FindField(QStringLiteral("ValorAbatimento")) != nullptr;
    const bool pagamento = tipo == QLatin1String("D");
    const QString lado = pagamento ? QStringLiteral("Pag") : QStringLiteral("Rec");
    const auto& tipos = TiposDeducao();
    TKxField* operacional = fonte->FindField(QStringLiteral("operacional"));
    TKxField* data = fonte->FindField(QStringLiteral("data"));
    // Only the first link row is ever positioned, so every source row reads the same links.
    if (vinculos)
        vinculos->First();

    for (fonte->First(); !fonte->Eof(); fonte->Next()) {
        QString letra = tipo;
        double valor = RoundValue(Valor(fonte, QStringLiteral("Valor")));
        QVector<double> valores(tipos.size(), 0.0);
        QVector<QString> letras(tipos.size());
        const bool divide = separar && comDeducoes;
        // E.g. a receipt with Valor 100, Desconto 10 and Juros 5, both linked: the main amount
        // becomes 105, and the splits are -10 and +5, still netting 100. For a payment, a
        // deduction's sign depends on whether its link is operational.
        if (divide) {
            for (int i = 0; i < tipos.size(); ++i) {
                const TTipoDeducao& t = tipos[i];
                valores[i] = RoundValue(Valor(fonte, QLatin1String(t.Campo)));
                const QString nome = QLatin1String(t.Nome) + lado;
                // An unlinked kind keeps its raw amount in valores; LancaValor then refuses it
                // when nonzero, as an unfilled preference.
                if (Texto(vinculos, QStringLiteral("Codigo") + nome).isEmpty())
                    continue;
                const bool linkOperacional = Texto(vinculos, QStringLiteral("Operacional") + nome) == QLatin1String("1");
                if (t.Deducao) {
                    valor = RoundValue(valor + valores[i]);
                    valores[i] = pagamento ? valores[i] * (linkOperacional ? -1 : 1) : -valores[i];
                } else {
                    valor = RoundValue(valor - valores[i]);
                    if (pagamento)
                        valores[i] = valores[i] * (linkOperacional ? 1 : -1);
                }
                // An operational link posts under the movement's kind; otherwise the split goes to
                // the non-operational kind G.
                letras[i] = linkOperacional ? tipo : QStringLiteral("G");
            }
        }
        QString cod = codigo;
        QString grupo = codigo;
        if (codigo.isEmpty()) {
            cod = Texto(fonte, QStringLiteral("codigo"));
            grupo = Texto(fonte, QStringLiteral("codGrupoAprop"));
        }
        QString sufixo;
        const QDate dia = LeData(data, &sufixo);
        // Only title sources pass vencidos; their rows dated before today move to the overdue code
        // and today's column.
        const bool vencido = vencidos && dia.isValid() && dia < m_hoje;
        if (vencido) {
            cod = kVencido;
            grupo = kVencido;
        }
        // Non-operational rows go to kind G with payments negated, so G rows hold a net amount
        // that GeraSaldos adds without a sign change.
        if (operacional && operacional->AsString() != QLatin1String("1")) {
            if (pagamento)
                valor = -valor;
            letra = QStringLiteral("G");
        }
        QString descricao = rotulo.isEmpty() ? FormataDescricao(Texto(fonte, QStringLiteral("descricao"))) : rotulo;
        QString coluna;
        if (vencido) {
            // Mirrors the date shift in ColetaColunas, so the overdue amount lands in the column
            // created there.
            const QDate d = m_mensal ? QDate(m_hoje.year(), m_hoje.month(), 1) : m_hoje;
            coluna = QStringLiteral("dia_") + d.toString(QStringLiteral("yyyyMMdd"));
            descricao = letra == QLatin1String("D") ? QStringLiteral("TÍTULOS À PAGAR VENCIDOS")
                                                    : QStringLiteral("TÍTULOS À RECEBER VENCIDOS");
        } else {
            coluna = QStringLiteral("dia_") + dia.toString(QStringLiteral("yyyyMMdd")) + sufixo;
        }
        // Level -1 marks appropriation detail rows; agrupamento 1 hides exactly these.
        LancaValor(letra, grupo, cod, QString(), RoundValue(valor), coluna, -1, descricao);
        if (divide) {
            for (int i = 0; i < tipos.size(); ++i) {
                const QString nome = QLatin1String(tipos[i].Nome) + lado;
                LancaValor(letras[i], Texto(vinculos, QStringLiteral("Grupo") + nome),
                           Texto(vinculos, QStringLiteral("Codigo") + nome),
                           pagamento ? tipos[i].TextoPag : tipos[i].TextoRec, valores[i], coluna, -1,
                           Texto(vinculos, QStringLiteral("Descricao") + nome));
            }
        }
    }
}

// Field indexes in m_colunas order, so position i matches Visivel(i) and the summary vectors.
QVector<int> TFluxoApropriacaoHandle::IndicesColunas() const
{
    QVector<int> r;
    for (const QString& c : m_colunas)
        r << m_dados->FieldByName(c)->Index();
    return r;
}

// Summary row without a group; its level stays empty, which FiltraAgrupamento reads as 0. Missing
// trailing values are written as 0 through value(i).
void TFluxoApropriacaoHandle::IncluiLinha(const QVector<double>& valores, double total, const QString& descricao,
                                          const QString& tipo)
{
    TKxDataSet* ds = m_dados.get();
    ds->Append();
    ds->FieldByName(QStringLiteral("tipo"))->SetAsString(tipo);
    ds->FieldByName(QStringLiteral("descricao"))->SetAsString(descricao);
    ds->FieldByName(QStringLiteral("codigo"))->SetAsString(kGrupoLinha);
    for (int i = 0; i < m_colunas.size(); ++i)
        ds->FieldByName(m_colunas[i])->SetAsFloat(RoundValue(valores.value(i)));
    ds->FieldByName(QStringLiteral("Total"))->SetAsFloat(RoundValue(total));
    ds->Post();
}

// For each pair, sums the first kind's rows column by column, rewrites each row's Total from
// visible columns only, then appends a total row of the second kind. Rows of total kinds never
// match a first letter, so appending them does not feed later passes.
void TFluxoApropriacaoHandle::GeraTotais()
{
    TKxDataSet* ds = m_dados.get();
    ds->CancelRange();
    const QVector<int> indices = IndicesColunas();
    const std::pair<const char*, const char*> pares[] = {{"B", "C"}, {"D", "E"}, {"G", "H"}};
    const QString rotulos[] = {QStringLiteral("TOTAL ENTRADA"), QStringLiteral("TOTAL SAÍDA"),
                               QStringLiteral("TOTAL NÃO OPERACIONAL")};
    TKxField* total = ds->FieldByName(QStringLiteral("Total"));
    TKxField* tipoCampo = ds->FieldByName(QStringLiteral("tipo"));
    for (int p = 0; p < 3; ++p) {
        QVector<double> somas(m_colunas.size(), 0.0);
        for (ds->First(); !ds->Eof(); ds->Next()) {
            if (tipoCampo->AsString() != QLatin1String(pares[p].first))
                continue;
            double linha = 0;
            for (int i = 0; i < indices.size(); ++i) {
                const double v = ds->Fields(indices[i])->AsFloat();
                // Column sums include hidden columns, which GeraSaldos needs in order to carry a
                // balance through them.
                somas[i] = RoundValue(somas[i] + v);
                if (Visivel(i))
                    linha = RoundValue(linha + v);
            }
            ds->Edit();
            total->SetAsFloat(linha);
            ds->Post();
        }
        double soma = 0;
        for (int i = 0; i < m_colunas.size(); ++i)
            if (Visivel(i))
                soma = RoundValue(soma + somas[i]);
        ds->Append();
        tipoCampo->SetAsString(QLatin1String(pares[p].second));
        ds->FieldByName(QStringLiteral("descricao"))->SetAsString(rotulos[p]);
        for (int i = 0; i < indices.size(); ++i)
            ds->Fields(indices[i])->SetAsFloat(somas[i]);
        total->SetAsFloat(soma);
        ds->Post();
    }
}

// Reads the C, E and H total rows, so it must run after GeraTotais; a missing total row reads as
// zeros.
void TFluxoApropriacaoHandle::GeraSaldos(bool zerado, bool informado, double valorInformado, int taxa,
                                         double saldoContas)
{
    TKxDataSet* ds = m_dados.get();
    const QVector<int> indices = IndicesColunas();
    auto linhaDe = [&](const char* tipo) {
        QVector<double> v(m_colunas.size(), 0.0);
        double total = 0;
        if (ds->Locate(QStringLiteral("tipo"), QString::fromLatin1(tipo))) {
            for (int i = 0; i < indices.size(); ++i)
                v[i] = ds->Fields(indices[i])->AsFloat();
            total = ds->FieldByName(QStringLiteral("Total"))->AsFloat();
        }
        return std::make_pair(v, total);
    };
    const auto [entradas, totalEntradas] = linhaDe("C");
    const auto [saidas, totalSaidas] = linhaDe("E");
    const auto [naoOperacional, totalNaoOperacional] = linhaDe("H");
    QVector<double> operacional(m_colunas.size(), 0.0);
    double totalOperacional = 0;
    for (int i = 0; i < m_colunas.size(); ++i) {
        // Operational payments stay positive in D rows, so exits are subtracted; the net G amounts
        // are added directly in the final balance.
        operacional[i] = RoundValue(entradas[i] - saidas[i]);
        if (Visivel(i))
            totalOperacional = RoundValue(totalOperacional + operacional[i]);
    }
    IncluiLinha(operacional, RoundValue(totalOperacional), QStringLiteral("SLD. OPERACIONAL (ENTRADAS - SAÍDAS)"),
                QStringLiteral("F"));

    double saldo = 0;
    // Starting balance: the informed value, zero, or the accounts' balance passed in.
    if (informado)
        saldo = valorInformado;
    else if (!zerado)
        saldo = saldoContas;
    // With a zero or informed start, hidden columns are skipped and the start applies at the first
    // visible column; with the accounts' balance, earlier hidden columns roll through it.
    const bool pulaOcultas = zerado || informado;
    QVector<double> iniciais(m_colunas.size(), 0.0), finais(iniciais), comTaxa(iniciais), resultados(iniciais);
    for (int i = 0; i < m_colunas.size(); ++i) {
        if (pulaOcultas && !Visivel(i))
            continue;
        iniciais[i] = RoundValue(saldo);
        finais[i] = RoundValue(iniciais[i] + operacional[i] + naoOperacional[i]);
        // E.g. taxa 5 and a final balance of 1000 give 950.
        comTaxa[i] = RoundValue(finais[i] - finais[i] * taxa / 100.0);
        resultados[i] = RoundValue(finais[i] - iniciais[i]);
        const QString rotulo = m_rotulos.value(m_colunas[i]);
        // The NCP and NCA columns do not carry their final balance forward, so the next column
        // starts from the balance before them.
        if (rotulo != QLatin1String("NCP") && rotulo != QLatin1String("NCA"))
            saldo = RoundValue(finais[i]);
    }
    IncluiLinha(iniciais, 0, QStringLiteral("SALDO INICIAL DO DIA"), QStringLiteral("A"));
    IncluiLinha(finais, 0, QStringLiteral("SALDO FINAL DO DIA"), QStringLiteral("I"));
    if (taxa != 0)
        IncluiLinha(comTaxa, 0, QStringLiteral("SALDO FINAL DO DIA (-") + QString::number(taxa) + QStringLiteral("%)"),
                    QStringLiteral("J"));
    // Period result is the non-operational total plus the operational total.
    const double resultado = RoundValue(RoundValue(totalNaoOperacional) + totalOperacional);
    const QString palavra = resultado >= 0 ? QStringLiteral("LUCRO") : QStringLiteral("PREJUÍZO");
    IncluiLinha(resultados, resultado, QStringLiteral("RESULTADO DIA: (") + palavra + QStringLiteral(" NO PERÍODO)   "),
                QStringLiteral("K"));
}

// achou must not be null. Returns "code-Description"; with the fallback, an unknown code keeps its
// own prefix but takes the NDEF description.
QString TFluxoApropriacaoHandle::DescricaoGrupo(const QString& codigo, bool comFallback, bool* achou) const
{
    *achou = m_grupos->Locate(QStringLiteral("codigo"), codigo);
    if (!*achou && comFallback)
        *achou = m_grupos->Locate(QStringLiteral("codigo"), QStringLiteral("NDEF"));
    return *achou ? codigo + QLatin1Char('-') + FormataDescricao(m_grupos->FieldByName(QStringLiteral("descricao"))->AsString())
                  : QString();
}

void TFluxoApropriacaoHandle::GeraGrupos()
{
    // One pass sums the appropriation rows of each group and kind; then each
    // group, in the order its code was first met, gets its rows marked and
    // its row for receipts, payments and non-operational rows.
    struct TSoma {
        // Per-column sums over every column.
        QVector<double> Valores;
        // Sum over the visible columns only; it becomes the group row's Total.
        double Linha = 0;
        // Bookmarks of the summed rows, so they can be marked afterwards.
        QVector<qint64> Linhas;
    };
    TKxDataSet* ds = m_dados.get();
    ds->CancelRange();
    const QVector<int> indices = IndicesColunas();
    QStringList codigos;
    QHash<QString, TSoma> somas;
    TKxField* grupo = ds->FieldByName(QStringLiteral("codGrupoAprop"));
    TKxField* tipoCampo = ds->FieldByName(QStringLiteral("tipo"));
    for (ds->First(); !ds->Eof(); ds->Next()) {
        // Summary rows have no group set and are skipped here, as are the special codes.
        if (grupo->IsNull())
            continue;
        const QString c = grupo->AsString();
        if (CodigosEspeciais().contains(c))
            continue;
        // Codes of every kind are recorded, but only kinds B, D and G are summed.
        if (!codigos.contains(c))
            codigos << c;
        const QString t = tipoCampo->AsString();
        if (t != QLatin1String("B") && t != QLatin1String("D") && t != QLatin1String("G"))
            continue;
        TSoma& soma = somas[c + QChar(0x1f) + t];
        // Sized on first use for a new group and kind.
        if (soma.Valores.isEmpty())
            soma.Valores.fill(0.0, m_colunas.size());
        for (int i = 0; i < indices.size(); ++i) {
            const double v = ds->Fields(indices[i])->AsFloat();
            soma.Valores[i] = RoundValue(soma.Valores[i] + v);
            if (Visivel(i))
                soma.Linha = RoundValue(soma.Linha + v);
        }
        soma.Linhas << ds->GetBookmark();
    }
    TKxField* descricao = ds->FieldByName(QStringLiteral("descricao"));
    for (const QString& c : codigos) {
        for (const char* tipo : {"B", "D", "G"}) {
            const auto it = somas.constFind(c + QChar(0x1f) + QLatin1String(tipo));
            if (it == somas.constEnd())
                continue;
            for (qint64 marca : it->Linhas) {
                ds->GotoBookmark(marca);
                ds->Edit();
                // The leading hyphen marks detail rows that now sit under a group row.
                descricao->SetAsString(QLatin1Char('-') + descricao->AsString());
                ds->Post();
            }
            bool achou = false;
            IncluiLinha(it->Valores, it->Linha, DescricaoGrupo(c, true, &achou), QLatin1String(tipo));
            // Edit acts on the row IncluiLinha just posted, giving it the group and level that
            // IncluiLinha leaves empty.
            ds->Edit();
            grupo->SetAsString(c);
            ds->FieldByName(QStringLiteral("nivel"))->SetAsInteger(Pontos(c) + 1);
            ds->Post();
        }
    }
}

// Adds every detail row into each ancestor of its group, per kind, then appends one row per
// ancestor that has a description; e.g. a row in "1.02.3" feeds "1.02" and "1". Ancestors unknown
// to the group table get no row, since no fallback is asked for.
void TFluxoApropriacaoHandle::GeraGruposSuperiores()
{
    struct TAcumulador {
        QString Codigo, Tipo;
        QVector<double> Valores;
    };
    QVector<TAcumulador> acumuladores;
    TKxDataSet* ds = m_dados.get();
    ds->CancelRange();
    const QVector<int> indices = IndicesColunas();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        // Summary and group rows carry kGrupoLinha, so only detail rows are summed and GeraGrupos'
        // rows are not counted twice.
        if (ds->FieldByName(QStringLiteral("codigo"))->AsString() == kGrupoLinha)
            continue;
        const QString tipo = ds->FieldByName(QStringLiteral("tipo"))->AsString();
        QString codigo = ds->FieldByName(QStringLiteral("codGrupoAprop"))->AsString();
        // Each pass cuts the last segment, until no dot remains; codes without dots feed no
        // ancestor.
        for (int ponto = int(codigo.lastIndexOf(QLatin1Char('.'))); ponto >= 0;
             ponto = int(codigo.lastIndexOf(QLatin1Char('.')))) {
            codigo = codigo.left(ponto);
            auto it = std::find_if(acumuladores.begin(), acumuladores.end(),
                                   [&](const TAcumulador& a) { return a.Codigo == codigo && a.Tipo == tipo; });
            if (it == acumuladores.end()) {
                acumuladores.append({codigo, tipo, QVector<double>(m_colunas.size(), 0.0)});
                it = acumuladores.end() - 1;
            }
            for (int i = 0; i < indices.size(); ++i)
                it->Valores[i] = RoundValue(it->Valores[i] + ds->Fields(indices[i])->AsFloat());
        }
    }
    for (const TAcumulador& a : acumuladores) {
        bool achou = false;
        const QString descricao = DescricaoGrupo(a.Codigo, false, &achou);
        if (!achou)
            continue;
        double total = 0;
        for (int i = 0; i < m_colunas.size(); ++i)
            if (Visivel(i))
                total = RoundValue(total + a.Valores[i]);
        IncluiLinha(a.Valores, total, descricao, a.Tipo);
        ds->Edit();
        ds->FieldByName(QStringLiteral("codGrupoAprop"))->SetAsString(a.Codigo);
        ds->FieldByName(QStringLiteral("nivel"))->SetAsInteger(Pontos(a.Codigo) + 1);
        ds->Post();
    }
}

bool TFluxoApropriacaoHandle::FiltraAgrupamento(TKxClientDataSet* ds) const
{
    // Special codes always pass whatever the level.
    if (CodigosEspeciais().contains(ds->FieldByName(QStringLiteral("codGrupoAprop"))->AsString()))
        return true;
    const int nivel = ds->FieldByName(QStringLiteral("nivel"))->AsInteger();  // empty reads 0
    // 0 keeps all; 1 drops detail rows (-1); 2 keeps top groups (1) and summary rows (0); any
    // other value keeps levels up to 0, i.e. summary and detail rows.
    switch (m_agrupamento) {
    case 0:
        return true;
    case 1:
        return nivel != -1;
    case 2:
        return nivel == 1 || nivel == 0;
    default:
        return nivel <= 0;
    }
}

// Agrupamento 0 removes the filter; any other value installs it and refreshes so it applies at
// once.
void TFluxoApropriacaoHandle::AplicaAgrupamento(int agrupamento)
{
    TKxDataSet* ds = m_dados.get();
    ds->CancelRange();
    ds->First();
    m_agrupamento = agrupamento;
    if (agrupamento != 0) {
        ds->OnFilterRecord = [this](TKxClientDataSet* d) { return FiltraAgrupamento(d); };
        ds->SetFiltered(true);
        ds->Refresh();
    } else {
        ds->SetFiltered(false);
        ds->OnFilterRecord = nullptr;
    }
    ds->First();
}

namespace {

// Reopens on the default connection with the command's SQL and parameters.
void Reabre(TKxDataSet* ds, const TSqlComando& comando)
{
    ds->Close();
    ds->SetConnection(TKxConnection::GetDefault());
    comando.AplicaEm(ds);
    ds->Open();
}

} // namespace

void TFluxoApropriacaoHandle::CarregaEmpresas()
{
    const TSqlComando c = TEmpresaDAO::SqlEmpresas(0);
    // Company list sorted by its first column.
    Reabre(m_empresasDs.get(), {c.Sql + QStringLiteral(" ORDER BY 1"), c.Params});
}

void TFluxoApropriacaoHandle::CarregaContas()
{
    // Built from m_empresas, so companies must be added before loading accounts or cost centres.
    Reabre(m_contasDs.get(), TContaCorrenteDAO::SqlContasFluxoCaixa(m_empresas));
}

void TFluxoApropriacaoHandle::CarregaCentrosCusto(bool somenteAtivos)
{
    Reabre(m_centrosDs.get(), TApropFinanDAO::SqlCentrosCusto(m_empresas, somenteAtivos));
}

void TFluxoApropriacaoHandle::LigaEmpresas(TKxDataSource* fonte)
{
    fonte->SetDataSet(m_empresasDs.get());
}

void TFluxoApropriacaoHandle::LigaContas(TKxDataSource* fonte)
{
    fonte->SetDataSet(m_contasDs.get());
}

void TFluxoApropriacaoHandle::LigaCentrosCusto(TKxDataSource* fonte)
{
    fonte->SetDataSet(m_centrosDs.get());
}

// The grid's source shows m_dados, with the level filter applied to it.
void TFluxoApropriacaoHandle::LigaDados(TKxDataSource* fonte)
{
    fonte->SetDataSet(m_dados.get());
}

// The key lists only grow, and every later query uses them.
void TFluxoApropriacaoHandle::AdicionaEmpresa(qint64 chave)
{
    AdicionaChave(m_empresas, chave);
}

void TFluxoApropriacaoHandle::AdicionaConta(qint64 chave)
{
    AdicionaChave(m_contas, chave);
}

void TFluxoApropriacaoHandle::AdicionaCentroCusto(qint64 chave)
{
    AdicionaChave(m_centrosCusto, chave);
}

double TFluxoApropriacaoHandle::SaldoCentroCusto(const QDate& data) const
{
    // Without cost centres the balance is 0.
    if (m_centrosCusto.trimmed().isEmpty())
        return 0;
    const QString centros = Chaves(m_centrosCusto, QStringLiteral("Lista de centros de custo"));
    // Net of apportioned amounts before the date: credit movements add, others subtract. A sum
    // over no rows comes back null and reads as 0.
    const auto linhas = kxsql::Select(
        TKxConnection::GetDefault(),
        QStringLiteral("SELECT SUM(CASE WHEN mov.tipomovto = 'C' THEN rat.valorrateio ELSE -rat.valorrateio END) "
                       "FROM finmovctacorraproprateio rat JOIN finmovctacorr mov ON mov.pk_movctacorr = rat.fk_movctacorr "
                       "WHERE rat.fk_centrocusto IN (")
            + centros + QStringLiteral(") AND mov.dtmovto < :DATA"),
        {{QStringLiteral("DATA"), data}});
    if (linhas.isEmpty() || linhas[0].isEmpty() || linhas[0][0].isNull())
        return 0;
    return RoundValue(linhas[0][0].toDouble());
}

QString TFluxoApropriacaoHandle::SqlPrevisao(const QString& empresas, const QString& tipo, bool mensal,
                                             const QDate& inicio, const QDate& fim)
{
    // An empty company list drops the company filter.
    const QString lista = empresas.trimmed().isEmpty() ? QString() : Chaves(empresas, QStringLiteral("Lista de empresas"));
    // Monthly forecasts move each date to the first of its month; e.g. day 17 goes back 16 days.
    const QString data = mensal ? QStringLiteral("DATEADD(1 - EXTRACT(DAY FROM x.Data) DAY TO x.Data)")
                                : QStringLiteral("x.Data");
    QString sql;
    if (tipo == QLatin1String("C")) {
        // The next billing of each active item of an active contract: its latest
        // active billing moved on by the billing period. Billing periods keyed
        // below 5 count their increment in days (daily to 30 days), the others
        // in months, as the contracts' own date arithmetic does.
        sql = QStringLiteral(
                  "SELECT x.Numero, %1 AS Data, SUM(x.Valor) AS Valor FROM ("
                  "SELECT ct.pk_contrato AS Numero, "
                  "CASE WHEN pc.pk_contratoperiodocobranca < 5 THEN DATEADD(pc.incremento DAY TO cob.datacobranca) "
                  "ELSE CAST(udf_incmonth(cob.datacobranca, pc.incremento) AS DATE) END AS Data, "
                  "cob.valorcobrado AS Valor "
                  "FROM contratoitem cti "
                  "JOIN contrato ct ON ct.pk_contrato = cti.fk_contrato "
                  "JOIN contratoperiodocobranca pc ON pc.pk_contratoperiodocobranca = cti.fk_periodocobranca "
                  "JOIN contratoitemcobranca cob ON cob.fk_itemcobranca = cti.pk_contratoitem AND cob.ativo = '1' "
                  "AND cob.datacobranca = (SELECT MAX(c2.datacobranca) FROM contratoitemcobranca c2 "
                  "WHERE c2.fk_itemcobranca = cti.pk_contratoitem AND c2.ativo = '1') "
                  "WHERE ct.fk_contratostatus = 8 AND cti.situacao = 'A'")
                  .arg(data);
        if (!lista.isEmpty())
            sql += QStringLiteral(" AND ct.fk_empresa IN (") + lista + QLatin1Char(')');
        // The range filters the unshifted inner date, while rows are grouped by contract and the
        // shifted date in column 2.
        sql += QStringLiteral(") x WHERE x.Data >= ") + Data(inicio) + QStringLiteral(" AND x.Data <= ") + Data(fim)
               + QStringLiteral(" GROUP BY x.Numero, 2");
        return sql;
    }
    // One row per order and instalment of its payment condition, dated from
    // the order's first scheduled delivery; the end date is a day of the period.
    sql = QStringLiteral(
              "SELECT x.numero, x.tipodocumento, x.fk_empresa, x.datageracao, x.totalgeralfinanceiro, "
              "x.QtdeParcelas, x.dias, %1 AS Data, x.Valor FROM ("
              "SELECT ped.numero, ped.tipodocumento, ped.fk_empresa, ped.datageracao, ped.totalgeralfinanceiro, "
              "q.QtdeParcelas, parc.dias, "
              "(SELECT MIN(ipe.datapreventrega) FROM itempedidonota ipn JOIN itemprogramacaoentrega ipe "
              "ON ipe.fk_itempedidonota = ipn.pk_itempedidonota WHERE ipn.fk_pedidonota = ped.pk_pedidonota) "
              "+ parc.dias AS Data, "
              "CAST(ped.totalgeralfinanceiro AS DOUBLE PRECISION) / q.QtdeParcelas AS Valor "
              "FROM pedidonota ped "
              "JOIN fatcondpagto cond ON cond.pk_condpagto = ped.fk_condpagto "
              "JOIN fatparccondpagto parc ON parc.fk_condpagto = cond.pk_condpagto "
              "JOIN (SELECT fk_condpagto, COUNT(*) AS QtdeParcelas FROM fatparccondpagto GROUP BY fk_condpagto) q "
              "ON q.fk_condpagto = cond.pk_condpagto "
              "WHERE ped.totalgeralfinanceiro > 0 AND ped.tipodocumento = ")
              .arg(data);
    // Tipo "S" selects document type '2'; any other tipo selects '1'.
    sql += tipo == QLatin1String("S") ? QStringLiteral("'2'") : QStringLiteral("'1'");
    if (!lista.isEmpty())
        sql += QStringLiteral(" AND ped.fk_empresa IN (") + lista + QLatin1Char(')');
    sql += QStringLiteral(") x WHERE x.Data >= ") + Data(inicio) + QStringLiteral(" AND x.Data <= ") + Data(fim);
    return sql;
}

namespace {

std::unique_ptr<TKxDataSet> Abre(const TSqlComando& comando)
{
    // The caller owns the opened query.
    std::unique_ptr<TKxDataSet> ds = comando.CriaQuery();
    ds->Open();
    return ds;
}

// Preference key of the session's company; a missing row or null value gives 0.
int PreferenciaDaSessao()
{
    const auto linhas = kxsql::Select(TKxConnection::GetDefault(),
                                      QStringLiteral("SELECT FK_FINPREFERENCIA FROM ALLEMPRESAS WHERE PK_EMPRESAS = :E"),
                                      {{QStringLiteral("E"), RunTimeSession()->GetERPInfo()->IdEmpresa}});
    return linhas.isEmpty() || linhas[0][0].isNull() ? 0 : linhas[0][0].toInt();
}

} // namespace

void TFluxoApropriacaoHandle::GeraFluxo(const TEntradasFluxoApropriacao& e, const QDate& hojeDado)
{
    // An invalid date falls back to the connection's current date.
    const QDate hoje = hojeDado.isValid() ? hojeDado : TKxConnection::GetDefault()->DATE();
    Prepara(e.DataInicial, e.DataFinal, hoje, e.Mensal);
    m_suprimirCentavos = e.SuprimirCentavos;

    // Look-back of the titles.
    int lRec = int(hoje.daysTo(e.DataInicial));
    if (!e.DesconsiderarTitulosRecVencidos)
        lRec = std::max(lRec, e.DiasAtrasoRec);
    int lPag = int(hoje.daysTo(e.DataInicial));
    if (!e.DesconsiderarTitulosPagVencidos)
        lPag = std::max(lPag, e.DiasAtrasoPag);

    // Groups of the rows.
    {
        // A plan below 1 reads the general group table; otherwise the chosen plan's groups. Codes
        // are trimmed so they match the stored group codes.
        const auto linhas = e.PlanoAprop < 1
                                ? kxsql::Select(TKxConnection::GetDefault(),
                                                QStringLiteral("SELECT CODIGO, DESCRICAO FROM FINAPROPFINANGRUPO"))
                                : kxsql::Select(TKxConnection::GetDefault(),
                                                QStringLiteral("SELECT codigo, descricao FROM finapropplanogrupo "
                                                               "WHERE fk_apropplano = :P"),
                                                {{QStringLiteral("P"), e.PlanoAprop}});
        QVector<std::pair<QString, QString>> grupos;
        for (const auto& l : linhas)
            grupos.append({l[0].toString().trimmed(), l[1].toString()});
        CarregaGrupos(grupos);
    }

    // The destructor of TReativa re-enables the controls on every exit, exceptions included.
    m_dados->DisableControls();
    struct TReativa {
        TKxDataSet* ds;
        ~TReativa() { ds->EnableControls(); }
    } reativa{m_dados.get()};

    auto mov = [&](const QString& tipo, const QDate& de, const QDate& ate, bool porConciliacao, bool comConciliados,
                   bool ncp, bool nca) {
        TMovCtaDAO::TFiltroApropriacao f;
        f.Empresas = m_empresas;
        f.Contas = m_contas;
        f.CentrosCusto = m_centrosCusto;
        f.TipoMovto = tipo;
        f.DataInicial = de;
        f.DataFinal = ate;
        f.PorConciliacao = porConciliacao;
        f.Mensal = e.Mensal;
        f.SemTransferencias = e.DescTransfBanc;
        f.ComConciliados = comConciliados;
        f.Plano = e.PlanoAprop;
        f.SemDescontoCaucao = e.DesconsiderarDescontoCaucao;
        // The earlier unreconciled movement is today's "C" column: both marks.
        f.MarcaHoje = ncp;
        f.MarcaHojeC = ncp && nca;
        f.Hoje = hoje;
        return Abre(TMovCtaDAO::SqlMovApropriacao(f));
    };
    auto titulos = [&](bool receber, const QDate& de, bool aPartirDeHoje, bool anterior) {
        TFinFluxoTitulos::TFiltroFluxo f;
        f.Empresas = m_empresas;
        f.Contas = m_contas;
        f.CentrosCusto = m_centrosCusto;
        f.SaldoSimples = e.SepararDeducoesAcrescimos;
        f.ExcluiCobranca = e.DesconsiderarDescontoCaucao;
        f.Plano = e.PlanoAprop;
        f.APartirDeHoje = aPartirDeHoje;
        f.AnteriorAHoje = anterior;
        f.PorMes = e.Mensal;
        f.DataIni = de;
        f.DataFim = e.DataFinal;
        return Abre(receber ? TFinFluxoTitulos::SqlFluxoApropriacaoReceber(f)
                            : TFinFluxoTitulos::SqlFluxoApropriacaoPagar(f));
    };

    // Realised movements.
    auto credito = mov(QStringLiteral("C"), e.DataInicial, e.DataFinal, e.PorDataConciliacao, e.PorDataMovimento, false, false);
    auto debito = mov(QStringLiteral("D"), e.DataInicial, e.DataFinal, e.PorDataConciliacao, e.PorDataMovimento, false, false);
    ColetaColunas(credito.get(), false);
    ColetaColunas(debito.get(), false);

    // Open titles.
    std::unique_ptr<TKxDataSet> rec, pag, recVencidos, pagVencidos;
    // Titles count only when the period reaches past today, or ends today with that option set.
    if (e.DataFinal > hoje || (e.DataFinal == hoje && e.DemonstrarMovNaoRealizadoDataCorrente)) {
        // Outside monthly mode, ColetaColunas moves past title dates to today and marks those
        // columns.
        rec = titulos(true, e.DataInicial.addDays(-lRec), e.DesconsiderarTitulosRecVencidos || e.Mensal, false);
        ColetaColunas(rec.get(), !e.Mensal);
        pag = titulos(false, e.DataInicial.addDays(-lPag), e.DesconsiderarTitulosPagVencidos || e.Mensal, false);
        ColetaColunas(pag.get(), !e.Mensal);
        // Monthly overdue titles come from separate queries for dates before today.
        if (e.Mensal) {
            if (!e.DesconsiderarTitulosRecVencidos) {
                recVencidos = titulos(true, e.DataInicial.addDays(-lRec), false, true);
                ColetaColunas(recVencidos.get(), true);
            }
            if (!e.DesconsiderarTitulosPagVencidos) {
                pagVencidos = titulos(false, e.DataInicial.addDays(-lPag), false, true);
                ColetaColunas(pagVencidos.get(), true);
            }
        }
    }

    // Unreconciled movements.
    std::unique_ptr<TKxDataSet> ncCred, ncDeb, ncpCred, ncpDeb, ncaCred, ncaDeb;
    const int modo = e.NaoConciliados;
    // Modes 2, 3 and -1 by movement date end the read the day before the start; mode 3 reads from
    // today and temporarily sets m_menorData to today.
    if (modo >= 0 || e.PorDataMovimento) {
        QDate r = e.DataInicial;
        QDate u = e.DataFinal;
        if ((modo == 2 || modo == 3 || modo == -1) && e.PorDataMovimento)
            u = e.DataInicial.addDays(-1);
        if (modo == 3) {
            r = hoje;
            m_menorData = hoje;
            u = e.DataFinal;
        }
        // Starts at the earliest collected date when it lies before the day before the start, or
        // when the balance is reconciled; otherwise the day after r.
        const QDate de = (e.DataInicial.addDays(-1) > m_menorData || e.SaldoConciliado) ? m_menorData : r.addDays(1);
        ncCred = mov(QStringLiteral("C"), de, u, false, false, false, false);
        ncDeb = mov(QStringLiteral("D"), de, u, false, false, false, false);
        ColetaColunas(ncCred.get(), false);
        ColetaColunas(ncDeb.get(), false);
        if (modo == 3) {
            // Resets the earliest date to the start, so the account balance later is taken there.
            m_menorData = e.DataInicial;
            const QDate ncpDe = e.SaldoConciliado ? e.DataInicial : hoje.addDays(1);
            ncpCred = mov(QStringLiteral("C"), ncpDe, hoje.addDays(-1), false, false, true, false);
            ncpDeb = mov(QStringLiteral("D"), ncpDe, hoje.addDays(-1), false, false, true, false);
            ColetaColunas(ncpCred.get(), false);
            ColetaColunas(ncpDeb.get(), false);
            // NaoConciliadosAnteriores, NaoConciliadosAPartirDe and the Previsao flags are
            // members, not part of the entries.
            if (NaoConciliadosAnteriores) {
                ncaCred = mov(QStringLiteral("C"), NaoConciliadosAPartirDe, e.DataInicial.addDays(-1), false, false, true, true);
                ncaDeb = mov(QStringLiteral("D"), NaoConciliadosAPartirDe, e.DataInicial.addDays(-1), false, false, true, true);
                ColetaColunas(ncaCred.get(), false);
                ColetaColunas(ncaDeb.get(), false);
            }
        }
    }

    // Forecasts.
    auto previsao = [&](bool ligado, const char* tipo) -> std::unique_ptr<TKxDataSet> {
        // A forecast that is off yields no dataset; the others also add their columns.
        if (!ligado)
            return nullptr;
        auto ds = Abre(TSqlComando{SqlPrevisao(m_empresas, QLatin1String(tipo), e.Mensal, e.DataInicial, e.DataFinal), {}});
        ColetaColunas(ds.get(), false);
        return ds;
    };
    auto prevVenda = previsao(PrevisaoPedidos, "S");
    auto prevCompra = previsao(PrevisaoCompras, "E");
    auto prevContrato = previsao(PrevisaoContratos, "C");

    // Runs only after every source has added its columns.
    CriaEstrutura();

    // Links of deductions and additions, read once for the movement sources.
    std::unique_ptr<TKxDataSet> vinculos;
    // Link preferences are read only when splitting; only movement sources get them.
    if (e.SepararDeducoesAcrescimos)
        vinculos = Abre(TfinPreferencia::SqlApropriacoesPreferencia(PreferenciaDaSessao(), e.PlanoAprop));
    const bool separar = e.SepararDeducoesAcrescimos;

    auto naoConciliados = [&](TKxDataSet* nc, TKxDataSet* ncp, TKxDataSet* nca, const QString& rotulo,
                              const QString& codigo, const QString& tipo) {
        if (!nc)
            return;
        // Mode 0 posts every unreconciled movement under one fixed code and label; mode 1, or any
        // mode by movement date, posts them under their own appropriation; mode 3 adds the NCP and
        // NCA sources; any other mode posts nothing.
        if (modo == 0 || modo == 1 || e.PorDataMovimento) {
            if (modo == 0)
                LancaMovimentos(nc, false, vinculos.get(), separar, rotulo, codigo, tipo);
            else
                LancaMovimentos(nc, false, vinculos.get(), separar, {}, {}, tipo);
        } else if (modo == 3) {
            LancaMovimentos(nc, false, vinculos.get(), separar, {}, {}, tipo);
            if (ncp)
                LancaMovimentos(ncp, false, vinculos.get(), separar, {}, {}, tipo);
            if (nca)
                LancaMovimentos(nca, false, vinculos.get(), separar, {}, {}, tipo);
        }
    };
    LancaMovimentos(credito.get(), false, vinculos.get(), separar, {}, {}, QStringLiteral("B"));
    naoConciliados(ncCred.get(), ncpCred.get(), ncaCred.get(), QStringLiteral("ENTRADAS NÃO CONCILIADAS"),
                   QStringLiteral("EEEEEEE"), QStringLiteral("B"));
    LancaMovimentos(debito.get(), false, vinculos.get(), separar, {}, {}, QStringLiteral("D"));
    naoConciliados(ncDeb.get(), ncpDeb.get(), ncaDeb.get(), QStringLiteral("SAÍDAS NÃO CONCILIADAS"),
                   QStringLiteral("SSSSSSS"), QStringLiteral("D"));
    if (rec)
        LancaMovimentos(rec.get(), true, nullptr, separar, {}, {}, QStringLiteral("B"));
    if (pag)
        LancaMovimentos(pag.get(), true, nullptr, separar, {}, {}, QStringLiteral("D"));
    if (recVencidos)
        LancaMovimentos(recVencidos.get(), true, nullptr, separar, {}, {}, QStringLiteral("B"));
    if (pagVencidos)
        LancaMovimentos(pagVencidos.get(), true, nullptr, separar, {}, {}, QStringLiteral("D"));
    // Forecasts are never split and always post under their fixed codes.
    if (prevCompra)
        LancaMovimentos(prevCompra.get(), false, nullptr, false, QStringLiteral("PREVISÃO PEDIDOS DE COMPRA"),
                        QStringLiteral("CCCCCCC"), QStringLiteral("D"));
    if (prevVenda)
        LancaMovimentos(prevVenda.get(), false, nullptr, false, QStringLiteral("PREVISÃO PEDIDOS DE VENDA"),
                        QStringLiteral("VVVVVVV"), QStringLiteral("B"));
    if (prevContrato)
        LancaMovimentos(prevContrato.get(), false, nullptr, false, QStringLiteral("PREVISÃO CONTRATOS DE SERVIÇOS"),
                        QStringLiteral("MMMMMMM"), QStringLiteral("B"));

    // Order matters: GeraSaldos reads GeraTotais' rows, GeraGruposSuperiores skips the rows
    // GeraGrupos adds, and the filter is applied last so it sees every row.
    GeraTotais();
    double saldoContas = 0;
    if (!e.SaldoZerado && !e.SaldoInformadoManual)
        saldoContas = TMovCtaDAO::SaldoContas(m_contas, e.SaldoConciliado, m_menorData).ToDouble();
    GeraSaldos(e.SaldoZerado, e.SaldoInformadoManual, e.SaldoInformado, e.PercInadimplencia, saldoContas);
    GeraGrupos();
    GeraGruposSuperiores();
    AplicaAgrupamento(e.Agrupamento);
}
