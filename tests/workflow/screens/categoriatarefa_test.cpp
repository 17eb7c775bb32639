#include "categoriatarefa.h"
#include "frmcategoriatarefa.h"

#include "dcmetamanager.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatasource.h"
#include "kxdbedit.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxmessages.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "tarefadao.h"
#include "testdatabase.h"

#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

QVariant Valor(const QString& sql)
{
    std::unique_ptr<TKxDataSet> query(TKxDataSet::CreateQuery(sql));
    query->Open();
    return query->IsEmpty() ? QVariant() : query->Fields(0)->Value();
}

// Category 1 is the system's (fixed), 2 a user's.
class CategoriaTarefaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_db.Execute({
            "INSERT INTO WFCATEGORIATAREFA (PK_CATEGORIATAREFA, DESCRICAO, FIXO) VALUES (1, 'SISTEMA', '1')",
            "INSERT INTO WFCATEGORIATAREFA (PK_CATEGORIATAREFA, DESCRICAO, FIXO) VALUES (2, 'VISITA', '0')",
            "ALTER SEQUENCE WFCATEGORIATAREFA RESTART WITH 2",
        });
        m_screen = std::make_unique<TFrmCategoriaTarefa>();
        m_screen->CreateForm();
        m_screen->show();
    }
    void TearDown() override
    {
        m_screen->hide();
        m_screen->DestroyForm();
        m_screen.reset();
    }
    QStringList Clica(int botao, std::initializer_list<int> respostas = {})
    {
        TKxScriptedMessageSink sink(respostas);
        try {
            m_screen->ToolNavigator1->ButtonClick(botao);
        } catch (const EKxError& erro) {
            sink.Texts();
            return {erro.Message()};
        }
        return sink.Texts();
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TFrmCategoriaTarefa> m_screen;
};

TEST_F(CategoriaTarefaTest, SearchListsEveryCategory)
{
    EXPECT_EQ(m_screen->windowTitle().left(16), QStringLiteral("Categoria Tarefa"));
    EXPECT_EQ(m_screen->LookUpForm->SQL().join(QString()), TTarefaDAO::SqlCategoriaTarefa());
    std::unique_ptr<TKxDataSet> lista(TKxDataSet::CreateQuery(TTarefaDAO::SqlCategoriaTarefa()));
    lista->Open();
    EXPECT_EQ(lista->RecordCount(), 2);
    EXPECT_EQ(lista->Fields(0)->FieldName().toUpper(), QStringLiteral("CÓDIGO"));
    EXPECT_EQ(lista->Fields(1)->FieldName().toUpper(), QStringLiteral("DESCRIÇÃO"));
}

TEST_F(CategoriaTarefaTest, FixedCategoryCannotBeEdited)
{
    ASSERT_TRUE(m_screen->CarregaBusiness(1));
    try {
        m_screen->CategoriaTarefa()->Edit();
        FAIL() << "a fixed category went into edit";
    } catch (const EKxError& erro) {
        EXPECT_EQ(erro.Message(), QStringLiteral("-Alteração não permitida!"));
    }
    EXPECT_FALSE(m_screen->pnlDados->isEnabled());

    ASSERT_TRUE(m_screen->CarregaBusiness(2));
    m_screen->CategoriaTarefa()->Edit();
    EXPECT_TRUE(m_screen->pnlDados->isEnabled());
    m_screen->CategoriaTarefa()->Cancel();
    EXPECT_FALSE(m_screen->pnlDados->isEnabled());
}

TEST_F(CategoriaTarefaTest, NewCategoryIsNeverFixed)
{
    TCategoriaTarefa* categoria = m_screen->CategoriaTarefa();
    m_screen->CarregaBusiness(-1);
    categoria->Append();
    EXPECT_EQ(categoria->GetFieldAsString(TCategoriaTarefa::Fixo), QStringLiteral("0"));
    EXPECT_TRUE(m_screen->pnlDados->isEnabled());
    const qint64 chave = categoria->GetFieldAsLargeInt(TCategoriaTarefa::Pk_CategoriaTarefa);
    EXPECT_GT(chave, 2);
    categoria->SetFieldAsString(TCategoriaTarefa::Descricao, QStringLiteral("LIGAÇÃO"));
    categoria->Post();
    categoria->ApplyUpdates();
    if (m_db.Connection()->InTransaction())
        m_db.Connection()->Commit();
    EXPECT_EQ(Valor(QStringLiteral("SELECT FIXO FROM WFCATEGORIATAREFA WHERE PK_CATEGORIATAREFA = %1").arg(chave))
                  .toString(),
              QStringLiteral("0"));
    // Saved, it can be changed.
    ASSERT_TRUE(m_screen->CarregaBusiness(chave));
    EXPECT_NO_THROW(categoria->Edit());
    categoria->Cancel();
}

TEST_F(CategoriaTarefaTest, DeletionIsRefused)
{
    m_screen->KxPageControl->setCurrentWidget(m_screen->KxPagDados);
    ASSERT_TRUE(m_screen->CarregaBusiness(2));
    EXPECT_EQ(Clica(nbDeletar), QStringList{QStringLiteral("-Operação não permitida!")});
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM WFCATEGORIATAREFA")).toInt(), 2);
}

} // namespace
