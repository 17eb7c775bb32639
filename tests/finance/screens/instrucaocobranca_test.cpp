// The collection instructions, offscreen: the entity's checks refuse the
// save, the ranges of postal codes are edited only while the instruction is,
// belong to the instruction on screen and reach the database as each one is
// saved or deleted, and the credit account is one of the session company's
// active accounts.
#include "maninstrucaocobranca.h"

#include "dcmetamanager.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace instrucaocobranca_test {

QVariant Valor(const QString& sql)
{
    std::unique_ptr<TKxDataSet> query = OpenSQL(sql);
    return query->IsEmpty() ? QVariant() : query->Fields(0)->Value();
}

int Faixas(int instrucao)
{
    return Valor(QStringLiteral("SELECT COUNT(*) FROM FININSTRUCAOCOBERTURA WHERE FK_INSTRUCAOCOBRANCA = %1")
                     .arg(instrucao))
        .toInt();
}

QStringList Clica(TKxToolNavigator* navigator, int button, std::initializer_list<int> respostas = {})
{
    TKxScriptedMessageSink sink(respostas);
    navigator->ButtonClick(button);
    return sink.Texts();
}

bool Habilitado(TKxToolNavigator* navigator, int button)
{
    return navigator->Buttons(button)->isEnabled();
}

// Instruction 5 "PADRAO" without ranges; companies 1 and 2 with the active
// account 1 of company 1, the active account 2 of company 2 and the inactive
// account 3 of company 1.
class InstrucaoCobrancaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        m_db.Execute({
            "INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, NomeReduzido, Fk_Municipio, Fk_Preferencia, fk_uf) "
            "VALUES (2, 'Filial Norte', 'FILIAL', 1, 1, 'SP')",
            "UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO, NOMEREDUZIDO) VALUES ('001', 'BANCO DO BRASIL S.A.', 'BB')",
            "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA, NOME) "
            "VALUES (10, '001', '1234', 'CENTRO')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, CODIGO, FK_AGENCIABANCARIA, NUMERO, DIGITO, "
            "DESCRICAO, ATIVO) VALUES (1, 1, 'UM', 10, '5555', '1', 'EMPRESA UM', '1')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, CODIGO, FK_AGENCIABANCARIA, NUMERO, DIGITO, "
            "DESCRICAO, ATIVO) VALUES (2, 2, 'DOIS', 10, '7777', '2', 'EMPRESA DOIS', '1')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, CODIGO, FK_AGENCIABANCARIA, NUMERO, DIGITO, "
            "DESCRICAO, ATIVO) VALUES (3, 1, 'TRES', 10, '9999', '3', 'ENCERRADA', '0')",
            "INSERT INTO FININSTRUCAOCOBRANCA (PK_INSTRUCAOCOBRANCA, DESCRICAO) VALUES (5, 'PADRAO')",
            "ALTER SEQUENCE FININSTRUCAOCOBRANCA RESTART WITH 100",
        });
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_tela = new TmanInstrucaoCobranca;
        m_tela->CreateForm();
        m_tela->show();
    }

    void TearDown() override
    {
        m_tela->hide();
        m_tela->DestroyForm();
        delete m_tela;
    }

    // The data page of instruction 5, the only one the search lists.
    void AbreExistente()
    {
        m_tela->FormActivate();
        ASSERT_NE(m_tela->LookUpForm->Form(), nullptr);
        m_tela->LookUpForm->Form()->Search();
        m_tela->KxPageControl->setCurrentWidget(m_tela->KxPagDados);
        ASSERT_EQ(m_tela->qFinInstrucaoCobranca->FieldByName(QStringLiteral("PK_INSTRUCAOCOBRANCA"))->AsInteger(), 5);
    }

    void NovaFaixa(const QString& inicial, const QString& final)
    {
        EXPECT_TRUE(Clica(m_tela->ToolNavigator2, nbNovo).isEmpty());
        m_tela->qInstrucaoCobertura->FieldByName(QStringLiteral("CEPINICIAL"))->SetAsString(inicial);
        m_tela->qInstrucaoCobertura->FieldByName(QStringLiteral("CEPFINAL"))->SetAsString(final);
        EXPECT_TRUE(Clica(m_tela->ToolNavigator2, nbGravar).isEmpty());
    }

    TKxTestDatabase m_db;
    TmanInstrucaoCobranca* m_tela = nullptr;
};

TEST_F(InstrucaoCobrancaTest, ChecksRefuseTheSaveAndKeepTheInstructionInEdit)
{
    struct Caso {
        const char* descricao;
        const char* campo;
        int valor;
        QString mensagem;
    };
    const Caso casos[] = {
        {"", nullptr, 0, QString::fromUtf8("Obrigatório informar o campo \"Descrição\" !")},
        {"juros", "JUROSPERCCOB", 101, QString::fromUtf8("Percentual de juros não poderá ultrapassar a 100% !")},
        {"mora", "MORADIARIAPERCCOB", 150, QString::fromUtf8("Percentual de Mora Diária não poderá ultrapassar a 100% !")},
        {"multa", "MULTAPERCCOB", 200, QString::fromUtf8("Percentual de Multa não poderá ultrapassar a 100% !")},
    };
    m_tela->KxPageControl->setCurrentWidget(m_tela->KxPagDados);
    TKxDataSet* instrucao = m_tela->qFinInstrucaoCobranca;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        Clica(m_tela->ToolNavigator1, nbNovo);
        ASSERT_EQ(instrucao->State(), dsInsert);
        EXPECT_TRUE(m_tela->PanelEdit->isEnabled());
        instrucao->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QString::fromLatin1(caso.descricao));
        if (caso.campo)
            instrucao->FieldByName(QString::fromLatin1(caso.campo))->SetAsInteger(caso.valor);
        const QStringList textos = Clica(m_tela->ToolNavigator1, nbGravar, {0, 0, 0});
        ASSERT_FALSE(textos.isEmpty());
        EXPECT_TRUE(textos.first().contains(caso.mensagem)) << textos.first().toStdString();
        EXPECT_EQ(instrucao->State(), dsInsert);
        EXPECT_TRUE(m_tela->PanelEdit->isEnabled());
        Clica(m_tela->ToolNavigator1, nbCancelar, {1, 1});
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FININSTRUCAOCOBRANCA")).toInt(), 1);

    // At 100 the rates are accepted and the description is kept in capitals.
    Clica(m_tela->ToolNavigator1, nbNovo);
    instrucao->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("boleto"));
    instrucao->FieldByName(QStringLiteral("JUROSPERCCOB"))->SetAsInteger(100);
    instrucao->FieldByName(QStringLiteral("JUROSDIASCOB"))->SetAsInteger(3);
    EXPECT_TRUE(Clica(m_tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(instrucao->State(), dsBrowse);
    EXPECT_FALSE(m_tela->PanelEdit->isEnabled());
    EXPECT_EQ(Valor(QStringLiteral("SELECT DESCRICAO FROM FININSTRUCAOCOBRANCA WHERE JUROSPERCCOB = 100")).toString(),
              QStringLiteral("BOLETO"));
}

TEST_F(InstrucaoCobrancaTest, RangesAreEditedOnlyWhileTheInstructionIs)
{
    AbreExistente();
    for (int botao : {nbNovo, nbEditar, nbDeletar})
        EXPECT_FALSE(Habilitado(m_tela->ToolNavigator2, botao)) << botao;
    EXPECT_FALSE(m_tela->PanelCobertura->isEnabled());

    Clica(m_tela->ToolNavigator1, nbEditar);
    EXPECT_TRUE(Habilitado(m_tela->ToolNavigator2, nbNovo));
    // The range edits wait for a range in edit, not merely the instruction.
    EXPECT_FALSE(m_tela->PanelCobertura->isEnabled());
    Clica(m_tela->ToolNavigator2, nbNovo);
    EXPECT_TRUE(m_tela->PanelCobertura->isEnabled());
    Clica(m_tela->ToolNavigator2, nbCancelar, {1, 1});
    EXPECT_FALSE(m_tela->PanelCobertura->isEnabled());

    Clica(m_tela->ToolNavigator1, nbCancelar, {1, 1});
    EXPECT_FALSE(Habilitado(m_tela->ToolNavigator2, nbNovo));
}

TEST_F(InstrucaoCobrancaTest, RangesBelongToTheInstructionOnScreenAndAreWrittenAtOnce)
{
    AbreExistente();
    Clica(m_tela->ToolNavigator1, nbEditar);
    NovaFaixa(QStringLiteral("01000000"), QStringLiteral("05999999"));
    // Written before the instruction's own save, and kept when it is cancelled.
    EXPECT_EQ(Faixas(5), 1);
    Clica(m_tela->ToolNavigator1, nbCancelar, {1, 1});
    EXPECT_EQ(Faixas(5), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT CEPINICIAL || '-' || CEPFINAL FROM FININSTRUCAOCOBERTURA")).toString(),
              QStringLiteral("01000000-05999999"));

    // A deleted range leaves the database at once, with no further save.
    Clica(m_tela->ToolNavigator1, nbEditar);
    ASSERT_EQ(m_tela->qInstrucaoCobertura->RecordCount(), 1);
    Clica(m_tela->ToolNavigator2, nbDeletar, {1, 1});
    EXPECT_EQ(Faixas(5), 0);
    Clica(m_tela->ToolNavigator1, nbCancelar, {1, 1});
    EXPECT_EQ(Faixas(5), 0);

    // A new instruction's range carries the new instruction's key.
    Clica(m_tela->ToolNavigator1, nbNovo);
    m_tela->qFinInstrucaoCobranca->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("NORTE"));
    const int nova = m_tela->qFinInstrucaoCobranca->FieldByName(QStringLiteral("PK_INSTRUCAOCOBRANCA"))->AsInteger();
    ASSERT_GE(nova, 100);
    NovaFaixa(QStringLiteral("60000000"), QStringLiteral("63999999"));
    EXPECT_TRUE(Clica(m_tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Faixas(nova), 1);
    EXPECT_EQ(Faixas(5), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT DESCRICAO FROM FININSTRUCAOCOBRANCA WHERE PK_INSTRUCAOCOBRANCA = %1")
                        .arg(nova))
                  .toString(),
              QStringLiteral("NORTE"));
}

TEST_F(InstrucaoCobrancaTest, CreditAccountIsAnActiveAccountOfTheSessionCompany)
{
    AbreExistente();
    TKxLocateCode* conta = m_tela->FK_ContaCorrenteCredito;
    ASSERT_TRUE(conta->BeforeSearch);
    conta->BeforeSearch(conta);
    const struct {
        int chave;
        bool oferecida;
    } casos[] = {{1, true}, {2, false}, {3, false}};
    for (const auto& caso : casos)
        EXPECT_EQ(conta->LocalizaValor(caso.chave), caso.oferecida) << caso.chave;
}

}  // namespace instrucaocobranca_test
