/*
 * Tests the company screen in the areas below. These are the checks made on saving and on leaving
 * a field, and the page and control each refusal lands on. They cover identity fields locked on an
 * existing company and the person type switching the document between CNPJ and CPF. They also
 * cover substitute registrations rolled back together with the company when one fails, the delete
 * confirmation and the NFS-e certificate list. The fixture replaces TManProdutoRegras::Exporta
 * with a recorder into m_exportados and restores it in TearDown, so a test can see what a save
 * sends to the export. Nova fills a company 3 that passes every check; each test then breaks one
 * field and compares the messages Clica collects.
 */
#include "manempresa.h"

#include "dcmetamanager.h"
#include "dmcom.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "manprodutoregras.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QApplication>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Company 1 passes every check (IE "ISENTO"); company 2 "FILIAL" holds a
// CNPJ beginning with 0.
class ManEmpresaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        RunTimeSession()->SetCompany(1);
        // Activity 5 is written whether or not it already exists, so the FK_ATIVIDADEEMPRESA 5
        // used by companies 1 and 3 resolves.
        m_db.Execute({
            "UPDATE OR INSERT INTO ALLATIVIDADEEMPRESA (PK_ATIVIDADEEMPRESA, DESCRICAO) VALUES (5, 'COMERCIO') MATCHING (PK_ATIVIDADEEMPRESA)",
            "UPDATE ALLEMPRESAS SET NOMEEMPRESA = 'EMPRESA TESTE', CNPJ = '11222333000181', IE = 'ISENTO', "
            "TIPOPESSOA = 'J', DATAABERTURA = '2020-01-01', DTINICIOATIVIDADE = '2020-01-02', "
            "FK_ATIVIDADEEMPRESA = 5, OPTANTESIMPLES = '0' WHERE PK_EMPRESAS = 1",
            "INSERT INTO ALLEMPRESAS (PK_EMPRESAS, NOMEEMPRESA, CNPJ, FK_PREFERENCIA, FK_MUNICIPIO, FK_UF, TIPOPESSOA) "
            "VALUES (2, 'FILIAL', '04252011000110', 1, 1, 'SP', 'J')",
        });
        // The hook is kept here and assigned back in TearDown.
        m_exporta = TManProdutoRegras::Exporta;
        // Each export is recorded as root, type and values joined by colons, for example
        // "Empresa:60:1,EMPRESA TESTE".
        TManProdutoRegras::Exporta = [this](const QString& raiz, const QStringList&, const QStringList& valores, int tipo) {
            m_exportados << raiz + QLatin1Char(':') + QString::number(tipo) + QLatin1Char(':') + valores.join(QLatin1Char(','));
        };
        screen = std::make_unique<TManEmpresa>();
        screen->CreateForm();
        screen->show();
        // Focus and key tests need the window active, so setup waits for it.
        QApplication::setActiveWindow(screen.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    }

    void TearDown() override
    {
        screen->hide();
        screen->DestroyForm();
        screen.reset();
        TManProdutoRegras::Exporta = m_exporta;
    }

    // Positions the lookup on the key and switches to the data page, then asserts that the company
    // query is open.
    void Escolhe(int chave)
    {
        ASSERT_NE(screen->LookUpForm1->Form(), nullptr);
        ASSERT_TRUE(screen->LookUpForm1->Form()->Query->Locate(QStringLiteral("PK_EMPRESAS"), chave));
        screen->KxPageControl->setCurrentWidget(screen->KxPagDados);
        ASSERT_TRUE(Dados()->Active());
    }

    TKxDataSet* Dados() const { return screen->Dm()->qEmpresa; }
    TKxField* Campo(const char* nome) const { return Dados()->FieldByName(QString::fromLatin1(nome)); }

    // One sink per click: returns that click's messages and answers its questions in the order of
    // the replies.
    QStringList Clica(int botao, std::initializer_list<int> respostas = {})
    {
        TKxScriptedMessageSink sink(respostas);
        screen->ToolNavigator1->ButtonClick(botao);
        return sink.Texts();
    }

    static int Conta(const QString& sql) { return OpenSQL(sql)->Fields(0)->AsInteger(); }

    // A new company 3 that passes every check.
    void Nova()
    {
        screen->KxPageControl->setCurrentWidget(screen->KxPagDados);
        ASSERT_TRUE(Clica(nbNovo).isEmpty());
        ASSERT_EQ(Dados()->State(), dsInsert);
        // QVariant values keep their types, so dates and integers reach SetValue as dates and
        // integers.
        const struct {
            const char* campo;
            QVariant valor;
        } valores[] = {
            {"PK_EMPRESAS", 3}, {"NOMEEMPRESA", QStringLiteral("TERCEIRA")}, {"FK_MUNICIPIO", 1},
            {"FK_UF", QStringLiteral("SP")}, {"TIPOPESSOA", QStringLiteral("J")}, {"IE", QStringLiteral("ISENTO")},
            {"CNPJ", QStringLiteral("45723174000110")}, {"DATAABERTURA", QDate(2021, 1, 1)},
            {"DTINICIOATIVIDADE", QDate(2021, 1, 1)}, {"FK_ATIVIDADEEMPRESA", 5}, {"FK_PREFERENCIA", 1},
        };
        for (const auto& valor : valores)
            Campo(valor.campo)->SetValue(valor.valor);
    }

    TKxTestDatabase m_db;
    std::unique_ptr<TManEmpresa> screen;
    TManProdutoRegras::TExportacao m_exporta;
    QStringList m_exportados;
};

// A user who comes to the blank UF to fill it is not told it is blank, nor
// sent elsewhere; the save still refuses a company without it.
TEST_F(ManEmpresaTest, EnteringTheBlankUfToFillItRefusesNothing)
{
    Nova();
    Campo("FK_UF")->Clear();
    Campo("FK_MUNICIPIO")->Clear();
    // Focus moves from the district into the UF control. The sink must stay empty and the focus
    // must stay on lcUF.
    screen->pgcDados->setCurrentWidget(screen->tsCadastrais);
    {
        TKxScriptedMessageSink sink;
        screen->edtBairro->setFocus();
        QApplication::processEvents();
        screen->lcUF->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(sink.Texts().isEmpty()) << sink.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(screen->lcUF->hasFocus());
    }
    // The municipality is filled so that the blank UF is the only fault left for the save.
    Campo("FK_MUNICIPIO")->SetValue(1);
    EXPECT_EQ(Clica(nbGravar), QStringList{QStringLiteral("O campo UF não pode estar em branco!")});
    EXPECT_EQ(Dados()->State(), dsInsert);
}

// The focus passing through a blank name or date (Tab on the way elsewhere)
// refuses nothing, and the save still refuses them; the user who typed in the
// field and left it blank is told at once and kept there.
TEST_F(ManEmpresaTest, ABlankFieldIsRefusedOnLeavingOnlyAfterTyping)
{
    Nova();
    Campo("NOMEEMPRESA")->Clear();
    Campo("DATAABERTURA")->Clear();
    struct Caso {
        const char* nome;
        QWidget* pagina;
        TLabelDBEdit* campo;
        const char* coluna;
        QVariant valor;
        QString mensagem;
    } casos[] = {
        {"name", screen->tsCadastrais, screen->edtNome, "NOMEEMPRESA", QStringLiteral("TERCEIRA"),
         QStringLiteral("O Nome da Empresa deve ser definido!")},
        {"opening date", screen->tsAdicionais, screen->edtDataAbertura, "DATAABERTURA", QDate(2021, 1, 1),
         QStringLiteral("O campo Data Abertura deve ser preenchido!")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        screen->pgcDados->setCurrentWidget(caso.pagina);
        caso.campo->setFocus();
        QApplication::processEvents();
        TKxScriptedMessageSink sink;
        // The first pass only tabs through each field without typing, so nothing may be refused
        // and the focus must leave.
        QTest::keyClick(caso.campo, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_TRUE(sink.Texts().isEmpty()) << sink.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(caso.campo->hasFocus());
    }
    // The save names only the name, though the date is blank too, so the save stops at its first
    // fault.
    EXPECT_EQ(Clica(nbGravar), QStringList{QStringLiteral("O Nome da Empresa deve ser definido!")});
    EXPECT_EQ(Dados()->State(), dsInsert);

    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        screen->pgcDados->setCurrentWidget(caso.pagina);
        caso.campo->setFocus();
        QApplication::processEvents();
        {
            TKxScriptedMessageSink sink;
            // A key and then Backspace leave the field empty again but touched, which is the case
            // that is refused on leaving.
            QTest::keyClick(caso.campo, Qt::Key_1);
            QTest::keyClick(caso.campo, Qt::Key_Backspace);
            QTest::keyClick(caso.campo, Qt::Key_Tab);
            QApplication::processEvents();
            EXPECT_EQ(sink.Texts(), QStringList{caso.mensagem});
            EXPECT_TRUE(caso.campo->hasFocus());
        }
        // Filled, the field lets the user go.
        Campo(caso.coluna)->SetValue(caso.valor);
        TKxScriptedMessageSink sink;
        QTest::keyClick(caso.campo, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_TRUE(sink.Texts().isEmpty()) << sink.Texts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(caso.campo->hasFocus());
    }
}

TEST_F(ManEmpresaTest, EachCheckNamesItsFaultOnItsPageAndFocusesItsControl)
{
    struct Caso {
        const char* campo;
        QVariant valor;
        QStringList mensagens;
        QWidget* pagina;
        QWidget* foco;
    };
    // Each case starts from a fresh Nova and changes one field. A blank UF puts the focus on
    // lcMunicipio, not on lcUF. The registration case shows two texts: the notice answered OK and
    // the question answered No. Dates are checked against Nova's 2021-01-01 dates, and a
    // preference key of 0 counts as blank. The logo path ending in ".BMP" is refused here, while
    // the same path ending in ".bmp" saves in the exempt-registration test.
    const Caso casos[] = {
        {"PK_EMPRESAS", QVariant(), {"O Código da Empresa deve ser definido!"}, screen->tsCadastrais, screen->edtCodigo},
        {"NOMEEMPRESA", QString(), {"O Nome da Empresa deve ser definido!"}, screen->tsCadastrais, screen->edtNome},
        {"FK_MUNICIPIO", QVariant(), {"O Município deve ser preenchido!"}, screen->tsCadastrais, screen->lcMunicipio},
        {"FK_UF", QVariant(), {"O campo UF não pode estar em branco!"}, screen->tsCadastrais, screen->lcMunicipio},
        {"IE", QStringLiteral("123"), {"A Inscrição Estadual está Inválida!", "Deseja prosseguir assim mesmo ?"},
         screen->tsCadastrais, screen->edtIE},
        {"TIPOPESSOA", QVariant(), {"Informe o tipo de pessoa !"}, screen->tsCadastrais, screen->cbTipoPessoa},
        {"CNPJ", QString(), {"CNPJ deve ser preenchido!"}, screen->tsCadastrais, screen->edtCNPJ},
        {"CNPJ", QStringLiteral("11222333000182"), {"CNPJ não esta correto."}, screen->tsCadastrais, screen->edtCNPJ},
        {"CNPJ", QStringLiteral("04252011000110"), {"CNPJ já está sendo utilizado pela Empresa 2 FILIAL."},
         screen->tsCadastrais, screen->edtCNPJ},
        {"DATAABERTURA", QVariant(), {"O campo Data Abertura deve ser preenchido!"}, screen->tsAdicionais,
         screen->edtDataAbertura},
        {"DTINICIOATIVIDADE", QVariant(), {"A Data de Início de Atividade deve ser preenchida!"}, screen->tsAdicionais,
         screen->edtDtInicio},
        {"DTINICIOATIVIDADE", QDate(2019, 12, 31),
         {"A Data de Início de Atividade não pode ser\rmenor que a Data de Abertura da Empresa!"}, screen->tsAdicionais,
         screen->edtDtInicio},
        {"DTTERMINOATIVIDADE", QDate(2020, 1, 1),
         {"A Data de Termino da Atividade não pode ser\rmenor que a Data de Inicio da Atividade da Empresa!"},
         screen->tsAdicionais, screen->edtDtTermino},
        {"FK_ATIVIDADEEMPRESA", QVariant(), {"O campo 'Código da Atividade da Empresa' deve ser preenchido!"},
         screen->tsAdicionais, screen->lcAtividade},
        {"FK_PREFERENCIA", 0, {"Preferencias Comercias não pode estar em branco !!!"}, screen->tsConfiguracoes,
         screen->lcPreferencia},
        {"LOGOTIPO", QStringLiteral("C:\\LOGOS\\EMPRESA.BMP"), {"Caminho e Arquivo do Logotipo informados incorretamente!!!"},
         screen->tsAdicionais, screen->edtLogotipo},
        {"OPTANTESIMPLES", QStringLiteral("1"), {"Empresa Optante pelo Simples, Informe o valor do Teto para o Estado."},
         screen->tsAdicionais, screen->edtTetoSimples},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE((caso.campo + QStringLiteral(" ") + caso.mensagens.first()).toStdString());
        Nova();
        Campo(caso.campo)->SetValue(caso.valor);
        // The question about the registration is answered No.
        EXPECT_EQ(Clica(nbGravar, {IDOK, IDNO}), caso.mensagens);
        EXPECT_EQ(Dados()->State(), dsInsert);
        EXPECT_EQ(screen->pgcDados->currentWidget(), caso.pagina);
        // On failure the message shows the object name of the widget that holds the focus.
        EXPECT_TRUE(caso.foco->hasFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "");
        // The insert is cancelled directly so the next Nova starts from browse.
        Dados()->Cancel();
    }
    // No refused save reaches the export.
    EXPECT_TRUE(m_exportados.isEmpty());
    // Nothing was written.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLEMPRESAS")), 2);
}

TEST_F(ManEmpresaTest, ExemptRegistrationAndOwnCnpjSaveWithoutAQuestionAndGoToTheExport)
{
    Escolhe(1);
    ASSERT_TRUE(Clica(nbEditar).isEmpty());
    // An existing company keeps its key, name, CNPJ, short name and state.
    EXPECT_FALSE(screen->edtCodigo->isEnabled());
    EXPECT_FALSE(screen->edtCNPJ->isEnabled());
    Campo("TELEFONE")->SetAsString(QStringLiteral("1133334444"));
    Campo("LOGOTIPO")->SetAsString(QStringLiteral("C:\\LOGOS\\EMPRESA.bmp"));
    EXPECT_TRUE(Clica(nbGravar).isEmpty());
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLEMPRESAS WHERE PK_EMPRESAS = 1 AND TELEFONE = '1133334444'")), 1);
    // The save exports exactly one entry for company 1, made of its key and name.
    EXPECT_EQ(m_exportados, QStringList{QStringLiteral("Empresa:60:1,EMPRESA TESTE")});

    // A registration that begins with a digit and fails asks; Yes goes on.
    ASSERT_TRUE(Clica(nbEditar).isEmpty());
    Campo("IE")->SetAsString(QStringLiteral("123"));
    // IDOK answers the notice and IDYES the question, so the invalid registration is stored.
    EXPECT_EQ(Clica(nbGravar, {IDOK, IDYES}),
              (QStringList{QStringLiteral("A Inscrição Estadual está Inválida!"), QStringLiteral("Deseja prosseguir assim mesmo ?")}));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLEMPRESAS WHERE PK_EMPRESAS = 1 AND IE = '123'")), 1);
}

// The shipped company has no CNPJ yet: its first edit opens its identity,
// which is then saved; afterwards the identity is kept again.
TEST_F(ManEmpresaTest, CompanyWithoutCnpjTakesItsIdentityOnEdit)
{
    m_db.Execute({"UPDATE ALLEMPRESAS SET CNPJ = NULL WHERE PK_EMPRESAS = 1"});
    Escolhe(1);
    ASSERT_TRUE(Clica(nbEditar).isEmpty());
    EXPECT_FALSE(screen->edtCodigo->isEnabled());
    // With CNPJ null, the name, short name, CNPJ and UF are open, while the code stays locked.
    for (QWidget* controle : {static_cast<QWidget*>(screen->edtNome), static_cast<QWidget*>(screen->edtNomeReduzido),
                              static_cast<QWidget*>(screen->edtCNPJ), static_cast<QWidget*>(screen->lcUF)})
        EXPECT_TRUE(controle->isEnabled()) << controle->objectName().toStdString();
    Campo("NOMEEMPRESA")->SetAsString(QStringLiteral("COMERCIAL PAULISTA"));
    Campo("NOMEREDUZIDO")->SetAsString(QStringLiteral("PAULISTA"));
    Campo("CNPJ")->SetAsString(QStringLiteral("45723174000110"));
    EXPECT_TRUE(Clica(nbGravar).isEmpty());
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLEMPRESAS WHERE PK_EMPRESAS = 1 AND CNPJ = '45723174000110' "
                                   "AND NOMEEMPRESA = 'COMERCIAL PAULISTA' AND NOMEREDUZIDO = 'PAULISTA'")),
              1);
    // Once a CNPJ is saved, the next edit locks the identity fields again.
    ASSERT_TRUE(Clica(nbEditar).isEmpty());
    EXPECT_FALSE(screen->edtNome->isEnabled());
    EXPECT_FALSE(screen->edtCNPJ->isEnabled());
    Clica(nbCancelar, {IDYES});
}

TEST_F(ManEmpresaTest, NaturalPersonTurnsTheFieldIntoACpf)
{
    Escolhe(1);
    EXPECT_EQ(screen->edtCNPJ->Caption(), QStringLiteral("CNPJ"));
    // Only the part of Mascara before the first ';' is the pattern compared.
    EXPECT_EQ(screen->edtCNPJ->Mascara().section(QLatin1Char(';'), 0, 0), QStringLiteral("99.999.999/9999-99"));
    ASSERT_TRUE(Clica(nbEditar).isEmpty());
    // The value 'P' shows "FÍSICA" and switches the caption and the mask at once, before any save.
    Campo("TIPOPESSOA")->SetAsString(QStringLiteral("P"));
    EXPECT_EQ(screen->cbTipoPessoa->currentText(), QStringLiteral("FÍSICA"));
    EXPECT_EQ(screen->edtCNPJ->Caption(), QStringLiteral("CPF"));
    EXPECT_EQ(screen->edtCNPJ->Mascara().section(QLatin1Char(';'), 0, 0), QStringLiteral("999.999.999-99"));
    // The CNPJ kept is no valid CPF.
    EXPECT_EQ(Clica(nbGravar), QStringList{QStringLiteral("CPF não esta correto.")});
    // An 11-digit value passes the CPF check and is stored in the CNPJ column.
    Campo("CNPJ")->SetAsString(QStringLiteral("52998224725"));
    EXPECT_TRUE(Clica(nbGravar).isEmpty());
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLEMPRESAS WHERE PK_EMPRESAS = 1 AND TIPOPESSOA = 'P' "
                                   "AND CNPJ = '52998224725'")),
              1);
}

TEST_F(ManEmpresaTest, AFailingSubstituteRegistrationLeavesNoCompany)
{
    Nova();
    EXPECT_TRUE(screen->edtCodigo->isEnabled());
    // Two registrations for the same state: the second cannot be written.
    TKxDataSet* subst = screen->Dm()->qEmpIESubst;
    // Two registrations for SP are posted only to the dataset; the clash appears when they are
    // written with the company.
    for (const char* ie : {"111111111111", "222222222222"}) {
        screen->tnIESubst->ButtonClick(nbNovo);
        ASSERT_EQ(subst->State(), dsInsert);
        // Each new row takes FK_EMPRESA 3 from the company that is still being inserted.
        EXPECT_EQ(subst->FieldByName(QStringLiteral("FK_EMPRESA"))->AsInteger(), 3);
        subst->FieldByName(QStringLiteral("FK_UF"))->SetAsString(QStringLiteral("SP"));
        subst->FieldByName(QStringLiteral("IESUBSTITUTO"))->SetAsString(QString::fromLatin1(ie));
        screen->tnIESubst->ButtonClick(nbGravar);
    }
    ASSERT_EQ(subst->RecordCount(), 2);
    {
        TKxScriptedMessageSink sink;
        // The failed write leaves ButtonClick as EKxError; the sink only collects any messages
        // raised on the way.
        EXPECT_THROW(screen->ToolNavigator1->ButtonClick(nbGravar), EKxError);
    }
    // The failure leaves no open transaction, no company 3, no registrations and no export.
    EXPECT_FALSE(m_db.Connection()->InTransaction());
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLEMPRESAS WHERE PK_EMPRESAS = 3")), 0);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLEMPRESAIESUBST")), 0);
    EXPECT_TRUE(m_exportados.isEmpty());

    // With one registration per state the company and its registrations go together.
    subst->Last();
    subst->Edit();
    subst->FieldByName(QStringLiteral("FK_UF"))->SetAsString(QStringLiteral("RJ"));
    subst->Post();
    {
        TKxScriptedMessageSink sink;
        screen->ToolNavigator1->ButtonClick(nbGravar);
        EXPECT_TRUE(sink.Texts().isEmpty()) << sink.Texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLEMPRESAS WHERE PK_EMPRESAS = 3")), 1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLEMPRESAIESUBST WHERE FK_EMPRESA = 3")), 2);
}

TEST_F(ManEmpresaTest, DeletingAsksTheLongQuestionAndNoKeepsTheCompany)
{
    Escolhe(2);
    // The delete question is answered No, so company 2 stays; a second delete answered Yes removes
    // it.
    const QStringList perguntas = Clica(nbDeletar, {IDNO});
    ASSERT_EQ(perguntas.size(), 1);
    EXPECT_TRUE(perguntas.first().startsWith(QStringLiteral("Ao excluir um registro do Arquivo de Empresas")));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLEMPRESAS WHERE PK_EMPRESAS = 2")), 1);
    Clica(nbDeletar, {IDYES});
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM ALLEMPRESAS WHERE PK_EMPRESAS = 2")), 0);
}

TEST_F(ManEmpresaTest, NfsePageOffersTheStoresCertificatesAndKeepsTheOneStored)
{
    const auto anterior = TManEmpresa::ListaCertificados;
    // The certificate source is replaced with a one-entry list and assigned back at the end of the
    // test.
    TManEmpresa::ListaCertificados = [] { return QStringList{QStringLiteral("EMPRESA TESTE:11222333000181")}; };
    m_db.Execute({"UPDATE ALLEMPRESAS SET CERTIFICADONFSE = 'ANTIGO' WHERE PK_EMPRESAS = 1"});
    Escolhe(1);
    screen->pgcDados->setCurrentWidget(screen->tsNFSe);
    QStringList itens;
    for (int i = 0; i < screen->cbCertificado->count(); ++i)
        itens << screen->cbCertificado->itemText(i);
    // The stored 'ANTIGO' is not in the offered list, yet it is still listed, first, ahead of the
    // offered certificate.
    EXPECT_EQ(itens, (QStringList{QStringLiteral("ANTIGO"), QStringLiteral("EMPRESA TESTE:11222333000181")}));
    TManEmpresa::ListaCertificados = anterior;
}

} // namespace
