// The contracts' billing summary on the text printer, byte for byte against
// kept pages: a contract running over two pages, the next contract from page
// 1 on a new page, the billed period after the last billing, the CPF and
// CNPJ masks, the observation's lines and the company's foot.
#include "impressaoresumoprefaturamento.h"

#include "kxclientdataset.h"
#include "kxfield.h"
#include "kxprintertext.h"
#include "testdatabase.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace resumoprefaturamento_test {
namespace {

TKxFieldDef Def(const char* nome, TFieldType tipo, int tamanho = 0, int precisao = 0)
{
    TKxFieldDef d;
    d.Name = QString::fromLatin1(nome);
    d.DataType = tipo;
    d.Size = tamanho;
    d.Precision = precisao;
    return d;
}

QByteArray Le(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(sem arquivo)");
}

struct TLinha {
    int preFat;
    int contrato;
    const char* numero;
    const char* nome;
    const char* qtde;
    const char* controle;
    const char* total;
    const char* equipamento;
    const char* produto;
    QDate ultimo;
    QDate saida;
    QDate entrada;
    const char* obs;
};

class ResumoPreFaturamentoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_origem.FieldDefs() = {Def("PK_PREFATURAMENTO", ftInteger),      Def("FK_CONTRATOSERVICO", ftInteger),
                                Def("NUMERO", ftString, 20),             Def("FK_CLIFOR", ftInteger),
                                Def("NOME", ftString, 60),               Def("DATAFATURAMENTO", ftDate),
                                Def("OBS", ftMemo),                      Def("QTDECONTROLEFATURAR", ftBCD, 4, 18),
                                Def("QTDECONTROLEUNITFATURAR", ftBCD, 4, 18), Def("PRECOUNITARIO", ftBCD, 4, 18),
                                Def("QTDE", ftBCD, 4, 18),               Def("TOTALITEM", ftBCD, 4, 18),
                                Def("DESCRICAORED", ftString, 60),       Def("DESCRICAO", ftString, 100),
                                Def("DATAULTIMOFATURAMENTO", ftDate),    Def("DATAENTRADAEQUIPAMENTO", ftDate),
                                Def("DATASAIDAEQUIPAMENTO", ftDate),     Def("FK_EQUIPAMENTO", ftInteger),
                                Def("FK_PRODUTO", ftString, 30)};
        m_origem.CreateDataSet();
        m_resumo.DadosContrato = [](int contrato) {
            QVariantHash d{{QStringLiteral("ENDERECOFAT"), QStringLiteral("RUA DAS OBRAS, 10")},
                           {QStringLiteral("COMPLEMENTOFAT"), QStringLiteral("GALPÃO 2")},
                           {QStringLiteral("BAIRROFAT"), QStringLiteral("CENTRO")},
                           {QStringLiteral("UFFAT"), QStringLiteral("SP")},
                           {QStringLiteral("CEPFAT"), QStringLiteral("13010200")},
                           {QStringLiteral("MUNICIPIOFAT"), QStringLiteral("CAMPINAS")},
                           {QStringLiteral("IEFAT"), QStringLiteral("ISENTO")},
                           {QStringLiteral("LOCALENTREGA"), QStringLiteral("OBRA NORTE")},
                           {QStringLiteral("CONTATONOME"), QStringLiteral("JOANA")},
                           {QStringLiteral("CONTATOFONE"), QStringLiteral("1933334444")},
                           {QStringLiteral("ENDERECOCOB"), QStringLiteral("AV. COBRANÇA, 200")},
                           {QStringLiteral("BAIRROCOB"), QStringLiteral("JARDIM")},
                           {QStringLiteral("UFCOB"), QStringLiteral("SP")},
                           {QStringLiteral("CEPCOB"), QStringLiteral("13020300")},
                           {QStringLiteral("MUNICIPIOCOB"), QStringLiteral("VALINHOS")},
                           {QStringLiteral("ENDERECOENT"), QStringLiteral("RUA DA ENTREGA, 3")},
                           {QStringLiteral("BAIRROENT"), QStringLiteral("VILA")},
                           {QStringLiteral("UFENT"), QStringLiteral("MG")},
                           {QStringLiteral("CEPENT"), QStringLiteral("37500000")},
                           {QStringLiteral("MUNICIPIOENT"), QStringLiteral("ITAJUBÁ")}};
            // A person's CPF for the first contract, a company's CNPJ for the second.
            d.insert(QStringLiteral("CPFFAT"), contrato == 1 ? QStringLiteral("12345678909 ")
                                                             : QStringLiteral("12345678000195"));
            return d;
        };
        m_resumo.NumeroNota = [](int preFaturamento) { return QString::number(5000 + preFaturamento); };
        m_resumo.Empresa = {{QStringLiteral("NOMEEMPRESA"), QStringLiteral("LOCADORA MODELO LTDA")},
                            {QStringLiteral("ENDERECO"), QStringLiteral("RUA A")},
                            {QStringLiteral("NUMERO"), QStringLiteral("99")},
                            {QStringLiteral("BAIRRO"), QStringLiteral("CENTRO")},
                            {QStringLiteral("MUNICIPIO"), QStringLiteral("CAMPINAS")},
                            {QStringLiteral("FK_UF"), QStringLiteral("SP")},
                            {QStringLiteral("TELEFONE"), QStringLiteral("001932221111")}};
    }

    void Linha(const TLinha& l)
    {
        m_origem.Append();
        const auto set = [&](const char* nome, const QVariant& v) {
            if (v.isValid())
                m_origem.FieldByName(QString::fromLatin1(nome))->SetValue(v);
        };
        set("PK_PREFATURAMENTO", l.preFat);
        set("FK_CONTRATOSERVICO", l.contrato);
        set("NUMERO", QString::fromLatin1(l.numero));
        set("FK_CLIFOR", 100 + l.contrato);
        set("NOME", QString::fromUtf8(l.nome));
        set("DATAFATURAMENTO", QDate(2026, 3, 31));
        if (l.obs)
            set("OBS", QString::fromUtf8(l.obs));
        set("QTDECONTROLEFATURAR", QString::fromLatin1(l.controle));
        set("QTDECONTROLEUNITFATURAR", QStringLiteral("160"));
        set("PRECOUNITARIO", QStringLiteral("12.5"));
        set("QTDE", QString::fromLatin1(l.qtde));
        set("TOTALITEM", QString::fromLatin1(l.total));
        set("DESCRICAO", QStringLiteral("LOCAÇÃO DE EQUIPAMENTO PARA OBRA CIVIL - BETONEIRA 400 LITROS"));
        if (l.ultimo.isValid())
            set("DATAULTIMOFATURAMENTO", l.ultimo);
        if (l.entrada.isValid())
            set("DATAENTRADAEQUIPAMENTO", l.entrada);
        if (l.saida.isValid())
            set("DATASAIDAEQUIPAMENTO", l.saida);
        if (l.equipamento)
            set("FK_EQUIPAMENTO", QString::fromLatin1(l.equipamento).toInt());
        set("FK_PRODUTO", QString::fromLatin1(l.produto));
        m_origem.Post();
    }

    QString Pasta() const
    {
        const QString pasta = TKxTestDatabase::WorkDir() + QStringLiteral("/resumoprefat");
        QDir().mkpath(pasta);
        return pasta;
    }

    TKxClientDataSet m_origem;
    TImpressaoResumoPreFaturamento m_resumo;
};

TEST_F(ResumoPreFaturamentoTest, TwoContractsMatchTheKeptPages)
{
    // The second contract comes first in the rows but prints after: contracts
    // go by number.
    Linha({90, 2, "C-002", "CONSTRUTORA BETA S/A", "1", "0", "1500", nullptr, "SERV-01", {}, {}, {}, nullptr});
    Linha({1, 1, "C-001", "JOSÉ DA SILVA", "2", "1", "2000", "77", "BET-400", QDate(2026, 3, 10), {}, {},
           "Obra com acesso restrito.\r\nLigar antes da entrega."});
    for (int i = 2; i <= 11; ++i)
        Linha({i, 1, "C-001", "JOSÉ DA SILVA", "1", "1", "100.25", nullptr, "AND-02", {}, QDate(2026, 3, 2),
               i == 11 ? QDate(2026, 3, 20) : QDate(), nullptr});
    m_resumo.CarregaTabelas(&m_origem);
    ASSERT_EQ(m_resumo.Contratos()->RecordCount(), 2);
    ASSERT_EQ(m_resumo.Itens()->RecordCount(), 12);

    const QString arquivo = Pasta() + QStringLiteral("/resumo.txt");
    QFile::remove(arquivo);
    TKxPrinterText impressora;
    impressora.FileName = arquivo;
    m_resumo.Imprime(impressora, {1, 2});
    const QByteArray impresso = Le(arquivo);
    const QByteArray esperado = Le(QStringLiteral(KOVA_SALES_TEST_DATA "/prefaturamento/resumo.txt"));
    EXPECT_EQ(impresso, esperado);

    // Each contract's pages from 1; the one with eleven rows takes two.
    EXPECT_EQ(impresso.count("Pag: 1"), 2);
    EXPECT_EQ(impresso.count("Pag: 2"), 1);
    // Accented letters go as letter, backspace and accent.
    EXPECT_TRUE(impresso.contains("peri\b'odo de:   11/03/2026   a   31/03/2026"));
    EXPECT_TRUE(impresso.contains("CPF.........: 123.456.789-09"));
    EXPECT_TRUE(impresso.contains("CGC.........: 12.345.678/0001-95"));
}

TEST_F(ResumoPreFaturamentoTest, OnlyTheTickedContractsPrint)
{
    Linha({1, 1, "C-001", "JOSÉ DA SILVA", "2", "0", "2000", nullptr, "BET-400", {}, {}, {}, nullptr});
    Linha({2, 2, "C-002", "BETA", "1", "0", "10", nullptr, "SERV-01", {}, {}, {}, nullptr});
    m_resumo.CarregaTabelas(&m_origem);
    const QString arquivo = Pasta() + QStringLiteral("/um.txt");
    QFile::remove(arquivo);
    TKxPrinterText impressora;
    impressora.FileName = arquivo;
    m_resumo.Imprime(impressora, {2});
    const QByteArray impresso = Le(arquivo);
    EXPECT_TRUE(impresso.contains("Contrato: C-002"));
    EXPECT_FALSE(impresso.contains("C-001"));
    EXPECT_EQ(impresso.count("Resumo de Faturamento"), 1);
}

TEST(ResumoPreFaturamento, PeriodAndCentring)
{
    const QDate fat(2026, 3, 31);
    const struct {
        QDate ultimo, saida, entrada, inicio, fim;
    } casos[] = {{QDate(2026, 3, 10), QDate(2026, 3, 1), QDate(), QDate(2026, 3, 11), fat},
                 {QDate(), QDate(2026, 3, 2), QDate(2026, 3, 20), QDate(2026, 3, 2), QDate(2026, 3, 20)},
                 {QDate(), QDate(), QDate(), fat, fat}};
    for (const auto& c : casos) {
        QDate inicio, fim;
        TImpressaoResumoPreFaturamento::PeriodoFaturado(c.ultimo, c.saida, c.entrada, fat, inicio, fim);
        EXPECT_EQ(inicio, c.inicio);
        EXPECT_EQ(fim, c.fim);
    }
    // (80 - 21) / 2 = 29,5 goes to 30; (80 - 23) / 2 = 28,5 to 29.
    EXPECT_EQ(TImpressaoResumoPreFaturamento::ColunaCentro(QString(21, QLatin1Char('x'))), 30);
    EXPECT_EQ(TImpressaoResumoPreFaturamento::ColunaCentro(QString(23, QLatin1Char('x'))), 29);
    EXPECT_EQ(TImpressaoResumoPreFaturamento::ColunaCentro(QString(20, QLatin1Char('x'))), 30);
}

}  // namespace
}  // namespace resumoprefaturamento_test
