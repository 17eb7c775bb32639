#pragma once

// The program started as its main does (every area registered) on a fresh
// database, the administrator logged in, and the menu's actions at hand: the
// screens are opened through their actions, as a click on the menu does.

#include "actioncatalogue.h"
#include "kovaareas.h"
#include "startup_fixture.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

class TelasFixture : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        KovaRegistraAreas();
        m_main = Inicia({QStringLiteral("-L:ADMINISTRADOR"), QStringLiteral("-P:kova")});
        ASSERT_NE(m_main.data(), nullptr) << m_sink.Texts().join(QStringLiteral(" | ")).toStdString();
    }

    // The actions that open a registered screen, one per screen class, in the
    // catalogue's order.
    static QList<QAction*> AcoesDeTelas()
    {
        QList<QAction*> acoes;
        QStringList vistas;
        for (const TAcaoCatalogo& item : CatalogoAcoes()) {
            const QString classe = QString::fromLatin1(item.FormClass);
            if (item.Tipo != TTipoAcao::Formulario || classe.isEmpty() || vistas.contains(classe)
                || !TScreenRegistry::IsRegistered(classe))
                continue;
            if (QAction* acao = DM()->FindAction(QString::fromLatin1(item.Name))) {
                vistas << classe;
                acoes << acao;
            }
        }
        return acoes;
    }

    static QString ClasseDaAcao(QAction* acao)
    {
        const TAcaoCatalogo* item = FindAcaoCatalogo(acao->objectName());
        return item ? QString::fromLatin1(item->FormClass) : QString();
    }

    // Closes every MDI screen, answering "no" to any question on the way.
    void FechaTelas()
    {
        if (QMdiArea* area = KxMdiArea())
            area->closeAllSubWindows();
        QApplication::processEvents();
    }
};
