#pragma once

#include "manclifor.h"
#include "mancliforcomercial.h"
#include "mancliforcontato.h"
#include "mancliforendereco.h"
#include "mancliforgeral.h"

#include "dcmetamanager.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "labeldbedit.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

// Party 1 "ALFA" a client (legal person) with one default address of every
// kind and one default contact; party 2 "BETA" a pre-client; activity 5 and
// municipality 3550308 (SP) exist. The screen is made by Cria(), after a test
// has set the parameters it reads when it is made.
class ManCliForFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        m_db.Execute({
            "UPDATE OR INSERT INTO ALLUF (PK_UF, ESTADO) VALUES ('SP', 'SAO PAULO') MATCHING (PK_UF)",
            "UPDATE OR INSERT INTO ALLMUNICIPIO (PK_MUNICIPIO, MUNICIPIO, FK_UF) VALUES (3550308, 'SAO PAULO', 'SP') "
            "MATCHING (PK_MUNICIPIO)",
            "UPDATE OR INSERT INTO ALLPAIS (PK_PAIS, NOMEPAIS) VALUES (1058, 'BRASIL') MATCHING (PK_PAIS)",
            "UPDATE OR INSERT INTO ALLATIVIDADEEMPRESA (PK_ATIVIDADEEMPRESA, DESCRICAO) VALUES (5, 'COMERCIO') MATCHING (PK_ATIVIDADEEMPRESA)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, TIPOPESSOA, CPF, CLIENTE, FORNECEDOR, PRECLIENTE, "
            "SITUACAO, DATACADASTRO, FK_ATIVIDADEEMPRESA) VALUES (1, 'ALFA LTDA', 'ALFA', 'J', '11222333000181', '1', "
            "'0', '0', 'A', '2026-01-10', 5)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO, TIPOPESSOA, CPF, CLIENTE, FORNECEDOR, PRECLIENTE, "
            "SITUACAO, DATACADASTRO) VALUES (2, 'BETA', 'BETA', 'J', '11444777000161', '0', '0', '1', 'A', '2026-01-10')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, FK_UF, FK_PAIS, ENDERECO, NUMERO, BAIRRO, "
            "CNPJ_CPF, IE, ENDDEFAULT, ENTREGA, COMERCIAL, COBRANCA, FATURAMENTO) VALUES (1, 1, 3550308, 'SP', 1058, "
            "'RUA A', '10', 'CENTRO', '11222333000181', 'ISENTO', '1', '1', '1', '1', '1')",
            "INSERT INTO ALLCONTATOCLIFOR (PK_CONTATOCLIFOR, FK_CLIFOR, NOME, PADRAO) VALUES (1, 1, 'ANA', '1')",
            "ALTER SEQUENCE ALLCLIFOR RESTART WITH 100",
            "ALTER SEQUENCE ALLENDCLIFOR RESTART WITH 100",
            "ALTER SEQUENCE ALLCONTATOCLIFOR RESTART WITH 100",
        });
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }
    void TearDown() override
    {
        if (screen) {
            screen->hide();
            screen->DestroyForm();
            screen.reset();
        }
    }

    void Cria()
    {
        screen = std::make_unique<TManCliFor>();
        screen->CreateForm();
        screen->show();
    }
    // A party as another screen opens it.
    void Abre(qint64 chave)
    {
        screen->PopMessage(TMsgObject(), {QStringLiteral("CLIENTES"), chave});
        ASSERT_EQ(screen->KxPageControl->currentWidget(), screen->KxPagDados);
        ASSERT_TRUE(screen->qCliFor->Active());
    }
    // The data page with nothing chosen, and Novo.
    void Novo()
    {
        screen->KxPageControl->setCurrentWidget(screen->KxPagDados);
        screen->ToolNavigator1->ButtonClick(nbNovo);
        ASSERT_EQ(screen->qCliFor->State(), dsInsert);
    }
    TKxField* Campo(const char* nome) { return screen->qCliFor->FieldByName(QString::fromLatin1(nome)); }
    void Define(const char* nome, const QVariant& valor) { Campo(nome)->SetValue(valor); }
    // A new legal person that passes every field check.
    void PreencheJuridica(qint64 chave = 500)
    {
        Define("PK_CLIFOR", chave);
        Define("NOME", QStringLiteral("NOVA COMERCIO LTDA"));
        Define("NOMERESUMIDO", QStringLiteral("NOVA"));
        Define("FK_ATIVIDADEEMPRESA", 5);
        Define("CPF", QStringLiteral("45723174000110"));
        Define("CLIENTE", QStringLiteral("1"));
    }
    // One address through its navigator, posted into the party's rows.
    void NovoEndereco(const QString& ie, const QStringList& flags = {"1", "1", "1", "1", "1"})
    {
        TToolNavigator* nav = screen->fraEndereco->tnEndereco;
        nav->ButtonClick(nbNovo);
        TKxDataSet* q = screen->qEndCliFor;
        ASSERT_EQ(q->State(), dsInsert);
        q->FieldByName(QStringLiteral("ENDERECO"))->SetAsString(QStringLiteral("RUA NOVA"));
        q->FieldByName(QStringLiteral("BAIRRO"))->SetAsString(QStringLiteral("CENTRO"));
        q->FieldByName(QStringLiteral("FK_MUNICIPIO"))->SetAsInteger(3550308);
        q->FieldByName(QStringLiteral("FK_UF"))->SetAsString(QStringLiteral("SP"));
        q->FieldByName(QStringLiteral("FK_PAIS"))->SetAsInteger(1058);
        q->FieldByName(QStringLiteral("IE"))->SetAsString(ie);
        const char* colunas[] = {"ENDDEFAULT", "ENTREGA", "COMERCIAL", "COBRANCA", "FATURAMENTO"};
        for (int i = 0; i < 5; ++i)
            q->FieldByName(QString::fromLatin1(colunas[i]))->SetAsString(flags.value(i));
        nav->ButtonClick(nbGravar);
    }
    // What another workstation reads.
    QString Valor(const QString& sql)
    {
        std::unique_ptr<TKxDataSet> q(TKxDataSet::CreateQuery(sql));
        q->SetConnection(m_outra ? m_outra : (m_outra = m_db.NewConnection()));
        q->Open();
        return q->IsEmpty() ? QStringLiteral("<nada>") : q->Fields(0)->AsString();
    }

    TKxTestDatabase m_db;
    TKxConnection* m_outra = nullptr;
    std::unique_ptr<TManCliFor> screen;
};
