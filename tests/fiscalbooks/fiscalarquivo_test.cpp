// The built-in file of the release to the outside fiscal program, read back
// by the record tables: each line's length by its identifier and the fields
// at their positions.
#include "fiscalhandle.h"

#include "kxclientdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxformattext.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

TKxDecimal Dec(const char* texto)
{
    TKxDecimal d;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &d);
    return d;
}

// A field of a line by its 1-based positions.
QString Campo(const QString& linha, int de, int ate)
{
    return linha.mid(de - 1, ate - de + 1);
}

const QMap<QString, int> kTamanhos{{QStringLiteral("LCT"), 913}, {QStringLiteral("ECF"), 80},
                                   {QStringLiteral("VEN"), 40},  {QStringLiteral("CLA"), 232},
                                   {QStringLiteral("IMP"), 54},  {QStringLiteral("CAN"), 71}};

class FiscalArquivo : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MOVERSERIEPARALIBERACAOFISCAL) VALUES ('1', 'S1', '0')",
            "INSERT INTO FATSERIENOTA (PK_SERIENOTA, DESCRICAO, MOVERSERIEPARALIBERACAOFISCAL) VALUES ('2', 'S2', '1')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED) VALUES ('P1', 'PARAFUSO', 'Parafuso ç')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, FK_EMPRESAS) VALUES (5, '12', 'CC', 1)",
        });
    }

    // An outgoing note of two CFOPs (two entries), a transport note of a
    // person, a map and a cancelled note.
    void Preenche(TFiscalHandle& h)
    {
        TFiscalHandle::TLancamento a;
        a.Nlct = 1;
        a.Nf = QStringLiteral("000123");
        a.Esp = QStringLiteral("NF");
        a.Serie = QStringLiteral("1");
        a.DtEmi = a.DtEnt = QDate(2026, 3, 5);
        a.NatOp = QStringLiteral("5102");
        a.ForCli = QStringLiteral("     00042-0");
        a.ForCliCgc = QStringLiteral("33000167000101");
        a.VlNf = Dec("980.75");
        a.VlCtb = Dec("980.75");
        a.Uf = QStringLiteral("RJ");
        a.BscIcm[0] = Dec("500");
        a.PerIcm[0] = Dec("18");
        a.VlrIcm[0] = Dec("90");
        TFiscalHandle::TLancamento b = a;
        b.Nlct = 2;
        b.NatOp = QStringLiteral("6102");
        b.Serie = QStringLiteral("2");
        TFiscalHandle::TLancamento c = a;
        c.Nlct = 3;
        c.Nf = QStringLiteral("000100");
        c.Esp = QStringLiteral("CTR");
        c.ForCliCgc = QStringLiteral("111.444.777-35");
        c.LctCodSrv = QStringLiteral("1401");
        TFiscalHandle::TLancamento mapa;
        mapa.Nlct = 4;
        mapa.Nf = QStringLiteral("000900");
        mapa.NfAte = QStringLiteral("000950");
        mapa.Esp = QStringLiteral("CF");
        mapa.Serie = QStringLiteral("ECF");
        mapa.DtEmi = mapa.DtEnt = QDate(2026, 3, 9);
        mapa.NatOp = QStringLiteral("510200");
        mapa.Uf = QStringLiteral("SP ");
        h.Lancamentos = {a, b, c, mapa};
        h.MapasIncluidos = true;
        TFiscalHandle::TMapaEcf m;
        m.Nlct = 4;
        m.CodMaq = 1;
        m.CupIni = QStringLiteral("000900");
        m.CupFin = QStringLiteral("000950");
        h.MapasEcf = {m};
        TFiscalHandle::TClassificacao cla;
        cla.Nlct = 1;
        cla.CodCla = QStringLiteral("8471.30.19-00001");
        cla.QtdCla = Dec("2.5");
        cla.NumItem = 1;
        cla.PkProduto = QStringLiteral("P1");
        cla.PerIcm = Dec("18");
        h.Classificacoes = {cla};
        for (int centro : {5, 6}) {
            TFiscalHandle::TImposto imp;
            imp.Nlct = 1;
            imp.Imposto = QStringLiteral("ICMS");
            imp.Cc = centro;
            imp.Valor = Dec("50");
            imp.EntSai = centro == 5 ? 2 : 1;
            h.Impostos.append(imp);
        }
        TFiscalHandle::TVencimento v;
        v.Nlct = 3;
        v.Mes = 3;
        v.DtVen = QDate(2026, 4, 5);
        v.Valor = Dec("100");
        h.Vencimentos = {v};
        TFiscalHandle::TCancelada can;
        can.Mes = 3;
        can.Nf = QStringLiteral("000125");
        can.Esp = QStringLiteral("NF");
        can.Serie = QStringLiteral("1.A");
        can.DtEmi = QDate(2026, 3, 12);
        can.Observacao = QStringLiteral("NOTA FISCAL CANCELADA");
        h.Canceladas = {can};
    }

    QString Caminho() const { return QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("fiscal.txt")); }

    TKxTestDatabase m_db;
};

TEST_F(FiscalArquivo, RecordsAtTheirPositionsInTheirOrder)
{
    TFiscalHandle h;
    Preenche(h);
    QFile::remove(Caminho());
    h.GravaArquivoPadrao(Caminho());
    QFile f(Caminho());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bruto = f.readAll();
    ASSERT_TRUE(bruto.endsWith("\r\n"));
    QStringList linhas;
    for (const QByteArray& l : bruto.split('\n'))
        if (!l.isEmpty()) {
            ASSERT_TRUE(l.endsWith('\r'));
            linhas << QString::fromLatin1(l.chopped(1));
        }
    QStringList ids;
    for (const QString& l : linhas) {
        ids << l.left(3) + Campo(l, 4, 8).trimmed();
        EXPECT_EQ(l.size(), kTamanhos.value(l.left(3))) << l.left(3).toStdString();
    }
    // Entries by their note number; each with its own sub-records; "CAN" last.
    EXPECT_EQ(ids, (QStringList{"LCT00003", "VEN00003", "LCT00001", "CLA00001", "IMP00001", "IMP00001",
                                "LCT00002", "LCT00004", "ECF00004", "CAN03000"}));

    const QString nota100 = linhas[0], nota123 = linhas[2], cfop2 = linhas[6], mapa = linhas[7];
    const struct {
        const QString& linha;
        int de, ate;
        const char* esperado;
    } campos[] = {
        {nota123, 9, 18, "000123    "},
        {nota123, 34, 36, "   "},                 // series not released
        {cfop2, 34, 36, "2  "},                   // series released
        {nota123, 37, 44, "20260305"},
        {nota123, 59, 59, "F"},
        {nota123, 60, 71, "     00042-0"},
        {nota123, 73, 90, "33.000.167/0001-01"},
        {nota100, 73, 90, "111.444.777-35    "},
        {nota123, 91, 124, "0000000000000000000000000000000000"},
        {nota123, 125, 140, "0000000000980.75"},
        {nota123, 160, 168, "000000000"},
        {nota100, 160, 168, "000001401"},
        {nota123, 201, 205, "00000"},
        {nota123, 206, 221, "0000000000500.00"},
        {nota123, 222, 226, "18.00"},
        {nota123, 792, 794, "001"},
        {nota123, 875, 875, " "},
        {nota100, 875, 875, "1"},                 // species "CTR"
        {mapa, 19, 28, "000950    "},
        {mapa, 157, 159, "SP "},
        {linhas[8], 66, 77, "000900000950"},
        {linhas[1], 11, 18, "20260405"},
        {linhas[1], 19, 34, "0000000000100.00"},
        {linhas[3], 9, 24, "8471.30.19-00001"},
        {linhas[3], 25, 36, "0000002.5000"},
        {linhas[3], 137, 142, "018.00"},
        {linhas[3], 173, 184, "Parafuso ç  "},
        {linhas[4], 9, 10, "03"},
        {linhas[4], 27, 38, "000012000000"},  // outgoing: debit centre
        {linhas[5], 27, 38, "000000000000"},  // incoming, centre without a row
        {linhas[4], 39, 54, "000000050.000000"},
        {linhas[9], 6, 15, "000125    "},
        {linhas[9], 21, 23, "1 A"},
        {linhas[9], 24, 31, "20260312"},
    };
    for (const auto& c : campos)
        EXPECT_EQ(Campo(c.linha, c.de, c.ate), QString::fromUtf8(c.esperado)) << c.linha.left(3).toStdString()
                                                                               << " " << c.de << "-" << c.ate;
    // Windows-1252, not UTF-8.
    EXPECT_TRUE(bruto.contains("Parafuso \xe7"));
}

TEST_F(FiscalArquivo, TextIsCutAndANumberThatDoesNotFitStopsNamingNoteAndField)
{
    TFiscalHandle h;
    Preenche(h);
    h.Lancamentos[0].Esp = QStringLiteral("ESPECIE");
    const QStringList linhas = h.LinhasArquivoPadrao();
    EXPECT_EQ(linhas[2].size(), 913);
    EXPECT_EQ(Campo(linhas[2], 29, 33), QStringLiteral("ESPEC"));

    h.Lancamentos[0].LctCodSrv = QStringLiteral("14.01");
    EXPECT_THROW(h.LinhasArquivoPadrao(), EKxError);
    h.Lancamentos[0].LctCodSrv.clear();

    h.Lancamentos[0].VlNf = Dec("12345678901234.5");
    QFile::remove(Caminho());
    try {
        h.GravaArquivoPadrao(Caminho());
        FAIL() << "written";
    } catch (const EKxError& e) {
        EXPECT_TRUE(e.Message().startsWith(u'-'));
        EXPECT_TRUE(e.Message().contains(QLatin1String("000123")));
        EXPECT_TRUE(e.Message().contains(QLatin1String("VLNF")));
    }
    EXPECT_FALSE(QFile::exists(Caminho()));
}

TEST_F(FiscalArquivo, EmptyExportWritesAnEmptyFile)
{
    TFiscalHandle h;
    h.GravaArquivoPadrao(Caminho());
    QFile f(Caminho());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), 0);
}

TEST(FiscalAliquotas, SlotsInOrderOfAppearanceAndFreeOnesOnly)
{
    auto resumo = [](int n) {
        QVector<TFiscalHandle::TAliquota> a;
        for (int i = 1; i <= n; ++i)
            a.append({TKxDecimal(100 * i, 0), TKxDecimal(i, 0), TKxDecimal(i, 0), {}, {}});
        return a;
    };
    {
        // Six rates: five slots in order, the sixth has none.
        TFiscalHandle::TLancamento l;
        QVector<TFiscalHandle::TAliquota> a = resumo(6);
        TFiscalHandle::GravaAliquotas(l, a);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(l.PerIcm[k], TKxDecimal(k + 1, 0));
        EXPECT_TRUE(a.isEmpty());
    }
    {
        // The service tax in slot 1: the first summary row is passed over.
        TFiscalHandle::TLancamento l;
        l.BscIcm[0] = TKxDecimal(50, 0);
        l.PerIcm[0] = TKxDecimal(5, 0);
        QVector<TFiscalHandle::TAliquota> a = resumo(2);
        TFiscalHandle::GravaAliquotas(l, a);
        EXPECT_EQ(l.PerIcm[0], TKxDecimal(5, 0));
        EXPECT_EQ(l.PerIcm[1], TKxDecimal(2, 0));
        EXPECT_TRUE(l.BscIcm[2].IsZero());
    }
}

} // namespace

namespace {

struct TColunaLayout {
    int inicio, fim;
    const char* formato;
    const char* conteudo;
    int decimal;
};

QString DefinicaoLayout(std::initializer_list<TColunaLayout> colunas)
{
    TKxFormatText e;
    e.CriaTabelasDefinicao();
    TKxClientDataSet* info = e.InfoGeral();
    info->Append();
    info->FieldByName(QStringLiteral("ZerosEsquerda"))->SetAsString(QStringLiteral("1"));
    info->Post();
    for (const TColunaLayout& c : colunas) {
        TKxClientDataSet* cols = e.Colunas();
        cols->Append();
        cols->FieldByName(QStringLiteral("Linha"))->SetAsString(QStringLiteral("0"));
        cols->FieldByName(QStringLiteral("Inicio"))->SetAsInteger(c.inicio);
        cols->FieldByName(QStringLiteral("Fim"))->SetAsInteger(c.fim);
        cols->FieldByName(QStringLiteral("Formato"))->SetAsString(QString::fromLatin1(c.formato));
        cols->FieldByName(QStringLiteral("Conteudo"))->SetAsString(QString::fromLatin1(c.conteudo));
        cols->FieldByName(QStringLiteral("Decimal"))->SetAsInteger(c.decimal);
        cols->Post();
    }
    return e.GetDefinicao();
}

class FiscalLayout : public FiscalArquivo {
protected:
    void Grava(int pk, const QString& definicao)
    {
        m_db.Execute({QStringLiteral("INSERT INTO ALLEDILAYOUT (PK_EDILAYOUT, DESCRICAO, EDILAYOUT) VALUES (%1, 'F', '%2')")
                          .arg(pk)
                          .arg(QString(definicao).replace(u'\'', QStringLiteral("''")))});
    }

    QList<QByteArray> Escreve(int layout)
    {
        TFiscalHandle h;
        Preenche(h);
        h.Classificacoes[0].TotalLiquido = Dec("100");
        h.Classificacoes[0].SeuPedidoPedido = QStringLiteral("ABC-123456");
        h.Layout = layout;
        QFile::remove(Caminho());
        h.GravaArquivoLayout(Caminho());
        QFile f(Caminho());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> linhas = f.readAll().split('\n');
        if (!linhas.isEmpty() && linhas.last().isEmpty())
            linhas.removeLast();
        return linhas;
    }
};

TEST_F(FiscalLayout, ItemMacrosFillTheLayoutsColumns)
{
    Grava(1, DefinicaoLayout({{1, 6, "C", "#NUMERO_NF", 0},
                              {7, 16, "N", "#VALOR_ICMS_ITEM", 2},
                              {17, 21, "C", "#SEUPEDIDO_PEDIDO2", 0},
                              {22, 31, "C", "#DATA_EMISSAO_NF", 0}}));
    const QList<QByteArray> linhas = Escreve(1);
    ASSERT_EQ(linhas.size(), 1);
    // 100 at 18 % is 18; the reference's last five characters.
    EXPECT_EQ(linhas[0], QByteArray("0001230000001800" "23456" "05.03.2026\r"));
}

TEST_F(FiscalLayout, LayoutWithoutAMacroColumnOmitsIt)
{
    Grava(2, DefinicaoLayout({{1, 6, "C", "#NUMERO_NF", 0}, {7, 9, "N", "#NUMERO_ITEM_NF", 0}}));
    const QList<QByteArray> linhas = Escreve(2);
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0], QByteArray("000123001\r"));
}

TEST_F(FiscalLayout, MissingLayoutIsRefusedBeforeAnyFile)
{
    try {
        Escreve(99);
        FAIL() << "written";
    } catch (const EKxError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("-O Layout não foi encontrado."));
    }
    EXPECT_FALSE(QFile::exists(Caminho()));
}

} // namespace
