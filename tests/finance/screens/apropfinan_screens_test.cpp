// Appropriations and their groups, offscreen: codes unique and never "0",
// the cost centres of the session company linked through the choice dialog,
// definition files that carry the chart across, an import written whole or
// not at all, and keys taken after an import that never repeat its keys.
#include "manapropfinan.h"
#include "manapropfinangrupo.h"
#include "manconsccusto.h"

#include "apropfinanfacade.h"
#include "dcmetamanager.h"
#include "dmfin.h"
#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdatapacket.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "runtimesession.h"
#include "testdatabase.h"
#include "tools.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace apropfinan_screens_test {

// Gives the first column of the first row, or an empty QVariant when the query yields no row.
QVariant Valor(const QString& sql)
{
    std::unique_ptr<TKxDataSet> query = OpenSQL(sql);
    return query->IsEmpty() ? QVariant() : query->Fields(0)->Value();
}

int Conta(const QString& sql)
{
    // An empty QVariant gives 0 here, so a missing row reads as a count of 0.
    return Valor(sql).toInt();
}

// The scripted sink lives only for this click: it answers the click's dialogs from respostas and
// returns every text shown, empty when nothing was said.
QStringList Clica(TKxToolNavigator* navigator, int button, std::initializer_list<int> respostas = {})
{
    TKxScriptedMessageSink sink(respostas);
    navigator->ButtonClick(button);
    return sink.Texts();
}

// Appropriations 10 "VENDAS" and 11 "COMPRAS"; group 52 "OPER"; cost centres
// 100 and 101 of company 1 and 200 of company 2; appropriation 10 linked to
// 100 and to 200 (the other company's link).
class ApropFinanScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        // Sequences restart past the inserted keys (20 after 11, 60 after 52, 10 after 2) so
        // records saved by the screens never take one of them.
        m_db.Execute({
            // Only the appropriations below: the ones a new database ships go.
            "DELETE FROM FINAPROPFINAN",
            "INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, NomeReduzido, Fk_Municipio, Fk_Preferencia, fk_uf) "
            "VALUES (2, 'Filial Norte', 'FILIAL', 1, 1, 'SP')",
            "INSERT INTO FINAPROPFINANGRUPO (PK_APROPFINANGRUPO, CODIGO, DESCRICAO, ATIVO) VALUES (52, 'OPER', "
            "'OPERACIONAL', '1')",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO, ATIVO) VALUES (10, 'VENDAS', "
            "'VENDAS', 'C', '1')",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO, ATIVO) VALUES (11, 'COMPRAS', "
            "'COMPRAS', 'D', '1')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, FK_EMPRESAS, CODIGO, DESCRICAO, ATIVO) VALUES (100, 1, "
            "'ADM', 'ADMINISTRAÇÃO', '1')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, FK_EMPRESAS, CODIGO, DESCRICAO, ATIVO) VALUES (101, 1, "
            "'FAB', 'FÁBRICA', '1')",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, FK_EMPRESAS, CODIGO, DESCRICAO, ATIVO) VALUES (200, 2, "
            "'NORTE', 'NORTE', '1')",
            "INSERT INTO FINAPROPFINANCCUSTO (PK_APROPFINANCCUSTO, FK_APROPFINAN, FK_CENTROCUSTO) VALUES (1, 10, 100)",
            "INSERT INTO FINAPROPFINANCCUSTO (PK_APROPFINANCCUSTO, FK_APROPFINAN, FK_CENTROCUSTO) VALUES (2, 10, 200)",
            "ALTER SEQUENCE FINAPROPFINAN RESTART WITH 20",
            "ALTER SEQUENCE FINAPROPFINANGRUPO RESTART WITH 60",
            "ALTER SEQUENCE FINAPROPFINANCCUSTO RESTART WITH 10",
        });
        // Company 1 is the session company, so link 2 to cost centre 200 belongs to the other
        // company.
        RunTimeSession()->SetCompany(1);
        // The dictionary manager works on the test database connection.
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        // The files of the list tests go into this temporary directory.
        ASSERT_TRUE(m_dir.isValid());
    }

    void TearDown() override
    {
        // ModalRunner and the program arguments are static, so they are reset here for the next
        // test.
        TmanConsCCusto::ModalRunner = nullptr;
        TTools::SetArgumentos({});
        // Every screen made by Cria is hidden, destroyed and deleted, also when the test failed
        // midway.
        for (TFormPadraoSql* screen : m_telas) {
            screen->hide();
            screen->DestroyForm();
            delete screen;
        }
    }

    template <typename T>
    T* Cria()
    {
        // Each screen goes through CreateForm, show and FormActivate in that order before a test
        // touches it.
        auto* screen = new T;
        m_telas << screen;
        screen->CreateForm();
        screen->show();
        screen->FormActivate();
        return screen;
    }

    // Opens the appropriation `chave` on the data page.
    static void Abre(TmanApropFinan* tela, qint64 chave)
    {
        // These ASSERTs end only this helper, so the caller keeps running after a failed open; the
        // last one confirms the data page shows the requested key.
        ASSERT_NE(tela->lkfApropFinan->Form(), nullptr);
        tela->lkfApropFinan->Form()->Search();
        // The lookup is searched and then located by its "ID" column, which selects the record the
        // data page edits.
        ASSERT_TRUE(tela->lkfApropFinan->Form()->Query->Locate(QStringLiteral("ID"), chave));
        tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
        ASSERT_EQ(tela->qSelFinApropFinan->FieldByName(QStringLiteral("PK_APROPFINAN"))->AsLargeInt(), chave);
    }

    QString Arquivo(const char* nome) const { return QDir(m_dir.path()).filePath(QString::fromLatin1(nome)); }

    TKxTestDatabase m_db;
    QTemporaryDir m_dir;
    QList<TFormPadraoSql*> m_telas;
};

TEST_F(ApropFinanScreensTest, CodeIsUniqueAndNeverZero)
{
    auto* tela = Cria<TmanApropFinan>();
    EXPECT_EQ(tela->CaptionBase(), QStringLiteral("@Apropriação Financeira"));
    Abre(tela, 11);
    TKxDataSet* aprop = tela->qSelFinApropFinan;
    // Saving without changing the code is no repeat.
    Clica(tela->ToolNavigator1, nbEditar);
    // The description is typed in lower case and stored in upper case, as the query below checks.
    aprop->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("compras gerais"));
    // An empty list of texts means the save raised no message.
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT DESCRICAO FROM FINAPROPFINAN WHERE PK_APROPFINAN = 11")).toString(),
              QStringLiteral("COMPRAS GERAIS"));

    Clica(tela->ToolNavigator1, nbEditar);
    // Spaces and lower case do not escape the check: " vendas " collides with appropriation 10's
    // "VENDAS".
    aprop->FieldByName(QStringLiteral("APELIDO"))->SetAsString(QStringLiteral(" vendas "));
    QStringList textos = Clica(tela->ToolNavigator1, nbGravar);
    ASSERT_FALSE(textos.isEmpty());
    EXPECT_EQ(textos[0], QStringLiteral("Atenção, Já existe um registro com esse códgio!"));
    // A refused save keeps the record in edit so the user can correct it.
    EXPECT_EQ(aprop->State(), dsEdit);

    // A code of "0" is refused with a message naming the code field.
    aprop->FieldByName(QStringLiteral("APELIDO"))->SetAsString(QStringLiteral("0"));
    textos = Clica(tela->ToolNavigator1, nbGravar);
    ASSERT_EQ(textos.size(), 1);
    EXPECT_TRUE(textos[0].contains(QStringLiteral("Código"))) << textos[0].toStdString();
    EXPECT_EQ(aprop->State(), dsEdit);
    // The cancel's confirmation is answered yes.
    Clica(tela->ToolNavigator1, nbCancelar, {IDYES});

    // Without -IMPORT no file button shows.
    EXPECT_FALSE(tela->Salvar->isVisible());
    EXPECT_FALSE(tela->CarregarTudo->isVisible());
}

TEST_F(ApropFinanScreensTest, CostCentreLinksFollowTheChoiceOnSaveAndOtherCompaniesKeepTheirs)
{
    auto* tela = Cria<TmanApropFinan>();
    Abre(tela, 10);
    // Appropriation 10 has two links, but only the one to company 1's centre 100 is shown.
    EXPECT_EQ(tela->qApropfinanCCusto->RecordCount(), 1);
    EXPECT_EQ(tela->TextoCusto(100), QStringLiteral("ADM - ADMINISTRAÇÃO"));
    // An unknown centre key gives the not-found text.
    EXPECT_EQ(tela->TextoCusto(999), QStringLiteral("Não localizado."));
    Clica(tela->ToolNavigator1, nbEditar);

    // Cancelling the dialog changes nothing.
    QStringList mostrados;
    // ModalRunner takes the place of the modal run: the dialog's preselection is recorded and the
    // dialog cancelled, returning 0.
    TmanConsCCusto::ModalRunner = [&mostrados](TmanConsCCusto* d) {
        mostrados = d->Selecionados;
        d->btnCancelarClick();
        return 0;
    };
    tela->btnSelecionarClick();
    EXPECT_EQ(mostrados, QStringList({QStringLiteral("100")}));
    // The cancel leaves no pending change.
    EXPECT_EQ(tela->qApropfinanCCusto->ChangeCount(), 0);

    // 101 chosen, 100 unchosen.
    TmanConsCCusto::ModalRunner = [](TmanConsCCusto* d) {
        // All rows are cleared, 101 alone is selected and confirmed, returning 1 where the cancel
        // returned 0.
        d->dbg->SelectAllRows(false);
        EXPECT_TRUE(d->qCCusto->Locate(QStringLiteral("PK_CENTROCUSTO"), 101));
        d->dbg->SetRowSelected(true);
        d->btnSelecionarClick();
        return 1;
    };
    tela->btnSelecionarClick();
    // The choice alone writes nothing: the links to 100 and 200 are still the two rows.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FINAPROPFINANCCUSTO WHERE FK_APROPFINAN = 10")), 2);
    // After the save 101 is linked, 100 is gone and company 2's link to 200 is kept.
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FINAPROPFINANCCUSTO WHERE FK_APROPFINAN = 10 AND "
                                   "FK_CENTROCUSTO = 101")),
              1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FINAPROPFINANCCUSTO WHERE FK_APROPFINAN = 10 AND "
                                   "FK_CENTROCUSTO = 100")),
              0);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FINAPROPFINANCCUSTO WHERE FK_APROPFINAN = 10 AND "
                                   "FK_CENTROCUSTO = 200")),
              1);
}

TEST_F(ApropFinanScreensTest, NewGroupSavesAndItsCodeIsUnique)
{
    auto* tela = Cria<TmanApropFinanGrupo>();
    EXPECT_EQ(tela->CaptionBase(), QStringLiteral("@Grupo de Apropriação Financeira"));
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    Clica(tela->ToolNavigator1, nbNovo);
    TKxDataSet* grupo = tela->qSelFinApropFinanGrupo;
    // A new group starts active.
    EXPECT_EQ(grupo->FieldByName(QStringLiteral("ATIVO"))->AsString(), QStringLiteral("1"));
    // "OPER" is group 52's code; the message names that group's description and the record stays
    // in insert.
    grupo->FieldByName(QStringLiteral("CODIGO"))->SetAsString(QStringLiteral("OPER"));
    grupo->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("outro"));
    QStringList textos = Clica(tela->ToolNavigator1, nbGravar);
    ASSERT_FALSE(textos.isEmpty());
    EXPECT_TRUE(textos[0].contains(QStringLiteral("já Existente ! (OPERACIONAL)"))) << textos[0].toStdString();
    EXPECT_EQ(grupo->State(), dsInsert);
    // "adm" saves as "ADM" with a key from the sequence restarted at 60.
    grupo->FieldByName(QStringLiteral("CODIGO"))->SetAsString(QStringLiteral("adm"));
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FINAPROPFINANGRUPO WHERE CODIGO = 'ADM' AND "
                                   "DESCRICAO = 'OUTRO' AND PK_APROPFINANGRUPO >= 60")),
              1);
}

TEST_F(ApropFinanScreensTest, ListFilesCarryTheChartAndAnImportIsWrittenWholeOrNotAtAll)
{
    // Round trip: the file holds every group and appropriation with its key.
    m_db.Execute({
        "INSERT INTO FINAPROPFINANGRUPO (PK_APROPFINANGRUPO, CODIGO, DESCRICAO, ATIVO) VALUES (300, 'G1', 'G1', '1')",
        "INSERT INTO FINAPROPFINANGRUPO (PK_APROPFINANGRUPO, CODIGO, DESCRICAO, ATIVO) VALUES (301, 'G2', 'G2', '1')",
        "INSERT INTO FINAPROPFINANGRUPO (PK_APROPFINANGRUPO, CODIGO, DESCRICAO, ATIVO) VALUES (302, 'G3', 'G3', '1')",
        "INSERT INTO FINAPROPFINANGRUPO (PK_APROPFINANGRUPO, CODIGO, DESCRICAO, ATIVO) VALUES (303, 'G4', 'G4', '0')",
        "INSERT INTO FINAPROPFINANGRUPO (PK_APROPFINANGRUPO, CODIGO, DESCRICAO, ATIVO) VALUES (304, 'G5', 'G5', '1')",
    });
    // The groups file holds 52 and 300 to 304 with their keys and ATIVO values.
    const QString grupos = Arquivo("ApropFinanGrupo.gaf");
    TApropFinanGrupoFacade::SalvaLista(grupos);
    const QString aprops = Arquivo("ApropFinanCpto.aft");
    // The appropriations file holds 10 and 11.
    TApropFinanFacade::SalvaLista(aprops);

    // Groups 300 to 304 gone, 52 stays: the file's sixth row (52) collides
    // with it, so none of the five before it is written.
    m_db.Execute({"DELETE FROM FINAPROPFINANGRUPO WHERE PK_APROPFINANGRUPO >= 300"});
    auto* tela = Cria<TmanApropFinanGrupo>();
    // Loading throws on row 52 and none of 300 to 304 is kept, so the table holds only 52.
    EXPECT_THROW(TApropFinanGrupoFacade::CarregaLista(tela->qSelFinApropFinanGrupo, grupos), EKxError);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FINAPROPFINANGRUPO")), 1);
    // After the failed load the group query is closed and its command text again takes the
    // :PK_APROPFINANGRUPO parameter.
    EXPECT_FALSE(tela->qSelFinApropFinanGrupo->Active());
    EXPECT_TRUE(tela->qSelFinApropFinanGrupo->CommandText().contains(QStringLiteral(":PK_APROPFINANGRUPO"),
                                                                     Qt::CaseInsensitive));

    // Into an empty table every row comes back with its key.
    m_db.Execute({"UPDATE FINAPROPFINAN SET FK_APROPFINANGRUPO = NULL",
                  "DELETE FROM FINAPROPFINANGRUPO"});
    // Into an empty table all six rows are written with the keys from the file.
    TApropFinanGrupoFacade::CarregaLista(tela->qSelFinApropFinanGrupo, grupos);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FINAPROPFINANGRUPO")), 6);
    EXPECT_EQ(Valor(QStringLiteral("SELECT CODIGO FROM FINAPROPFINANGRUPO WHERE PK_APROPFINANGRUPO = 303")).toString(),
              QStringLiteral("G4"));
    // Group 303's inactive flag survives the round trip.
    EXPECT_EQ(Valor(QStringLiteral("SELECT ATIVO FROM FINAPROPFINANGRUPO WHERE PK_APROPFINANGRUPO = 303")).toString(),
              QStringLiteral("0"));
    // The generator (at 60) moved past the imported keys.
    EXPECT_GT(m_db.Connection()->NextID(QStringLiteral("FINAPROPFINANGRUPO"), true), 304);

    // Appropriations: 10 and 11 come back; a new one saves after the import.
    m_db.Execute({"DELETE FROM FINAPROPFINANCCUSTO", "DELETE FROM FINAPROPFINAN",
                  "ALTER SEQUENCE FINAPROPFINAN RESTART WITH 5"});
    // The appropriation sequence now sits at 5, below the imported keys; seven saves from there
    // would reach 10 and 11, yet each is expected to save without a message.
    auto* aprop = Cria<TmanApropFinan>();
    // Loading into the screen's query brings back 10 and 11.
    TApropFinanFacade::CarregaLista(aprop->qSelFinApropFinan, aprops);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FINAPROPFINAN")), 2);
    EXPECT_EQ(Valor(QStringLiteral("SELECT APELIDO FROM FINAPROPFINAN WHERE PK_APROPFINAN = 11")).toString(),
              QStringLiteral("COMPRAS"));
    aprop->KxPageControl->setCurrentWidget(aprop->KxPagDados);
    for (int i = 0; i < 7; ++i) {
        Clica(aprop->ToolNavigator1, nbNovo);
        // Codes N0 to N6 are distinct, so no save is refused as a repeated code.
        aprop->qSelFinApropFinan->FieldByName(QStringLiteral("APELIDO"))->SetAsString(QStringLiteral("N%1").arg(i));
        aprop->qSelFinApropFinan->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("nova"));
        aprop->qSelFinApropFinan->FieldByName(QStringLiteral("TIPO"))->SetAsString(QStringLiteral("D"));
        const QStringList textos = Clica(aprop->ToolNavigator1, nbGravar);
        EXPECT_TRUE(textos.isEmpty()) << textos.join(QLatin1Char('|')).toStdString();
    }
    // Two imported plus seven new gives 9.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FINAPROPFINAN")), 9);
}

TEST_F(ApropFinanScreensTest, AFileRowThatCannotBeCopiedLeavesNothingToWrite)
{
    // Keys as text in the file: the sixth is no number.
    TKxClientDataSet arquivo;
    // Every column, the key included, is a string of 20, so the file can hold a key that is no
    // number.
    for (const char* nome : {"PK_APROPFINANGRUPO", "CODIGO", "DESCRICAO", "ATIVO"}) {
        TKxFieldDef campo;
        campo.Name = QString::fromLatin1(nome);
        campo.DataType = ftString;
        campo.Size = 20;
        arquivo.FieldDefs().append(campo);
    }
    arquivo.CreateDataSet();
    // Rows 401 to 405 would copy; the sixth, "x6", is the one that fails.
    for (const char* chave : {"401", "402", "403", "404", "405", "x6"}) {
        arquivo.Append();
        arquivo.FieldByName(QStringLiteral("PK_APROPFINANGRUPO"))->SetAsString(QString::fromLatin1(chave));
        arquivo.FieldByName(QStringLiteral("CODIGO"))->SetAsString(QStringLiteral("C") + QString::fromLatin1(chave));
        arquivo.FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("grupo"));
        arquivo.FieldByName(QStringLiteral("ATIVO"))->SetAsString(QStringLiteral("1"));
        arquivo.Post();
    }
    const QString nome = Arquivo("Quebrado.gaf");
    TKxDataPacket::SaveToFile(&arquivo, nome);
    auto* tela = Cria<TmanApropFinanGrupo>();
    // The load throws and none of the five rows before the bad one is written: only group 52
    // remains.
    EXPECT_ANY_THROW(TApropFinanGrupoFacade::CarregaLista(tela->qSelFinApropFinanGrupo, nome));
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FINAPROPFINANGRUPO")), 1);
}

TEST_F(ApropFinanScreensTest, OneAppropriationFileLoadsIntoANewRecordForItsSave)
{
    // With -import among the arguments the file buttons show; TearDown clears the arguments again.
    TTools::SetArgumentos({QStringLiteral("kova"), QStringLiteral("-import")});
    auto* tela = Cria<TmanApropFinan>();
    EXPECT_TRUE(tela->Salvar->isVisible());
    // With no record open, saving a file is disabled while loading the whole list is enabled.
    EXPECT_FALSE(tela->Salvar->isEnabled());
    EXPECT_TRUE(tela->CarregarTudo->isEnabled());
    const QString arquivo = Arquivo("ApropFinan.afn");
    // Appropriation 11 is written to its own file and then deleted, so only the file holds it.
    TApropFinanFacade::SalvaApropriacao(11, arquivo);
    m_db.Execute({"DELETE FROM FINAPROPFINAN WHERE PK_APROPFINAN = 11"});

    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    // A new record enables loading a single file.
    Clica(tela->ToolNavigator1, nbNovo);
    EXPECT_TRUE(tela->Carregar->isEnabled());
    // Activated again (a message box over it closed): the new record can still load its file.
    QEvent ativa(QEvent::WindowActivate);
    // The activation is replayed to check it neither disables loading for the new record nor
    // enables saving.
    QCoreApplication::sendEvent(tela, &ativa);
    EXPECT_TRUE(tela->Carregar->isEnabled());
    EXPECT_FALSE(tela->Salvar->isEnabled());
    // The file dialog is replaced: it must be asked to open, not save, with the default name, and
    // it returns the written file.
    tela->EscolheArquivo = [&arquivo](bool salvar, const QString&, const QString& sugerido) {
        EXPECT_FALSE(salvar);
        EXPECT_EQ(sugerido, QStringLiteral("ApropFinan.afn"));
        return arquivo;
    };
    {
        TKxScriptedMessageSink sink;
        tela->CarregarClick();
        EXPECT_EQ(sink.Texts(), QStringList({QStringLiteral("O Arquivo ") + arquivo
                                             + QStringLiteral(" foi carregado corretamente!")}));
    }
    // Loading fills the new record only; nothing reaches the table until the save.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM FINAPROPFINAN WHERE PK_APROPFINAN = 11")), 0);
    // The save writes the record with key 11 and code COMPRAS from the file.
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT APELIDO FROM FINAPROPFINAN WHERE PK_APROPFINAN = 11")).toString(),
              QStringLiteral("COMPRAS"));
}

TEST_F(ApropFinanScreensTest, MenuLeavesAndTheCostCentreViewsAreInPlace)
{
    // Each menu action must exist exactly once, its alias compared case-insensitively.
    for (const char* apelido : {"ACTTABGERCENCUS", "actFinTabApropFinan", "actFinTabApropFinanGrupo"})
        EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM WFATIVIDADE WHERE UPPER(APELIDO) = UPPER('%1')")
                            .arg(QString::fromLatin1(apelido))),
                  1)
            << apelido;
    // The view lists both links of appropriation 10, the other company's included.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM VIEWAPROP_EM_CCUSTO WHERE PK_APROPFINAN = 10")), 2);
    // The cost-centre view gives centre 101's description.
    EXPECT_EQ(Valor(QStringLiteral("SELECT DESCRICAO_CUSTO FROM VIEW_CENTRO_CUSTO WHERE PK_CENTROCUSTO = 101")).toString(),
              QStringLiteral("FÁBRICA"));
}

}  // namespace apropfinan_screens_test
