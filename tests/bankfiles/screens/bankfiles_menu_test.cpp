// The menu leaves of the bank files, with the administration cell's
// rights, each opening its screen with no box.
#include "bankfilesscreens.h"
#include "dmedi.h"
#include "kxtoolnavigator.h"
#include "mancnabdefinicao.h"
#include "manselcontas.h"
#include "labeldbedit.h"
#include "mancnabdef.h"
#include "manlayoutedi.h"
#include "manpagfordef.h"

#include "menutestes.h"

#include <QCheckBox>

#include <gtest/gtest.h>

namespace bankfiles_menu_test {

TEST(BankfilesMenu, EachLeafOpensItsScreen)
{
    TKxTestDatabase db;
    TKxMenuTeste menu(db, RegisterBankfilesScreens);
    const struct {
        const char* Apelido;
        const char* Pai;
        const char* Nome;
        const char* Classe;
    } casos[] = {
        {"actEditorEDI", "ACTCON", "Editor de Layout de EDI", "TmanLayOutEDI"},
        {"actFinRecTabCNAB_CFG", "ActFinRecCNAB", "Configuração", "TmanCNABDef"},
        {"actFinPagForConfig", "actFinPagFor", "Configuração", "TmanPagForDef"},
        {"actFinRecCNABEnvio", "ActFinRecCNAB", "Envio", "TprocCNABEnvio"},
        {"actFinCNABRetorno", "ActFinRecCNAB", "Retorno", "TprocCNABRetorno"},
        {"actFinRecBoletos", "actFinRec", "Emissão de Boletos", "TprocBoletos"},
        {"actFinPagForEnvio", "actFinPagFor", "Envio", "TprocPagForEnvio"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Apelido);
        TKxScriptedMessageSink mensagens;
        QWidget* janela = nullptr;
        ASSERT_NO_FATAL_FAILURE(menu.AbreFolha(caso.Apelido, QString::fromLatin1(caso.Pai),
                                               QString::fromUtf8(caso.Nome), mensagens, janela));
        ASSERT_NE(janela, nullptr);
        EXPECT_STREQ(janela->metaObject()->className(), caso.Classe);
        EXPECT_EQ(mensagens.Count(), 0) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
        menu.FechaTelas();
    }
}

}  // namespace bankfiles_menu_test

namespace bankfiles_menu_test {

// From a profile, the return layout's button opens the editor for the
// profile's bank: new layouts there are return layouts of the bank files'
// type and carry the bank's number, and the profile's lists see them at once.
TEST(BankfilesMenu, ProfileOpensTheEditorForItsBank)
{
    TKxTestDatabase db;
    TKxMenuTeste menu(db, RegisterBankfilesScreens);
    TKxScriptedMessageSink mensagens;
    QWidget* janela = nullptr;
    ASSERT_NO_FATAL_FAILURE(menu.AbreFolha("actFinRecTabCNAB_CFG", QStringLiteral("ActFinRecCNAB"),
                                           QStringLiteral("Configuração"), mensagens, janela));
    auto* tela = qobject_cast<TmanCNABDef*>(janela);
    ASSERT_NE(tela, nullptr);
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    tela->ToolNavigator1->ButtonClick(nbNovo);
    tela->qPerfil->FieldByName(QStringLiteral("NROBANCO"))->SetAsInteger(341);

    QString titulo;
    bool identificadorLivre = true;
    KxSetModalRunner([&](QDialog* dialogo) {
        auto* editor = qobject_cast<TmanLayOutEDI*>(dialogo);
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return 0;
        editor->show();
        titulo = editor->windowTitle();
        identificadorLivre = editor->IDForCliInfo->isEnabled();
        editor->KxPageControl->setCurrentWidget(editor->KxPagDados);
        editor->ToolNavigator1->ButtonClick(nbNovo);
        editor->qEDILayout->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("RETORNO ITAU"));
        editor->qEDILayout->FieldByName(QStringLiteral("VERSAO"))->SetAsString(QStringLiteral("1"));
        editor->ToolNavigator1->ButtonClick(nbGravar);
        editor->hide();
        return int(QDialog::Accepted);
    });
    tela->fraDefinicao->AbreEditorLayout(true);
    KxSetModalRunner(nullptr);
    EXPECT_TRUE(titulo.startsWith(QStringLiteral("Editor de Layout de EDI - Arquivos Bancários"))) << titulo.toStdString();
    EXPECT_FALSE(identificadorLivre);
    std::unique_ptr<TKxDataSet> layout =
        OpenSQL(QStringLiteral("SELECT FK_EDITIPO, OBJETIVO, IDFORCLIINFO FROM ALLEDILAYOUT "
                               "WHERE DESCRICAO = 'RETORNO ITAU'"));
    ASSERT_EQ(layout->RecordCount(), 1);
    EXPECT_EQ(layout->FieldByName(QStringLiteral("FK_EDITIPO"))->AsInteger(), 4);
    EXPECT_EQ(layout->FieldByName(QStringLiteral("OBJETIVO"))->AsString(), QStringLiteral("R"));
    EXPECT_EQ(layout->FieldByName(QStringLiteral("IDFORCLIINFO"))->AsInteger(), 341);
    // The list holds it at once, beside the layouts the program ships.
    std::unique_ptr<TKxDataSet> todos = OpenSQL(QStringLiteral("SELECT COUNT(*) FROM ALLEDILAYOUT"));
    EXPECT_EQ(DmEDI()->qSelEDILayout->RecordCount(), todos->Fields(0)->AsInteger());
    EXPECT_TRUE(DmEDI()->qSelEDILayout->Locate(QStringLiteral("DESCR"), QStringLiteral("RETORNO ITAU")));
    EXPECT_EQ(mensagens.Count(), 0) << mensagens.Texts().join(QLatin1Char('|')).toStdString();
    tela->ToolNavigator1->CancelaSemPerguntar();
    menu.FechaTelas();
}

// With the right to other companies' accounts ticked, a profile with a
// company code still lists every account of its bank and links them by key.
TEST(BankfilesMenu, OtherCompaniesAccountsWithTheRight)
{
    TKxTestDatabase db;
    db.Execute({"INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, NomeReduzido, Fk_Municipio, Fk_Preferencia, fk_uf) "
                "VALUES (2, 'Filial Norte', 'FILIAL', 1, 1, 'SP')",
                "UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO, NOMEREDUZIDO) VALUES ('341', 'ITAU UNIBANCO', 'ITAU')",
                "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA, NOME) "
                "VALUES (10, '341', '1234', 'CENTRO')",
                "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, CODIGO, FK_AGENCIABANCARIA, NUMERO) "
                "VALUES (1, 1, 'C1', 10, '111')",
                "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, CODIGO, FK_AGENCIABANCARIA, NUMERO) "
                "VALUES (2, 2, 'C2', 10, '222')"});
    TKxMenuTeste menu(db, RegisterBankfilesScreens);
    TKxScriptedMessageSink mensagens;
    QWidget* janela = nullptr;
    ASSERT_NO_FATAL_FAILURE(menu.AbreFolha("actFinRecTabCNAB_CFG", QStringLiteral("ActFinRecCNAB"),
                                           QStringLiteral("Configuração"), mensagens, janela));
    auto* tela = qobject_cast<TmanCNABDef*>(janela);
    ASSERT_NE(tela, nullptr);
    EXPECT_FALSE(tela->fraDefinicao->chkSelConOutraEmpresa->isHidden());
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    tela->ToolNavigator1->ButtonClick(nbNovo);
    tela->qPerfil->FieldByName(QStringLiteral("NROBANCO"))->SetAsInteger(341);
    tela->qPerfil->FieldByName(QStringLiteral("EMPRESAEXTERNA"))->SetAsString(QStringLiteral("1"));
    tela->fraDefinicao->chkSelConOutraEmpresa->setChecked(true);
    QStringList listadas;
    QString coluna;
    KxSetModalRunner([&](QDialog* dialogo) {
        auto* contas = qobject_cast<TmanSelContas*>(dialogo);
        EXPECT_NE(contas, nullptr);
        if (!contas)
            return 0;
        contas->Prepara();
        for (int i = 0; i < contas->Count(); ++i)
            listadas << contas->Id(i);
        coluna = contas->ColunaLink();
        return int(QDialog::Rejected);
    });
    tela->fraDefinicao->btSelClick();
    KxSetModalRunner(nullptr);
    listadas.sort();
    EXPECT_EQ(listadas, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(coluna, QStringLiteral("FK_CONTACORRENTE"));
    tela->ToolNavigator1->CancelaSemPerguntar();
    menu.FechaTelas();
}

}  // namespace bankfiles_menu_test
