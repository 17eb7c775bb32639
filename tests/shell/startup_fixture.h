#pragma once

// A program start on a fresh embedded database: "kova.ini" of its own naming
// the database, the command line set by the test, the company dialog and
// message boxes scripted. Tears down the main window and the main data module.

#include "conexaoini.h"
#include "cooperador.h"
#include "dm.h"
#include "formlauncher.h"
#include "kovaini.h"
#include "kovastartup.h"
#include "kxcombobox.h"
#include "kxmessages.h"
#include "manloginempresa.h"
#include "runtimeinfo.h"
#include "screenregistry.h"
#include "testdatabase.h"
#include "tmain.h"
#include "tools.h"
#include "workflowscreens.h"

#include <QDialog>
#include <QPushButton>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class StartupFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        TKovaIni::SetFileName(m_dir.filePath(QStringLiteral("kova.ini")));
        SaveConnectionToIni(m_db.Connection());
        // An installation whose administrator has been through his first
        // login (where the shipped password must be changed).
        m_db.Execute({QStringLiteral("UPDATE WFCOOPERADOR SET TROCARSENHA = '0' WHERE LOGIN = 'ADMINISTRADOR'")});
        m_previousRunner = KxSetModalRunner([this](QDialog* dialog) {
            ++m_modais;
            if (auto* empresa = qobject_cast<TmanLoginEmpresa*>(dialog)) {
                ++m_dialogosEmpresa;
                m_cancelHabilitado = empresa->btnCancel->isEnabled();
                m_empresaSelecionada = empresa->Empresa->currentData().toInt();
                empresa->btnOk->click();
                return int(empresa->result());
            }
            return int(QDialog::Rejected);
        });
        m_encerrou = 0;
        TMain::Encerra = [this] { ++m_encerrou; };
        TmanLoginEmpresa::Encerra = [this] { ++m_encerrou; };
    }

    void TearDown() override
    {
        delete m_main.data();
        delete DM();
        // The next tests run with no one logged in: the screens' per-user
        // settings would otherwise be read through the data module just deleted.
        RunTimeInfo()->GetERPInfo()->IdCooperador = 0;
        KxSetModalRunner(m_previousRunner);
        TTools::SetArgumentos({});
        TKovaIni::SetFileName(QString());
    }

    TMain* Inicia(const QStringList& argumentos)
    {
        TTools::SetArgumentos(QStringList{QStringLiteral("kova")} + argumentos);
        // As the program's main does: the areas' screens before the shell's start.
        RegisterWorkflowScreens();
        m_main = KovaIniciaPrograma(m_db.Connection());
        return m_main.data();
    }

    // A user with a password, a cell with company 1, and optionally activities.
    void CriaUsuario(int id, const QString& login, const QString& senha, const QList<int>& atividades)
    {
        m_db.Execute({QStringLiteral("INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS, SENHA, UTILIZARMDI) "
                                     "VALUES (%1, '%2', '%2', '0', '%3', '1')")
                          .arg(id)
                          .arg(login, TCooperador::HashSenha(senha)),
                      QStringLiteral("INSERT INTO WFCELULA (PK_CELULA, NOME) VALUES (%1, 'Celula %1')").arg(id),
                      QStringLiteral("INSERT INTO WFCELULACOOPERADOR (PK_CelulaCooperador, FK_Celula, FK_Cooperador) "
                                     "VALUES (%1, %1, %1)")
                          .arg(id),
                      QStringLiteral("INSERT INTO WFCELULAEMPRESA (PK_CELULAEMPRESA, FK_CELULA, FK_EMPRESA) "
                                     "VALUES (%1, %1, 1)")
                          .arg(id)});
        // Keys from the sequence: the menu scripts of a fresh database use it too.
        for (int atividade : atividades)
            m_db.Execute({QStringLiteral("INSERT INTO WFCELULAATIVIDADE (PK_CelulaAtividade, FK_Celula, FK_Atividade, "
                                         "Parametros) VALUES (GEN_ID(WFCELULAATIVIDADE, 1), %1, %2, '')")
                              .arg(id)
                              .arg(atividade)});
    }

    void Atividade(int key, int parent, const QString& apelido, const QString& nome, bool grupo, bool showMenu = true,
                   int ordem = 1)
    {
        m_db.Execute({QStringLiteral("INSERT INTO WFATIVIDADE (PK_Atividade, FK_Atividade, Apelido, Nome, Grupo, "
                                     "Parametros, Ordem, Padrao, Status) VALUES (%1, %2, '%3', '%4', '%5', '%6', %7, "
                                     "'0', '0')")
                          .arg(key)
                          .arg(parent)
                          .arg(apelido, nome, grupo ? QStringLiteral("1") : QStringLiteral("0"),
                               QStringLiteral("<ROOT><Definicoes><ShowMenu ValueType=\"String\" Value=\"%1\"/>"
                                              "</Definicoes></ROOT>")
                                   .arg(showMenu ? QStringLiteral("Sim") : QStringLiteral("Não")))
                          .arg(ordem)});
    }

    QTemporaryDir m_dir;
    TKxTestDatabase m_db;
    TKxScriptedMessageSink m_sink;
    TKxModalRunner m_previousRunner;
    QPointer<TMain> m_main;
    int m_modais = 0;
    int m_dialogosEmpresa = 0;
    bool m_cancelHabilitado = true;
    int m_empresaSelecionada = -1;
    int m_encerrou = 0;
};
