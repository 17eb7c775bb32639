// The FCI file of a registration (the whole file of three lines, the counts
// without lines, the sample characters as bytes, the unit without FCI unit)
// and the return file storing the FCI numbers.
#include "fcihandle.h"
#include "regfci.h"
#include "regfciitem.h"

#include "kxconnection.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxwaitsink.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

// Fields per record of the published FCI layout.
const QMap<QString, int> g_camposFci{{"0000", 4}, {"0001", 2}, {"0010", 8}, {"0990", 2}, {"5001", 1}, {"5020", 9},
                                     {"5990", 2}, {"9001", 1}, {"9900", 3}, {"9990", 2}, {"9999", 2}};

class ArquivoFci : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_espera = KxSetWaitSink({[](const QString&, int) {}, [] {}, [] {}});
        m_db.Execute({
            "UPDATE ALLEMPRESAS SET CNPJ = '11222333000181', NOMEEMPRESA = 'Indústria Ação Ltda', "
            "IE = '110042490114', ENDERECO = 'Rua São João', NUMERO = '100', CEP = '01000-000', FK_MUNICIPIO = 1 "
            "WHERE PK_EMPRESAS = 1",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, UNFCI) VALUES ('KG', 'QUILO', 'KG') "
            "MATCHING (PK_UNIDADEFISICA)",
            "UPDATE OR INSERT INTO FATUNIDADEFISICA (PK_UNIDADEFISICA, DESCRICAO, UNFCI) VALUES ('PC', 'PECA', NULL) "
            "MATCHING (PK_UNIDADEFISICA)",
            "INSERT INTO FATCLASFISCAL (PK_CLASFISCAL, CLASSIFICACAO, DESCRICAO) VALUES (1, '84713019', 'NCM')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_CLASFISCAL, FK_UNIDADECOMPRA, CST1DIGITO) "
            "VALUES ('P1', 'Válvula de pressão', 1, 'KG', '3')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_CLASFISCAL, FK_UNIDADECOMPRA, CST1DIGITO) "
            "VALUES ('P2', 'Eixo', 1, 'PC', '5')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_CLASFISCAL, FK_UNIDADECOMPRA, CST1DIGITO) "
            "VALUES ('P3', 'Mola', 1, 'KG', '8')",
            "INSERT INTO REGFCI (PK_REGFCI, FK_EMPRESA, DATA, TIPO) VALUES (1, 1, '2026-03-01', '1')",
            "INSERT INTO REGFCI (PK_REGFCI, FK_EMPRESA, DATA, TIPO) VALUES (2, 1, '2026-03-02', '1')",
            "ALTER SEQUENCE REGFCI RESTART WITH 100",
            "ALTER SEQUENCE REGFCIITEM RESTART WITH 100",
        });
        RunTimeSession()->SetCompany(1);
        m_arquivo = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("fci.txt"));
        QFile::remove(m_arquivo);
    }

    void TearDown() override
    {
        QFile::remove(m_arquivo);
        TFciHandle::Dialogo = nullptr;
        KxSetWaitSink(m_espera);
    }

    void TresLinhas()
    {
        m_db.Execute({
            "INSERT INTO REGFCIITEM (PK_REGCFIITEM, FK_REGFCI, FK_PRODUTO, VLRVENDAS, VLRPARCIMPORT, PERCIMPORTADO) "
            "VALUES (10, 1, 'P1', 1234.5, 617.25, 50)",
            "INSERT INTO REGFCIITEM (PK_REGCFIITEM, FK_REGFCI, FK_PRODUTO, VLRVENDAS, VLRPARCIMPORT, PERCIMPORTADO) "
            "VALUES (11, 1, 'P2', 200, 50, 25)",
            "INSERT INTO REGFCIITEM (PK_REGCFIITEM, FK_REGFCI, FK_PRODUTO, VLRVENDAS, VLRPARCIMPORT, PERCIMPORTADO) "
            "VALUES (12, 1, 'P3', 0, 0, 0)",
        });
    }

    QByteArray Gera(int registro)
    {
        TRegFci reg;
        reg.LoadByPk(registro);
        TFciHandle::Dialogo = [this](bool salvar) { return salvar ? m_arquivo : QString(); };
        TFciHandle::GeraArquivo(&reg);
        QFile f(m_arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString CodigoFci(int item)
    {
        return kxsql::Text(
            kxsql::Select(m_db.Connection(),
                          QStringLiteral("SELECT CODIGOFCI FROM REGFCIITEM WHERE PK_REGCFIITEM = %1").arg(item))
                .value(0)
                .value(0));
    }

    TKxTestDatabase m_db;
    TKxWaitSink m_espera;
    QString m_arquivo;
};

TEST_F(ArquivoFci, TresLinhasComoOArquivoDeReferencia)
{
    TresLinhas();
    const QByteArray bytes = Gera(1);
    const QString esperado = QStringLiteral(
        "0000|11222333000181|INDUSTRIA ACAO LTDA|1.0\r\n"
        "0001|Texto em caracteres UTF-8: (dígrafo BR)'ção',(dígrafo espanhol-enhe)'ñ',(trema)'Ü',(ordinais)'ªº',"
        "(ligamento s+z alemão)'ß'.\r\n"
        "0010|11222333000181|INDUSTRIA ACAO LTDA|110042490114|RUA SAO JOAO, 100|01000-000|São Paulo|SP\r\n"
        "0990|4\r\n"
        "5001\r\n"
        "5020|VALVULA DE PRESSAO|84713019|P1||KG|1234,50|617,25|50,00\r\n"
        "5020|EIXO|84713019|P2||99|200,00|50,00|25,00\r\n"
        "5020|MOLA|84713019|P3||KG|0,00|0,00|0,00\r\n"
        "5990|5\r\n"
        "9001\r\n"
        "9900|0000|1\r\n"
        "9900|0010|1\r\n"
        "9900|5020|3\r\n"
        "9990|5\r\n"
        "9999|15\r\n");
    EXPECT_EQ(QString::fromUtf8(bytes), esperado);
    // The sample characters come as two UTF-8 bytes each.
    for (const char* amostra : {"\xC3\xA7\xC3\xA3o", "\xC3\xB1", "\xC3\x9C", "\xC2\xAA\xC2\xBA", "\xC3\x9F"})
        EXPECT_TRUE(bytes.contains(amostra)) << amostra;
    const QStringList linhas = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString& l : linhas)
        EXPECT_EQ(l.split(u'|').size(), g_camposFci.value(l.left(4), -1)) << l.toStdString();
    EXPECT_EQ(linhas.size(), 15);
}

TEST_F(ArquivoFci, RegistroSemLinhasContaDozeLinhas)
{
    const QStringList linhas = QString::fromUtf8(Gera(2)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 12);
    EXPECT_EQ(linhas[5], QStringLiteral("5990|2"));
    EXPECT_EQ(linhas[9], QStringLiteral("9900|5020|0"));
    EXPECT_EQ(linhas[11], QStringLiteral("9999|12"));
}

TEST_F(ArquivoFci, SemNomeDeArquivoNadaAcontece)
{
    TRegFci reg;
    reg.LoadByPk(1);
    TFciHandle::Dialogo = [](bool) { return QString(); };
    TFciHandle::GeraArquivo(&reg);
    EXPECT_EQ(TFciHandle::ImportaRetorno(&reg), 0);
    EXPECT_FALSE(QFile::exists(m_arquivo));
}

TEST_F(ArquivoFci, RetornoGravaONumeroDeCadaProduto)
{
    TresLinhas();
    QFile f(m_arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0000|11222333000181|INDUSTRIA ACAO LTDA|1.0\r\n"
            "5020|VALVULA DE PRESSAO|84713019|P1||KG|1234,50|617,25|50,00|B01F70AF-10BF-4B1F-848C-65FF57F616FE\r\n"
            "5020|OUTRO|84713019|P9||KG|1,00|1,00|1,00|AAAAAAAA-0000-0000-0000-000000000000\r\n"
            "5020| MOLA|84713019| P3||KG|0,00|0,00|0,00| 11111111-2222-3333-4444-555555555555\r\n"
            "5020|EIXO|84713019|P2\r\n"
            "\r\n"
            "9999|15\r\n");
    f.close();
    TRegFci reg;
    reg.LoadByPk(1);
    TKxScriptedMessageSink sink;
    EXPECT_EQ(TFciHandle::ImportaRetorno(&reg, m_arquivo), 1);
    EXPECT_EQ(sink.Count(), 1);
    EXPECT_EQ(CodigoFci(10), QStringLiteral("B01F70AF-10BF-4B1F-848C-65FF57F616FE"));
    EXPECT_EQ(CodigoFci(11), QString());
    EXPECT_EQ(CodigoFci(12), QStringLiteral("11111111-2222-3333-4444-555555555555"));
    EXPECT_EQ(
        kxsql::Key(
            kxsql::Select(m_db.Connection(), QStringLiteral("SELECT COUNT(*) FROM REGFCIITEM")).value(0).value(0)),
        3);
}

TEST_F(ArquivoFci, NovoRegistroDaEmpresaDaSessaoComoIndustrializacao)
{
    TRegFci reg;
    reg.LoadNew();
    reg.Append();
    EXPECT_EQ(reg.GetFieldAsInteger(TRegFci::Fk_empresa), 1);
    EXPECT_EQ(reg.GetFieldAsString(TRegFci::Tipo), QStringLiteral("1"));
    reg.SetFieldAsDateTime(TRegFci::Data, QDate(2026, 3, 5).startOfDay());
    TRegFciItem* item = reg.GetRegFciItem();
    item->Append();
    item->SetFieldAsString(TRegFciItem::Fk_produto, QStringLiteral("P1"));
    item->SetFieldAsFloat(TRegFciItem::Vlrvendas, 10);
    kxsql::Grava(m_db.Connection(), [&] {
        reg.Post();
        reg.ApplyUpdates(0);
    });
    EXPECT_EQ(kxsql::Key(kxsql::Select(m_db.Connection(),
                                       QStringLiteral("SELECT COUNT(*) FROM REGFCIITEM I INNER JOIN REGFCI R ON "
                                                      "R.PK_REGFCI = I.FK_REGFCI WHERE R.FK_EMPRESA = 1 AND "
                                                      "I.FK_PRODUTO = 'P1' AND R.PK_REGFCI > 2"))
                             .value(0)
                             .value(0)),
              1);
}

} // namespace
