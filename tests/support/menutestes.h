#pragma once

// The main menu as the administration cell sees it, for the tests that open a
// screen from its menu leaf: the data module with its actions, an MDI area the
// screens open in, and user 1 logged in with the cell's rights.
#include "checkacess.h"
#include "cooperador.h"
#include "dcmetamanager.h"
#include "dm.h"
#include "formlauncher.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "testdatabase.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <memory>

class TKxMenuTeste {
public:
    // registraTelas installs the area's screens after the dictionary is on
    // the test database and before the data module builds the menu.
    TKxMenuTeste(TKxTestDatabase& db, void (*registraTelas)())
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        GetMetaManager()->SetConnection(db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        registraTelas();
        m_dm = std::make_unique<TDM>(db.Connection());
        m_area = std::make_unique<QMdiArea>();
        m_area->resize(1600, 1200);
        m_area->show();
        KxSetMdiArea(m_area.get());
        TCooperador* user = GetCooperador();
        user->SetId(1);
        user->SetStatus(QStringLiteral("2"));
        user->SetUtilizarMDI(true);
        user->SetAdminLogin(false);
        CheckAcess()->Carrega(1, user->IsAdmin(), false);
    }
    ~TKxMenuTeste()
    {
        KxSetMdiArea(nullptr);
        m_area.reset();
        m_dm.reset();
        FreeCheckAcess();
    }
    TKxMenuTeste(const TKxMenuTeste&) = delete;
    TKxMenuTeste& operator=(const TKxMenuTeste&) = delete;

    // The leaf's row (under pai, captioned nome, with the cell's right), then
    // its action triggered: tela is the one screen it opened. Call through
    // ASSERT_NO_FATAL_FAILURE.
    void AbreFolha(const char* apelido, const QString& pai, const QString& nome,
                   const TKxScriptedMessageSink& mensagens, QWidget*& tela)
    {
        tela = nullptr;
        std::unique_ptr<TKxDataSet> folha = OpenSQL(
            QStringLiteral("SELECT P.APELIDO AS PAI, A.NOME, (SELECT COUNT(*) FROM WFCELULAATIVIDADE C WHERE "
                           "C.FK_CELULA = 1 AND C.FK_ATIVIDADE = A.PK_ATIVIDADE) AS DIREITOS FROM WFATIVIDADE A "
                           "LEFT JOIN WFATIVIDADE P ON P.PK_ATIVIDADE = A.FK_ATIVIDADE WHERE A.APELIDO = '%1'")
                .arg(QString::fromLatin1(apelido)));
        ASSERT_FALSE(folha->IsEmpty());
        EXPECT_EQ(folha->FieldByName(QStringLiteral("PAI"))->AsString().trimmed(), pai);
        EXPECT_EQ(folha->FieldByName(QStringLiteral("NOME"))->AsString().trimmed(), nome);
        EXPECT_EQ(folha->FieldByName(QStringLiteral("DIREITOS"))->AsInteger(), 1);
        QAction* acao = m_dm->FindAction(QString::fromLatin1(apelido));
        ASSERT_NE(acao, nullptr);
        acao->trigger();
        ASSERT_EQ(m_area->subWindowList().size(), 1) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
        tela = m_area->subWindowList().at(0)->widget();
    }

    void FechaTelas()
    {
        m_area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<QMdiArea> m_area;
};
