// The ICMS class list file (three packets: classes, rates, exceptions) and
// the physical operation a company uses for a fiscal formula.
#include "configuracaoinicial.h"
#include "classeicmsdao.h"
#include "classeicmsfacade.h"
#include "classeicmshandle.h"
#include "escolhaarquivo.h"
#include "macrooperfisicaempresa.h"
#include "macrooperfisicaempresafacade.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

QVector<QVariantList> Linhas(const QString& sql)
{
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(sql));
    query->Open();
    QVector<QVariantList> linhas;
    for (query->First(); !query->Eof(); query->Next()) {
        QVariantList linha;
        for (int i = 0; i < query->FieldCount(); ++i)
            linha << query->Fields(i)->AsString();
        linhas << linha;
    }
    return linhas;
}

class ClasseIcmsArquivoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SemConfiguracaoInicial(m_db);
        ASSERT_TRUE(m_dir.isValid());
        m_db.Execute({
            "INSERT INTO FATCLASSEICMS (PK_CLASSEICMS, DESCRICAO, REDUCAOENTRADA, REDUCAOSAIDA) VALUES (7, 'Normal', '0', '1')",
            "INSERT INTO FATCLASSEICMS (PK_CLASSEICMS, DESCRICAO, REDUCAOENTRADA, REDUCAOSAIDA) VALUES (8, 'Reduzida', '1', '0')",
            "INSERT INTO FATCLASSEICMSALIQ (PK_CLASSEICMSALIQ, FK_CLASSEICMS, FK_UF, ALIQICMS, CST2DIGITO) VALUES (70, 7, 'SP', 18, '00')",
            "INSERT INTO FATCLASSEICMSALIQ (PK_CLASSEICMSALIQ, FK_CLASSEICMS, FK_UF, ALIQICMS, CST2DIGITO) VALUES (71, 7, 'RJ', 12, '00')",
            "INSERT INTO FATCLASSEICMSALIQ (PK_CLASSEICMSALIQ, FK_CLASSEICMS, FK_UF, ALIQICMS, CST2DIGITO, ALIQREDUCAO) VALUES (80, 8, 'MG', 7, '20', 33.33)",
            "INSERT INTO FATCLASSEICMSORIGDEST (PK_CLASSEICMSORIGDEST, FK_CLASSEICMS, FK_UFORIGEM, FK_UFDESTINO, ALIQORIGEM, ALIQDESTINO, CST_SEGDIG, CST_PRIMDIG) VALUES (90, 8, 'SP', 'MG', 4, 12, '90', '1')",
        });
        m_arquivo = m_dir.filePath(QStringLiteral("ClassificICMS.icm"));
        m_anterior = TEscolhaArquivo::Instala([this](bool, const QString&, const QString&) { return m_arquivo; });
    }
    void TearDown() override { TEscolhaArquivo::Instala(m_anterior); }

    // Loads the file through three sets like the screen's, the rates and the
    // exceptions bound to the classes as in the fiscal data module.
    void Carrega()
    {
        std::unique_ptr<TKxDataSet> classes(TKxDataSet::CreateQuery(TClasseICMSDAO::GetSelectClasse()));
        std::unique_ptr<TKxDataSet> aliquotas(TKxDataSet::CreateQuery(TClasseICMSDAO::GetSelectAliquotas()));
        std::unique_ptr<TKxDataSet> excecoes(TKxDataSet::CreateQuery(TClasseICMSDAO::GetSelectOrigDest()));
        aliquotas->SetMasterTable(classes.get());
        excecoes->SetMasterTable(classes.get());
        TClasseICMSFacade::CarregarArquivo(classes.get(), aliquotas.get(), excecoes.get());
        EXPECT_FALSE(classes->Active());
        EXPECT_EQ(classes->CommandText().simplified().toUpper(),
                  TClasseICMSDAO::GetSelectClasse().simplified().toUpper());
    }

    TKxTestDatabase m_db;
    QTemporaryDir m_dir;
    QString m_arquivo;
    TEscolhaArquivo::TDialogo m_anterior;
};

// Each load makes new classes; the rates and exceptions follow their own
// class to its new key, with the values they had.
TEST_F(ClasseIcmsArquivoTest, CarregarDuasVezesDaNovasChavesComOsFilhosLigados)
{
    TClasseICMSFacade::SalvarArquivo();
    ASSERT_TRUE(QFile::exists(m_arquivo));
    ASSERT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("ClassificICMS.ic1"))));
    ASSERT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("ClassificICMS.ic2"))));

    Carrega();
    Carrega();

    const auto classes = Linhas(QStringLiteral(
        "SELECT DESCRICAO, REDUCAOENTRADA, REDUCAOSAIDA, COUNT(*), COUNT(DISTINCT PK_CLASSEICMS) FROM FATCLASSEICMS "
        "GROUP BY 1, 2, 3 ORDER BY 1"));
    const QVector<QVariantList> esperadas = {{"Normal", "0", "1", "3", "3"}, {"Reduzida", "1", "0", "3", "3"}};
    EXPECT_EQ(classes, esperadas);

    // Every copied rate sits under a class of the same description as the original's.
    const auto aliquotas = Linhas(QStringLiteral(
        "SELECT C.DESCRICAO, A.FK_UF, A.ALIQICMS, A.CST2DIGITO, COUNT(*) FROM FATCLASSEICMSALIQ A "
        "JOIN FATCLASSEICMS C ON C.PK_CLASSEICMS = A.FK_CLASSEICMS GROUP BY 1, 2, 3, 4 ORDER BY 1, 2"));
    ASSERT_EQ(aliquotas.size(), 3);
    EXPECT_EQ(aliquotas[0].mid(0, 2), (QVariantList{"Normal", "RJ"}));
    EXPECT_EQ(aliquotas[0][4], QVariant("3"));
    EXPECT_EQ(aliquotas[2].mid(0, 2), (QVariantList{"Reduzida", "MG"}));
    EXPECT_EQ(aliquotas[2][4], QVariant("3"));
    // One rate per class and state: no copied rate was tied to another copy.
    EXPECT_TRUE(Linhas(QStringLiteral("SELECT FK_CLASSEICMS, FK_UF FROM FATCLASSEICMSALIQ GROUP BY 1, 2 "
                                      "HAVING COUNT(*) > 1"))
                    .isEmpty());

    const auto excecoes = Linhas(QStringLiteral(
        "SELECT C.DESCRICAO, E.FK_UFORIGEM, E.FK_UFDESTINO, E.CST_SEGDIG, E.CST_PRIMDIG, COUNT(*) "
        "FROM FATCLASSEICMSORIGDEST E JOIN FATCLASSEICMS C ON C.PK_CLASSEICMS = E.FK_CLASSEICMS "
        "GROUP BY 1, 2, 3, 4, 5"));
    ASSERT_EQ(excecoes.size(), 1);
    EXPECT_EQ(excecoes[0], (QVariantList{"Reduzida", "SP", "MG", "90", "1", "3"}));
}

// A missing rate file refuses the load before anything is written.
TEST_F(ClasseIcmsArquivoTest, ArquivoIncompletoNaoGravaNada)
{
    TClasseICMSFacade::SalvarArquivo();
    ASSERT_TRUE(QFile::remove(m_dir.filePath(QStringLiteral("ClassificICMS.ic2"))));
    EXPECT_ANY_THROW(Carrega());
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM FATCLASSEICMS"))[0][0], QVariant("2"));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT COUNT(*) FROM FATCLASSEICMSALIQ"))[0][0], QVariant("3"));
}

TEST_F(ClasseIcmsArquivoTest, ClasseUsadaEmProduto)
{
    m_db.Execute({"INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_CLASSEICMS) VALUES ('P1', 'Parafuso', 8)"});
    EXPECT_TRUE(TClasseICMSDAO::UsadaEmProduto(8));
    EXPECT_FALSE(TClasseICMSDAO::UsadaEmProduto(7));
}

class MacroOperFisicaEmpresaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SemConfiguracaoInicial(m_db);
        m_db.Execute({
            "INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA) VALUES (2, 'Filial')",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO) VALUES (5, 'Entrada')",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO) VALUES (6, 'Devolução')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO) VALUES ('A', 'Venda')",
            "INSERT INTO FATMACRO (PK_MACRO, DESCRICAO) VALUES ('B''X', 'Remessa')",
        });
        RunTimeSession()->SetCompany(1);
    }

    QString Novo(const QString& formula, int operacao)
    {
        TMacroOperFisicaEmpresa objeto;
        objeto.LoadByPk(-1);
        objeto.Append();
        objeto.SetFieldAsString(TMacroOperFisicaEmpresa::fk_macro, formula);
        objeto.SetFieldAsInteger(TMacroOperFisicaEmpresa::fk_operFisica, operacao);
        try {
            TKxTransacao transacao(GetDefaultConnection());
            objeto.Post();
            objeto.ApplyUpdates(0);
            transacao.Commit();
        } catch (const EKxError& e) {
            return e.Message();
        }
        return QString();
    }

    TKxTestDatabase m_db;
};

TEST_F(MacroOperFisicaEmpresaTest, NovaLinhaDaEmpresaDaSessaoERepetidaRecusada)
{
    EXPECT_EQ(Novo(QStringLiteral("A"), 5), QString());
    EXPECT_EQ(Linhas(QStringLiteral("SELECT FK_EMPRESA FROM FATMACROOPERFISICAEMPRESA"))[0][0], QVariant("1"));
    EXPECT_TRUE(Novo(QStringLiteral("A"), 5).contains(QStringLiteral("Operação física já definida")));
    EXPECT_EQ(Novo(QStringLiteral("A"), 6), QString());
    EXPECT_EQ(Novo(QStringLiteral("B'X"), 5), QString());
}

TEST_F(MacroOperFisicaEmpresaTest, OperacaoDaEmpresaParaAFormula)
{
    m_db.Execute({
        "INSERT INTO FATMACROOPERFISICAEMPRESA (PK_MACROOPERFISICAEMPRESA, FK_EMPRESA, FK_MACRO, FK_OPERFISICA) VALUES (1, 1, 'B''X', 6)",
        "INSERT INTO FATMACROOPERFISICAEMPRESA (PK_MACROOPERFISICAEMPRESA, FK_EMPRESA, FK_MACRO, FK_OPERFISICA) VALUES (2, 2, 'A', 5)",
    });
    struct Caso {
        int empresa;
        const char* formula;
        const char* esperada;
    };
    const Caso casos[] = {
        {1, "B'X", "6"},  // a quote in the key is bound, not pasted
        {1, "A", ""},     // the formula has a row only for another company
        {2, "A", "5"},
        {2, "B'X", ""},
        {1, "' OR ''='", ""},
    };
    for (const Caso& caso : casos) {
        QString operacao = QStringLiteral("lixo");
        TMacroOperFisicaEmpresaFacade::GetOperFisica(caso.empresa, QString::fromUtf8(caso.formula), operacao);
        EXPECT_EQ(operacao, QString::fromLatin1(caso.esperada)) << caso.empresa << " " << caso.formula;
    }
}

}  // namespace
