// The layout list and the data-group list offscreen, on a fresh database:
// layouts added, edited through the wizard, exported and imported; groups
// edited with their preview and field list, and saved by their whole name.
#include "configuracaoinicial.h"
#include "datapreviewdataset.h"
#include "empresa.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "dataloadersdao.h"
#include "datasetgroup.h"
#include "datasetgroupeditor.h"
#include "frmdatagrouplist.h"
#include "frmlayoutedit.h"
#include "frmnewband.h"
#include "frmnotaimpressao.h"
#include "frmlayoutlist.h"
#include "frmlayoutwizard.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "layoutdesignerhooks.h"
#include "layoutsxmldao.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "kxsysutils.h"
#include "mergedlayoutmatricprinter.h"
#include "xmllayoutprinterhandle.h"
#include "testdatabase.h"
#include "xmllayout.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

QString MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EKxError& e) {
        return e.Message();
    }
    return QStringLiteral("<sem erro>");
}

QByteArray Bytes(const QString& fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return file.readAll();
}

class LayoutListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lists hold this suite's rows only: without the layouts a new database ships.
        SemLayoutsIniciais(m_db);
        // One folder per process: the suite's tests run in several shards at once.
        m_dir = TKxTestDatabase::WorkDir() + QStringLiteral("/layoutlists-%1").arg(QCoreApplication::applicationPid());
        QDir(m_dir).removeRecursively();
        QDir().mkpath(m_dir);
        layoutdesigner::Hooks().PedeTexto = [this](const QString&, const QString& prompt, const QString&,
                                                   bool* confirmado) {
            m_prompts << prompt;
            const QString answer = m_answers.isEmpty() ? QString() : m_answers.takeFirst();
            if (confirmado)
                *confirmado = !answer.isEmpty();
            return answer;
        };
    }
    void TearDown() override { layoutdesigner::Hooks() = layoutdesigner::HooksPadrao(); }

    QVector<kxsql::TRow> Rows(const QString& sql) { return kxsql::Select(m_db.Connection(), sql); }

    static void Mostra(QWidget* form)
    {
        form->show();
        QApplication::processEvents();
    }

    TKxTestDatabase m_db;
    TKxScriptedMessageSink m_sink;
    QString m_dir;
    QStringList m_answers;
    QStringList m_prompts;
};

TEST_F(LayoutListsTest, LayoutAddedEditedThroughTheWizardExportedAndImportedTwice)
{
    TDataSetGroup group;
    group.SetName("NF SAIDA (COMPLETO)");
    TDataLoadersDAO::Grava(group);

    TFrmLayoutList list;
    list.CreateForm();
    Mostra(&list);
    m_answers << "Nota de saída";
    list.Adicionar();
    EXPECT_EQ(m_prompts, QStringList{"Digite o nome do layout"});
    ASSERT_NE(list.Lista()->Form(), nullptr);
    ASSERT_EQ(list.Lista()->Form()->Query->RecordCount(), 1);
    const QString key = list.ChaveSelecionada();
    ASSERT_TRUE(key.startsWith("ID_"));

    layoutdesigner::Hooks().ExecutaModal = [](QDialog* dialog) {
        if (auto* editor = qobject_cast<TFrmLayoutXMLEditor*>(dialog)) {
            editor->TreeBand->setCurrentItem(editor->TreeBand->topLevelItem(0));
            editor->InserirLabel();
            editor->Ok();
            return editor->result();
        }
        auto* wizard = qobject_cast<TFrmLayoutWizard*>(dialog);
        EXPECT_NE(wizard, nullptr);
        wizard->edNome->setText("NOTA SAIDA");
        wizard->cbDataSource->setCurrentText("NF SAIDA (COMPLETO)");
        for (int i = 0; i < 3; ++i)
            wizard->Navega(2);
        EXPECT_EQ(wizard->Pages->currentWidget(), wizard->tsLayoutEdit);
        wizard->btnEditarLayout->click();
        wizard->Navega(2);
        EXPECT_EQ(wizard->Pages->currentWidget(), wizard->tsFinalizar);
        wizard->btnFinish->click();
        return wizard->result();
    };
    list.Editar();
    TXMLLayout stored;
    stored.LoadFromXML(TLayoutsXMLDAO::XML(key));
    EXPECT_EQ(stored.Text(), "NOTA SAIDA");
    EXPECT_EQ(stored.DataSetGroup, "NF SAIDA (COMPLETO)");
    EXPECT_EQ(stored.GetLayoutID(), key);
    EXPECT_EQ(stored.Objects()->Count(), 1);  // drawn in the editor the wizard opened

    const QString file = m_dir + "/nota.lpr";
    layoutdesigner::Hooks().SalvaArquivo = [&](QWidget*, const QString& filter, const QString& name,
                                               const QString& suffix) {
        EXPECT_EQ(filter, "Layout Impressão (*.lpr)");
        EXPECT_EQ(name, key);
        EXPECT_EQ(suffix, "lpr");
        return file;
    };
    list.Exportar();
    EXPECT_EQ(Bytes(file), TLayoutsXMLDAO::XML(key).toUtf8());
    // Over an existing file only after Yes.
    QFile::remove(file);
    QFile other(file);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("antigo");
    other.close();
    m_sink.Answer(IDNO);
    list.Exportar();
    EXPECT_EQ(m_sink.Last().Text, "Arquivo já existe, sobrepor?");
    EXPECT_EQ(Bytes(file), QByteArray("antigo"));
    m_sink.Answer(IDYES);
    list.Exportar();
    EXPECT_EQ(Bytes(file), TLayoutsXMLDAO::XML(key).toUtf8());

    layoutdesigner::Hooks().AbreArquivo = [&](QWidget*, const QString&) { return file; };
    m_answers << "Cópia 1" << "Cópia 2";
    list.Importar();
    list.Importar();
    const auto rows = Rows("SELECT PK_LAYOUTSXML, XML FROM LAYOUTSXML WHERE NOME LIKE 'Cópia%' ORDER BY NOME");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_NE(rows[0][0].toString(), rows[1][0].toString());
    EXPECT_NE(rows[0][0].toString(), key);
    EXPECT_EQ(rows[0][1].toString(), TLayoutsXMLDAO::XML(key));
    EXPECT_EQ(rows[1][1].toString(), TLayoutsXMLDAO::XML(key));
    EXPECT_EQ(list.Lista()->Form()->Query->RecordCount(), 3);

    // A file that is no layout is refused before anything is asked or stored.
    QFile junk(file);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
    junk.write("<DataSetGroup/>");
    junk.close();
    m_prompts.clear();
    EXPECT_TRUE(MessageOf([&] { list.Importar(); }).startsWith('-'));
    EXPECT_TRUE(m_prompts.isEmpty());
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM LAYOUTSXML")[0][0].toInt(), 3);

    ASSERT_TRUE(list.Lista()->Form()->Query->Locate("PK_LAYOUTSXML", key));
    list.Excluir();
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM LAYOUTSXML")[0][0].toInt(), 2);
}

TEST_F(LayoutListsTest, GroupEditorPreviewsWithParametersAtZeroAndRefusesAnUpdate)
{
    m_db.Execute({"CREATE TABLE TST_NOTA (PK INTEGER, NUMERO VARCHAR(10))"});
    m_db.Execute({"INSERT INTO TST_NOTA VALUES (0, '000')", "INSERT INTO TST_NOTA VALUES (7, '007')"});
    TDataSetGroup group;
    TfrmDataSetGroupEditor editor;
    editor.CreateForm();
    editor.SetConnection(m_db.Connection());
    editor.SetGroup(&group);
    EXPECT_EQ(MessageOf([&] { editor.Confirma(); }), "-Informe o nome do grupo de dados.");
    EXPECT_EQ(editor.result(), 0);
    editor.edGroupName->setText("  NF SAIDA  ");
    EXPECT_EQ(group.GetName(), "NF SAIDA");
    m_answers << "CAB";
    editor.AdicionaDataSet();
    m_answers << "cab";
    EXPECT_EQ(MessageOf([&] { editor.AdicionaDataSet(); }), "-Já existe um dataset com este nome");
    ASSERT_EQ(group.DataSetCount(), 1);
    editor.ListDS->setCurrentItem(editor.ListDS->topLevelItem(0));
    editor.SQLEditor->setPlainText("SELECT PK, NUMERO FROM TST_NOTA WHERE PK = :PK");
    EXPECT_EQ(group.GetDataSet(0)->SQL, "SELECT PK, NUMERO FROM TST_NOTA WHERE PK = :PK");
    editor.ExecutaSQL();
    ASSERT_EQ(editor.DataPreview()->RecordCount(), 1);
    EXPECT_EQ(editor.DataPreview()->FieldByName("NUMERO")->AsString(), "000");

    editor.SQLEditor->setPlainText("UPDATE TST_NOTA SET NUMERO = 'X'");
    const QString message = MessageOf([&] { editor.ExecutaSQL(); });
    EXPECT_TRUE(message.startsWith("-Ocorreu um erro ao executar o comando SQL: ")) << message.toStdString();
    EXPECT_EQ(group.GetDataSet(0)->SQL, "UPDATE TST_NOTA SET NUMERO = 'X'");  // kept as typed
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TST_NOTA WHERE NUMERO = 'X'")[0][0].toInt(), 0);
}

TEST_F(LayoutListsTest, FieldListRefreshKeepsTheDescriptionsOfUnchangedFields)
{
    m_db.Execute({"CREATE TABLE TST_NOTA (PK INTEGER, NUMERO VARCHAR(10), SERIE VARCHAR(3))"});
    TDataSetGroup group;
    group.SetName("NF");
    TDataSetSpecification* cab = group.AddDataSet("CAB");
    cab->SQL = "SELECT PK, NUMERO FROM TST_NOTA";
    TfrmDataSetGroupEditor editor;
    editor.CreateForm();
    editor.SetGroup(&group);
    editor.ListDS->setCurrentItem(editor.ListDS->topLevelItem(0));
    editor.AtualizaCampos();
    ASSERT_EQ(cab->Fields()->Count(), 2);
    EXPECT_EQ(cab->GetField(1)->Description, "NUMERO");
    m_answers << "Número da nota";
    editor.AlteraDescricao(1);
    EXPECT_EQ(m_prompts.last(), "Digite a descrição");
    EXPECT_EQ(editor.ListFLD->topLevelItem(1)->text(1), "Número da nota");

    editor.SQLEditor->setPlainText("SELECT NUMERO, SERIE FROM TST_NOTA");
    editor.AtualizaCampos();
    QStringList fields;
    for (int i = 0; i < cab->Fields()->Count(); ++i)
        fields << cab->GetField(i)->GetFieldName() + "=" + cab->GetField(i)->Description;
    EXPECT_EQ(fields, (QStringList{"NUMERO=Número da nota", "SERIE=SERIE"}));
    EXPECT_EQ(editor.ListFLD->topLevelItemCount(), 2);
    // Cancelled: the description stays.
    editor.AlteraDescricao(0);
    EXPECT_EQ(cab->GetField(0)->Description, "Número da nota");
}

TEST_F(LayoutListsTest, GroupsNamedAlikeAreSavedSideBySideFromTheList)
{
    TFrmDataGroupList list;
    list.CreateForm();
    Mostra(&list);
    QStringList names{"NF SAIDA (COMPLETO) MATRIZ", "NF SAIDA (COMPLETO) FILIAL"};
    layoutdesigner::Hooks().ExecutaModal = [&](QDialog* dialog) {
        auto* editor = qobject_cast<TfrmDataSetGroupEditor*>(dialog);
        EXPECT_NE(editor, nullptr);
        editor->edGroupName->setText(names.takeFirst());
        return int(QDialog::Accepted);
    };
    list.Adicionar();
    list.Adicionar();
    const auto rows = Rows("SELECT NOME FROM DATALOADERS ORDER BY NOME");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toString(), "NF SAIDA (COMPLETO) FILIAL");
    EXPECT_EQ(list.Lista()->Form()->Query->RecordCount(), 2);

    // Edited from the list: its own row only.
    ASSERT_TRUE(list.Lista()->Form()->Query->Locate("NOME", "NF SAIDA (COMPLETO) MATRIZ"));
    layoutdesigner::Hooks().ExecutaModal = [&](QDialog* dialog) {
        auto* editor = qobject_cast<TfrmDataSetGroupEditor*>(dialog);
        editor->Group()->AddDataSet("ITENS");
        return int(QDialog::Accepted);
    };
    list.Editar();
    TDataSetGroup matriz;
    matriz.FromXML(TDataLoadersDAO::XML("NF SAIDA (COMPLETO) MATRIZ"));
    TDataSetGroup filial;
    filial.FromXML(TDataLoadersDAO::XML("NF SAIDA (COMPLETO) FILIAL"));
    EXPECT_EQ(matriz.DataSetCount(), 1);
    EXPECT_EQ(filial.DataSetCount(), 0);

    // Exported and imported over itself; deleted after the question.
    const QString file = m_dir + "/grupo.dgr";
    layoutdesigner::Hooks().SalvaArquivo = [&](QWidget*, const QString&, const QString& name, const QString&) {
        EXPECT_EQ(name, "NF SAIDA (COMPLETO) MATRIZ");
        return file;
    };
    ASSERT_TRUE(list.Lista()->Form()->Query->Locate("NOME", "NF SAIDA (COMPLETO) MATRIZ"));
    list.Exportar();
    EXPECT_EQ(Bytes(file), matriz.ToXML().toUtf8());
    // Imported under a name that exists: that row is written over on OK.
    layoutdesigner::Hooks().AbreArquivo = [&](QWidget*, const QString& filter) {
        EXPECT_EQ(filter, "Data Group (*.dgr)");
        return file;
    };
    layoutdesigner::Hooks().ExecutaModal = [&](QDialog* dialog) {
        auto* editor = qobject_cast<TfrmDataSetGroupEditor*>(dialog);
        EXPECT_EQ(editor->edGroupName->text(), "NF SAIDA (COMPLETO) MATRIZ");
        EXPECT_EQ(editor->ListDS->topLevelItemCount(), 1);
        editor->Group()->AddDataSet("DUPLICATAS");
        return int(QDialog::Accepted);
    };
    list.Importar();
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DATALOADERS")[0][0].toInt(), 2);
    matriz.FromXML(TDataLoadersDAO::XML("NF SAIDA (COMPLETO) MATRIZ"));
    EXPECT_EQ(matriz.DataSetCount(), 2);
    m_sink.Answer(IDNO);
    list.Excluir();
    EXPECT_EQ(m_sink.Last().Text, "Confirma a exclusão?");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DATALOADERS")[0][0].toInt(), 2);
    m_sink.Answer(IDYES);
    ASSERT_TRUE(list.Lista()->Form()->Query->Locate("NOME", "NF SAIDA (COMPLETO) FILIAL"));
    list.Excluir();
    EXPECT_EQ(Rows("SELECT NOME FROM DATALOADERS")[0][0].toString(), "NF SAIDA (COMPLETO) MATRIZ");
}

// From the lists to paper: a group and a layout designed on the screens, on a
// fresh database, are offered by the note print dialog and print into Nota.txt.
TEST_F(LayoutListsTest, ADesignedLayoutIsOfferedByTheNotePrintDialogAndPrints)
{
    m_db.Execute({"CREATE TABLE TST_DOC (PK INTEGER, NUMERO VARCHAR(10))"});
    m_db.Execute({"INSERT INTO TST_DOC VALUES (7, '000123')", "INSERT INTO TST_DOC VALUES (8, '000999')"});
    kxsql::Exec(m_db.Connection(), "UPDATE CONFIGGERAL SET DIRETORIOTEMPORARIOPADRAO = :D", {{"D", m_dir}});
    // A note group's print reads the session company's items per page, as after a login.
    RunTimeSession()->SetCompany(1);
    RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);

    TFrmDataGroupList groups;
    groups.CreateForm();
    Mostra(&groups);
    layoutdesigner::Hooks().ExecutaModal = [&](QDialog* dialog) {
        auto* editor = qobject_cast<TfrmDataSetGroupEditor*>(dialog);
        editor->edGroupName->setText("NF SAIDA (COMPLETO)");
        m_answers << "CAB";
        editor->AdicionaDataSet();
        editor->ListDS->setCurrentItem(editor->ListDS->topLevelItem(0));
        editor->SQLEditor->setPlainText("SELECT NUMERO FROM TST_DOC WHERE PK = :PK");
        editor->AtualizaCampos();
        m_answers << "Número";
        editor->AlteraDescricao(0);
        editor->Confirma();
        return editor->result();
    };
    groups.Adicionar();

    TFrmLayoutList list;
    list.CreateForm();
    Mostra(&list);
    m_answers << "Nota simples";
    list.Adicionar();
    const QString key = list.ChaveSelecionada();
    auto sheet = [](TFrmLayoutXMLEditor* editor, const QString& name, const QString& value) {
        for (int row = 0; row < editor->PropEditor->rowCount(); ++row) {
            if (editor->PropEditor->item(row, 0)->text() != name)
                continue;
            if (auto* choices = qobject_cast<QComboBox*>(editor->PropEditor->cellWidget(row, 1)))
                choices->setCurrentText(value);
            else
                editor->PropEditor->item(row, 1)->setText(value);
            return;
        }
        ADD_FAILURE() << name.toStdString();
    };
    layoutdesigner::Hooks().ExecutaModal = [&](QDialog* dialog) {
        if (auto* newBand = qobject_cast<TFrmNewBand*>(dialog)) {
            newBand->cbTables->setCurrentText("CAB");
            newBand->btnOkClick();
            return newBand->result();
        }
        if (auto* editor = qobject_cast<TFrmLayoutXMLEditor*>(dialog)) {
            QTreeWidgetItem* root = editor->TreeBand->topLevelItem(0);
            editor->TreeBand->setCurrentItem(root);
            sheet(editor, "Tamanho.Largura", "40");
            sheet(editor, "Tamanho.Altura", "6");
            editor->InserirLabel();
            editor->TreeBand->setCurrentItem(root->child(0));
            sheet(editor, "Texto", "NOTA FISCAL");
            sheet(editor, "Tamanho.Largura", "12");
            editor->TreeBand->setCurrentItem(root);
            editor->InserirBanda();
            editor->TreeBand->setCurrentItem(editor->FindNode(editor->Copia()->Bands()->GetBand(0)));
            sheet(editor, "Posicao.Topo", "2");
            sheet(editor, "Tamanho.Largura", "40");
            editor->InserirCampo();
            editor->TreeBand->setCurrentItem(editor->FindNode(editor->Copia()->Bands()->GetBand(0)->Objects()->GetObject(0)));
            sheet(editor, "Posicao.Esquerda", "5");
            sheet(editor, "Campo", "Número");
            editor->Ok();
            return editor->result();
        }
        auto* wizard = qobject_cast<TFrmLayoutWizard*>(dialog);
        wizard->edNome->setText("NOTA SIMPLES");
        wizard->cbDataSource->setCurrentText("NF SAIDA (COMPLETO)");
        wizard->EditarLayout();
        for (int i = 0; i < 4; ++i)
            wizard->Navega(2);
        wizard->btnFinish->click();
        return wizard->result();
    };
    list.Editar();
    EXPECT_EQ(m_sink.Count(), 0) << m_sink.Texts().join(" | ").toStdString();

    KxSetPrinterSource({[] { return QStringList{"Fila1"}; }, [] { return QString("Fila1"); }});
    TSelecaoImpressaoNota selecao;
    selecao.GroupName = "NF SAIDA (COMPLETO)";
    selecao.HideDate = true;
    {
        TFrmNotaImpressao dialog(selecao);
        ASSERT_EQ(dialog.cbLayout->count(), 1);
        EXPECT_EQ(dialog.cbLayout->currentText(), "Nota simples");
    }
    KxSetPrinterSource({});

    TXMLLayoutPrinterHandle::Imprime(key, {7}, {}, {"Fila1", "Padrão Epson", 0}, true);
    // After the printer's start-up codes: the label on line 0, the field on line 2, moved right.
    const QStringList lines =
        QString::fromLatin1(Bytes(TMergedLayoutMatricPrinter::ArquivoNota())).split(QRegularExpression("\r?\n"));
    ASSERT_GE(lines.size(), 3) << lines.join("|").toStdString();
    EXPECT_TRUE(lines[0].endsWith("NOTA FISCAL")) << lines.join("|").toStdString();
    EXPECT_EQ(lines[1].trimmed(), "");
    EXPECT_EQ(lines[2].trimmed(), "000123");
    EXPECT_GT(lines[2].indexOf("000123"), 0) << lines[2].toStdString();
    EXPECT_FALSE(lines.join("|").contains("000999"));
}

} // namespace
