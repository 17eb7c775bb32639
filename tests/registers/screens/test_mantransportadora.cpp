#include "mantransportadora.h"

#include "dcmetamanager.h"
#include "dmcli.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Carrier 10 (CNPJ 11.222.333/0001-81), client 20 (CNPJ 04.252.011/0001-10),
// supplier 30.
class TransportadoraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        RunTimeSession()->SetCompany(1);
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, TIPOPESSOA, CPF, TRANSPORTADORA) "
            "VALUES (10, 'RODO SUL', 'RODO SUL', 'J', '11222333000181', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, TIPOPESSOA, CPF, CLIENTE) "
            "VALUES (20, 'CLIENTE', 'CLIENTE', 'J', '04252011000110', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, TIPOPESSOA, CPF, FORNECEDOR) "
            "VALUES (30, 'FORNECEDOR', 'FORN', 'J', '', '1')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, ENDERECO, ENDDEFAULT, FATURAMENTO) "
            "VALUES (300, 30, 'RUA DO FORNECEDOR', '0', '0')",
        });
    }
    void TearDown() override
    {
        if (m_screen) {
            m_screen->hide();
            m_screen->DestroyForm();
            m_screen.reset();
        }
    }
    // The settings are read when the screen is made.
    void Abre(bool rigidos, bool branco)
    {
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET VALIDARCAMPOSTRANSP = '%1'").arg(rigidos ? 1 : 0),
                      QStringLiteral("UPDATE FATPREFERENCIA SET PERMITECNPJCPFBRANCO = '%1'").arg(branco ? 1 : 0)});
        m_screen = std::make_unique<TManTransportadora>();
        m_screen->CreateForm();
        m_screen->show();
        m_screen->KxPageControl->setCurrentWidget(m_screen->KxPagDados);
    }
    QStringList Clica(int botao, std::initializer_list<int> respostas = {})
    {
        TKxScriptedMessageSink sink(respostas);
        m_screen->ToolNavigator1->ButtonClick(botao);
        return sink.Texts();
    }
    TKxDataSet* Q() { return m_screen->Dm()->qTransportadora; }
    TKxDataSet* End() { return m_screen->Dm()->qEndTransportadora; }
    void Poe(TKxDataSet* q, const char* campo, const QVariant& valor)
    {
        q->FieldByName(QString::fromLatin1(campo))->SetValue(valor);
    }
    // A new carrier with a code and a name.
    void Nova(int codigo)
    {
        ASSERT_TRUE(Clica(nbNovo).isEmpty());
        Poe(Q(), "PK_CLIFOR", codigo);
        Poe(Q(), "NOME", QStringLiteral("EXPRESSO"));
    }
    static QString Valor(const QString& sql) { return OpenSQL(sql)->Fields(0)->AsString(); }

    TKxTestDatabase m_db;
    std::unique_ptr<TManTransportadora> m_screen;
};

TEST_F(TransportadoraTest, LenientFieldsFillSaoPauloAndAnUnknownAddress)
{
    Abre(false, false);
    EXPECT_FALSE(m_screen->CamposRigidos());
    Nova(40);
    const QStringList mensagens = Clica(nbGravar);
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT M.CODIBGE FROM ALLENDCLIFOR E JOIN ALLMUNICIPIO M ON M.PK_MUNICIPIO = "
                                   "E.FK_MUNICIPIO WHERE E.FK_CLIFOR = 40")),
              QStringLiteral("3550308"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT FK_UF || '|' || ENDERECO || '|' || ENDDEFAULT || FATURAMENTO "
                                   "FROM ALLENDCLIFOR WHERE FK_CLIFOR = 40")),
              QStringLiteral("SP|Não informado.|11"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT TRANSPORTADORA || TIPOPESSOA || NOMERESUMIDO FROM ALLCLIFOR "
                                   "WHERE PK_CLIFOR = 40")),
              QStringLiteral("1JEXPRESSO"));
    EXPECT_FALSE(m_db.Connection()->InTransaction());
}

TEST_F(TransportadoraTest, LenientFieldsWithoutSaoPauloRefuseClearly)
{
    m_db.Execute({"UPDATE ALLMUNICIPIO SET CODIBGE = NULL, MUNICIPIO = 'OUTRA' WHERE FK_UF = 'SP'"});
    Abre(false, false);
    Nova(40);
    const QStringList mensagens = Clica(nbGravar);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith(QStringLiteral("-O município de São Paulo"))) << mensagens[0].toStdString();
    EXPECT_EQ(Q()->State(), dsInsert);
}

TEST_F(TransportadoraTest, StrictDocumentsFollowTheBlankPreference)
{
    struct Caso {
        bool branco;
        const char* cnpj;
        QString mensagem;  // empty: saved
    };
    const Caso casos[] = {
        {false, "", QStringLiteral("O campo CNPJ/CPF não pode estar em branco!")},
        {false, "11222333000100", QStringLiteral("CNPJ incorreto.")},
        {false, "60701190000104", QString()},
        {true, "", QString()},
        {true, "11222333000100", QString()},
    };
    int codigo = 50;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.cnpj) + (caso.branco ? " branco" : ""));
        Abre(true, caso.branco);
        EXPECT_TRUE(m_screen->CamposRigidos());
        EXPECT_EQ(m_screen->PermiteDocumentoEmBranco(), caso.branco);
        Nova(++codigo);
        Poe(Q(), "CPF", QString::fromLatin1(caso.cnpj));
        Poe(End(), "ENDERECO", QStringLiteral("RUA A"));
        Poe(End(), "FK_MUNICIPIO", OpenSQL(QStringLiteral("SELECT FIRST 1 PK_MUNICIPIO FROM ALLMUNICIPIO "
                                                          "WHERE CODIBGE = '3550308'"))->Fields(0)->Value());
        Poe(End(), "FK_UF", QStringLiteral("SP"));
        const QStringList mensagens = Clica(nbGravar);
        if (caso.mensagem.isEmpty()) {
            EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(Q()->State(), dsBrowse);
        } else {
            EXPECT_EQ(mensagens, QStringList{caso.mensagem});
            EXPECT_EQ(Q()->State(), dsInsert);
            Clica(nbCancelar, {IDYES});
        }
        TearDown();
    }
}

TEST_F(TransportadoraTest, StrictInvalidStateRegistrationIsKeptByYes)
{
    Abre(true, true);
    Nova(60);
    Poe(Q(), "RG", QStringLiteral("110042490115"));
    Poe(End(), "ENDERECO", QStringLiteral("RUA A"));
    Poe(End(), "FK_MUNICIPIO", OpenSQL(QStringLiteral("SELECT FIRST 1 PK_MUNICIPIO FROM ALLMUNICIPIO "
                                                      "WHERE CODIBGE = '3550308'"))->Fields(0)->Value());
    Poe(End(), "FK_UF", QStringLiteral("SP"));
    const QString pergunta = QStringLiteral("A Inscrição Estadual está Inválida!\n\rDeseja prosseguir assim mesmo ?");
    EXPECT_EQ(Clica(nbGravar, {IDNO}), QStringList{pergunta});
    EXPECT_EQ(Q()->State(), dsInsert);
    EXPECT_EQ(Clica(nbGravar, {IDYES}), QStringList{pergunta});
    EXPECT_EQ(Valor(QStringLiteral("SELECT RG FROM ALLCLIFOR WHERE PK_CLIFOR = 60")), QStringLiteral("110042490115"));
}

TEST_F(TransportadoraTest, AnotherCarriersDocumentIsRefusedAClientsIsNot)
{
    Abre(false, false);
    Nova(70);
    Poe(Q(), "CPF", QStringLiteral("11222333000181"));
    {
        TKxScriptedMessageSink sink;
        EXPECT_THROW(m_screen->DocumentoSai(), EKxAbort);
        EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("CNPJ já cadastrado. \rTransportadora -> 10 - RODO SUL")});
    }
    Poe(Q(), "CPF", QStringLiteral("04252011000110"));
    TKxScriptedMessageSink sink;
    EXPECT_NO_THROW(m_screen->DocumentoSai());
    EXPECT_TRUE(sink.Texts().isEmpty());
}

TEST_F(TransportadoraTest, SupplierTurnedCarrierKeepsItsCodeAndGetsTheDefaultBillingAddress)
{
    Abre(false, false);
    m_screen->ImportaFornecedor(30);
    ASSERT_EQ(Q()->State(), dsEdit);
    EXPECT_EQ(Q()->FieldByName(QStringLiteral("PK_CLIFOR"))->AsInteger(), 30);
    EXPECT_FALSE(m_screen->edtCodigo->isEnabled());
    const QStringList mensagens = Clica(nbGravar);
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Q()->State(), dsBrowse);
    EXPECT_EQ(End()->State(), dsBrowse);
    EXPECT_EQ(Valor(QStringLiteral("SELECT TRANSPORTADORA || FORNECEDOR FROM ALLCLIFOR WHERE PK_CLIFOR = 30")),
              QStringLiteral("11"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ALLENDCLIFOR WHERE FK_CLIFOR = 30")), QStringLiteral("1"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT ENDDEFAULT || FATURAMENTO || ENDERECO FROM ALLENDCLIFOR WHERE FK_CLIFOR = 30")),
              QStringLiteral("11RUA DO FORNECEDOR"));
    // Without a municipality it is of São Paulo, its street kept.
    EXPECT_EQ(Valor(QStringLiteral("SELECT FK_UF FROM ALLENDCLIFOR WHERE FK_CLIFOR = 30")), QStringLiteral("SP"));
}

} // namespace
