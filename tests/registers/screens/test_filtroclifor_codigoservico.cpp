#include "mancodigoservico.h"
#include "manfiltroclifor.h"

#include "dcmetamanager.h"
#include "dmcli.h"
#include "dmfatfis.h"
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

class SmallRegistersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        RunTimeSession()->SetCompany(1);
        m_db.Execute({
            "INSERT INTO FATFILTROCLIFOR (PK_FILTROCLIFOR, DESCRICAO) VALUES ('VIP', 'CLIENTES VIP')",
            "INSERT INTO LFCODIGOSERVICO (PK_CODIGOSERVICO, DESCRICAO, DESCRICAORED, RETIDO) "
            "VALUES ('14.01', 'LUBRIFICACAO', 'LUBRIFICACAO', '0')",
        });
    }

    template <class T>
    std::unique_ptr<T> Abre()
    {
        auto screen = std::make_unique<T>();
        screen->CreateForm();
        screen->show();
        screen->KxPageControl->setCurrentWidget(screen->KxPagDados);
        return screen;
    }
    template <class T>
    static void Fecha(std::unique_ptr<T>& screen)
    {
        screen->hide();
        screen->DestroyForm();
        screen.reset();
    }
    template <class T>
    static QStringList Clica(T* screen, int botao, std::initializer_list<int> respostas = {})
    {
        TKxScriptedMessageSink sink(respostas);
        screen->ToolNavigator1->ButtonClick(botao);
        return sink.Texts();
    }
    static int Conta(const QString& sql) { return OpenSQL(sql)->Fields(0)->AsInteger(); }

    TKxTestDatabase m_db;
};

TEST_F(SmallRegistersTest, ClientFilterCodesAreUniqueAndBothFieldsRequired)
{
    auto screen = Abre<TManFiltroCliFor>();
    TKxDataSet* q = screen->Dm()->qFiltroCliFor;
    ASSERT_TRUE(q->Active());
    EXPECT_FALSE(screen->pnlDados->isEnabled());
    EXPECT_TRUE(Clica(screen.get(), nbNovo).isEmpty());
    EXPECT_TRUE(screen->pnlDados->isEnabled());
    EXPECT_EQ(Clica(screen.get(), nbGravar), QStringList{QStringLiteral("O campo Codigo não pode estar em branco!")});
    q->FieldByName(QStringLiteral("PK_FILTROCLIFOR"))->SetAsString(QStringLiteral("VIP"));
    {
        TKxScriptedMessageSink sink;
        EXPECT_THROW(screen->ValidaDados(screen->edtCodigo), EKxAbort);
        EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("O Codigo VIP já existe!")});
    }
    q->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("OUTRO"));
    EXPECT_EQ(Clica(screen.get(), nbGravar), QStringList{QStringLiteral("O Codigo VIP já existe!")});
    EXPECT_EQ(q->State(), dsInsert);
    q->FieldByName(QStringLiteral("PK_FILTROCLIFOR"))->SetAsString(QStringLiteral("ATAC"));
    q->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QString());
    EXPECT_EQ(Clica(screen.get(), nbGravar), QStringList{QStringLiteral("O campo Descricao não pode estar em branco!")});
    q->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("ATACADO"));
    EXPECT_TRUE(Clica(screen.get(), nbGravar).isEmpty());
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_FALSE(screen->pnlDados->isEnabled());
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FATFILTROCLIFOR")), 2);

    // Chosen again from the search list, editing never asks about the code,
    // which cannot change.
    screen->KxPageControl->setCurrentWidget(screen->KxPagPesquisa);
    ASSERT_TRUE(screen->LookUpForm1->Form()->Query->Locate(QStringLiteral("CODIGO"), QStringLiteral("ATAC")));
    screen->KxPageControl->setCurrentWidget(screen->KxPagDados);
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_TRUE(Clica(screen.get(), nbEditar).isEmpty());
    EXPECT_FALSE(screen->edtCodigo->isEnabled());
    q->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("ATACADISTAS"));
    {
        const QStringList mensagens = Clica(screen.get(), nbGravar);
        EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FATFILTROCLIFOR WHERE DESCRICAO = 'ATACADISTAS'")), 1);

    // Deleting asks, and No keeps the row.
    EXPECT_EQ(Clica(screen.get(), nbDeletar, {IDNO}), QStringList{QStringLiteral("Você deseja excluir esse Registro?")});
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FATFILTROCLIFOR")), 2);
    Clica(screen.get(), nbDeletar, {IDYES});
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FATFILTROCLIFOR")), 1);
    Fecha(screen);
}

TEST_F(SmallRegistersTest, ServiceCodeLongDescriptionIsCopiedUpperCaseAndRequired)
{
    auto screen = Abre<TManCodigoServico>();
    TKxDataSet* q = screen->Dm()->qCodigoServico;
    ASSERT_TRUE(q->Active());
    EXPECT_TRUE(Clica(screen.get(), nbNovo).isEmpty());
    EXPECT_EQ(Clica(screen.get(), nbGravar), QStringList{QStringLiteral("O campo Código não pode estar em branco!")});
    q->FieldByName(QStringLiteral("PK_CODIGOSERVICO"))->SetAsString(QStringLiteral("14.01"));
    {
        // An existing code is told, the save is left to the key.
        TKxScriptedMessageSink sink;
        screen->CodigoSai();
        EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Código do serviço já cadastrado !!!")});
    }
    q->FieldByName(QStringLiteral("PK_CODIGOSERVICO"))->SetAsString(QStringLiteral("14.02"));
    q->FieldByName(QStringLiteral("DESCRICAORED"))->SetAsString(QStringLiteral("Assistência técnica"));
    EXPECT_EQ(Clica(screen.get(), nbGravar), QStringList{QStringLiteral("O campo Descrição Longa não pode estar em branco!")});
    screen->DescricaoLongaEntra();
    EXPECT_EQ(q->FieldByName(QStringLiteral("DESCRICAO"))->AsString(), QStringLiteral("ASSISTÊNCIA TÉCNICA"));
    q->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("assistência técnica em geral"));
    screen->DescricaoLongaSai();
    EXPECT_EQ(q->FieldByName(QStringLiteral("DESCRICAO"))->AsString(), QStringLiteral("ASSISTÊNCIA TÉCNICA EM GERAL"));
    EXPECT_TRUE(Clica(screen.get(), nbGravar).isEmpty());
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM LFCODIGOSERVICO WHERE PK_CODIGOSERVICO = '14.02' AND "
                                   "DESCRICAO = 'ASSISTÊNCIA TÉCNICA EM GERAL' AND DESCRICAORED = 'Assistência técnica'")),
              1);
    Fecha(screen);
}

} // namespace
