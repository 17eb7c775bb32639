// The CNAB and PagFor profile registers, offscreen: a new profile belongs to
// the session company, the macro grid follows the layout's type, the account
// dialog links by key or by company code and may unlink everything, and the
// typed company code reaches its statement bound.
#include "mancnabdef.h"
#include "mancnabdefinicao.h"
#include "manpagfordef.h"
#include "manpagfordefinicao.h"
#include "manselcontas.h"

#include "dcmetamanager.h"
#include "dmedi.h"
#include "formlauncher.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "runtimesession.h"
#include "selectfolder.h"
#include "testdatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace perfis_screens_test {

// Banks 341 and 001, branches 10 (341) and 20 (001); accounts 1 (company 1,
// 341), 2 (company 2, 341) and 3 (company 1, 001); layouts 1 (type 4) and 2
// (type 7, whose macros are #CARTEIRA and #NOVA).
class PerfisScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        m_db.Execute({
            "INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, NomeReduzido, Fk_Municipio, Fk_Preferencia, fk_uf) "
            "VALUES (2, 'Filial Norte', 'FILIAL', 1, 1, 'SP')",
            "UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO, NOMEREDUZIDO) VALUES ('341', 'ITAU UNIBANCO', 'ITAU')",
            "UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO, NOMEREDUZIDO) VALUES ('001', 'BANCO DO BRASIL', 'BB')",
            "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA, NOME) "
            "VALUES (10, '341', '1234', 'CENTRO')",
            "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA, NOME) "
            "VALUES (20, '001', '4321', 'SUL')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, CODIGO, FK_AGENCIABANCARIA, NUMERO, DIGITO, "
            "DESCRICAO) VALUES (1, 1, 'C1', 10, '111', '1', 'MATRIZ')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, CODIGO, FK_AGENCIABANCARIA, NUMERO, DIGITO, "
            "DESCRICAO) VALUES (2, 2, 'C2', 10, '222', '2', 'FILIAL')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, CODIGO, FK_AGENCIABANCARIA, NUMERO, DIGITO, "
            "DESCRICAO) VALUES (3, 1, 'C3', 20, '333', '3', 'MATRIZ BB')",
            "INSERT INTO ALLEDITIPO (PK_EDITIPO, DESCRICAO) VALUES (7, 'Outro')",
            "INSERT INTO ALLEDIMACRO (FK_EDITIPO, MACRO, TAG) VALUES (7, '#CARTEIRA', 'I')",
            "INSERT INTO ALLEDIMACRO (FK_EDITIPO, MACRO, TAG) VALUES (7, '#NOVA', 'I')",
            "INSERT INTO ALLEDILAYOUT (PK_EDILAYOUT, DESCRICAO, FK_EDITIPO) VALUES (1, 'ITAU 400', 4)",
            "INSERT INTO ALLEDILAYOUT (PK_EDILAYOUT, DESCRICAO, FK_EDITIPO) VALUES (2, 'OUTRO', 7)",
            "INSERT INTO FINCNABDEF (PK_CNABDEF, FK_EMPRESAS, DESCRICAO, NROBANCO) VALUES (50, 2, 'DA FILIAL', 1)",
            "INSERT INTO FINPAGFORDEF (PK_PAGFORDEF, FK_EMPRESAS, DESCRICAO, NROBANCO) VALUES (60, 2, 'PAG FILIAL', 237)",
        });
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
    }

    void TearDown() override
    {
        KxSetModalRunner(nullptr);
        for (TFormPadraoSql* tela : m_telas) {
            tela->hide();
            tela->DestroyForm();
            delete tela;
        }
    }

    template <typename T>
    T* Abre()
    {
        auto* tela = new T;
        m_telas << tela;
        tela->CreateForm();
        tela->show();
        tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
        return tela;
    }

    static QStringList Clica(TFormPadraoSql* tela, int botao)
    {
        TKxScriptedMessageSink sink({IDYES});
        tela->ToolNavigator1->ButtonClick(botao);
        return sink.Texts();
    }

    // The account dialog as the user answers it: the accounts listed, and
    // those to tick (by ID) before Ok.
    QStringList Seleciona(TmanPerfilDefinicao* frame, const QStringList& marcar)
    {
        QStringList listadas;
        KxSetModalRunner([&](QDialog* dialogo) {
            auto* tela = qobject_cast<TmanSelContas*>(dialogo);
            EXPECT_NE(tela, nullptr);
            if (!tela)
                return 0;
            tela->Prepara();
            for (int i = 0; i < tela->Count(); ++i) {
                listadas << tela->Id(i);
                tela->SetSelecionada(i, marcar.contains(tela->Id(i)));
            }
            tela->GravaSelecao();
            return int(QDialog::Accepted);
        });
        frame->btSelClick();
        KxSetModalRunner(nullptr);
        return listadas;
    }

    QString Coluna(const QString& sql) const
    {
        const auto linhas = kxsql::Select(m_db.Connection(), sql);
        return linhas.isEmpty() ? QString() : kxsql::Text(linhas.first().first());
    }

    TKxTestDatabase m_db;
    QList<TFormPadraoSql*> m_telas;
};

TEST_F(PerfisScreen, NewCnabProfileBelongsToTheSessionCompanyAndIsChecked)
{
    auto* tela = Abre<TmanCNABDef>();
    EXPECT_EQ(tela->CaptionBase(), QStringLiteral("Perfil Recebimento Eletrônico"));
    Clica(tela, nbNovo);
    TKxDataSet* perfil = tela->qPerfil;
    EXPECT_EQ(perfil->FieldByName(QStringLiteral("FK_EMPRESAS"))->AsInteger(), 1);
    EXPECT_EQ(Clica(tela, nbGravar), QStringList{QStringLiteral("Descrição deve ser preenchida!")});
    perfil->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("itau cobrança"));
    EXPECT_EQ(Clica(tela, nbGravar), QStringList{QStringLiteral("O Número do Banco deve ser informado!")});
    perfil->FieldByName(QStringLiteral("NROBANCO"))->SetAsInteger(341);
    perfil->FieldByName(QStringLiteral("EMPRESAEXTERNA"))->SetAsString(QStringLiteral("d'angelo"));
    // The return's document fallback is off until ticked on "Geral".
    auto* numBancario = tela->findChild<QCheckBox*>(QStringLiteral("NumBancarioComoDocto"));
    ASSERT_NE(numBancario, nullptr);
    EXPECT_FALSE(numBancario->isChecked());
    numBancario->click();
    EXPECT_EQ(Clica(tela, nbGravar), QStringList());
    EXPECT_EQ(Coluna(QStringLiteral("SELECT FK_EMPRESAS || '/' || DESCRICAO || '/' || EMPRESAEXTERNA || '/' || "
                                    "NUMBANCARIOCOMODOCTO FROM FINCNABDEF WHERE PK_CNABDEF <> 50")),
              QStringLiteral("1/ITAU COBRANÇA/D'ANGELO/1"));

    // The search lists the session company's profiles only; PagFor's, every company's.
    const auto cnab = kxsql::Select(m_db.Connection(), tela->SqlPesquisa());
    ASSERT_EQ(cnab.size(), 1);
    EXPECT_NE(kxsql::Key(cnab.first().first()), 50);
    auto* pagfor = Abre<TmanPagForDef>();
    EXPECT_EQ(kxsql::Select(m_db.Connection(), pagfor->SqlPesquisa()).size(), 1);
    Clica(pagfor, nbNovo);
    EXPECT_EQ(pagfor->qPerfil->FieldByName(QStringLiteral("FK_EMPRESAS"))->AsInteger(), 1);
    Clica(pagfor, nbCancelar);
}

// Tab past the blank description of a new profile refuses nothing (the save
// tells it); typed in and left blank, it is refused as it is left.
TEST_F(PerfisScreen, BlankDescriptionIsRefusedOnLeavingOnlyAfterTyping)
{
    auto* tela = Abre<TmanCNABDef>();
    QApplication::setActiveWindow(tela);
    ASSERT_TRUE(QTest::qWaitForWindowActive(tela));
    Clica(tela, nbNovo);
    ASSERT_EQ(tela->qPerfil->State(), dsInsert);
    auto* descricao = tela->findChild<TLabelDBEdit*>(QStringLiteral("DESCRICAO"));
    ASSERT_NE(descricao, nullptr);
    QApplication::processEvents();
    {
        TKxScriptedMessageSink sink;
        descricao->setFocus();
        QApplication::processEvents();
        QTest::keyClick(descricao, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_TRUE(sink.Texts().isEmpty()) << sink.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(descricao->hasFocus());
    }
    {
        TKxScriptedMessageSink sink;
        descricao->setFocus();
        QApplication::processEvents();
        QTest::keyClick(descricao, Qt::Key_X);
        QTest::keyClick(descricao, Qt::Key_Backspace);
        QTest::keyClick(descricao, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(sink.Texts(), QStringList{QStringLiteral("Descrição deve ser preenchida!")});
        EXPECT_TRUE(descricao->hasFocus());
    }
    tela->qPerfil->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("itau"));
    Clica(tela, nbCancelar);
}

TEST_F(PerfisScreen, MacroGridFollowsTheLayoutAndKeepsWhatRemains)
{
    auto* tela = Abre<TmanCNABDef>();
    Clica(tela, nbNovo);
    TKxDataSet* perfil = tela->qPerfil;
    TmanCNABDefinicao* frame = tela->fraDefinicao;
    perfil->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("GRADE"));
    perfil->FieldByName(QStringLiteral("NROBANCO"))->SetAsInteger(341);
    perfil->FieldByName(QStringLiteral("FK_EDILAYOUTENVIO"))->SetAsInteger(1);
    frame->MontaGradeMacros(true);
    QStringList macros;
    for (const auto& linha : frame->Grade().Linhas())
        macros << linha.Macro;
    EXPECT_TRUE(macros.contains(QStringLiteral("#CARTEIRA")));
    EXPECT_TRUE(macros.contains(QStringLiteral("#EMPRESA_COD_IDENT_NO_BANCO")));
    EXPECT_FALSE(macros.contains(QStringLiteral("#TITULO_VALOR")));
    EXPECT_EQ(frame->grdMacros->rowCount(), macros.size());
    frame->SetConteudo(int(macros.indexOf(QStringLiteral("#CARTEIRA"))), QStringLiteral("109"));
    frame->SetConteudo(int(macros.indexOf(QStringLiteral("#EMPRESA_AGENCIA"))), QStringLiteral("0123"));

    // Another type: the value of the macro that remains stays, the others go.
    perfil->FieldByName(QStringLiteral("FK_EDILAYOUTENVIO"))->SetAsInteger(2);
    frame->MontaGradeMacros(true);
    EXPECT_EQ(perfil->FieldByName(QStringLiteral("DEFINICOES"))->AsString(), QStringLiteral("#CARTEIRA=109\r\n#NOVA=\r\n"));
    EXPECT_EQ(Clica(tela, nbGravar), QStringList());
    EXPECT_EQ(Coluna(QStringLiteral("SELECT DEFINICOES FROM FINCNABDEF WHERE DESCRICAO = 'GRADE'")),
              QStringLiteral("#CARTEIRA=109\r\n#NOVA=\r\n"));

    // Neither layout: an empty grid and nothing stored.
    Clica(tela, nbEditar);
    perfil->FieldByName(QStringLiteral("FK_EDILAYOUTENVIO"))->Clear();
    frame->MontaGradeMacros(true);
    EXPECT_EQ(frame->grdMacros->rowCount(), 0);
    EXPECT_EQ(Clica(tela, nbGravar), QStringList());
    EXPECT_EQ(Coluna(QStringLiteral("SELECT COALESCE(DEFINICOES, '') FROM FINCNABDEF WHERE DESCRICAO = 'GRADE'")),
              QString());
}

TEST_F(PerfisScreen, AccountDialogLinksByKeyOrByCompanyCodeAndCanUnlinkAll)
{
    auto* tela = Abre<TmanCNABDef>();
    Clica(tela, nbNovo);
    TKxDataSet* perfil = tela->qPerfil;
    TmanCNABDefinicao* frame = tela->fraDefinicao;
    perfil->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("CONTAS"));
    perfil->FieldByName(QStringLiteral("NROBANCO"))->SetAsInteger(341);

    // No company code: every account of the bank, linked by key, before the first save.
    QStringList listadas = Seleciona(frame, {QStringLiteral("1"), QStringLiteral("2")});
    listadas.sort();
    EXPECT_EQ(listadas, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(Clica(tela, nbGravar), QStringList());
    EXPECT_EQ(Coluna(QStringLiteral("SELECT LIST(FK_CONTACORRENTE, ',') FROM (SELECT FK_CONTACORRENTE FROM "
                                    "FINCNABDEFLINKCTACORR WHERE FK_CNABDEF <> 50 ORDER BY FK_CONTACORRENTE)")),
              QStringLiteral("1,2"));
    EXPECT_EQ(frame->TextoConta(1, QVariant()).contains(QStringLiteral("111")), true);
    EXPECT_EQ(frame->TextoConta(2, QVariant()), QString());  // another company's account is not shown

    // A company code: that company's accounts only, linked by their code.
    Clica(tela, nbEditar);
    perfil->FieldByName(QStringLiteral("EMPRESAEXTERNA"))->SetAsString(QStringLiteral("2"));
    EXPECT_EQ(Seleciona(frame, {QStringLiteral("2")}), QStringList{QStringLiteral("2")});
    EXPECT_EQ(Clica(tela, nbGravar), QStringList());
    EXPECT_EQ(Coluna(QStringLiteral("SELECT COUNT(*) || '/' || MAX(CODCONTAEXTERNO) FROM FINCNABDEFLINKCTACORR "
                                    "WHERE FK_CNABDEF <> 50")),
              QStringLiteral("1/2"));

    // A code with a quote goes to the statement bound: no account, no error.
    Clica(tela, nbEditar);
    perfil->FieldByName(QStringLiteral("EMPRESAEXTERNA"))->SetAsString(QStringLiteral("D'ANGELO"));
    EXPECT_EQ(Seleciona(frame, {}), QStringList());
    EXPECT_EQ(Clica(tela, nbGravar), QStringList());
    EXPECT_EQ(Coluna(QStringLiteral("SELECT COUNT(*) FROM FINCNABDEFLINKCTACORR")), QStringLiteral("0"));
    EXPECT_EQ(Coluna(QStringLiteral("SELECT EMPRESAEXTERNA FROM FINCNABDEF WHERE PK_CNABDEF <> 50")),
              QStringLiteral("D'ANGELO"));
}

TEST_F(PerfisScreen, ChoosingNoAccountRemovesEveryLink)
{
    m_db.Execute({"INSERT INTO FINPAGFORDEF (PK_PAGFORDEF, FK_EMPRESAS, DESCRICAO, NROBANCO) VALUES (7, 1, 'P', 341)",
                  "INSERT INTO FINPAGFORDEFLINKCTACORR (PK_PAGFORDEFLINKCTACORR, FK_PAGFORDEF, FK_CONTACORRENTE) "
                  "VALUES (1, 7, 1)",
                  "INSERT INTO FINPAGFORDEFLINKCTACORR (PK_PAGFORDEFLINKCTACORR, FK_PAGFORDEF, FK_CONTACORRENTE) "
                  "VALUES (2, 7, 2)"});
    auto* tela = Abre<TmanPagForDef>();
    tela->KxPageControl->setCurrentWidget(tela->KxPagPesquisa);
    TKxDataSet* perfil = tela->qPerfil;
    perfil->SetParamByName(QStringLiteral("PK_PAGFORDEF"), 7);
    perfil->Open();
    tela->Frame()->CarregaContasPerfil();
    EXPECT_EQ(tela->Frame()->Links()->RecordCount(), 2);
    Clica(tela, nbEditar);
    // PagFor keeps to the bank whatever the company: both accounts of 341 are offered, already ticked.
    EXPECT_EQ(Seleciona(tela->Frame(), {}).size(), 2);
    EXPECT_EQ(Clica(tela, nbGravar), QStringList());
    EXPECT_EQ(Coluna(QStringLiteral("SELECT COUNT(*) FROM FINPAGFORDEFLINKCTACORR")), QStringLiteral("0"));
}

TEST_F(PerfisScreen, BankOfANewProfileBringsTheShippedLayoutsAndTheirMacros)
{
    auto* tela = Abre<TmanCNABDef>();
    Clica(tela, nbNovo);
    TKxDataSet* perfil = tela->qPerfil;
    TmanCNABDefinicao* frame = tela->fraDefinicao;
    perfil->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("ITAU 400"));
    perfil->FieldByName(QStringLiteral("NROBANCO"))->SetAsInteger(341);
    frame->SugereLayouts();
    EXPECT_EQ(perfil->FieldByName(QStringLiteral("FK_EDILAYOUTENVIO"))->AsInteger(), 9609);
    EXPECT_EQ(perfil->FieldByName(QStringLiteral("FK_EDILAYOUTRETORNO"))->AsInteger(), 9610);
    QStringList macros;
    for (const auto& linha : frame->Grade().Linhas())
        macros << linha.Macro;
    EXPECT_TRUE(macros.contains(QStringLiteral("#EMPRESA_NOME")));
    EXPECT_TRUE(macros.contains(QStringLiteral("#EMPRESA_COD_IDENT_NO_BANCO")));

    // A layout already chosen stays; a bank the program ships nothing for gets nothing.
    perfil->FieldByName(QStringLiteral("FK_EDILAYOUTENVIO"))->SetAsInteger(1);
    perfil->FieldByName(QStringLiteral("FK_EDILAYOUTRETORNO"))->Clear();
    perfil->FieldByName(QStringLiteral("NROBANCO"))->SetAsInteger(237);
    frame->SugereLayouts();
    EXPECT_EQ(perfil->FieldByName(QStringLiteral("FK_EDILAYOUTENVIO"))->AsInteger(), 1);
    EXPECT_TRUE(perfil->FieldByName(QStringLiteral("FK_EDILAYOUTRETORNO"))->IsNull());
    perfil->FieldByName(QStringLiteral("FK_EDILAYOUTENVIO"))->Clear();
    perfil->FieldByName(QStringLiteral("NROBANCO"))->SetAsInteger(999);
    frame->SugereLayouts();
    EXPECT_TRUE(perfil->FieldByName(QStringLiteral("FK_EDILAYOUTENVIO"))->IsNull());
    Clica(tela, nbCancelar);

    // The supplier-payment profile is offered no collection layout: its
    // bank's payment layouts (SISPAG for Itaú).
    auto* pagfor = Abre<TmanPagForDef>();
    Clica(pagfor, nbNovo);
    pagfor->qPerfil->FieldByName(QStringLiteral("NROBANCO"))->SetAsInteger(341);
    pagfor->fraDefinicao->SugereLayouts();
    EXPECT_EQ(pagfor->qPerfil->FieldByName(QStringLiteral("FK_EDILAYOUTENVIO"))->AsInteger(), 9679);
    EXPECT_EQ(pagfor->qPerfil->FieldByName(QStringLiteral("FK_EDILAYOUTRETORNO"))->AsInteger(), 9680);
    Clica(pagfor, nbCancelar);
}

TEST_F(PerfisScreen, FoldersOfTheProfiles)
{
    auto* pagfor = Abre<TmanPagForDef>();
    Clica(pagfor, nbNovo);
    TKxField* caminho = pagfor->qPerfil->FieldByName(QStringLiteral("ARQ_CAMINHO"));
    const struct {
        const char* digitado;
        const char* guardado;
    } casos[] = {{"C:\\REMESSA\\", "C:\\REMESSA"}, {"/srv/remessa//", "/srv/remessa/"}, {"/srv/remessa", "/srv/remessa"}};
    for (const auto& caso : casos) {
        caminho->SetAsString(QString::fromUtf8(caso.digitado));
        pagfor->fraDefinicao->Arq_CaminhoExit();
        EXPECT_EQ(caminho->AsString(), QString::fromUtf8(caso.guardado)) << caso.digitado;
    }
    Clica(pagfor, nbCancelar);

    // The folder dialog: the chosen folder, or the one there was on a cancel.
    auto* cnab = Abre<TmanCNABDef>();
    Clica(cnab, nbNovo);
    TKxField* pasta = cnab->qPerfil->FieldByName(QStringLiteral("CAMINHOARQUIVO"));
    pasta->SetAsString(QStringLiteral("/srv/antiga"));
    KxSetSelectFolderHook([](const QString&) { return QString(); });
    cnab->fraDefinicao->SpeedButton1Click();
    EXPECT_EQ(pasta->AsString(), QStringLiteral("/srv/antiga"));
    KxSetSelectFolderHook([](const QString& inicial) { return inicial + QStringLiteral("/nova"); });
    cnab->fraDefinicao->SpeedButton1Click();
    EXPECT_EQ(pasta->AsString(), QStringLiteral("/srv/antiga/nova"));
    KxSetSelectFolderHook(nullptr);
    Clica(cnab, nbCancelar);
}

}  // namespace perfis_screens_test
