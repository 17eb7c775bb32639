// The commission wizard and register, offscreen: a bonus without a rule is
// refused, showing the result page again generates anew and only the last
// run is saved, a final seller below the first is refused; in the register a
// new rate sets the value on the base, and "Comissões PDV" fills the rows of
// value 0.
#include "comissoes.h"
#include "comissoeshandle.h"
#include "frmcomissoes.h"
#include "frmcomissoesgerar.h"

#include "dcmetamanager.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdbedit.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QDateEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Note 900 of company 1 issued on 10/03/2026, one title of 1.000,00 and one
// item whose share is seller 200's at 5 %.
class ComissoesTelasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        m_db.Execute({
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO) VALUES ('P3', 'PRODUTO 3', 'P')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE) VALUES (100, 'CLIENTE', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, SITUACAO) VALUES (200, 'VENDEDOR A', '1', 'A')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, SITUACAO) VALUES (201, 'VENDEDOR B', '1', 'A')",
            "INSERT INTO FATCLIFORVEND (PK_CLIFORVEND, FK_CLIFOR, PERCCOMISSAO, PAGTOCOMISSAO) VALUES (20, 200, 6, '2')",
            "INSERT INTO FATCLIFORVEND (PK_CLIFORVEND, FK_CLIFOR, PERCCOMISSAO, PAGTOCOMISSAO) VALUES (21, 201, 1, '2')",
            "INSERT INTO PEDIDONOTA (PK_PEDIDONOTA, FK_EMPRESA, FK_CLIFOR, FK_CONDPAGTO, NUMERO, TOTALGERAL, "
            "TOTALGERALFINANCEIRO, TIPODOCUMENTO) VALUES (900, 1, 100, 5, '900', 1000, 1000, '1')",
            "INSERT INTO NOTA (PK_PEDIDONOTA, DATAEMISSAO) VALUES (900, '2026-03-10')",
            "INSERT INTO NOTASAIDA (PK_PEDIDONOTA, FK_NOTASAIDASTATUS, DATASAIDA) VALUES (900, 2, '2026-03-10')",
            "INSERT INTO ITEMPEDIDONOTA (PK_ITEMPEDIDONOTA, FK_PEDIDONOTA, FK_PRODUTO, QUANTIDADE, VLRUNITARIO, "
            "TOTALLIQUIDO) VALUES (910, 900, 'P3', 2, 500, 1000)",
            "INSERT INTO ITEMPEDIDONOTAVENDEDOR (PK_PEDIDONOTAVENDEDOR, FK_ITEMPEDIDONOTA, FK_VENDEDOR, PERCCOMISSAO) "
            "VALUES (920, 910, 200, 5)",
            "INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, FK_ORIGEMDOC, FK_ORIGEMDOCID, NUMDOCTO, "
            "DTVENCIMENTO, VALORPARCELA, FK_SITUACAO) VALUES (901, 1, 100, 215, 900, '900/01', '2026-04-10', 1000, 1)",
            "UPDATE CONFIGGERAL SET COMISSAOPORNOTAFISCAL = '0'",
        });
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }

    qint64 Valor(const QString& sql)
    {
        const QVector<kxsql::TRow> linhas = kxsql::Select(m_db.Connection(), sql, {});
        return linhas.isEmpty() ? -1 : linhas[0][0].toLongLong();
    }

    TKxTestDatabase m_db;
};

class GerarComissoesTelaTest : public ComissoesTelasTest {
protected:
    void SetUp() override
    {
        ComissoesTelasTest::SetUp();
        tela = std::make_unique<TFrmComissoesGerar>();
        tela->CreateForm();
        tela->show();
        tela->dtInicial->setDate(QDate(2026, 3, 1));
        tela->dtFinal->setDate(QDate(2026, 3, 31));
    }
    void TearDown() override
    {
        tela->hide();
        tela.reset();
    }

    void Vendedores(qint64 inicial, qint64 final)
    {
        TKxField* campoInicial = tela->lcVendedorInicial->GetField();
        TKxField* campoFinal = tela->lcVendedorFinal->GetField();
        ASSERT_NE(campoInicial, nullptr);
        ASSERT_NE(campoFinal, nullptr);
        TKxClientDataSet* filtros = campoInicial->DataSet();
        if (filtros->State() != dsEdit && filtros->State() != dsInsert)
            filtros->Edit();
        campoInicial->SetAsLargeInt(inicial);
        campoFinal->SetAsLargeInt(final);
    }

    std::unique_ptr<TFrmComissoesGerar> tela;
};

} // namespace

TEST_F(GerarComissoesTelaTest, BonificacaoSemRegraEhRecusada)
{
    TKxScriptedMessageSink mensagens;
    tela->rbBonificacao->setChecked(true);
    tela->TipoGeracaoClick();
    EXPECT_TRUE(tela->lcRegraBonus->isEnabled());
    tela->GeraComissoes();
    EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("Campo Obrigatório: [Regra Bonus] ")});
    EXPECT_EQ(tela->Handle(), nullptr);
    EXPECT_FALSE(tela->Grava());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM COMISSAO")), 0);
}

// Going back and forth makes a new handle each time; only the last one's rows
// are saved.
TEST_F(GerarComissoesTelaTest, VaiEVoltaGeraDeNovoEGravaSoAUltima)
{
    tela->GeraComissoes();
    TComissoesHandle* primeira = tela->Handle();
    ASSERT_NE(primeira, nullptr);
    EXPECT_EQ(primeira->Comissoes()->RecordCount(), 1);
    tela->GeraComissoes();
    ASSERT_NE(tela->Handle(), nullptr);
    EXPECT_EQ(tela->Handle()->Comissoes()->RecordCount(), 1);
    EXPECT_TRUE(tela->Grava());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM COMISSAO")), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM COMISSAOITEMNOTALINK WHERE FK_ITEMPEDIDONOTA = 910")), 1);
}

TEST_F(GerarComissoesTelaTest, VendedorFinalMenorQueOInicialEhRecusado)
{
    TKxScriptedMessageSink mensagens;
    Vendedores(201, 200);
    EXPECT_FALSE(tela->ValidaVendedorFinal());
    EXPECT_EQ(mensagens.Texts(), QStringList{QStringLiteral("Vendedor final menor que vendedor inicial")});
    Vendedores(200, 201);
    EXPECT_TRUE(tela->ValidaVendedorFinal());
    Vendedores(201, 201);
    EXPECT_TRUE(tela->ValidaVendedorFinal());
    tela->GeraComissoes();
    ASSERT_NE(tela->Handle(), nullptr);
    EXPECT_EQ(tela->Handle()->Comissoes()->RecordCount(), 0);
}

namespace {

class CadastroComissoesTest : public ComissoesTelasTest {
protected:
    void SetUp() override
    {
        ComissoesTelasTest::SetUp();
        m_db.Execute({"INSERT INTO COMISSAO (PK_COMISSAO, FK_VENDEDOR, FK_PRODUTO, REFERENCIA, DATACOBRANCA, "
                      "VALORCOBRANCA, VALORBASECOMISSAO, PERCCOMISSAO, VALORCOMISSAO, DATAGERACAO, HORAGERACAO, "
                      "PARCELA, FK_EMPRESA) VALUES (1, 200, 'P3', 'NF:900', '2026-03-10', 1000, 1000, 5, 50, "
                      "'2026-03-11', '10:00', 1, 1)"});
        tela = std::make_unique<TfrmComissoes>();
        tela->CreateForm();
        tela->show();
    }
    void TearDown() override
    {
        tela->hide();
        tela->DestroyForm();
        tela.reset();
    }

    std::unique_ptr<TfrmComissoes> tela;
};

} // namespace

TEST_F(CadastroComissoesTest, NovaTaxaRecalculaOValorSobreABase)
{
    TComissoes* comissao = tela->Comissao();
    ASSERT_TRUE(comissao->LoadByPk(1));
    comissao->Edit();
    comissao->SetFieldDecimal(TComissoes::percComissao, TKxDecimal::FromInt(6));
    tela->PercComissaoExit();
    EXPECT_EQ(comissao->GetFieldAsDecimal(TComissoes::valorComissao).Rescaled(2).ToString(), QStringLiteral("60.00"));
}

// "Comissões PDV" gives every row of value 0 the seller's rate on its base.
TEST_F(CadastroComissoesTest, ComissoesPDVPreencheAsLinhasZeradas)
{
    m_db.Execute({"UPDATE COMISSAO SET VALORCOMISSAO = 0, PERCCOMISSAO = 0",
                  "INSERT INTO FATPREFERENCIAPRIORCOMISSAO (PK_PREFERENCIAPRIORCOMISSAO, FK_PREFERENCIA, "
                  "FK_COMISSAOPRIOR, ORDEM) VALUES (1, 1, 1, 1)"});
    tela->ComissoesPDV();
    EXPECT_EQ(Valor(QStringLiteral("SELECT CAST(VALORCOMISSAO * 100 AS INTEGER) FROM COMISSAO WHERE PK_COMISSAO = 1")),
              6000);
}
