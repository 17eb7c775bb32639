// The titles a fixed template generated: listed without the cancelled ones,
// marked only while pending or waiting for approval, deleted all or none.
#include "manconsdesprecfixas.h"

#include "fintestes.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <QTableWidget>

#include <gtest/gtest.h>

namespace consdesprecfixas_test {

class ConsDespRecFixasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fintestes::SessaoPadrao();
        m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR) VALUES (200, 'IMOBILIARIA', '0', '1')",
                      "INSERT INTO FINCPAGAUTO (PK_CPAGAUTO, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO) VALUES (7, 1, 200, 'ALUG')"});
        // Situations of ALUG/01 to /04: pending, waiting for approval, paid, cancelled.
        const int situacoes[] = {1, 23, 10, 3};
        for (int i = 0; i < 4; ++i)
            kxsql::Exec(m_db.Connection(),
                        QStringLiteral("INSERT INTO FINCPAG (PK_CPAG, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_INDICE, "
                                       "FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, FK_ORIGEMDOCID, DTEMISSAO, DTVENCIMENTO, "
                                       "VALORPARCELA) VALUES (:K, 1, 200, :N, 'R$', 100, :S, 40, 7, '2024-01-10', "
                                       "'2024-01-10', 100)"),
                        {{"K", i + 1}, {"N", QStringLiteral("ALUG/%1").arg(i + 1, 2, 10, QLatin1Char('0'))},
                         {"S", situacoes[i]}});
        m_tela.PkDespRec = 7;
        m_tela.Tipo = QStringLiteral("D");
    }

    QString Restantes() const
    {
        return fintestes::Coluna(m_db.Connection(),
                                 QStringLiteral("SELECT LIST(NUMDOCTO, ' ') FROM (SELECT * FROM FINCPAG ORDER BY NUMDOCTO)"));
    }

    TKxTestDatabase m_db;
    TmanConsDespRecFixas m_tela;
};

TEST_F(ConsDespRecFixasTest, ListsTheTitlesNotCancelledAndMarksOnlyTheDeletableOnes)
{
    TKxScriptedMessageSink sink;
    ASSERT_TRUE(m_tela.Carrega());
    EXPECT_EQ(m_tela.grade->rowCount(), 3);
    EXPECT_TRUE(m_tela.Marca(0, true));
    EXPECT_TRUE(m_tela.Marca(1, true));
    EXPECT_FALSE(m_tela.Marca(2, true));
    EXPECT_EQ(sink.Texts(),
              QStringList{QString::fromUtf8("Título não autorizado para cancelamento !\r\nSituação não autorizada para o "
                                            "processo !")});
    EXPECT_EQ(m_tela.Marcados(), (QList<qint64>{1, 2}));
}

TEST_F(ConsDespRecFixasTest, MarkedTitlesAreDeletedTogetherOrNotAtAll)
{
    TKxScriptedMessageSink sink;
    ASSERT_TRUE(m_tela.Carrega());
    m_tela.Marca(0, true);
    m_tela.Marca(1, true);
    // Another workstation wrote the second one off in between: nothing goes.
    m_db.Execute({"UPDATE FINCPAG SET FK_SITUACAO = 10 WHERE PK_CPAG = 2"});
    EXPECT_EQ(fintestes::MensagemDe([&] { m_tela.Exclui(); }),
              QString::fromUtf8("-Título não autorizado para cancelamento !\r\nSituação não autorizada para o processo !"));
    EXPECT_EQ(Restantes(), "ALUG/01 ALUG/02 ALUG/03 ALUG/04");

    m_db.Execute({"UPDATE FINCPAG SET FK_SITUACAO = 23 WHERE PK_CPAG = 2"});
    m_tela.Exclui();
    EXPECT_TRUE(sink.Texts().contains(QString::fromUtf8("Título(s) excluído(s) com sucesso !")));
    EXPECT_EQ(Restantes(), "ALUG/03 ALUG/04");
}

TEST_F(ConsDespRecFixasTest, TemplateWithoutTitlesSaysSo)
{
    TKxScriptedMessageSink sink;
    m_tela.PkDespRec = 8;
    EXPECT_FALSE(m_tela.Carrega());
    EXPECT_EQ(sink.Texts(),
              QStringList{QString::fromUtf8("Não foram encontrados títulos gerados por esta Despesa/Receita !")});
}

} // namespace consdesprecfixas_test
