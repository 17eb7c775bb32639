#include "manvendedores.h"

#include "dcmetamanager.h"
#include "dmcli.h"
#include "dmvendedor.h"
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

// Sellers 11 (CPF 529.982.247-25) and 12 (no CPF), supplier 30; the local CEP
// base knows 01310-100.
class VendedoresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        RunTimeSession()->SetCompany(1);
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, TIPOPESSOA, CPF, RG, VENDEDOR, SITUACAO) "
            "VALUES (11, 'ANA', 'ANA', 'F', '52998224725', '123456789', '1', 'A')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, TIPOPESSOA, CPF, VENDEDOR, SITUACAO) "
            "VALUES (12, 'BIA', 'BIA', 'F', NULL, '1', 'A')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, TIPOPESSOA, FORNECEDOR, DATACADASTRO, SITUACAO) "
            "VALUES (30, 'FORNECEDOR', 'FORN', 'J', '1', CURRENT_DATE, 'A')",
            "INSERT INTO CIDADE (CidCod, CidNome, ufSigla) VALUES (1, 'São Paulo', 'SP')",
            "INSERT INTO CEP (CepCod, CepLograd, CepEnderLoc, CepBair1, cidcod) "
            "VALUES ('01310100', 'Avenida', 'Paulista', 'Bela Vista', 1)",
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
    void Abre(bool branco = false)
    {
        m_db.Execute({QStringLiteral("UPDATE FATPREFERENCIA SET PERMITECNPJCPFBRANCO = '%1'").arg(branco ? 1 : 0)});
        m_screen = std::make_unique<TManVendedores>();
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
    TKxDataSet* Q() { return m_screen->Dm()->qVendedor; }
    TKxDataSet* End() { return m_screen->Dm()->qEndVendedor; }
    TKxDataSet* Vend() { return m_screen->DmVend()->qCliForVend; }
    static void Poe(TKxDataSet* q, const char* campo, const QVariant& valor)
    {
        q->FieldByName(QString::fromLatin1(campo))->SetValue(valor);
    }
    static QVariant SaoPaulo()
    {
        return OpenSQL(QStringLiteral("SELECT FIRST 1 PK_MUNICIPIO FROM ALLMUNICIPIO WHERE CODIBGE = '3550308'"))
            ->Fields(0)
            ->Value();
    }
    // The address and commission a seller needs to be saved.
    void Completa()
    {
        Poe(End(), "ENDERECO", QStringLiteral("RUA A"));
        Poe(End(), "FK_MUNICIPIO", SaoPaulo());
        Poe(End(), "FK_UF", QStringLiteral("SP"));
        Poe(Vend(), "PAGTOCOMISSAO", QStringLiteral("2"));
    }
    void Novo(int codigo, const QString& tipo)
    {
        ASSERT_TRUE(Clica(nbNovo).isEmpty());
        Poe(Q(), "PK_CLIFOR", codigo);
        Poe(Q(), "NOME", QStringLiteral("NOVO"));
        Poe(Q(), "NOMERESUMIDO", QStringLiteral("NOVO"));
        m_screen->cbTipoPessoa->setCurrentIndex(tipo == QLatin1String("J") ? 1 : 0);
        m_screen->TipoPessoaMudou();
        Completa();
    }
    static QString Valor(const QString& sql) { return OpenSQL(sql)->Fields(0)->AsString(); }

    TKxTestDatabase m_db;
    std::unique_ptr<TManVendedores> m_screen;
};

TEST_F(VendedoresTest, LegalPersonWithoutCnpjFollowsTheBlankPreference)
{
    for (const bool branco : {false, true}) {
        SCOPED_TRACE(branco ? "branco" : "sem branco");
        Abre(branco);
        EXPECT_EQ(m_screen->PermiteDocumentoEmBranco(), branco);
        Novo(branco ? 41 : 40, QStringLiteral("J"));
        const QStringList mensagens = Clica(nbGravar);
        if (branco) {
            EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(Valor(QStringLiteral("SELECT VENDEDOR || TIPOPESSOA FROM ALLCLIFOR WHERE PK_CLIFOR = 41")),
                      QStringLiteral("1J"));
        } else {
            EXPECT_EQ(mensagens, QStringList{QStringLiteral("O campo CNPJ/CPF não pode estar em branco!")});
            EXPECT_EQ(Q()->State(), dsInsert);
            Clica(nbCancelar, {IDYES});
        }
        TearDown();
    }
}

TEST_F(VendedoresTest, SupplierTurnedSellerGetsTheFlagAndACommissionRow)
{
    Abre();
    m_screen->ImportaFornecedor(30);
    ASSERT_EQ(Q()->State(), dsEdit);
    EXPECT_EQ(Q()->FieldByName(QStringLiteral("PK_CLIFOR"))->AsInteger(), 30);
    ASSERT_FALSE(Vend()->IsEmpty());
    Poe(Q(), "CPF", QString());
    Completa();
    Poe(End(), "CNPJ_CPF", QStringLiteral("60701190000104"));
    Poe(Vend(), "PERCCOMISSAO", 3.5);
    const QStringList mensagens = Clica(nbGravar);
    ASSERT_TRUE(mensagens.isEmpty()) << mensagens.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT VENDEDOR || FORNECEDOR || NOME FROM ALLCLIFOR WHERE PK_CLIFOR = 30")),
              QStringLiteral("11FORNECEDOR"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM FATCLIFORVEND WHERE FK_CLIFOR = 30 AND PAGTOCOMISSAO = '2' "
                                   "AND PERCCOMISSAO = 3.5")),
              QStringLiteral("1"));
    EXPECT_FALSE(m_db.Connection()->InTransaction());
}

TEST_F(VendedoresTest, PhysicalToLegalBlanksBothDocuments)
{
    Abre();
    m_screen->KxPageControl->setCurrentWidget(m_screen->KxPagPesquisa);
    ASSERT_TRUE(m_screen->lkfVendedores->Form()->Query->Locate(QStringLiteral("Código"), 11));
    m_screen->KxPageControl->setCurrentWidget(m_screen->KxPagDados);
    EXPECT_EQ(m_screen->edtDocumento->Caption(), QStringLiteral("CPF"));
    ASSERT_TRUE(Clica(nbEditar).isEmpty());
    m_screen->cbTipoPessoa->setCurrentIndex(1);
    m_screen->TipoPessoaMudou();
    EXPECT_TRUE(Q()->FieldByName(QStringLiteral("CPF"))->IsNull());
    EXPECT_TRUE(Q()->FieldByName(QStringLiteral("RG"))->IsNull());
    EXPECT_EQ(Q()->FieldByName(QStringLiteral("TIPOPESSOA"))->AsString(), QStringLiteral("J"));
    EXPECT_EQ(m_screen->edtDocumento->Caption(), QStringLiteral("CNPJ"));
    EXPECT_EQ(m_screen->edtDocumento->DataField(), QStringLiteral("CNPJ_CPF"));
    EXPECT_EQ(m_screen->edtDocumento2->Caption(), QStringLiteral("Inscr.Estadual"));
    Clica(nbCancelar, {IDYES});
}

TEST_F(VendedoresTest, LocalCepOverwritesStreetAndDistrict)
{
    Abre();
    Novo(42, QStringLiteral("F"));
    Poe(End(), "ENDERECO", QStringLiteral("RUA DIGITADA"));
    Poe(End(), "BAIRRO", QStringLiteral("BAIRRO DIGITADO"));
    Poe(End(), "FK_MUNICIPIO", QVariant());
    Poe(End(), "CEP", QStringLiteral("01310100"));
    m_screen->ValidaDados(m_screen->edtCEP);
    EXPECT_EQ(End()->FieldByName(QStringLiteral("ENDERECO"))->AsString(), QStringLiteral("Avenida Paulista"));
    EXPECT_EQ(End()->FieldByName(QStringLiteral("BAIRRO"))->AsString(), QStringLiteral("Bela Vista"));
    EXPECT_EQ(End()->FieldByName(QStringLiteral("FK_MUNICIPIO"))->Value(), SaoPaulo());
    EXPECT_EQ(End()->FieldByName(QStringLiteral("FK_UF"))->AsString(), QStringLiteral("SP"));
    Clica(nbCancelar, {IDYES});
}

// An empty CPF is nobody's: seller 12 has none and a new one without is not
// "já cadastrado".
TEST_F(VendedoresTest, RepeatedCpfRefusedNamingTheOtherSellerEmptyNever)
{
    Abre();
    Novo(43, QStringLiteral("F"));
    Poe(Q(), "CPF", QStringLiteral("52998224725"));
    {
        TKxScriptedMessageSink sink;
        EXPECT_THROW(m_screen->ValidaDados(m_screen->edtDocumento), EKxAbort);
        EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("CPF já cadastrado. \rVendedor -> 11 - ANA")});
    }
    EXPECT_EQ(Clica(nbGravar), QStringList{QStringLiteral("CPF já cadastrado. \rVendedor -> 11 - ANA")});
    Poe(Q(), "CPF", QString());
    {
        TKxScriptedMessageSink sink;
        EXPECT_NO_THROW(m_screen->ValidaDados(m_screen->edtDocumento));
        EXPECT_TRUE(sink.Texts().isEmpty()) << sink.Texts().join(QLatin1Char('|')).toStdString();
    }
    const QStringList mensagens = Clica(nbGravar);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ALLCLIFOR WHERE VENDEDOR = '1' AND COALESCE(CPF, '') = ''")),
              QStringLiteral("2"));
}

TEST_F(VendedoresTest, PaymentDayAboveThirtyOneIsRefusedByTheField)
{
    Abre();
    Novo(44, QStringLiteral("F"));
    Poe(Vend(), "DIAPAGAMENTOCOMISSAO", 32);
    const QStringList mensagens = Clica(nbGravar);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].contains(QStringLiteral("Valor acima da faixa permitida!"))) << mensagens[0].toStdString();
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ALLCLIFOR WHERE PK_CLIFOR = 44")), QStringLiteral("0"));
    Poe(Vend(), "DIAPAGAMENTOCOMISSAO", 31);
    EXPECT_TRUE(Clica(nbGravar).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT DIAPAGAMENTOCOMISSAO FROM FATCLIFORVEND WHERE FK_CLIFOR = 44")),
              QStringLiteral("31"));
}

TEST_F(VendedoresTest, CommissionBaseDayHiddenWithoutTheRight)
{
    Abre();
    EXPECT_TRUE(m_screen->edtDiaBaseComissao->isHidden());
    EXPECT_FALSE(m_screen->edtDiaPagamento->isHidden());
}

} // namespace
