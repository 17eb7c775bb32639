/*
 * Exercises the code-table parser and the layout definition of TKxFormatText end to end.
 * FillDefinition fills the InfoGeral and Colunas datasets through SetRow, by field position.
 * GetDefinicao turns both into marked text and SetDefinicao reads that text back. AplicaDefinicao
 * turns the rows into settings, named line layouts and code tables, firing OnTabelasCarregadas and
 * OnDefinicaoAplicada. An applied layout is written with CriaArquivo, GravaRegistro and
 * FechaArquivo and read with AbreArquivo, LeRegistro and FechaLeitura, in that order. Values past
 * the limits must raise an EKxError refusal that names the field, before any setting or layout
 * changes.
 */
#include "kxcodetables.h"
#include "kxformattext.h"

#include "kxclientdataset.h"
#include "kxdatapacket.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxvalues.h"
#include "testdatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

// Format as the parser reads it: '#NAME' opens a table and is upper-cased, 'code = description'
// adds an entry, '@RULE' tags after the description put the code in rules, and '//' starts a
// comment. The expectations below show that lines before the first table, lines without '=' and
// lines without a code add nothing. '#B = #A' makes #B an alias of #A.
const char* const kTabelas = R"(00 = antes de qualquer tabela
// tabelas do layout
#TITULO_MOVTO_TIPO
01 = Crédito em conta @MOVTO_INCLUSAO
02 = Débito @MOVTO_INCLUSAO // comentário depois do código
   // só comentário
sem sinal de igual
 = sem código

#a
10 = Dez @R
1 = Um @r
#B = #A
20 = Vinte @R, @OUTRA
12345678901 = Código longo
)";

TEST(CodeTables, EntriesRulesAndAliases)
{
    TKxCodeTables t;
    t.Carrega(QString::fromUtf8(kTabelas));
    // Tables come back in declaration order. '#a' comes back as '#A', and the '00' line before any
    // table makes no table.
    EXPECT_EQ(t.NomesTabelas(), QStringList({QStringLiteral("#TITULO_MOVTO_TIPO"), QStringLiteral("#A"), QStringLiteral("#B")}));
    // Each entry reads 'COD_<code>=<description>', with the rule tags and the trailing comment
    // stripped from the description.
    EXPECT_EQ(t.EntradasTabela(QStringLiteral("#TITULO_MOVTO_TIPO")),
              QStringList({QStringLiteral("COD_01=Crédito em conta"), QStringLiteral("COD_02=Débito")}));
    // A rule's value is its tables, then a '|', then its codes, each list comma-separated.
    EXPECT_EQ(t.ValorRegra(QStringLiteral("@MOVTO_INCLUSAO")), QStringLiteral("#TITULO_MOVTO_TIPO|01,02"));
    // Table names match regardless of case; an unknown code or an unknown table gives an empty
    // string.
    EXPECT_EQ(t.DescricaoCodigo(QStringLiteral("#titulo_movto_tipo"), QStringLiteral("01")), QStringLiteral("Crédito em conta"));
    EXPECT_EQ(t.DescricaoCodigo(QStringLiteral("#TITULO_MOVTO_TIPO"), QStringLiteral("03")), QString());
    EXPECT_EQ(t.DescricaoCodigo(QStringLiteral("#NAO_HA"), QStringLiteral("01")), QString());

    // "1" is already inside "10": not appended, and still found in the rule.
    // The alias joined the rule that listed its table, and its codes are the same list.
    EXPECT_EQ(t.ValorRegra(QStringLiteral("@R")), QStringLiteral("#B,#A|10,20"));
    // @OUTRA is tagged only on #B's entry, so it holds #B and code 20 alone.
    EXPECT_EQ(t.ValorRegra(QStringLiteral("@OUTRA")), QStringLiteral("#B|20"));
    // The code is trimmed before the lookup. Rule names ignore case, so '@r' reaches the same rule
    // as '@R'.
    EXPECT_TRUE(t.CodigoNaRegra(QStringLiteral("@R"), QStringLiteral(" 1 ")));
    EXPECT_TRUE(t.CodigoNaRegra(QStringLiteral("@r"), QStringLiteral("20")));
    // A code that is blank after trimming is never in a rule, and no code is in a rule that does
    // not exist.
    EXPECT_FALSE(t.CodigoNaRegra(QStringLiteral("@R"), QStringLiteral("  ")));
    EXPECT_FALSE(t.CodigoNaRegra(QStringLiteral("@NAO_HA"), QStringLiteral("10")));
    // The alias shares entries both ways: #A finds 20, listed under #B, and #B finds 10, listed
    // under #A.
    EXPECT_EQ(t.DescricaoCodigo(QStringLiteral("#A"), QStringLiteral("20")), QStringLiteral("Vinte"));
    EXPECT_EQ(t.DescricaoCodigo(QStringLiteral("#B"), QStringLiteral("10")), QStringLiteral("Dez"));
    // ExisteTabela also trims the name and ignores case.
    EXPECT_TRUE(t.ExisteTabela(QStringLiteral(" #b ")));
    EXPECT_FALSE(t.ExisteTabela(QStringLiteral("#C")));

    // ItensTabela joins 'code - description' pairs with CRLF; ChavesTabela joins the codes alone.
    EXPECT_EQ(t.ItensTabela(QStringLiteral("#TITULO_MOVTO_TIPO")), QStringLiteral("01 - Crédito em conta\r\n02 - Débito"));
    EXPECT_EQ(t.ChavesTabela(QStringLiteral("#TITULO_MOVTO_TIPO")), QStringLiteral("01\r\n02"));
    // Codes are cut to ten characters: '12345678901' is listed as '1234567890'.
    EXPECT_TRUE(t.ItensTabela(QStringLiteral("#A")).endsWith(QStringLiteral("\r\n1234567890 - Código longo")));
    EXPECT_EQ(t.ItensTabela(QStringLiteral("#C")), QString());

    // Loading again starts over.
    t.Carrega(QStringLiteral("#X\n1 = um"));
    // The second text has no '@' tag, so nothing from the first load survives.
    EXPECT_FALSE(t.ExisteTabela(QStringLiteral("#A")));
    EXPECT_TRUE(t.Regras().isEmpty());
}

TEST(CodeTables, TableNamesAreWholeItemsOfARule)
{
    TKxCodeTables t;
    t.Carrega(QStringLiteral("#OCORRENCIA1\n01 = a @R\n#OCORRENCIA\n02 = b @R\n"));
    // #OCORRENCIA is a prefix of #OCORRENCIA1, yet it still joins the rule. The table that joins
    // later comes first in the table list while codes are appended, which is also why @R above
    // reads '#B,#A'.
    EXPECT_EQ(t.ValorRegra(QStringLiteral("@R")), QStringLiteral("#OCORRENCIA,#OCORRENCIA1|01,02"));
}

TEST(CodeTables, LongDescriptionAndRulesAreCut)
{
    TKxCodeTables t;
    t.Carrega(QStringLiteral("#T\n1 = ") + QString(250, u'x') + QStringLiteral(" @A"));
    // A 250-character description is cut to 200, and the @A tag after it is still read.
    EXPECT_EQ(t.DescricaoCodigo(QStringLiteral("#T"), QStringLiteral("1")).size(), 200);
    EXPECT_EQ(t.ValorRegra(QStringLiteral("@A")), QStringLiteral("#T|1"));
}

// --- definitions

void SetRow(TKxClientDataSet* ds, const QVariantList& values)
{
    ds->Append();
    // Fields are set by position in the dataset's field order. An invalid QVariant skips that
    // position and leaves the field as Append left it.
    for (int i = 0; i < values.size(); ++i)
        if (values.at(i).isValid())
            ds->Fields(i)->SetValue(values.at(i));
    ds->Post();
}

// Code tables stored in the last InfoGeral field; AplicaDefinicao loads them.
const char* const kTabelasLayout = "#TIPO\n2 = Detalhe @DETALHE\n10 = Header\n#MOTIVO\n01 = Pago @PAGO\n";

// A small layout: header "10" and detail "2", as the layout editor leaves it.
void FillDefinition(TKxFormatText& e)
{
    // The positions used, as the applied settings confirm, are: 0 description, 6 line length 32, 7
    // file-name format, 8 time format, 9 decimal separator, 10 zeros-on-the-left flag '1', 11
    // extension, 12 date format and 14 code tables.
    SetRow(e.InfoGeral(), {QStringLiteral("Cobrança Teste"), QStringLiteral("1.0"),
                           QVariant::fromValue(TKxTimeStamp(QDateTime(QDate(2026, 1, 15), QTime(9, 30)))), 3,
                           QStringLiteral("E"), 237, 32, QStringLiteral("CBDDMMSS"), QStringLiteral("HHMM"),
                           QStringLiteral("V"), QStringLiteral("1"), QStringLiteral("REM"), QStringLiteral("DDMMAAAA"),
                           QStringLiteral("10 - Header\r\n2 - Detalhe"), QString::fromLatin1(kTabelasLayout)});
    TKxClientDataSet* c = e.Colunas();
    // Linha, Descricao, Inicio, Fim, Tamanho, Formato, Conteudo, Decimal
    SetRow(c, {QStringLiteral("2"), QStringLiteral("Tipo"), 1, 1, 1, QStringLiteral("C"), QStringLiteral("#TIPO"), 0});
    SetRow(c, {QStringLiteral("2"), QStringLiteral("Vencimento"), 2, 9, 8, QStringLiteral("D"), QStringLiteral("#DATA_VENC"), 0});
    // Spaces around the name and the default are trimmed, giving '#VALOR' with default '0'.
    SetRow(c, {QStringLiteral("2"), QStringLiteral("Valor"), 10, 22, 13, QStringLiteral("N"), QStringLiteral(" #VALOR | 0 "), 2});
    SetRow(c, {QStringLiteral("2"), QStringLiteral("Motivo"), 23, 24, 2, QStringLiteral("C"), QStringLiteral("#MOTIVO"), 0});
    SetRow(c, {QStringLiteral("2"), QStringLiteral("Hora"), 25, 30, 6, QStringLiteral("H"), QStringLiteral("#HORA"), 0});
    SetRow(c, {QStringLiteral("10"), QStringLiteral("Tipo"), 1, 2, 2, QStringLiteral("C"), QStringLiteral("10"), 0});
    SetRow(c, {QStringLiteral("10"), QStringLiteral("Nome"), 3, 22, 20, QStringLiteral("C"), QStringLiteral("#NOME|Sem nome"), 0});
    SetRow(c, {QStringLiteral("10"), QStringLiteral("Nome de novo"), 23, 30, 8, QStringLiteral("C"), QStringLiteral("#NOME|Outro"), 0});
    SetRow(c, {QStringLiteral("10"), QStringLiteral("Fixo"), 31, 32, 2, QStringLiteral("N"), QStringLiteral("7"), 0});
}

QString Packet(TKxClientDataSet* ds)
{
    // Renders a dataset's contents as packet text, so that two datasets compare as strings.
    return TKxDataPacket::SaveToText(ds);
}

TEST(LayoutDefinition, TextReadBackGivesTheSameTables)
{
    TKxFormatText a;
    FillDefinition(a);
    const QString texto = a.GetDefinicao();
    EXPECT_TRUE(texto.startsWith(QStringLiteral("[#START_INFOGERAL#]")));
    EXPECT_TRUE(texto.endsWith(QStringLiteral("[#END_LINE#]")));

    TKxFormatText b;
    b.SetDefinicao(texto);
    EXPECT_EQ(Packet(b.InfoGeral()), Packet(a.InfoGeral()));
    EXPECT_EQ(Packet(b.Colunas()), Packet(a.Colunas()));
    // Reading the text back and writing it again reproduces it exactly, and all nine column rows
    // return.
    EXPECT_EQ(b.GetDefinicao(), texto);
    EXPECT_EQ(b.Colunas()->RecordCount(), 9);
}

TEST(LayoutDefinition, SavingAFilteredColumnTableKeepsEveryLine)
{
    TKxFormatText a;
    FillDefinition(a);
    a.Colunas()->SetFilter(QStringLiteral("Linha = '2'"));
    a.Colunas()->SetFiltered(true);
    ASSERT_EQ(a.Colunas()->RecordCount(), 5);
    TKxFormatText b;
    b.SetDefinicao(a.GetDefinicao());
    // GetDefinicao wrote all nine rows, and it leaves the filter and the visible count as they
    // were.
    EXPECT_EQ(b.Colunas()->RecordCount(), 9);
    EXPECT_TRUE(a.Colunas()->Filtered());
    EXPECT_EQ(a.Colunas()->RecordCount(), 5);
}

TEST(LayoutDefinition, AppliedBuildsSettingsLayoutsAndCodeTables)
{
    TKxFormatText e;
    FillDefinition(e);
    int tabelas = 0, aplicada = 0;
    // Each callback receives the object itself and runs once per AplicaDefinicao.
    e.OnTabelasCarregadas = [&](TKxFormatText* s) { EXPECT_EQ(s, &e); ++tabelas; };
    e.OnDefinicaoAplicada = [&](TKxFormatText* s) { EXPECT_EQ(s, &e); ++aplicada; };
    e.AplicaDefinicao();
    EXPECT_EQ(tabelas, 1);
    EXPECT_EQ(aplicada, 1);
    EXPECT_EQ(e.TamLinha, 32);
    EXPECT_EQ(e.FormatoData, QStringLiteral("DDMMAAAA"));
    EXPECT_EQ(e.FormatoHora, QStringLiteral("HHMM"));
    EXPECT_EQ(e.FormatoNomArq, QStringLiteral("CBDDMMSS"));
    EXPECT_EQ(e.ExtArq, QStringLiteral("REM"));
    EXPECT_EQ(e.SeparadorDecimal, QStringLiteral("V"));
    EXPECT_TRUE(e.ZerosEsquerda);
    // The code tables were loaded from InfoGeral, so the object answers code lookups directly.
    EXPECT_EQ(e.DescricaoCodigo(QStringLiteral("#MOTIVO"), QStringLiteral("01")), QStringLiteral("Pago"));

    // Line names in text order: "10" before "2".
    ASSERT_EQ(e.RegistroCount(), 2);
    EXPECT_EQ(e.GetRegistro(0)->Nome(), QStringLiteral("10"));
    EXPECT_EQ(e.GetRegistro(1)->Nome(), QStringLiteral("2"));

    TKxColFormatList* h = e.Registro(QStringLiteral("10"));
    // Three columns: the constant keyed '1', one merged #NOME column and the constant keyed '31'.
    ASSERT_EQ(h->Count(), 3);
    TKxColFormat* nome = h->ColByName(QStringLiteral("#NOME"));
    EXPECT_EQ(nome->Inicio, 23);  // the later row's positions win
    EXPECT_EQ(nome->Fim, 30);
    EXPECT_EQ(nome->Padrao, QVariant(QStringLiteral("Outro")));
    // The default is kept in Padrao; the value itself stays null.
    EXPECT_TRUE(nome->Value().isNull());
    TKxColFormat* fixo = h->ColByName(QStringLiteral("31"));
    EXPECT_EQ(fixo->AsString(), QStringLiteral("7"));
    EXPECT_EQ(fixo->Formato, QStringLiteral("N"));
    EXPECT_EQ(h->ColByName(QStringLiteral("1"))->AsString(), QStringLiteral("10"));

    TKxColFormatList* d = e.Registro(QStringLiteral("2"));
    EXPECT_EQ(d->ColByName(QStringLiteral("#VALOR"))->Decimal, 2);
    EXPECT_EQ(d->ColByName(QStringLiteral("#VALOR"))->Padrao, QVariant(QStringLiteral("0")));
    // Without a '|' in Conteudo, no default is set.
    EXPECT_TRUE(d->ColByName(QStringLiteral("#DATA_VENC"))->Padrao.isNull());

    // Written through the applied layout.
    QTemporaryDir dir;
    e.Diretorio = dir.path();
    e.NomeArquivo = QStringLiteral("def.rem");
    e.CriaArquivo();
    h->ResetConstantes();
    // The header's values are never set here; the unset #NOME is written from its default.
    e.GravaRegistro(QStringLiteral("10"));
    d->ResetConstantes();
    d->ColByName(QStringLiteral("#TIPO"))->SetAsString(QStringLiteral("2"));
    d->ColByName(QStringLiteral("#DATA_VENC"))->SetAsDateTime(QDate(2026, 2, 28));
    // 123456 as currency is 12,3456, as the read-back comment below shows. The two-decimal column
    // writes it as '12,35'.
    d->ColByName(QStringLiteral("#VALOR"))->SetAsCurrency(123456);
    d->ColByName(QStringLiteral("#MOTIVO"))->SetAsString(QStringLiteral("01"));
    d->ColByName(QStringLiteral("#HORA"))->SetValue(QTime(7, 5));
    e.GravaRegistro(QStringLiteral("2"));
    e.FechaArquivo();
    QFile f(dir.filePath(QStringLiteral("def.rem")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The header line is '10', then twenty blanks for positions 3-22 where no column remains, then
    // 'OUTRO' (the default upper-cased and padded to 8), then the constant 7 zero-filled to '07',
    // for 32 positions in all. The detail line is '2', then 28022026 in the DDMMAAAA format, then
    // '0000000012,35' zero-filled to 13, then '01', then the time, then blanks for positions
    // 31-32.
    EXPECT_EQ(f.readAll(), QByteArray("10                    OUTRO   07\r\n"
                                      "2280220260000000012,3501070500  \r\n"));
    f.close();

    // Read back: recognised by the type column, checked against the rules.
    e.AbreArquivo();
    EXPECT_EQ(e.LeRegistro(QStringLiteral("#TIPO")), QString());  // the header has no #TIPO column
    EXPECT_EQ(e.LeRegistro(QStringLiteral("#TIPO")), QStringLiteral("2"));
    e.FechaLeitura();
    EXPECT_EQ(d->ColByName(QStringLiteral("#VALOR"))->AsCurrency(), 123500);  // 12,3456 rounded
    // RegistroNaRegra checks layout '2''s current values. @PAGO is '#MOTIVO|01' and #MOTIVO holds
    // '01'; @DETALHE matches because #TIPO holds '2'.
    EXPECT_TRUE(e.RegistroNaRegra(QStringLiteral("@PAGO"), QStringLiteral("2")));
    EXPECT_TRUE(e.RegistroNaRegra(QStringLiteral("@DETALHE"), QStringLiteral("2")));
    // The result is false when the layout lacks the rule's column, when the rule is unknown and
    // when the layout name is unknown.
    EXPECT_FALSE(e.RegistroNaRegra(QStringLiteral("@PAGO"), QStringLiteral("10")));
    EXPECT_FALSE(e.RegistroNaRegra(QStringLiteral("@NAO_HA"), QStringLiteral("2")));
    EXPECT_FALSE(e.RegistroNaRegra(QStringLiteral("@PAGO"), QStringLiteral("99")));
    d->ColByName(QStringLiteral("#MOTIVO"))->SetAsString(QStringLiteral("1"));
    EXPECT_FALSE(e.RegistroNaRegra(QStringLiteral("@PAGO"), QStringLiteral("2")));  // whole codes only

    // Applying again updates the same layouts by name.
    e.AplicaDefinicao();
    // Layouts and columns are matched by name, not added again.
    EXPECT_EQ(e.RegistroCount(), 2);
    EXPECT_EQ(e.Registro(QStringLiteral("10"))->Count(), 3);
}

TEST(LayoutDefinition, DateOrTimeColumnTooShortIsRefusedWhenApplied)
{
    struct Case {
        const char* formato;
        const char* formatoData;
        const char* formatoHora;
        int tamanho;
        bool aceito;
    };
    // A D column must be at least as wide as FormatoData, and an H column at least as wide as
    // FormatoHora. 'AAAAMMDD' needs 8, so a width of 6 is refused, while 'DDMMAA' fits in 6;
    // 'HHMM' needs 4, so 3 is refused.
    const Case cases[] = {
        {"D", "DD/MM/AAAA", "HHMM", 10, true},
        {"D", "DD/MM/AAAA", "HHMM", 8, false},
        {"D", "DDMMAA", "HHMM", 6, true},
        {"D", "AAAAMMDD", "HHMM", 6, false},
        {"H", "DDMMAA", "HH:MM:SS", 8, true},
        {"H", "DDMMAA", "HH:MM:SS", 6, false},
        {"H", "DDMMAA", "HHMM", 3, false},
    };
    for (const Case& c : cases) {
        TKxFormatText e;
        // Only the line length 40, the time format, the zeros flag and the date format are set, at
        // positions 6, 8, 10 and 12.
        SetRow(e.InfoGeral(), {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), 40, QVariant(),
                               QString::fromLatin1(c.formatoHora), QVariant(), QStringLiteral("1"), QVariant(),
                               QString::fromLatin1(c.formatoData)});
        // Starting at 5 and ending at 4 + tamanho, the column is exactly tamanho wide.
        SetRow(e.Colunas(), {QStringLiteral("1"), QVariant(), 5, 4 + c.tamanho, c.tamanho,
                             QString::fromLatin1(c.formato), QStringLiteral("#CAMPO"), 0});
        if (c.aceito) {
            EXPECT_NO_THROW(e.AplicaDefinicao()) << c.formatoData << " " << c.formatoHora << " " << c.tamanho;
            continue;
        }
        try {
            e.AplicaDefinicao();
            ADD_FAILURE() << c.formatoData << " " << c.formatoHora << " " << c.tamanho;
        } catch (const EKxError& err) {
            EXPECT_TRUE(err.IsRefusal());
            EXPECT_TRUE(err.Message().contains(QStringLiteral("#CAMPO"))) << err.what();
            // A refusal leaves no layouts and keeps the line length at 400, as on a fresh object,
            // not the 40 from InfoGeral.
            EXPECT_EQ(e.RegistroCount(), 0);  // nothing applied
            EXPECT_EQ(e.TamLinha, 400);
        }
    }
}

// Definitions are stored text: a huge position, line length or number of
// decimals used to take minutes and gigabytes once applied. Each is refused
// naming the field, before anything changes.
TEST(LayoutDefinition, PositionsLineLengthAndDecimalsPastTheLimitsAreRefused)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        int tamLinha, inicio, fim, decimal;
        const char* campo;  // the field named in the refusal; nullptr when applied
    };
    // The accepted cases keep the line length, Inicio and Fim at 99999 or below and Decimal at 18
    // or below, zero included. 100000, 19 and every negative value tried here are refused.
    const Case cases[] = {
        {99999, 99990, 99999, 18, nullptr},
        {0, 0, 0, 0, nullptr},
        {2000000000, 1, 10, 2, "TamLinha"},
        {100000, 1, 10, 2, "TamLinha"},
        {-1, 1, 10, 2, "TamLinha"},
        {400, 1, kMax, 2, "Fim"},
        {400, 1, 100000, 2, "Fim"},
        {400, 1, -1, 2, "Fim"},
        {400, kMin, 10, 2, "Inicio"},
        {400, 100000, 100005, 2, "Inicio"},
        {400, 1, 10, kMax, "Decimal"},
        {400, 1, 10, 19, "Decimal"},
        {400, 1, 10, -1, "Decimal"},
    };
    for (const Case& c : cases) {
        TKxFormatText e;
        SetRow(e.InfoGeral(), {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), c.tamLinha});
        // Tamanho is left unset; only Inicio, Fim and Decimal vary, with the format fixed at N.
        SetRow(e.Colunas(), {QStringLiteral("1"), QVariant(), c.inicio, c.fim, QVariant(), QStringLiteral("N"),
                             QStringLiteral("#VALOR"), c.decimal});
        if (!c.campo) {
            EXPECT_NO_THROW(e.AplicaDefinicao()) << c.tamLinha << " " << c.inicio << " " << c.fim << " " << c.decimal;
            EXPECT_EQ(e.TamLinha, c.tamLinha);
            continue;
        }
        try {
            e.AplicaDefinicao();
            ADD_FAILURE() << c.campo << ": aplicada";
        } catch (const EKxError& err) {
            EXPECT_TRUE(err.IsRefusal()) << err.what();
            // The message names the field in the form 'campo <name> '.
            EXPECT_TRUE(err.Message().contains(QStringLiteral("campo %1 ").arg(QLatin1String(c.campo)))) << err.what();
            EXPECT_EQ(e.RegistroCount(), 0) << c.campo;
            EXPECT_EQ(e.TamLinha, 400) << c.campo;
        }
    }
}

// A stored definition may declare its integers as 64-bit ones.
TEST(LayoutDefinition, PositionBeyondThirtyTwoBitsIsRefused)
{
    // Inicio and Fim are declared 'i8', and Fim's value does not fit in 32 bits.
    const QString colunas = QStringLiteral(
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"Linha\" fieldtype=\"string\" WIDTH=\"5\"/><FIELD attrname=\"Conteudo\" fieldtype=\"string\" WIDTH=\"20\"/>"
        "<FIELD attrname=\"Inicio\" fieldtype=\"i8\"/><FIELD attrname=\"Fim\" fieldtype=\"i8\"/>"
        "</FIELDS><PARAMS/></METADATA><ROWDATA>"
        "<ROW Linha=\"1\" Conteudo=\"#X\" Inicio=\"1\" Fim=\"4294967306\"/>"
        "</ROWDATA></DATAPACKET>");
    TKxFormatText e;
    // The text has only a column section and no InfoGeral section.
    e.SetDefinicao(QStringLiteral("[#START_LINE#]") + colunas + QStringLiteral("[#END_LINE#]"));
    try {
        e.AplicaDefinicao();
        ADD_FAILURE() << "aplicada";
    } catch (const EKxError& err) {
        // The refusal quotes the field, the column content, the line and the full value.
        EXPECT_TRUE(err.Message().contains(QStringLiteral("campo Fim da coluna \"#X\" da linha 1 vale 4294967306")))
            << err.what();
    }
}

// Columns and lines built in code meet the same limits when written, and a
// start at the smallest integer counts as the first position.
TEST(LayoutLimits, ColumnsAndLinesPastTheLimitsAreNeverBuilt)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        const char* label;
        int inicio, fim, decimal;
        const char* trecho;  // part of the refusal; nullptr when written
    };
    // A column from kMin to kMin + 4 is five positions wide and is written at the first position.
    // From kMin to 5 it is far wider and passes position 99999.
    const Case cases[] = {
        {"fim no maior inteiro", 1, kMax, 0, "passa da posição 99999"},
        {"início além do limite", 100000, 100001, 0, "passa da posição 99999"},
        {"início no menor inteiro, largura enorme", kMin, 5, 0, "passa da posição 99999"},
        {"decimais demais", 1, 10, kMax, "tem 2147483647 casas decimais"},
        {"início no menor inteiro", kMin, kMin + 4, 0, nullptr},
    };
    for (const Case& c : cases) {
        TKxFormatText e;
        e.TamLinha = 8;
        TKxColFormatList* r = e.AddRegistro(QStringLiteral("1"));
        // AddCol takes these positions as given; the limits are checked when Linha builds the
        // text.
        TKxColFormat* col = r->AddCol(QStringLiteral("#VALOR"), QStringLiteral("N"), c.inicio, c.fim);
        col->Decimal = c.decimal;
        col->SetAsInteger(42);
        if (!c.trecho) {
            // 42 is zero-filled to the five positions and followed by blanks up to TamLinha 8.
            // LeLinha reads the same positions back.
            EXPECT_EQ(r->Linha(), QStringLiteral("00042   ")) << c.label;
            r->LeLinha(QStringLiteral("00077   "));
            EXPECT_EQ(col->AsInteger(), 77) << c.label;
            continue;
        }
        try {
            r->Linha();
            ADD_FAILURE() << c.label << ": escrita";
        } catch (const EKxError& err) {
            EXPECT_TRUE(err.IsRefusal()) << c.label;
            EXPECT_TRUE(err.Message().contains(QStringLiteral("#VALOR"))) << err.what();
            EXPECT_TRUE(err.Message().contains(QString::fromUtf8(c.trecho))) << err.what();
        }
    }

    TKxFormatText e;
    e.AddRegistro(QStringLiteral("1"))->AddCol(QStringLiteral("A"), QStringLiteral("C"), 1, 1);
    // The line length is set directly, so the check in AplicaDefinicao never runs; CriaArquivo
    // still succeeds with it.
    e.TamLinha = 2000000000;
    QTemporaryDir dir;
    e.Diretorio = dir.path();
    e.NomeArquivo = QStringLiteral("largo.txt");
    e.CriaArquivo();
    // A single write, a list write and building the line text each refuse the length, and the
    // message quotes it.
    for (const auto& grava : {std::function<void()>([&e]() { e.GravaRegistro(QStringLiteral("1")); }),
                              std::function<void()>([&e]() { e.GravaRegistros({QStringLiteral("1")}); }),
                              std::function<void()>([&e]() { e.Registro(QStringLiteral("1"))->Linha(); })}) {
        try {
            grava();
            ADD_FAILURE() << "linha de 2000000000 posições";
        } catch (const EKxError& err) {
            EXPECT_TRUE(err.Message().contains(QStringLiteral("tamanho de linha 2000000000"))) << err.what();
        }
    }
    e.FechaArquivo();
}

// A number read from a file is a date only within 01/01/0001 and 31/12/9999
// (days since 30/12/1899); a 40-digit one used to go through an overflowing cast.
TEST(LayoutLimits, HugeNumberIsNotADate)
{
    TKxFormatText e;
    TKxColFormatList* r = e.AddRegistro(QStringLiteral("1"));
    TKxColFormat* numero = r->AddCol(QStringLiteral("NUMERO"), QStringLiteral("N"), 1, 40);
    // Forty nines are refused as a day count.
    numero->SetTexto(QString(40, u'9'));
    EXPECT_THROW(numero->AsDateTime(), EKxError);
    numero->SetTexto(QStringLiteral("2958466"));  // 01/01/10000
    EXPECT_THROW(numero->AsDateTime(), EKxError);
    numero->SetTexto(QStringLiteral("2958465"));
    // The last accepted day number gives 31/12/9999 at midnight.
    EXPECT_EQ(numero->AsDateTime(), QDateTime(QDate(9999, 12, 31), QTime(0, 0)));

    TKxColFormat* data = r->AddCol(QStringLiteral("DATA"), QStringLiteral("D"), 41, 50);
    // Doubles far out of range, NaN, the largest qint64 and the largest TKxDecimal all make
    // formatting the date throw.
    for (const QVariant& valor : {QVariant(1e39), QVariant(-1e39), QVariant(std::nan("")),
                                  QVariant(std::numeric_limits<qint64>::max()),
                                  QVariant::fromValue(TKxDecimal(std::numeric_limits<qint64>::max(), 0))}) {
        data->SetValue(valor);
        EXPECT_THROW(data->TextoFormatado(), EKxError) << valor.toString().toStdString();
    }
    // 45000 days after 30/12/1899 is 15/03/2023.
    data->SetValue(45000);
    EXPECT_EQ(data->AsDateTime().date(), QDate(2023, 3, 15));
}

TEST(LayoutDefinition, TextWithoutMarkersGivesEmptyTables)
{
    TKxFormatText e;
    FillDefinition(e);
    // Without both markers of a section the text yields empty tables, discarding what
    // FillDefinition put there.
    e.SetDefinicao(QStringLiteral("qualquer coisa [#START_LINE#] sem fim"));
    EXPECT_TRUE(e.InfoGeral()->IsEmpty());
    EXPECT_TRUE(e.Colunas()->IsEmpty());
    int tabelas = 0;
    e.OnTabelasCarregadas = [&](TKxFormatText*) { ++tabelas; };
    // Applying the empty tables still fires OnTabelasCarregadas and resets the settings: line
    // length 0 rather than 400, an empty date format and the zeros flag off.
    e.AplicaDefinicao();
    EXPECT_EQ(tabelas, 1);
    EXPECT_EQ(e.TamLinha, 0);
    EXPECT_TRUE(e.FormatoData.isEmpty());
    EXPECT_FALSE(e.ZerosEsquerda);
    EXPECT_EQ(e.RegistroCount(), 0);

    // The markers are present but the content is not a valid packet, so SetDefinicao throws.
    EXPECT_THROW(e.SetDefinicao(QStringLiteral("[#START_INFOGERAL#]<nada/>[#END_INFOGERAL#]")), EKxError);
}

TEST(LayoutDefinition, OverlapCheckWalksTheVisibleRows)
{
    TKxFormatText e;
    FillDefinition(e);
    TKxClientDataSet* c = e.Colunas();
    c->SetFilter(QStringLiteral("Linha = '2'"));
    c->SetFiltered(true);
    // ValidaSobreposicao walks the five visible rows and puts the cursor back on record 3.
    c->SetRecNo(3);
    EXPECT_TRUE(e.ValidaSobreposicao());
    EXPECT_EQ(c->RecNo(), 3);

    // Positions 22-23 overlap Valor (10-22) and Motivo (23-24). Linha '2' keeps the new row
    // visible under the filter.
    SetRow(c, {QStringLiteral("2"), QStringLiteral("Sobreposta"), 22, 23, 2, QStringLiteral("C"), QStringLiteral("X"), 0});
    c->First();
    // VerificaSobreposicao, unlike ValidaSobreposicao, leaves the cursor on the row where it found
    // the overlap.
    EXPECT_FALSE(e.VerificaSobreposicao());
    EXPECT_EQ(c->FieldByName(QStringLiteral("Inicio"))->AsInteger(), 22);  // left on the offending row
}

TEST(LayoutDefinition, StoredInTheDatabaseReadAndApplied)
{
    TKxTestDatabase db;
    TKxFormatText origem;
    FillDefinition(origem);
    {
        // The inserting query lives only in this block, after it has posted the row and called
        // ApplyChanges.
        std::unique_ptr<TKxDataSet> q(TKxDataSet::CreateQuery(QStringLiteral("select * from ALLEDILAYOUT")));
        q->Name = QStringLiteral("qEDILayout");
        q->Open();
        q->Append();
        q->FieldByName(QStringLiteral("PK_EDILAYOUT"))->SetAsInteger(5);
        q->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("Cobrança Teste"));
        q->FieldByName(QStringLiteral("FK_EDITIPO"))->SetAsInteger(3);
        q->FieldByName(QStringLiteral("EDILAYOUT"))->SetAsString(origem.GetDefinicao());
        q->Post();
        q->ApplyChanges();
    }
    std::unique_ptr<TKxDataSet> q(
        TKxDataSet::CreateQuery(QStringLiteral("select * from ALLEDILAYOUT where PK_EDILAYOUT = :PK_EDILAYOUT")));
    q->SetParamByName(QStringLiteral("PK_EDILAYOUT"), 5);
    q->Open();
    ASSERT_EQ(q->RecordCount(), 1);
    TKxFormatText e;
    // The definition text read from EDILAYOUT is applied like one built in memory.
    e.SetDefinicao(q->FieldByName(QStringLiteral("EDILAYOUT"))->AsString());
    e.AplicaDefinicao();
    EXPECT_EQ(e.RegistroCount(), 2);
    EXPECT_EQ(e.TamLinha, 32);
    EXPECT_EQ(e.InfoGeral()->FieldByName(QStringLiteral("Descricao"))->AsString(), QStringLiteral("Cobrança Teste"));
    // Codes come back in the order they appear in the tables, '2' before '10', not sorted;
    // ListaCodigos gives the codes alone.
    EXPECT_EQ(e.ItensTabela(QStringLiteral("#TIPO")), QStringLiteral("2 - Detalhe\r\n10 - Header"));
    EXPECT_EQ(e.ListaCodigos(QStringLiteral("#TIPO")), QStringLiteral("2\r\n10"));
    EXPECT_TRUE(e.CodigoNaRegra(QStringLiteral("@DETALHE"), QStringLiteral("2")));
}

} // namespace
