/*
 * Drives the search form TLookUpFrm, opened by the search button TLookUpForm, against a temporary
 * test table of four clients. TLookUpForm::ModalRunner is replaced, so a modal Execute calls the
 * form's FormShow and then a test lambda instead of running a dialog. The lambda searches, reads
 * the query and returns the dialog result. The config folder and ModalRunner are static, so the
 * fixture sets them in SetUp and clears them in TearDown; a test that sets the dictionary manager
 * undoes that itself. The embedded fixture instead places the form inside a panel of a screen,
 * where it runs in place and writes its settings files.
 */
#include "dccolumn.h"
#include "dccolumnlist.h"
#include "dcmetamanager.h"
#include "dctable.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxedit.h"
#include "kxeditnum.h"
#include "kxexception.h"
#include "kxlocatecode.h"
#include "kxmessages.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "testdatabase.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class SearchFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings files go to a per-test temporary folder. SFCLI holds codes 10 to 40. Code 40
        // has NULL VALOR and EMISSAO and JOANA D'ARC has a quote, which the condition and total
        // tests rely on. The button returns the chosen row's CODIGO into m_edit.
        ASSERT_TRUE(m_dir.isValid());
        TLookUpFrm::SetPastaConfig(m_dir.path());
        m_db.Execute({QStringLiteral("CREATE TABLE SFCLI (PK_SFCLI INTEGER NOT NULL PRIMARY KEY, CODIGO INTEGER, "
                                     "NOME VARCHAR(40), VALOR NUMERIC(15,2), EMISSAO DATE, STATUS CHAR(1))")});
        m_db.Execute({
            QStringLiteral("INSERT INTO SFCLI VALUES (1, 10, 'ANA MARIA', 2345.67, '2024-01-31', 'A')"),
            QStringLiteral("INSERT INTO SFCLI VALUES (2, 20, 'BRUNO', 10.00, '2024-02-01', 'I')"),
            QStringLiteral("INSERT INTO SFCLI VALUES (3, 30, 'JOANA D''ARC', 5.50, '2024-03-15', 'A')"),
            QStringLiteral("INSERT INTO SFCLI VALUES (4, 40, 'CARLOS', NULL, NULL, 'A')"),
        });
        m_button.SQL() << QStringLiteral("select pk_sfcli, codigo, nome, valor, emissao, status") << QStringLiteral("from sfcli");
        m_button.ReturnFromField = QStringLiteral("CODIGO");
        m_button.SetReturnToEdit(&m_edit);
    }
    void TearDown() override
    {
        // Both are static and shared by every TLookUpForm, so leaving them set would leak into
        // later tests.
        TLookUpForm::ModalRunner = nullptr;
        TLookUpFrm::SetPastaConfig(QString());
    }

    // Runs a modal search whose form is driven by `drive`; answers the dialog result it gives.
    void RunModal(const std::function<int(TLookUpFrm*)>& drive)
    {
        // Execute calls the runner where it would show the dialog. FormShow is called first, as a
        // shown dialog would, and the lambda's return value is taken as the dialog result.
        TLookUpForm::ModalRunner = [drive](TLookUpFrm* form) {
            form->FormShow();
            return drive(form);
        };
        m_button.Execute();
    }

    static void SearchFor(TLookUpFrm* f, const QString& column, const QString& text, int radio = -1)
    {
        // cbField items carry the column name as data and a caption as text, so selection is by
        // name. The option radio is chosen by type: RadioStr for string columns, RadioNum
        // otherwise, and -1 keeps the current option. Text goes to Combo1 when the column shows
        // it, as STATUS with value captions does, and to Edit1 otherwise.
        f->cbField->setCurrentIndex(f->cbField->findData(column));
        f->cbFieldChange();
        if (radio >= 0)
            (f->SearchColumn(column).DataType == ftString ? f->RadioStr : f->RadioNum)->SetItemIndex(radio);
        if (f->Combo1->isHidden())
            f->Edit1->setText(text);
        else
            f->Combo1->setCurrentText(text);
        f->Search();
    }

    // Reads by row position with ValueAt, without moving the cursor. Callers index by CODIGO first
    // so the order is fixed.
    static QStringList Column(TLookUpFrm* f, const QString& name)
    {
        QStringList values;
        TKxField* field = f->Query->FieldByName(name);
        for (int row = 0; row < f->Query->RecordCount(); ++row)
            values << f->Query->ValueAt(row, field->Index()).toString();
        return values;
    }

    QTemporaryDir m_dir;
    TKxTestDatabase m_db;
    // Collects every message the form shows. Most tests expect it to stay empty.
    TKxScriptedMessageSink m_sink;
    QLineEdit m_edit;
    // Declared after m_edit, so it is destroyed before the edit it writes into.
    TLookUpForm m_button;
};

TEST_F(SearchFormTest, ModalSearchReturnsTheChosenRow)
{
    // PK_SFCLI is not offered. "ana" matches ANA MARIA and JOANA D'ARC, so case is ignored and the
    // text may sit anywhere in the name. Locating JOANA and calling RetornaValor returns her
    // CODIGO, 30, into ValorSelecionado and the edit. After a modal run the button keeps no form.
    QStringList offered;
    RunModal([&](TLookUpFrm* f) {
        for (int i = 0; i < f->cbField->count(); ++i)
            offered << f->cbField->itemText(i);
        SearchFor(f, QStringLiteral("NOME"), QStringLiteral("ana"));
        EXPECT_EQ(f->Button1->text(), QStringLiteral("Pesquisar"));
        EXPECT_EQ(f->Query->RecordCount(), 2);  // ANA MARIA, JOANA D'ARC
        EXPECT_EQ(f->StatusPanel1->text(), QStringLiteral(" 2 Registro(s) Encontrado(s)"));
        f->Query->Locate(QStringLiteral("NOME"), QStringLiteral("JOANA D'ARC"));
        f->RetornaValor();
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Valor"),
                                    QStringLiteral("Emissão"), QStringLiteral("Status")}));
    EXPECT_FALSE(m_button.Cancelado);
    EXPECT_EQ(m_button.ValorSelecionado, QStringLiteral("30"));
    EXPECT_EQ(m_edit.text(), QStringLiteral("30"));
    EXPECT_EQ(m_button.Form(), nullptr);
    EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(SearchFormTest, CancelLeavesNothingSelectedAndRunsAfterExecute)
{
    // AfterExecute runs once even after a cancel, and the error it throws does not reach Execute's
    // caller. Cancelado is set and nothing is selected.
    int after = 0;
    m_button.AfterExecute = [&](TLookUpForm*) {
        ++after;
        throw EKxError(QStringLiteral("ignorado"));
    };
    RunModal([](TLookUpFrm*) { return int(QDialog::Rejected); });
    EXPECT_TRUE(m_button.Cancelado);
    EXPECT_TRUE(m_button.ValorSelecionado.isEmpty());
    EXPECT_EQ(after, 1);
}

TEST_F(SearchFormTest, ConditionsByColumnType)
{
    struct Case {
        const char* column;
        const char* text;
        int radio;
        QStringList codes;
    };
    // Worked cases, codes sorted. VALOR "2.345,67" with option 0 matches 2345.67 (10), so numbers
    // are read with a decimal comma and dot grouping. VALOR "6" with option 1 keeps only 5,50
    // (30), not code 40's NULL. CODIGO "20" with option 2 keeps 30 and 40. A date is typed day
    // first, so 01/02/2024 is 1 February (20). An empty text adds no condition.
    const Case cases[] = {
        {"NOME", "", -1, {"10", "20", "30", "40"}},           // no condition: every row
        {"NOME", "JOANA D'ARC", 2, {"30"}},                   // a quote is only a character
        {"NOME", "X' OR '1'='1", 0, {}},                      // and never SQL
        {"NOME", "BR", 1, {"20"}},
        {"VALOR", "2.345,67", 0, {"10"}},
        {"VALOR", "6", 1, {"30"}},
        {"CODIGO", "20", 2, {"30", "40"}},
        {"EMISSAO", "01/02/2024", 0, {"20"}},
        {"STATUS", "I", 0, {"20"}},                           // "Contém" still compares equal
    };
    RunModal([&](TLookUpFrm* f) {
        for (const Case& c : cases) {
            SearchFor(f, QString::fromUtf8(c.column), QString::fromUtf8(c.text), c.radio);
            // Sorting after each search lets Column compare in a fixed order.
            f->Query->SetIndexFieldNames(QStringLiteral("CODIGO"));
            EXPECT_EQ(Column(f, QStringLiteral("CODIGO")), c.codes) << c.column << " " << c.text;
        }
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(SearchFormTest, InvalidDateWarnsAndFindsNothing)
{
    RunModal([&](TLookUpFrm* f) {
        // 31 February is no real date: the search shows a single warning and returns no rows.
        SearchFor(f, QStringLiteral("EMISSAO"), QStringLiteral("31/02/2024"));
        EXPECT_EQ(f->Query->RecordCount(), 0);
        return int(QDialog::Rejected);
    });
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_TRUE(m_sink.Last().Text.endsWith(QStringLiteral(" não é uma data válida!")));
}

TEST_F(SearchFormTest, OwnWhereParametersAndAdditionalWhere)
{
    // The button's own WHERE takes :minimo = 20, leaving codes 20, 30 and 40. AdditionalWhere
    // keeps status A only, which drops 20. AutoExec runs the search when the form shows, and a
    // later search on NOME keeps both conditions, so "CAR" finds only 40.
    m_button.SQL() << QStringLiteral("where codigo >= :minimo");
    m_button.Parameters().ParamByName(QStringLiteral("MINIMO")) = {QStringLiteral("MINIMO"), ftInteger, 20};
    m_button.AdditionalWhere = QStringLiteral("STATUS = 'A'");
    m_button.AutoExec = true;
    RunModal([&](TLookUpFrm* f) {
        f->Query->SetIndexFieldNames(QStringLiteral("CODIGO"));
        EXPECT_EQ(Column(f, QStringLiteral("CODIGO")), (QStringList{QStringLiteral("30"), QStringLiteral("40")}));
        SearchFor(f, QStringLiteral("NOME"), QStringLiteral("CAR"));
        EXPECT_EQ(Column(f, QStringLiteral("CODIGO")), QStringList{QStringLiteral("40")});
        return int(QDialog::Rejected);
    });
}

TEST_F(SearchFormTest, UntypedParameterRefused)
{
    // :minimo has no type. Execute shows one message about untyped parameters, then throws with a
    // different text.
    m_button.SQL() << QStringLiteral("where codigo >= :minimo");
    try {
        m_button.Execute();
        FAIL() << "no error";
    } catch (const EKxError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Comando SQL não definido!"));
    }
    ASSERT_EQ(m_sink.Count(), 1);
    EXPECT_EQ(m_sink.Last().Text, QStringLiteral("Não é possivel executar porque existem\rparametros sem tipo definido"));
}

TEST_F(SearchFormTest, BrokenStatementShowsTheSql)
{
    // The error from the bad column is shown, not thrown, and no column is offered. The first
    // message starts with a fixed heading and carries the statement as the form rewrote it, in
    // capitals with First 1.
    m_button.SQL() = QStringList{QStringLiteral("select nada from sfcli")};
    RunModal([](TLookUpFrm* f) {
        EXPECT_EQ(f->cbField->count(), 0);
        return int(QDialog::Rejected);
    });
    ASSERT_GE(m_sink.Count(), 1);
    EXPECT_TRUE(m_sink.Asked()[0].Text.startsWith(QStringLiteral("Erro na execução do commando SQL:\r\rMensagem: ")));
    EXPECT_TRUE(m_sink.Asked()[0].Text.contains(QStringLiteral("SQL: Select  First 1 NADA FROM SFCLI")));
}

TEST_F(SearchFormTest, CheckBoxesReturnEveryTickedRow)
{
    // The tick column is grid column 0. Ticking the first and last rows sorted by CODIGO puts each
    // ticked row's CODIGO, 10 and 40, into Selecionados.
    m_button.CheckBoxes = true;
    m_button.AutoExec = true;
    RunModal([](TLookUpFrm* f) {
        EXPECT_EQ(f->Grid->CheckColumnIndex(), 0);
        f->Query->SetIndexFieldNames(QStringLiteral("CODIGO"));
        f->Query->First();
        f->Grid->SetRowSelected(true);
        f->Query->Last();
        f->Grid->SetRowSelected(true);
        f->RetornaValor();
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(m_button.Selecionados, (QStringList{QStringLiteral("10"), QStringLiteral("40")}));
}

TEST_F(SearchFormTest, ValueCaptionsTitlesAndReturnFailure)
{
    m_button.ColumnsCaptions << QStringLiteral("STATUS;A,I;Ativo,Inativo");
    m_button.TitulosColunas = QStringLiteral("NOME\"Nome do cliente\",CODIGO\"Código\"");
    m_button.ReturnFromField = QStringLiteral("NAO_EXISTE");
    RunModal([](TLookUpFrm* f) {
        SearchFor(f, QStringLiteral("STATUS"), QStringLiteral("Inativo"));
        EXPECT_FALSE(f->Combo1->isHidden());
        EXPECT_EQ(f->Query->RecordCount(), 1);
        const int status = f->Grid->ColumnOfField(QStringLiteral("STATUS"));
        EXPECT_EQ(f->Grid->model()->index(0, status).data().toString(), QStringLiteral("Inativo"));
        const int nome = f->Grid->ColumnOfField(QStringLiteral("NOME"));
        EXPECT_EQ(f->Grid->model()->headerData(nome, Qt::Horizontal).toString(), QStringLiteral("Nome do cliente"));
        EXPECT_FALSE(f->Grid->Columns()[f->Grid->ColumnOfField(QStringLiteral("PK_SFCLI"))].Visible);
        try {
            f->RetornaValor();
            ADD_FAILURE() << "no error";
        } catch (const EKxError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("-Erro na atribuição do valor de Retorno!"));
        }
        EXPECT_EQ(f->Button()->GetFieldValue(QStringLiteral("NOME")), QStringLiteral("BRUNO"));
        EXPECT_EQ(f->Button()->GetFieldValue(QStringLiteral("NADA")), QString());
        return int(QDialog::Rejected);
    });
}

// Captions go by the column's name, search after search, even when the next
// statement puts other columns where the captioned one was.
TEST_F(SearchFormTest, ValueCaptionsFollowTheColumnAcrossSearches)
{
    // The second statement calls the real status LETRA and makes STATUS a constant 'I'. Captions
    // follow the name STATUS, so that column reads Inativo on every row while LETRA shows the raw
    // letters.
    m_button.ColumnsCaptions << QStringLiteral("STATUS;A,I;Ativo,Inativo");
    m_button.SetSQL({QStringLiteral("select 'A' as letra, status from sfcli order by pk_sfcli")});
    RunModal([this](TLookUpFrm* f) {
        auto coluna = [f](const char* nome) {
            QStringList textos;
            const int c = f->Grid->ColumnOfField(QString::fromLatin1(nome));
            for (int row = 0; row < f->Grid->model()->rowCount(); ++row)
                textos << f->Grid->model()->index(row, c).data().toString();
            return textos;
        };
        f->Search();
        EXPECT_EQ(coluna("STATUS"), (QStringList{QStringLiteral("Ativo"), QStringLiteral("Inativo"),
                                                  QStringLiteral("Ativo"), QStringLiteral("Ativo")}));
        EXPECT_EQ(coluna("LETRA"), QStringList(4, QStringLiteral("A")));
        m_button.SQL() = {QStringLiteral("select 'A' as letra2, status as letra, 'I' as status from sfcli order by pk_sfcli")};
        f->Search();
        EXPECT_EQ(coluna("STATUS"), QStringList(4, QStringLiteral("Inativo")));
        // Sorted by the chosen column, which is now the status.
        EXPECT_EQ(coluna("LETRA"), (QStringList{QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("A"),
                                                 QStringLiteral("I")}));
        EXPECT_EQ(coluna("LETRA2"), QStringList(4, QStringLiteral("A")));
        return int(QDialog::Rejected);
    });
}

// The filter panel offers the columns by their captions: the screen's titles
// first, then the dictionary's; the search itself still goes by the column.
TEST_F(SearchFormTest, FilterPanelOffersCaptionsAndSearchesByTheColumn)
{
    // The dictionary gets the test connection and an SFCLI entry describing VALOR and NOME, and
    // the grid reads captions through it. For NOME the screen's title beats the dictionary, VALOR
    // takes the dictionary's caption, and the other columns keep their usual captions. Choosing
    // NOME by name shows its caption in cbField, and "bruno" still finds one row.
    TDCMetaManager* meta = GetMetaManager();
    meta->SetConnection(m_db.Connection());
    meta->SetUseAppConnection(true);
    meta->LoadDomains();
    TDCTable table;
    table.TableName = QStringLiteral("SFCLI");
    const QList<QPair<QString, QString>> legendas{{QStringLiteral("VALOR"), QStringLiteral("Valor do título")},
                                                  {QStringLiteral("NOME"), QStringLiteral("Nome no dicionário")}};
    for (const auto& [name, caption] : legendas) {
        TDCColumn* column = table.Columns()->AddItem();
        column->ColumnName = name;
        column->Description = caption;
    }
    meta->SaveObject(otTable, QStringLiteral("SFCLI"), table.SaveToXML(), 0, 0);
    TKxDbGrid::SetDictionaryManager(meta);
    m_button.TitulosColunas = QStringLiteral("NOME\"Nome do cliente\"");

    QStringList offered;
    RunModal([&](TLookUpFrm* f) {
        for (int i = 0; i < f->cbField->count(); ++i)
            offered << f->cbField->itemText(i);
        const int nome = f->Grid->ColumnOfField(QStringLiteral("NOME"));
        EXPECT_EQ(f->Grid->model()->headerData(nome, Qt::Horizontal).toString(), QStringLiteral("Nome do cliente"));
        const int valor = f->Grid->ColumnOfField(QStringLiteral("VALOR"));
        EXPECT_EQ(f->Grid->model()->headerData(valor, Qt::Horizontal).toString(), QStringLiteral("Valor do título"));
        SearchFor(f, QStringLiteral("NOME"), QStringLiteral("bruno"));
        EXPECT_EQ(f->cbField->currentText(), QStringLiteral("Nome do cliente"));
        EXPECT_EQ(f->Query->RecordCount(), 1);
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Código"), QStringLiteral("Nome do cliente"),
                                    QStringLiteral("Valor do título"), QStringLiteral("Emissão"),
                                    QStringLiteral("Status")}));
    EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(QLatin1Char('|')).toStdString();
    // The dictionary manager is global, so it is unset and freed to keep dictionary captions out
    // of later tests.
    TKxDbGrid::SetDictionaryManager(nullptr);
    FreeMetaManager();
}

TEST_F(SearchFormTest, ModalSearchWithoutSettingsNameWritesNoFiles)
{
    // The modal button has no settings name, so saving the grid and ini and applying the advanced
    // filter write nothing into the config folder.
    m_button.AutoExec = true;
    RunModal([](TLookUpFrm* f) {
        f->SaveGrd();
        f->SaveIni();
        f->FiltrarAvancada();
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(SearchFormTest, TotalsAndHtmlExport)
{
    // The total skips code 40's NULL: 2345,67 + 10,00 + 5,50 = 2361,17, shown as "2.361,17". The
    // exported page may write the apostrophe as is or as an entity, and either is accepted.
    m_button.AutoExec = true;
    m_button.SQL() = QStringList{QStringLiteral("select codigo, nome, valor from sfcli")};
    RunModal([&](TLookUpFrm* f) {
        f->CampoTotal = QStringLiteral("VALOR");
        f->btnTotalizadorClick();
        EXPECT_EQ(f->btnTotalizador->text(), QStringLiteral("2.361,17"));
        const QString path = m_dir.filePath(QStringLiteral("saida.html"));
        EXPECT_TRUE(f->ExportHtml(path));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(html.contains(QStringLiteral("<title>.:Kova ERP:.</title>")));
        EXPECT_TRUE(html.contains(QStringLiteral("<td>JOANA D&#x27;ARC</td>")) || html.contains(QStringLiteral("<td>JOANA D'ARC</td>")));
        return int(QDialog::Rejected);
    });
}

// An embedded search lives in a panel of a screen: tab sheet, page control, screen.
class SearchEmbeddedTest : public SearchFormTest {
protected:
    void SetUp() override
    {
        SearchFormTest::SetUp();
        // The screen's name holds "/../" so that the settings file names show their escaping.
        // Screen, pages and panel nest as on a real screen. At 600 wide the panel is big enough
        // with filters shown, unlike the 379 of PanelTooSmallWithFilters. AgregateForm embeds the
        // form, and the panel owns m_embedded.
        m_screen.setObjectName(QStringLiteral("FrmCliente/../x"));
        m_pages = new QWidget(&m_screen);
        m_panel = new QWidget(m_pages);
        m_panel->setLayout(new QVBoxLayout);
        m_panel->resize(600, 400);
        m_embedded = new TLookUpForm(m_panel);
        m_embedded->SQL() = m_button.SQL();
        m_embedded->ReturnFromField = QStringLiteral("NOME");
        m_embedded->AgregateForm = true;
        m_embedded->UsuarioConfig = QStringLiteral("ana.maria");
        m_embedded->AutoExec = true;
    }

    QWidget m_screen;
    QWidget* m_pages = nullptr;
    QWidget* m_panel = nullptr;
    TLookUpForm* m_embedded = nullptr;
};

TEST_F(SearchEmbeddedTest, SearchStaysInThePanelAndFollowsTheRow)
{
    int changes = 0;
    // Embedded, the content goes into the panel and the OK button is hidden. Moving the query's
    // cursor to code 20 updates ValorSelecionado with that row's NOME and fires OnChange.
    m_embedded->OnChange = [&](TLookUpForm*) { ++changes; };
    m_embedded->Execute();
    TLookUpFrm* f = m_embedded->Form();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Embutido);
    EXPECT_EQ(f->Content->parentWidget(), m_panel);
    EXPECT_TRUE(f->ButtonOk->isHidden());
    EXPECT_EQ(f->Query->RecordCount(), 4);  // ShowFilters on: AutoExec on
    f->Query->Locate(QStringLiteral("CODIGO"), 20);
    EXPECT_EQ(m_embedded->ValorSelecionado, QStringLiteral("BRUNO"));
    EXPECT_GT(changes, 0);
    m_embedded->Execute();  // in place: runs once
    EXPECT_EQ(m_embedded->Form(), f);
}

TEST_F(SearchEmbeddedTest, SettingsFilesUseSafeNames)
{
    m_embedded->Execute();
    TLookUpFrm* f = m_embedded->Form();
    // ConfigName keeps the screen name as it is. The file name turns each '/' and '.' into '_' in
    // both the screen name and the user, so "FrmCliente/../x" plus "ana.maria" gives
    // FrmCliente____xana_maria.ini, inside the config folder.
    EXPECT_EQ(f->ConfigName, QStringLiteral("FrmCliente/../x"));
    EXPECT_EQ(QFileInfo(f->ConfigPath(QStringLiteral(".ini"))).fileName(), QStringLiteral("FrmCliente____xana_maria.ini"));
    EXPECT_EQ(QFileInfo(f->ConfigPath(QStringLiteral(".ini"))).absolutePath(), QDir(m_dir.path()).absolutePath());

    // Chosen column, total field and a hidden VALOR are saved to the .ini and .grd files.
    f->cbField->setCurrentIndex(f->cbField->findData(QStringLiteral("NOME")));
    f->cbFieldChange();
    f->CampoTotal = QStringLiteral("VALOR");
    const int valor = f->Grid->ColumnOfField(QStringLiteral("VALOR"));
    f->Grid->SetColumnVisible(valor, false);
    f->SaveGrd();
    f->SaveIni();
    EXPECT_TRUE(QFile::exists(f->ConfigPath(QStringLiteral(".grd"))));

    // Another run reads them back.
    delete m_embedded;
    // A fresh button with the same screen and user finds the same files. It comes back with NOME
    // chosen, VALOR as the total field (the total button reads TOTAL VALOR) and VALOR hidden, and
    // it has a popup menu.
    m_embedded = new TLookUpForm(m_panel);
    m_embedded->SQL() = m_button.SQL();
    m_embedded->AgregateForm = true;
    m_embedded->UsuarioConfig = QStringLiteral("ana.maria");
    m_embedded->AutoExec = true;
    m_embedded->Execute();
    f = m_embedded->Form();
    EXPECT_EQ(f->cbField->currentText(), QStringLiteral("Nome"));
    EXPECT_EQ(f->CampoTotal, QStringLiteral("VALOR"));
    EXPECT_EQ(f->btnTotalizador->text(), QStringLiteral("TOTAL VALOR"));
    EXPECT_FALSE(f->Grid->Columns()[f->Grid->ColumnOfField(QStringLiteral("VALOR"))].Visible);
    ASSERT_NE(f->PopupMenu(), nullptr);
}

TEST_F(SearchEmbeddedTest, AdvancedFilterSavedAndRebuilt)
{
    m_embedded->Execute();
    TLookUpFrm* f = m_embedded->Form();
    // AdicionarAvancada returns an error text, or an empty string when the row is accepted. "x" is
    // no VALOR. The accepted rows, NOME containing "ana" joined by E and CODIGO equal to 40 joined
    // by OU, give 10, 30 and 40 once applied and searched.
    EXPECT_EQ(f->AdicionarAvancada(QStringLiteral("VALOR"), QStringLiteral("Maior que"), QStringLiteral("x"),
                                   QStringLiteral("E")),
              QStringLiteral("x não é um VALOR válido!"));
    EXPECT_EQ(f->AdicionarAvancada(QStringLiteral("NOME"), QStringLiteral("Contendo"), QStringLiteral("ana"),
                                   QStringLiteral("E")),
              QString());
    EXPECT_EQ(f->AdicionarAvancada(QStringLiteral("CODIGO"), QStringLiteral("Igual a"), QStringLiteral("40"),
                                   QStringLiteral("OU")),
              QString());
    f->FiltrarAvancada();
    f->Search(true);
    f->Query->SetIndexFieldNames(QStringLiteral("CODIGO"));
    EXPECT_EQ(Column(f, QStringLiteral("CODIGO")),
              (QStringList{QStringLiteral("10"), QStringLiteral("30"), QStringLiteral("40")}));

    // Rows read from a tampered file cannot bring SQL in: the shown expression
    // is never used and an unknown column drops its row.
    f->AdvancedRows[1].Expression = QStringLiteral("1=1) OR (1");
    f->AdvancedRows[0].Column = QStringLiteral("(SELECT 1 FROM RDB$DATABASE)");
    f->FiltrarAvancada();
    // The surviving condition binds its value as parameter :KXA1 instead of writing it into the
    // SQL. FiltrarAvancada also saved the rows to the .pes file, which ApagarGradeAvancada deletes
    // while emptying the filter.
    EXPECT_EQ(f->AdvancedFilter.Sql, QStringLiteral("(CODIGO = :KXA1)"));
    EXPECT_TRUE(QFile::exists(f->ConfigPath(QStringLiteral(".pes"))));

    f->ApagarGradeAvancada();
    EXPECT_FALSE(QFile::exists(f->ConfigPath(QStringLiteral(".pes"))));
    EXPECT_TRUE(f->AdvancedFilter.IsEmpty());
}

TEST_F(SearchEmbeddedTest, PanelTooSmallWithFilters)
{
    // 379 pixels is too narrow for the panel with filters, so Execute throws. With filters off the
    // same panel is enough.
    m_panel->resize(379, 400);
    EXPECT_THROW(m_embedded->Execute(), EKxError);
    m_embedded->SetShowFilters(false);
    EXPECT_NO_THROW(m_embedded->Execute());
}

// The code look-up's search form (F11) heads its columns as the data grids
// do: the caption of the column's name, never the name in capitals; a title
// the screen gave stays as given. The column offered for the search reads
// the same.
TEST(SearchFormCaptions, CodeLookupShowsCaptionsForColumnNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TLookUpFrm::SetPastaConfig(dir.path());
    TKxTestDatabase db;
    db.Execute({QStringLiteral("CREATE TABLE SFTOT (PK_SFTOT INTEGER NOT NULL PRIMARY KEY, APELIDO VARCHAR(30), "
                               "TOTALGERAL NUMERIC(15,2), SALDORECEBER NUMERIC(15,2), NUMDOCTO VARCHAR(10))"),
                QStringLiteral("INSERT INTO SFTOT VALUES (7, 'LOJA CENTRO', 150.00, 20.00, 'A1')")});
    // A one-field record holding FK_SFTOT, bound through a data source to a TKxLocateCode.
    // ConsultaRapida opens the search through the same static ModalRunner, which this test clears
    // itself since no fixture does. Choosing LOJA CENTRO writes its key, 7, into the record.
    TKxDataSet record;
    TKxFieldDef key;
    key.Name = QStringLiteral("FK_SFTOT");
    key.DataType = ftInteger;
    record.FieldDefs() = {key};
    record.CreateDataSet();
    record.Append();
    TKxDataSource source;
    source.SetDataSet(&record);
    QWidget form;
    auto* edit = new TKxLocateCode(&form);
    edit->LocateTable = QStringLiteral("SFTOT");
    edit->SetLocateSearchFields(QStringLiteral("APELIDO"));
    edit->LocateColumnGrid = QStringLiteral("TOTALGERAL,SALDORECEBER,NUMDOCTO \"Documento\"");
    edit->SetDataSource(&source);
    edit->SetDataField(QStringLiteral("FK_SFTOT"));

    QStringList headers;
    QStringList offered;
    TLookUpForm::ModalRunner = [&](TLookUpFrm* f) {
        f->FormShow();
        f->Search();
        for (const TKxDbGridColumn& c : f->Grid->Columns()) {
            if (c.Visible)
                headers << f->Grid->model()->headerData(f->Grid->ColumnOfField(c.FieldName), Qt::Horizontal).toString();
        }
        for (int i = 0; i < f->cbField->count(); ++i)
            offered << f->cbField->itemText(i);
        f->Query->Locate(QStringLiteral("APELIDO"), QStringLiteral("LOJA CENTRO"));
        f->RetornaValor();
        return int(QDialog::Accepted);
    };
    TKxScriptedMessageSink sink;
    edit->ConsultaRapida();
    TLookUpForm::ModalRunner = nullptr;
    TLookUpFrm::SetPastaConfig(QString());

    // Expected headers: the key reads Código, TOTALGERAL and SALDORECEBER read as separate
    // capitalised words, and NUMDOCTO keeps the given "Documento".
    EXPECT_EQ(headers, (QStringList{QStringLiteral("Código"), QStringLiteral("Apelido"), QStringLiteral("Total Geral"),
                                    QStringLiteral("Saldo Receber"), QStringLiteral("Documento")}))
        << headers.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(offered, headers) << offered.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(record.FieldByName(QStringLiteral("FK_SFTOT"))->AsInteger(), 7);
    EXPECT_EQ(sink.Count(), 0) << sink.Texts().join(QLatin1Char('|')).toStdString();
}

TEST(SearchButton, PropertiesAndTargets)
{
    // Title defaults to "Pesquisar ...". SetShowFilters(true) turns AutoExec back on. The button
    // holds one return target, so setting the edit clears the combo. With no form, GetFieldValue
    // is empty.
    TLookUpForm button;
    EXPECT_EQ(button.Title, QStringLiteral("Pesquisar ..."));
    button.AutoExec = false;
    button.SetShowFilters(true);
    EXPECT_TRUE(button.AutoExec);
    QComboBox combo;
    QLineEdit edit;
    button.SetReturnToCombo(&combo);
    button.SetReturnToEdit(&edit);
    EXPECT_EQ(button.ReturnToCombo(), nullptr);
    EXPECT_EQ(button.ReturnToEdit(), &edit);
    EXPECT_EQ(button.GetFieldValue(QStringLiteral("NOME")), QString());
}

}  // namespace
