// The pre-invoicing prints byte for byte against the pages written by hand
// from the forms' layouts (dados/gera_prefaturamento_impressao.py): the
// summary of the marked contracts with their addresses from the database,
// eleven lines over two pages, page numbers running on into the second
// contract, the period notes, CPF and CNPJ; the synthetic list with a
// contract moved to a new page, a contract of total 0 and the grand total.
#include "campo_fixture.h"
#include "kxclientdataset.h"
#include "kxfield.h"
#include "kxprintertext.h"
#include "kxrounding.h"
#include "prefaturamentoequipamentos.h"
#include "prefaturamentoimpressao.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using campotest::CampoTest;
using TPre = TPreFaturamentoEquipamentos;

// Fixed billing date for the summary tests and NotaPeriodo, so the printed period ends do not
// depend on today; the "ja faturada" case runs up to it, 10/04/2026.
const QDate kDfat(2026, 4, 10);

// A parse failure fails the test and names the bad text, but the default TKxDecimal is still
// returned so the test goes on.
TKxDecimal D(const char* texto)
{
    TKxDecimal d;
    EXPECT_TRUE(TKxDecimal::TryParse(QString::fromLatin1(texto), &d)) << texto;
    return d;
}

// The data directory comes from the KOVA_FIELDSERVICE_TEST_DATA macro; if the file cannot be
// opened, the failure is recorded and readAll returns empty bytes, so the comparison then reports
// a difference.
QByteArray Golden(const char* nome)
{
    QFile f(QStringLiteral(KOVA_FIELDSERVICE_TEST_DATA "/") + QString::fromLatin1(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    return f.readAll();
}

// A missing output file yields a marker text instead of empty bytes, so the difference report
// shows that no file was written.
QByteArray Conteudo(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
}

// "" when the bytes are the same; else the first line that differs, both ways.
std::string Diferenca(const QByteArray& obtido, const QByteArray& esperado)
{
    if (obtido == esperado)
        return {};
    const QList<QByteArray> a = obtido.split('\n');
    const QList<QByteArray> b = esperado.split('\n');
    // The loop runs to the longer list; QList::value returns an empty array past the end, so extra
    // lines on either side are compared against an empty line.
    for (int i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QByteArray la = a.value(i);
        const QByteArray lb = b.value(i);
        if (la != lb)
            return QStringLiteral("linha %1 (página %2):\n obtida   [%3]\n esperada [%4]")
                .arg(i)
                .arg(i / 66 + 1)
                .arg(QString::fromLatin1(la.toPercentEncoding(" .,:/-$()")),
                     QString::fromLatin1(lb.toPercentEncoding(" .,:/-$()")))
                .toStdString();
    }
    return "tamanhos diferentes";
}

// The quantity mask of a database without its dictionary loaded, whatever
// another test left.
class MascaraQuantidade {
public:
    // The global quantity mask in force is saved before the three-decimal mask is set, and the
    // destructor puts it back, so other tests keep their own mask.
    MascaraQuantidade() : m_anterior(QuantityMask()) { SetQuantityMask(QStringLiteral("#,##0.000")); }
    ~MascaraQuantidade() { SetQuantityMask(m_anterior); }

private:
    QString m_anterior;
};

// Appends one row to the in-memory contract list; Selecionado '1' marks the contract for the
// marked-only printouts, '0' leaves it out.
void Contrato(TPre& pre, qint64 pk, qint64 cliFor, const char* numero, const char* nome, const QString& obs,
              bool marcado)
{
    TKxClientDataSet* k = pre.Contratos();
    k->Append();
    k->FieldByName("FK_ContratoServico")->SetAsLargeInt(pk);
    k->FieldByName("FK_CliFor")->SetAsLargeInt(cliFor);
    k->FieldByName("NumeroContrato")->SetAsString(QString::fromLatin1(numero));
    k->FieldByName("Nome")->SetAsString(QString::fromLatin1(nome));
    k->FieldByName("obs")->SetAsString(obs);
    k->FieldByName("Selecionado")->SetAsString(marcado ? QStringLiteral("1") : QStringLiteral("0"));
    k->Post();
}

// Each field feeds one column of the item list in Linha; decimals are kept as text for D, and an
// invalid QDate means the date column is left unset.
struct LinhaTeste {
    int numeroItem;
    const char* qtde;
    const char* equipamento;
    const char* produto;
    const char* descricao;
    const char* unitFaturar;
    const char* faturar;
    const char* preco;     // PrecoUnitario (the summary's)
    const char* prReal;    // PrUnitarioReal (the synthetic's)
    const char* total;
    int faturado;
    QDate saida, entrada, ultimo;
};

void Linha(TPre& pre, qint64 contrato, const LinhaTeste& l)
{
    TKxClientDataSet* it = pre.Itens();
    it->Append();
    it->FieldByName("FK_ContratoServico")->SetAsLargeInt(contrato);
    it->FieldByName("NumeroItem")->SetAsInteger(l.numeroItem);
    it->FieldByName("Qtde")->SetAsBCD(D(l.qtde));
    it->FieldByName("FK_Equipamento")->SetAsString(QString::fromLatin1(l.equipamento));
    it->FieldByName("FK_Produto")->SetAsString(QString::fromLatin1(l.produto));
    it->FieldByName("Descricao")->SetAsString(QString::fromLatin1(l.descricao));
    it->FieldByName("QtdeControleUnitFaturar")->SetAsBCD(D(l.unitFaturar));
    it->FieldByName("QtdeControleFaturar")->SetAsBCD(D(l.faturar));
    it->FieldByName("PrecoUnitario")->SetAsBCD(D(l.preco));
    it->FieldByName("PrUnitarioReal")->SetAsBCD(D(l.prReal));
    it->FieldByName("TotalItem")->SetAsBCD(D(l.total));
    it->FieldByName("Faturado")->SetAsInteger(l.faturado);
    // A date column is set only for a valid date, so absent dates stay empty rather than holding
    // an invalid date.
    for (const auto& [campo, data] : {std::pair{"DataSaida", l.saida}, std::pair{"DataEntrada", l.entrada},
                                      std::pair{"DataUltimoFaturamento", l.ultimo}}) {
        if (data.isValid())
            it->FieldByName(QString::fromLatin1(campo))->SetAsDate(data);
    }
    it->Post();
}

// Adds client 101 and its contact, the addresses of clients 100 and 101, and the company's address
// and phones. Contract 50 is pointed at address 302, the collection address, and contract 61 at
// 311, so the printed addresses come from these rows.
class PreFaturamentoImpressaoTest : public CampoTest {
protected:
    void SetUp() override
    {
        CampoTest::SetUp();
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, SITUACAO) VALUES (101, 'METALURGICA BETA SA', '1', 'A')",
            "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME, FONE) VALUES (8, 101, 'MARIA', "
            "'1532325555')",
            // client 100: a default billing address with its CPF, a collection
            // address and a default delivery address
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, ENDDEFAULT, FATURAMENTO, "
            "COBRANCA, ENDERECO, COMPLEMENTO, BAIRRO, CEP, FK_UF, NUMERO, IE, CNPJ_CPF) VALUES (301, 100, 900, '0', "
            "'1', '1', '0', 'RUA DAS FLORES', 'GALPAO 2', 'CENTRO', '18000000', 'SP', '120', '110042490114', "
            "'12345678909')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, ENDDEFAULT, FATURAMENTO, "
            "COBRANCA, ENDERECO, COMPLEMENTO, BAIRRO, CEP, FK_UF, NUMERO) VALUES (302, 100, 900, '0', '0', '0', '1', "
            "'AV ITAVUVU', 'SALA 3', 'JARDIM', '18010000', 'SP', '45')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, ENDDEFAULT, FATURAMENTO, "
            "COBRANCA, ENDERECO, COMPLEMENTO, BAIRRO, CEP, FK_UF, NUMERO) VALUES (303, 100, 900, '1', '1', '0', '0', "
            "'RUA XV', 'FUNDOS', 'VILA HORTENCIA', '18020000', 'SP', '9')",
            // client 101: one address for everything, with its CNPJ
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENTREGA, ENDDEFAULT, FATURAMENTO, "
            "COBRANCA, ENDERECO, COMPLEMENTO, BAIRRO, CEP, FK_UF, NUMERO, IE, CNPJ_CPF) VALUES (311, 101, 900, '1', "
            "'1', '1', '1', 'AV INDEPENDENCIA', 'BLOCO B', 'EDEN', '18087000', 'SP', '2000', '798123456110', "
            "'12345678000195')",
            "UPDATE FATCONTRATOSERVICO SET FK_ENDCOBRANCA = 302 WHERE PK_CONTRATOSERVICO = 50",
            "INSERT INTO FATCONTRATOSERVICO (PK_CONTRATOSERVICO, FK_CLIFOR, NUMERO, LOCALENTREGA, FK_CONTATOCLIFOR, "
            "FK_EMPRESAS, FK_STATUSCONTRATOSERVICO, TIPOCONTRATOSERVICO, FK_ENDCOBRANCA) VALUES (61, 101, "
            "'CTR000790', 'FABRICA', 8, 1, 5, 'C', 311)",
            "UPDATE ALLEMPRESAS SET ENDERECO = 'AV BRASIL', NUMERO = '1500', BAIRRO = 'CENTRO', FK_MUNICIPIO = 900, "
            "FK_UF = 'SP', TELEFONE = '001532221100', RAMAL = '21', FAX = '001532221199' WHERE PK_EMPRESAS = 1",
        });
    }
};

TEST_F(PreFaturamentoImpressaoTest, ResumoDosMarcadosComPaginasSeguidasEPeriodos)
{
    MascaraQuantidade mascara;
    const QDate mar1(2026, 3, 1);
    const QDate fev1(2026, 2, 1);
    const QDate mar31(2026, 3, 31);
    TPre pre;
    // not marked: not printed, though it comes first in the list
    Contrato(pre, 49, 100, "CTR000700", "CONSTRUTORA ALFA", QString(), false);
    // Contracts 50 and 61 are marked; 49 is not.
    Contrato(pre, 50, 100, "CTR000789", "CONSTRUTORA ALFA", QString(), true);
    Contrato(pre, 61, 101, "CTR000790", "METALURGICA BETA SA",
             QStringLiteral("ENTREGAR NA PORTARIA\r\nHORARIO COMERCIAL"), true);
    // Contract 49 gets one line, the count checked after printing.
    Linha(pre, 49, {1, "1", "M0", "GER", "GERADOR 150 KVA", "8", "80", "12.5", "12.5", "1000", 0, mar1, {}, {}});
    // the lines go in their numbers' order, whatever the order they came in
    Linha(pre, 50, {11, "1", "M9", "GER", "GERADOR 500 KVA", "8", "80", "250", "1", "20000", 0, mar1, {}, {}});
    const LinhaTeste linhas[] = {
        {1, "1", "M1", "GER", "GERADOR 150 KVA", "8", "80", "12.5", "1", "1000", 0, mar1, {}, {}},
        {2, "1", "M2", "GER", "GERADOR 150 KVA", "8", "72", "12.5", "1", "900", 0, fev1, {}, mar31},
        // returned on 15/03, billed up to 31/03: nothing to bill, billed already
        {3, "1", "M3", "GER", "GERADOR 150 KVA", "8", "0", "12.5", "1", "0", 1, fev1, QDate(2026, 3, 15), mar31},
        {4, "2", "", "FOLEO", "FILTRO DE OLEO", "0", "0", "35", "1", "70", 0, mar1, {}, {}},
        {5, "1", "", "MO", "MAO DE OBRA TECNICO ESPECIALIZADO EM GERADORES DIESEL", "3", "3", "95.5", "1", "286.5", 0,
         {}, {}, {}},
        {6, "1", "M4", "GER", "GERADOR 150 KVA", "8", "80", "12.5", "1", "1000", 0, mar1, {}, {}},
        {7, "1", "M5", "GER", "GERADOR 150 KVA", "8", "80", "12.5", "1", "1000", 0, mar1, {}, {}},
        {8, "1", "M6", "GER", "GERADOR 150 KVA", "8", "80", "12.5", "1", "1000", 0, mar1, {}, {}},
        {9, "1", "M7", "GER", "GERADOR 150 KVA", "8", "80", "12.5", "1", "1000", 0, mar1, {}, {}},
        {10, "1", "M8", "GER", "GERADOR 150 KVA", "8", "80", "12.5", "1", "1000", 0, mar1, {}, {}},
    };
    for (const LinhaTeste& l : linhas)
        Linha(pre, 50, l);
    Linha(pre, 61, {1, "1", "M10", "GER", "GERADOR 80 KVA", "8", "80", "10", "1", "800", 0, QDate(2026, 3, 5), {}, {}});
    // The cursor starts on the last contract; after printing, the test expects row 1, so this
    // printout leaves the cursor on the first row, not where it found it.
    pre.Contratos()->Last();

    TPreFaturamentoImpressao impressao(pre);
    impressao.Empresa = 1;
    impressao.NomeEmpresa = QStringLiteral("KOVA LOCACOES LTDA");
    impressao.DataFaturamento = kDfat;
    // True because contracts 50 and 61 are marked.
    EXPECT_TRUE(impressao.TemMarcados());
    QTemporaryDir pasta;
    TKxPrinterText impressora;
    impressora.FileName = pasta.filePath(QStringLiteral("resumo.prn"));
    // With true, every marked contract is printed in list order.
    impressao.ImprimeResumo(impressora, true);
    EXPECT_EQ(Diferenca(Conteudo(impressora.FileName), Golden("prefat_resumo.prn")), "");
    // the list is back on its first row, its lines filtered to it
    EXPECT_EQ(pre.Contratos()->RecNo(), 1);
    // Contract 49 has exactly one line, so a count of 1 shows the items follow row 1.
    EXPECT_EQ(pre.Itens()->RecordCount(), 1);
}

// With nothing marked, the false flag prints only the contract under the cursor.
TEST_F(PreFaturamentoImpressaoTest, ResumoDoContratoEmMaosSoEle)
{
    MascaraQuantidade mascara;
    TPre pre;
    Contrato(pre, 50, 100, "CTR000789", "CONSTRUTORA ALFA", QString(), false);
    Contrato(pre, 61, 101, "CTR000790", "METALURGICA BETA SA", QString(), false);
    Linha(pre, 50, {1, "1", "M1", "GER", "GERADOR 150 KVA", "8", "80", "12.5", "1", "1000", 0, {}, {}, {}});
    Linha(pre, 61, {1, "1", "M10", "GER", "GERADOR 80 KVA", "8", "80", "10", "1", "800", 0, {}, {}, {}});
    TPreFaturamentoImpressao impressao(pre);
    impressao.Empresa = 1;
    impressao.DataFaturamento = kDfat;
    // Neither contract is marked here.
    EXPECT_FALSE(impressao.TemMarcados());
    // Last puts contract 61 under the cursor, the one expected on the page.
    pre.Contratos()->Last();
    QTemporaryDir pasta;
    TKxPrinterText impressora;
    impressora.FileName = pasta.filePath(QStringLiteral("atual.prn"));
    impressao.ImprimeResumo(impressora, false);
    const QString texto = QString::fromLatin1(Conteudo(impressora.FileName));
    // one page: the contract in hand, with its CNPJ, and no other
    EXPECT_EQ(texto.count(QStringLiteral("Resumo de Faturamento")), 1);
    EXPECT_TRUE(texto.contains(QStringLiteral("Contrato: CTR000790")));
    // The stored CNPJ 12345678000195 prints grouped as 12.345.678/0001-95.
    EXPECT_TRUE(texto.contains(QStringLiteral("CGC.........: 12.345.678/0001-95")));
    EXPECT_FALSE(texto.contains(QStringLiteral("CTR000789")));
    // The cursor is still on row 2, where Last put it.
    EXPECT_EQ(pre.Contratos()->RecNo(), 2);
}

// A plain TEST with no database fixture: the synthetic list is built from the in-memory contract
// and item lists alone.
TEST(PreFaturamentoImpressao, SinteticoQuebraContratoSemTotalZeroETotalGeralUmaVez)
{
    TPre pre;
    Contrato(pre, 1, 100, "CT-A", "CONSTRUTORA ALFA", QString(), true);
    Contrato(pre, 2, 101, "CT-B", "METALURGICA BETA SA", QString(), true);
    Contrato(pre, 3, 102, "CT-C", "LOCADORA GAMA", QString(), true);
    const QByteArray equipamentos[] = {"E01", "E02", "E03", "E04", "E05", "E06", "E07", "E08", "E09", "E10",
                                       "E11", "E12", "E13", "E14", "E15", "E16", "E17", "E18", "E19", "E20",
                                       "E21", "E22", "E23", "E24", "E25", "E26", "E27", "E28", "E29", "E30",
                                       "E31", "E32", "E33", "E34", "E35", "E36", "E37", "E38", "E39", "E40"};
    // Forty lines for contract 1, each with TotalItem 1000, so that contract totals 40000 and
    // fills more than one page.
    for (int i = 0; i < 40; ++i)
        Linha(pre, 1, {i + 1, "1", equipamentos[i].constData(), "GER", "GERADOR 150 KVA", "8", "80", "99", "12.5",
                       "1000", 0, {}, {}, {}});
    // Both lines of contract 2 are all zeros, so that contract totals 0.
    Linha(pre, 2, {1, "1", "", "FOLEO", "FILTRO DE OLEO", "0", "0", "0", "0", "0", 0, {}, {}, {}});
    Linha(pre, 2, {2, "2", "", "FAR", "FILTRO DE AR", "0", "0", "0", "0", "0", 0, {}, {}, {}});
    // PrecoUnitario is 99 on every line, so any use of it in place of PrUnitarioReal would change
    // the bytes against the expected file. The TotalItem values of contract 3 add up to
    // 1550+2000+200+420+250+1550 = 5970, giving a sum of 45970 over the three contracts.
    const LinhaTeste linhas[] = {
        {1, "1", "G1", "GER", "GERADOR 80 KVA", "10", "10", "99", "15.5", "1550", 0, {}, {}, {}},
        {2, "1", "G2", "GER", "GERADOR SILENCIADO CARENADO 260 KVA TRIFASICO DIESEL", "10", "10", "99", "200", "2000",
         0, {}, {}, {}},
        {3, "1", "", "MO", "MAO DE OBRA", "2.5", "2.5", "99", "80", "200", 0, {}, {}, {}},
        {4, "12", "", "FOLEO", "FILTRO DE OLEO", "0", "0", "99", "35", "420", 0, {}, {}, {}},
        {5, "100", "", "CORR", "CORREIA", "0", "0", "99", "2.5", "250", 0, {}, {}, {}},
        {6, "1", "G3", "GER", "GERADOR 80 KVA", "10", "10", "99", "15.5", "1550", 0, {}, {}, {}},
    };
    for (const LinhaTeste& l : linhas)
        Linha(pre, 3, l);

    TPreFaturamentoImpressao impressao(pre);
    impressao.NomeEmpresa = QStringLiteral("KOVA LOCACOES LTDA");
    // DataHora is replaced by a fixed moment so the printed timestamp matches the expected file
    // byte for byte.
    impressao.DataHora = [] { return QDateTime(QDate(2026, 4, 10), QTime(14, 30, 5)); };
    QTemporaryDir pasta;
    TKxPrinterText impressora;
    impressora.FileName = pasta.filePath(QStringLiteral("sintetico.prn"));
    impressao.ImprimeSintetico(impressora, true);
    EXPECT_EQ(Diferenca(Conteudo(impressora.FileName), Golden("prefat_sintetico.prn")), "");
}

TEST(PreFaturamentoImpressao, NotaDoPeriodo)
{
    // Each case gives the item's dates, the quantity to bill and the billed flag, with the
    // expected period text or "" for none. In "devolvida depois" the item came back on 05/04 after
    // the last billing on 31/03, so the period runs from 01/04 to 05/04. In "devolvida antes" it
    // came back on 15/03, before that billing, giving 15/03 to 31/03.
    const struct {
        const char* nome;
        QDate saida, entrada, ultimo;
        const char* faturar;
        int faturado;
        const char* nota;
    } casos[] = {
        {"nada a faturar", QDate(2026, 3, 1), {}, {}, "0", 0, ""},
        {"ja faturada", QDate(2026, 3, 1), {}, {}, "0", 1, "01/03/2026   a   10/04/2026"},
        {"devolvida antes do ultimo faturamento", QDate(2026, 2, 1), QDate(2026, 3, 15), QDate(2026, 3, 31), "5", 0,
         "15/03/2026   a   31/03/2026"},
        {"devolvida depois", QDate(2026, 2, 1), QDate(2026, 4, 5), QDate(2026, 3, 31), "5", 0,
         "01/04/2026   a   05/04/2026"},
    };
    for (const auto& c : casos) {
        const QString nota = TPreFaturamentoImpressao::NotaPeriodo(kDfat, c.saida, c.entrada, c.ultimo, D(c.faturar),
                                                                   c.faturado);
        // A non-empty expected period is wrapped in the fixed leading text; an empty one expects a
        // null QString.
        const QString esperado = *c.nota ? QStringLiteral("    Item acima faturado no  período de:   ") +
                                               QString::fromLatin1(c.nota)
                                         : QString();
        EXPECT_EQ(nota.toStdString(), esperado.toStdString()) << c.nome;
    }
}

} // namespace
