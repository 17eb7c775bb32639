#include "cliforrelacionados.h"
#include "clifordao.h"
#include "frmallcliforconfig.h"
#include "formlauncher.h"
#include "frmcliforrelacionados.h"

#include "kxconnection.h"
#include "kxdatasource.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "sqlcomando.h"
#include "testdatabase.h"
#include "dcmetamanager.h"
#include "kxdbgrid.h"
#include "runtimesession.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Party 1 the central one; 2 a client; 3 and 4 sellers; 2 already related to 1.
class CliForRelacionadosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        RunTimeSession()->SetCompany(1);
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, VENDEDOR) VALUES (1, 'CENTRAL', '1', '0')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, VENDEDOR) VALUES (2, 'FILIAL NORTE', '1', '0')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, VENDEDOR) VALUES (3, 'ANA VENDAS', '0', '1')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, VENDEDOR) VALUES (4, 'JOAO VENDAS', '0', '1')",
            "INSERT INTO ALLCLIFORRELACIONADOS (PK_CLIFORRELACIONADOS, FK_CLIFORCENTRAL, FK_CLIFORRELACIONADOS, "
            "FK_TIPORELACIONAMENTO) VALUES (1, 1, 2, 1)",
            "ALTER SEQUENCE ALLCLIFORRELACIONADOS RESTART WITH 10",
        });
        m_relacionados = TCliForDAO::SqlRelacionados(1).CriaQuery();
        m_relacionados->Open();
    }

    std::unique_ptr<TFrmCliForRelacionados> Form(int modo)
    {
        auto form = std::make_unique<TFrmCliForRelacionados>(m_relacionados.get(), 1, modo);
        form->CreateForm();
        form->show();
        return form;
    }

    static int Linhas()
    {
        return OpenSQL(QStringLiteral("SELECT COUNT(*) FROM ALLCLIFORRELACIONADOS"))->Fields(0)->AsInteger();
    }

    TKxField* Campo(const char* nome) { return m_relacionados->FieldByName(QString::fromLatin1(nome)); }

    static QStringList Clica(TKxToolNavigator* navegador, int botao)
    {
        TKxScriptedMessageSink sink;
        navegador->ButtonClick(botao);
        return sink.Texts();
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TKxDataSet> m_relacionados;
};

const QString kRepetido = QStringLiteral("Atenção, código já consta entre os \"Relacionamentos\".");

TEST_F(CliForRelacionadosTest, SamePartyTwiceIsRefusedEditingInPlaceIsNot)
{
    auto form = Form(TFrmCliForRelacionados::ModoGeral);
    EXPECT_EQ(form->windowTitle().left(35), QStringLiteral("Clientes/Fornecedores Relacionados"));
    EXPECT_EQ(form->lcCliente->LocateWhere(), QStringLiteral("Pk_CliFor <> 1"));
    EXPECT_FALSE(form->pnlEdit->isEnabled());

    EXPECT_TRUE(Clica(form->tnRelacionados, nbNovo).isEmpty());
    EXPECT_TRUE(form->pnlEdit->isEnabled());
    EXPECT_EQ(Campo("FK_CLIFORCENTRAL")->AsInteger(), 1);
    EXPECT_EQ(Campo("FK_TIPORELACIONAMENTO")->AsInteger(), TCliForRelacionados::TipoPadrao);
    Campo("FK_CLIFORRELACIONADOS")->SetAsInteger(2);
    EXPECT_EQ(Clica(form->tnRelacionados, nbGravar), QStringList{kRepetido});
    EXPECT_EQ(m_relacionados->State(), dsInsert);

    Campo("FK_CLIFORRELACIONADOS")->SetAsInteger(3);
    EXPECT_TRUE(Clica(form->tnRelacionados, nbGravar).isEmpty());
    EXPECT_EQ(m_relacionados->State(), dsBrowse);
    EXPECT_EQ(m_relacionados->RecordCount(), 2);

    // The row of party 2, saved again without changing the party.
    ASSERT_TRUE(m_relacionados->Locate(QStringLiteral("FK_CLIFORRELACIONADOS"), 2));
    EXPECT_TRUE(Clica(form->tnRelacionados, nbEditar).isEmpty());
    Campo("DATAINICIO")->SetValue(QDate(2026, 1, 5));
    EXPECT_TRUE(Clica(form->tnRelacionados, nbGravar).isEmpty());
    // ... but moved onto a party already there, refused.
    EXPECT_TRUE(Clica(form->tnRelacionados, nbEditar).isEmpty());
    Campo("FK_CLIFORRELACIONADOS")->SetAsInteger(3);
    EXPECT_EQ(Clica(form->tnRelacionados, nbGravar), QStringList{kRepetido});
    m_relacionados->Cancel();

    // The form writes nothing: the caller saves the rows with its record.
    EXPECT_EQ(Linhas(), 1);
}

TEST_F(CliForRelacionadosTest, SellersModeOffersSellersOnlyAsKindThree)
{
    auto form = Form(TFrmCliForRelacionados::ModoVendedores);
    EXPECT_EQ(form->lcCliente->LocateWhere(), QStringLiteral("Pk_CliFor <> 1 AND VENDEDOR = 1"));
    ASSERT_TRUE(form->qTipos->Active());
    EXPECT_EQ(form->qTipos->RecordCount(), 1);
    EXPECT_EQ(form->qTipos->FieldByName(QStringLiteral("PK_TIPORELACIONAMENTO"))->AsInteger(), 3);
    Clica(form->tnRelacionados, nbNovo);
    EXPECT_EQ(Campo("FK_TIPORELACIONAMENTO")->AsInteger(), TCliForRelacionados::TipoVendedor);
}

TEST_F(CliForRelacionadosTest, GridNamesThePartyAndTheKind)
{
    m_db.Execute({"INSERT INTO ALLCLIFORRELACIONADOS (PK_CLIFORRELACIONADOS, FK_CLIFORCENTRAL, FK_CLIFORRELACIONADOS, "
                  "FK_TIPORELACIONAMENTO) VALUES (2, 1, 3, 0)"});
    m_relacionados->Close();
    m_relacionados->Open();
    // The sellers' mode offers kind 3 only and still names the kinds of older rows.
    auto form = Form(TFrmCliForRelacionados::ModoVendedores);
    QAbstractItemModel* model = form->grdRelacionados->model();
    QStringList linhas;
    for (int row = 0; row < model->rowCount(); ++row)
        linhas << model->data(model->index(row, 0)).toString() + QLatin1Char('|')
                      + model->data(model->index(row, 1)).toString() + QLatin1Char('|')
                      + model->data(model->index(row, 4)).toString();
    linhas.sort();
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("2|FILIAL NORTE|Padrão"), QStringLiteral("3|ANA VENDAS|")}));
}

// The party screen opens the form modally on its own data set and gets the rows back in it.
TEST_F(CliForRelacionadosTest, ExecutaEditsTheCallersDataSet)
{
    TKxModalRunner anterior = KxSetModalRunner([this](QDialog* dialog) {
        auto* form = qobject_cast<TFrmCliForRelacionados*>(dialog);
        if (!form)
            return int(QDialog::Rejected);
        form->show();
        EXPECT_EQ(form->Modo(), TFrmCliForRelacionados::ModoVendedores);
        Clica(form->tnRelacionados, nbNovo);
        Campo("FK_CLIFORRELACIONADOS")->SetAsInteger(4);
        EXPECT_TRUE(Clica(form->tnRelacionados, nbGravar).isEmpty());
        form->hide();
        return int(QDialog::Accepted);
    });
    TFrmCliForRelacionados::Executa(m_relacionados.get(), 1, TFrmCliForRelacionados::ModoVendedores);
    KxSetModalRunner(anterior);
    EXPECT_EQ(m_relacionados->RecordCount(), 2);
    ASSERT_TRUE(m_relacionados->Locate(QStringLiteral("FK_CLIFORRELACIONADOS"), 4));
    EXPECT_EQ(Campo("FK_TIPORELACIONAMENTO")->AsInteger(), TCliForRelacionados::TipoVendedor);
    EXPECT_EQ(Linhas(), 1);
}

// The rows go with the party's save: in its transaction, under its key, all or none.
TEST_F(CliForRelacionadosTest, RowsAreWrittenInTheCallersTransactionOnly)
{
    auto novos = TCliForDAO::SqlRelacionados(-1).CriaQuery();
    novos->Open();
    novos->Append();
    novos->FieldByName(QStringLiteral("FK_CLIFORRELACIONADOS"))->SetAsInteger(3);
    novos->FieldByName(QStringLiteral("FK_TIPORELACIONAMENTO"))->SetAsInteger(3);
    novos->Post();
    m_db.Execute({"INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME) VALUES (5, 'NOVO')"});
    {
        TKxTransacao tx;
        TCliForRelacionados::Grava(novos.get(), 5);
        // Not committed by Grava: another workstation sees nothing yet.
        auto outra = m_db.NewConnection();
        std::unique_ptr<TKxDataSet> visto(
            TKxDataSet::CreateQuery(QStringLiteral("SELECT COUNT(*) FROM ALLCLIFORRELACIONADOS")));
        visto->SetConnection(outra);
        visto->Open();
        EXPECT_EQ(visto->Fields(0)->AsInteger(), 1);
        // Destroyed without Commit: the party's save failed.
    }
    EXPECT_EQ(Linhas(), 1);
    {
        TKxTransacao tx;
        TCliForRelacionados::Grava(novos.get(), 5);
        tx.Commit();
    }
    auto gravado = OpenSQL(QStringLiteral(
        "SELECT FK_CLIFORCENTRAL, FK_TIPORELACIONAMENTO FROM ALLCLIFORRELACIONADOS WHERE FK_CLIFORRELACIONADOS = 3"));
    ASSERT_FALSE(gravado->IsEmpty());
    EXPECT_EQ(gravado->Fields(0)->AsInteger(), 5);
    EXPECT_EQ(gravado->Fields(1)->AsInteger(), 3);
}

TEST_F(CliForRelacionadosTest, SaveRefusesSelfAndRepeatedRelationsBeforeWriting)
{
    struct Caso {
        const char* nome;
        QList<int> relacionados;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"itself", {3, 1}, "-Um Cliente/Fornecedor não pode ser relacionado a ele mesmo."},
        {"twice", {3, 4, 3}, "Atenção, código já consta entre os \"Relacionamentos\"."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto dados = TCliForDAO::SqlRelacionados(1).CriaQuery();
        dados->Open();
        for (int relacionado : caso.relacionados) {
            dados->Append();
            dados->FieldByName(QStringLiteral("FK_CLIFORCENTRAL"))->SetAsInteger(1);
            dados->FieldByName(QStringLiteral("FK_CLIFORRELACIONADOS"))->SetAsInteger(relacionado);
            dados->Post();
        }
        TKxTransacao tx;
        try {
            TCliForRelacionados::Grava(dados.get(), 1);
            ADD_FAILURE() << "saved";
        } catch (const EKxError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(caso.mensagem));
        }
        tx.Commit();
        EXPECT_EQ(Linhas(), 1);
    }
}

// The configuration row: made empty when the form opens, changed by "Fechar" only.
TEST_F(CliForRelacionadosTest, ConfigurationRowIsCreatedAtOnceAndWrittenByFecharOnly)
{
    auto contaConfig = [] {
        return OpenSQL(QStringLiteral("SELECT COUNT(*) FROM ALLCLIFORCONFIG WHERE PK_CLIFOR = 2"))->Fields(0)->AsInteger();
    };
    auto contribuinte = [] {
        return OpenSQL(QStringLiteral("SELECT CONTRIBUINTE FROM ALLCLIFORCONFIG WHERE PK_CLIFOR = 2"))->Fields(0)->AsString();
    };
    ASSERT_EQ(contaConfig(), 0);
    {
        TFrmAllCliForConfig form(2);
        form.CreateForm();
        form.show();
        EXPECT_EQ(form.windowTitle().left(24), QStringLiteral("Configurações do Cliente"));
        EXPECT_EQ(contaConfig(), 1);
        EXPECT_EQ(form.qConfig->State(), dsEdit);
        form.ckbContribuinte->click();
        form.close();  // without "Fechar"
    }
    EXPECT_EQ(contaConfig(), 1);
    EXPECT_EQ(contribuinte(), QString());
    {
        TFrmAllCliForConfig form(2);
        form.CreateForm();
        form.show();
        form.ckbContribuinte->click();
        form.ckbConsumidorFinal->click();
        form.ckbConsumidorFinal->click();
        TKxScriptedMessageSink sink;
        form.btnFechar->click();
        EXPECT_EQ(sink.Count(), 0) << sink.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(form.isVisible());
    }
    EXPECT_EQ(contaConfig(), 1);
    EXPECT_EQ(contribuinte(), QStringLiteral("1"));
    EXPECT_EQ(OpenSQL(QStringLiteral("SELECT CONSUMIDORFINAL FROM ALLCLIFORCONFIG WHERE PK_CLIFOR = 2"))
                  ->Fields(0)
                  ->AsString(),
              QStringLiteral("0"));
}

// A party not written yet gets no orphan configuration row.
TEST_F(CliForRelacionadosTest, ConfigurationOfAnUnsavedPartyIsRefused)
{
    TKxScriptedMessageSink sink;
    TFrmAllCliForConfig form(99);
    form.CreateForm();
    form.show();
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_TRUE(sink.Last().Text.startsWith(QLatin1Char('-')));
    EXPECT_FALSE(form.isEnabled());
    EXPECT_EQ(OpenSQL(QStringLiteral("SELECT COUNT(*) FROM ALLCLIFORCONFIG WHERE PK_CLIFOR = 99"))->Fields(0)->AsInteger(), 0);
}

} // namespace
