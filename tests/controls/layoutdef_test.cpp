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

#include <memory>

namespace {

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
    EXPECT_EQ(t.NomesTabelas(), QStringList({QStringLiteral("#TITULO_MOVTO_TIPO"), QStringLiteral("#A"), QStringLiteral("#B")}));
    EXPECT_EQ(t.EntradasTabela(QStringLiteral("#TITULO_MOVTO_TIPO")),
              QStringList({QStringLiteral("COD_01=Crédito em conta"), QStringLiteral("COD_02=Débito")}));
    EXPECT_EQ(t.ValorRegra(QStringLiteral("@MOVTO_INCLUSAO")), QStringLiteral("#TITULO_MOVTO_TIPO|01,02"));
    EXPECT_EQ(t.DescricaoCodigo(QStringLiteral("#titulo_movto_tipo"), QStringLiteral("01")), QStringLiteral("Crédito em conta"));
    EXPECT_EQ(t.DescricaoCodigo(QStringLiteral("#TITULO_MOVTO_TIPO"), QStringLiteral("03")), QString());
    EXPECT_EQ(t.DescricaoCodigo(QStringLiteral("#NAO_HA"), QStringLiteral("01")), QString());

    // "1" is already inside "10": not appended, and still found in the rule.
    // The alias joined the rule that listed its table, and its codes are the same list.
    EXPECT_EQ(t.ValorRegra(QStringLiteral("@R")), QStringLiteral("#B,#A|10,20"));
    EXPECT_EQ(t.ValorRegra(QStringLiteral("@OUTRA")), QStringLiteral("#B|20"));
    EXPECT_TRUE(t.CodigoNaRegra(QStringLiteral("@R"), QStringLiteral(" 1 ")));
    EXPECT_TRUE(t.CodigoNaRegra(QStringLiteral("@r"), QStringLiteral("20")));
    EXPECT_FALSE(t.CodigoNaRegra(QStringLiteral("@R"), QStringLiteral("  ")));
    EXPECT_FALSE(t.CodigoNaRegra(QStringLiteral("@NAO_HA"), QStringLiteral("10")));
    EXPECT_EQ(t.DescricaoCodigo(QStringLiteral("#A"), QStringLiteral("20")), QStringLiteral("Vinte"));
    EXPECT_EQ(t.DescricaoCodigo(QStringLiteral("#B"), QStringLiteral("10")), QStringLiteral("Dez"));
    EXPECT_TRUE(t.ExisteTabela(QStringLiteral(" #b ")));
    EXPECT_FALSE(t.ExisteTabela(QStringLiteral("#C")));

    EXPECT_EQ(t.ItensTabela(QStringLiteral("#TITULO_MOVTO_TIPO")), QStringLiteral("01 - Crédito em conta\r\n02 - Débito"));
    EXPECT_EQ(t.ChavesTabela(QStringLiteral("#TITULO_MOVTO_TIPO")), QStringLiteral("01\r\n02"));
    EXPECT_TRUE(t.ItensTabela(QStringLiteral("#A")).endsWith(QStringLiteral("\r\n1234567890 - Código longo")));
    EXPECT_EQ(t.ItensTabela(QStringLiteral("#C")), QString());

    // Loading again starts over.
    t.Carrega(QStringLiteral("#X\n1 = um"));
    EXPECT_FALSE(t.ExisteTabela(QStringLiteral("#A")));
    EXPECT_TRUE(t.Regras().isEmpty());
}

TEST(CodeTables, TableNamesAreWholeItemsOfARule)
{
    TKxCodeTables t;
    t.Carrega(QStringLiteral("#OCORRENCIA1\n01 = a @R\n#OCORRENCIA\n02 = b @R\n"));
    EXPECT_EQ(t.ValorRegra(QStringLiteral("@R")), QStringLiteral("#OCORRENCIA,#OCORRENCIA1|01,02"));
}

TEST(CodeTables, LongDescriptionAndRulesAreCut)
{
    TKxCodeTables t;
    t.Carrega(QStringLiteral("#T\n1 = ") + QString(250, u'x') + QStringLiteral(" @A"));
    EXPECT_EQ(t.DescricaoCodigo(QStringLiteral("#T"), QStringLiteral("1")).size(), 200);
    EXPECT_EQ(t.ValorRegra(QStringLiteral("@A")), QStringLiteral("#T|1"));
}

// --- definitions

void SetRow(TKxClientDataSet* ds, const QVariantList& values)
{
    ds->Append();
    for (int i = 0; i < values.size(); ++i)
        if (values.at(i).isValid())
            ds->Fields(i)->SetValue(values.at(i));
    ds->Post();
}

const char* const kTabelasLayout = "#TIPO\n2 = Detalhe @DETALHE\n10 = Header\n#MOTIVO\n01 = Pago @PAGO\n";

// A small layout: header "10" and detail "2", as the layout editor leaves it.
void FillDefinition(TKxFormatText& e)
{
    SetRow(e.InfoGeral(), {QStringLiteral("Cobrança Teste"), QStringLiteral("1.0"),
                           QVariant::fromValue(TKxTimeStamp(QDateTime(QDate(2026, 1, 15), QTime(9, 30)))), 3,
                           QStringLiteral("E"), 237, 32, QStringLiteral("CBDDMMSS"), QStringLiteral("HHMM"),
                           QStringLiteral("V"), QStringLiteral("1"), QStringLiteral("REM"), QStringLiteral("DDMMAAAA"),
                           QStringLiteral("10 - Header\r\n2 - Detalhe"), QString::fromLatin1(kTabelasLayout)});
    TKxClientDataSet* c = e.Colunas();
    // Linha, Descricao, Inicio, Fim, Tamanho, Formato, Conteudo, Decimal
    SetRow(c, {QStringLiteral("2"), QStringLiteral("Tipo"), 1, 1, 1, QStringLiteral("C"), QStringLiteral("#TIPO"), 0});
    SetRow(c, {QStringLiteral("2"), QStringLiteral("Vencimento"), 2, 9, 8, QStringLiteral("D"), QStringLiteral("#DATA_VENC"), 0});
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
    EXPECT_EQ(b.Colunas()->RecordCount(), 9);
    EXPECT_TRUE(a.Colunas()->Filtered());
    EXPECT_EQ(a.Colunas()->RecordCount(), 5);
}

TEST(LayoutDefinition, AppliedBuildsSettingsLayoutsAndCodeTables)
{
    TKxFormatText e;
    FillDefinition(e);
    int tabelas = 0, aplicada = 0;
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
    EXPECT_EQ(e.DescricaoCodigo(QStringLiteral("#MOTIVO"), QStringLiteral("01")), QStringLiteral("Pago"));

    // Line names in text order: "10" before "2".
    ASSERT_EQ(e.RegistroCount(), 2);
    EXPECT_EQ(e.GetRegistro(0)->Nome(), QStringLiteral("10"));
    EXPECT_EQ(e.GetRegistro(1)->Nome(), QStringLiteral("2"));

    TKxColFormatList* h = e.Registro(QStringLiteral("10"));
    ASSERT_EQ(h->Count(), 3);
    TKxColFormat* nome = h->ColByName(QStringLiteral("#NOME"));
    EXPECT_EQ(nome->Inicio, 23);  // the later row's positions win
    EXPECT_EQ(nome->Fim, 30);
    EXPECT_EQ(nome->Padrao, QVariant(QStringLiteral("Outro")));
    EXPECT_TRUE(nome->Value().isNull());
    TKxColFormat* fixo = h->ColByName(QStringLiteral("31"));
    EXPECT_EQ(fixo->AsString(), QStringLiteral("7"));
    EXPECT_EQ(fixo->Formato, QStringLiteral("N"));
    EXPECT_EQ(h->ColByName(QStringLiteral("1"))->AsString(), QStringLiteral("10"));

    TKxColFormatList* d = e.Registro(QStringLiteral("2"));
    EXPECT_EQ(d->ColByName(QStringLiteral("#VALOR"))->Decimal, 2);
    EXPECT_EQ(d->ColByName(QStringLiteral("#VALOR"))->Padrao, QVariant(QStringLiteral("0")));
    EXPECT_TRUE(d->ColByName(QStringLiteral("#DATA_VENC"))->Padrao.isNull());

    // Written through the applied layout.
    QTemporaryDir dir;
    e.Diretorio = dir.path();
    e.NomeArquivo = QStringLiteral("def.rem");
    e.CriaArquivo();
    h->ResetConstantes();
    e.GravaRegistro(QStringLiteral("10"));
    d->ResetConstantes();
    d->ColByName(QStringLiteral("#TIPO"))->SetAsString(QStringLiteral("2"));
    d->ColByName(QStringLiteral("#DATA_VENC"))->SetAsDateTime(QDate(2026, 2, 28));
    d->ColByName(QStringLiteral("#VALOR"))->SetAsCurrency(123456);
    d->ColByName(QStringLiteral("#MOTIVO"))->SetAsString(QStringLiteral("01"));
    d->ColByName(QStringLiteral("#HORA"))->SetValue(QTime(7, 5));
    e.GravaRegistro(QStringLiteral("2"));
    e.FechaArquivo();
    QFile f(dir.filePath(QStringLiteral("def.rem")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("10                    OUTRO   07\r\n"
                                      "2280220260000000012,3501070500  \r\n"));
    f.close();

    // Read back: recognised by the type column, checked against the rules.
    e.AbreArquivo();
    EXPECT_EQ(e.LeRegistro(QStringLiteral("#TIPO")), QString());  // the header has no #TIPO column
    EXPECT_EQ(e.LeRegistro(QStringLiteral("#TIPO")), QStringLiteral("2"));
    e.FechaLeitura();
    EXPECT_EQ(d->ColByName(QStringLiteral("#VALOR"))->AsCurrency(), 123500);  // 12,3456 rounded
    EXPECT_TRUE(e.RegistroNaRegra(QStringLiteral("@PAGO"), QStringLiteral("2")));
    EXPECT_TRUE(e.RegistroNaRegra(QStringLiteral("@DETALHE"), QStringLiteral("2")));
    EXPECT_FALSE(e.RegistroNaRegra(QStringLiteral("@PAGO"), QStringLiteral("10")));
    EXPECT_FALSE(e.RegistroNaRegra(QStringLiteral("@NAO_HA"), QStringLiteral("2")));
    EXPECT_FALSE(e.RegistroNaRegra(QStringLiteral("@PAGO"), QStringLiteral("99")));
    d->ColByName(QStringLiteral("#MOTIVO"))->SetAsString(QStringLiteral("1"));
    EXPECT_FALSE(e.RegistroNaRegra(QStringLiteral("@PAGO"), QStringLiteral("2")));  // whole codes only

    // Applying again updates the same layouts by name.
    e.AplicaDefinicao();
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
        SetRow(e.InfoGeral(), {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), 40, QVariant(),
                               QString::fromLatin1(c.formatoHora), QVariant(), QStringLiteral("1"), QVariant(),
                               QString::fromLatin1(c.formatoData)});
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
            EXPECT_EQ(e.RegistroCount(), 0);  // nothing applied
            EXPECT_EQ(e.TamLinha, 400);
        }
    }
}

TEST(LayoutDefinition, TextWithoutMarkersGivesEmptyTables)
{
    TKxFormatText e;
    FillDefinition(e);
    e.SetDefinicao(QStringLiteral("qualquer coisa [#START_LINE#] sem fim"));
    EXPECT_TRUE(e.InfoGeral()->IsEmpty());
    EXPECT_TRUE(e.Colunas()->IsEmpty());
    int tabelas = 0;
    e.OnTabelasCarregadas = [&](TKxFormatText*) { ++tabelas; };
    e.AplicaDefinicao();
    EXPECT_EQ(tabelas, 1);
    EXPECT_EQ(e.TamLinha, 0);
    EXPECT_TRUE(e.FormatoData.isEmpty());
    EXPECT_FALSE(e.ZerosEsquerda);
    EXPECT_EQ(e.RegistroCount(), 0);

    EXPECT_THROW(e.SetDefinicao(QStringLiteral("[#START_INFOGERAL#]<nada/>[#END_INFOGERAL#]")), EKxError);
}

TEST(LayoutDefinition, OverlapCheckWalksTheVisibleRows)
{
    TKxFormatText e;
    FillDefinition(e);
    TKxClientDataSet* c = e.Colunas();
    c->SetFilter(QStringLiteral("Linha = '2'"));
    c->SetFiltered(true);
    c->SetRecNo(3);
    EXPECT_TRUE(e.ValidaSobreposicao());
    EXPECT_EQ(c->RecNo(), 3);

    SetRow(c, {QStringLiteral("2"), QStringLiteral("Sobreposta"), 22, 23, 2, QStringLiteral("C"), QStringLiteral("X"), 0});
    c->First();
    EXPECT_FALSE(e.VerificaSobreposicao());
    EXPECT_EQ(c->FieldByName(QStringLiteral("Inicio"))->AsInteger(), 22);  // left on the offending row
}

TEST(LayoutDefinition, StoredInTheDatabaseReadAndApplied)
{
    TKxTestDatabase db;
    TKxFormatText origem;
    FillDefinition(origem);
    {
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
    e.SetDefinicao(q->FieldByName(QStringLiteral("EDILAYOUT"))->AsString());
    e.AplicaDefinicao();
    EXPECT_EQ(e.RegistroCount(), 2);
    EXPECT_EQ(e.TamLinha, 32);
    EXPECT_EQ(e.InfoGeral()->FieldByName(QStringLiteral("Descricao"))->AsString(), QStringLiteral("Cobrança Teste"));
    EXPECT_EQ(e.ItensTabela(QStringLiteral("#TIPO")), QStringLiteral("2 - Detalhe\r\n10 - Header"));
    EXPECT_EQ(e.ListaCodigos(QStringLiteral("#TIPO")), QStringLiteral("2\r\n10"));
    EXPECT_TRUE(e.CodigoNaRegra(QStringLiteral("@DETALHE"), QStringLiteral("2")));
}

} // namespace
