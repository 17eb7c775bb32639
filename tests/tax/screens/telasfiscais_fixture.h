#pragma once
// What the screen tests of the fiscal formulas, their automation, the note
// operations and the commercial preferences share: a fresh database with the
// session on company 1, screens made and shown offscreen, scripted answers.

#include "dcmetamanager.h"
#include "formpadraosql.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "runtimesession.h"
#include "configuracaoinicial.h"
#include "testdatabase.h"
#include "tools.h"

#include <gtest/gtest.h>

#include <memory>

namespace telasfiscais {

inline QVariant Valor(const QString& sql)
{
    std::unique_ptr<TKxDataSet> query = OpenSQL(sql);
    return query->IsEmpty() ? QVariant() : query->Fields(0)->Value();
}

// Clicks a navigator button answering the questions in order; the texts of every box shown.
inline QStringList Clica(TKxToolNavigator* navigator, int button, std::initializer_list<int> respostas = {})
{
    TKxScriptedMessageSink sink(respostas);
    navigator->ButtonClick(button);
    return sink.Texts();
}

class TTelasFiscaisTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        TTools::SetArgumentos({QStringLiteral("kova")});
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        // The formulas, operations and classes these screens list are the ones
        // each test makes, not those a new database ships.
        SemConfiguracaoInicial(m_db);
    }

    void TearDown() override
    {
        for (TFormPadraoSql* screen : m_telas) {
            screen->hide();
            screen->DestroyForm();
            delete screen;
        }
        TTools::SetArgumentos({QStringLiteral("kova")});
    }

    template <typename T>
    T* Cria(const QString& direitos = QStringLiteral("1111"))
    {
        auto* screen = new T;
        m_telas << screen;
        screen->SetDireitos(direitos);
        screen->CreateForm();
        screen->show();
        return screen;
    }

    // The data page of the row whose `coluna` holds `valor` on the search page.
    static void Abre(TFormPadraoSql* screen, TLookUpForm* lookUp, const QString& coluna, const QVariant& valor)
    {
        if (!lookUp->Form())
            lookUp->Execute();
        ASSERT_NE(lookUp->Form(), nullptr);
        lookUp->Form()->Search();
        ASSERT_TRUE(lookUp->Form()->Query->Locate(coluna, valor)) << valor.toString().toStdString();
        screen->KxPageControl->setCurrentWidget(screen->KxPagDados);
    }

    TKxTestDatabase m_db;
    QList<TFormPadraoSql*> m_telas;
};

}  // namespace telasfiscais
