// The cheque layout register, offscreen: a new layout keyed by its document's
// identifier in group "CHEQUE", an edited one keeping its key and group
// whatever file is imported into it, the printer type, the export file
// byte for byte, and the editor's grid read back by the cheque printing.
#include "manlayoutcheque.h"

#include "fralayout.h"
#include "grxmlprop.h"
#include "grxmlreader.h"
#include "grxmlreportreader.h"
#include "layoutcheque.h"

#include "dcmetamanager.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Presses a button with a sink that answers in the order given, and returns the messages shown. An
// exception from the click is not caught, so it ends the test.
QStringList Clica(TKxToolNavigator* navegador, int botao, std::initializer_list<int> respostas = {})
{
    TKxScriptedMessageSink sink(respostas);
    navegador->ButtonClick(botao);
    return sink.Texts();
}

// A layout saved elsewhere: value and payee placed, printer settings at the root.
const char* const kLayoutGravado = R"(<ROOT>
  <XML_ID ValueType="String" Value="{00000000-0000-0000-0000-000000000042}"/>
  <Page>
    <Grid>
      <Lines ValueType="Integer" Value="19"/>
      <Column ValueType="Integer" Value="80"/>
    </Grid>
  </Page>
  <Objects>
    <Count ValueType="Integer" Value="1"/>
    <Object0>
      <Position>
        <Line ValueType="Integer" Value="3"/>
        <Column ValueType="Integer" Value="50"/>
      </Position>
      <Size>
        <Lines ValueType="Integer" Value="1"/>
        <Columns ValueType="Integer" Value="14"/>
      </Size>
      <IsMacro ValueType="Boolean" Value="-1"/>
      <Text ValueType="String" Value="[Valor]"/>
    </Object0>
  </Objects>
  <TypePrinter ValueType="String" Value="M"/>
  <qtdChequesPorPagina ValueType="Integer" Value="2"/>
</ROOT>)";

// What the export of that row writes.
const char* const kArquivoExportado = R"(<?xml version="1.0" encoding="UTF-8"?>
<ROOT>
  <XML_ID ValueType="String" Value="{00000000-0000-0000-0000-000000000042}"/>
  <Page>
    <Grid>
      <Lines ValueType="Integer" Value="19"/>
      <Column ValueType="Integer" Value="80"/>
    </Grid>
  </Page>
  <Objects>
    <Count ValueType="Integer" Value="1"/>
    <Object0>
      <Position>
        <Line ValueType="Integer" Value="3"/>
        <Column ValueType="Integer" Value="50"/>
      </Position>
      <Size>
        <Lines ValueType="Integer" Value="1"/>
        <Columns ValueType="Integer" Value="14"/>
      </Size>
      <IsMacro ValueType="Boolean" Value="-1"/>
      <Text ValueType="String" Value="[Valor]"/>
    </Object0>
  </Objects>
  <TypePrinter ValueType="String" Value="M"/>
  <qtdChequesPorPagina ValueType="Integer" Value="2"/>
  <Descricao ValueType="String" Value="ITAÚ"/>
  <Grupo ValueType="String" Value="CHEQUE"/>
  <PK_LayOutExp ValueType="String" Value="{LINHA}"/>
</ROOT>
)";

// Each test starts from a fresh database holding one stored cheque layout: key {LINHA},
// description "ITAÚ", group CHEQUE and data kLayoutGravado. The session uses company 1 and the
// metadata manager uses that database.
class LayoutChequeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        // The description and the XML go in as bound parameters, so the accented text and the
        // XML's quotes need no escaping in the SQL.
        kxsql::Exec(m_db.Connection(), "INSERT INTO GRLAYOUT (PK_LAYOUT, DESCRICAO, GRUPO, DATA) VALUES "
                                       "('{LINHA}', :DESC, 'CHEQUE', :D)",
                    {{"DESC", QString::fromUtf8("ITAÚ")}, {"D", QString::fromUtf8(kLayoutGravado)}});
    }

    void TearDown() override
    {
        // Only a screen opened by Abre is destroyed; tests that never open one leave m_tela null.
        if (m_tela) {
            m_tela->hide();
            m_tela->DestroyForm();
            delete m_tela;
        }
    }

    // Creates, shows and activates the screen, and keeps it in m_tela for TearDown.
    TmanLayoutCheque* Abre()
    {
        m_tela = new TmanLayoutCheque;
        m_tela->CreateForm();
        m_tela->show();
        m_tela->FormActivate();
        return m_tela;
    }

    // The data page on the stored row.
    void AbreLinha()
    {
        // Runs the lookup form's search and puts its query on the stored row before switching to
        // the data page. A fatal assertion here returns only from this helper.
        ASSERT_NE(m_tela->LookUpForm1->Form(), nullptr);
        m_tela->LookUpForm1->Form()->Search();
        ASSERT_TRUE(m_tela->LookUpForm1->Form()->Query->Locate(QStringLiteral("PK_LAYOUT"), QStringLiteral("{LINHA}")));
        m_tela->KxPageControl->setCurrentWidget(m_tela->KxPagDados);
    }

    QString Coluna(const QString& sql) const
    {
        // Returns the first cell, trimmed, or "<nada>" when the query returns no rows. A missing
        // row then shows as a readable mismatch instead of an out-of-range index.
        const auto linhas = kxsql::Select(m_db.Connection(), sql);
        return linhas.isEmpty() ? QStringLiteral("<nada>") : kxsql::Text(linhas[0][0]).trimmed();
    }

    // Builds paths inside the temporary folder, which QTemporaryDir removes with its contents when
    // the fixture ends.
    QString Arquivo(const char* nome) const { return QDir(m_pasta.path()).filePath(QString::fromLatin1(nome)); }

    TKxTestDatabase m_db;
    QTemporaryDir m_pasta;
    TmanLayoutCheque* m_tela = nullptr;
};

// A new layout is refused without a description and kept in insert. Once it is described, its grid
// set to 19 lines and its objects placed, the save stores it keyed by the editor's XmlId, in group
// CHEQUE, with the description in upper case. Its printer type is "J" because the matrix box was
// cleared.
TEST_F(LayoutChequeTest, NovoTomaOIdDoDocumentoNoGrupoChequeEAsPosicoesColocadas)
{
    auto* tela = Abre();
    tela->KxPageControl->setCurrentWidget(tela->KxPagDados);
    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbNovo).isEmpty());
    EXPECT_TRUE(tela->pnlDados->isEnabled());
    // Exporting is closed while the row is new.
    EXPECT_FALSE(tela->btSaveLayout->isEnabled());
    // Without a description the save is refused and the row stays in editing.
    EXPECT_EQ(Clica(tela->ToolNavigator1, nbGravar), QStringList{QString::fromUtf8("Descrição não pode ser vazia!")});
    EXPECT_EQ(tela->qGrLayout->State(), dsInsert);

    tela->qGrLayout->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("bradesco"));
    // The line count set on the spin box reaches the editor, which then reports 19.
    tela->qtdLinhas->setValue(19);
    TfraLayout* editor = tela->fraLayout;
    EXPECT_EQ(editor->Lines(), 19);
    const int valor = editor->AdicionaMacro(QStringLiteral("Valor"));
    editor->Move(valor, 3, 55);
    const int extenso = editor->AdicionaMacro(QStringLiteral("Extenso2aLinha"), 8, 2);
    editor->Redimensiona(extenso, 1, 100);
    // A text added and removed at once must leave nothing in the saved data.
    const int apagado = editor->AdicionaTexto(QStringLiteral("APAGAR"), 1, 1);
    editor->Remove(apagado);
    // A move past the grid's edge stops at the edge.
    const int favorecido = editor->AdicionaMacro(QStringLiteral("Favorecido"));
    editor->Move(favorecido, 40, 200);
    tela->chkMatricial->setChecked(false);
    // Read before the save, because the new row's key must equal this id.
    const QString id = editor->XmlId();
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_FALSE(tela->pnlDados->isEnabled());

    // Only the new row differs from {LINHA}; its key, group and upper-cased description are joined
    // with "|".
    EXPECT_EQ(Coluna(QStringLiteral("SELECT PK_LAYOUT || '|' || GRUPO || '|' || DESCRICAO FROM GRLAYOUT "
                                    "WHERE PK_LAYOUT <> '{LINHA}'")),
              id + QStringLiteral("|CHEQUE|BRADESCO"));
    TGRXMLReader leitor;
    leitor.SetActive(true);
    leitor.SetXMLText(Coluna(QStringLiteral("SELECT DATA FROM GRLAYOUT WHERE PK_LAYOUT <> '{LINHA}'")));
    const TGRXMLReportReader layout(&leitor);
    EXPECT_EQ(layout.Texto(QStringLiteral("TypePrinter")), QStringLiteral("J"));
    EXPECT_EQ(layout.Numero(QStringLiteral("Page.Grid.Lines")), 19);
    // Added as "Valor", the macro is found when asked for as "VALOR".
    const auto v = layout.Macro(QStringLiteral("VALOR"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->Linha, 3);
    EXPECT_EQ(v->Coluna, 55);
    // From column 2 to column 80 spans 80 - 2 + 1 = 79 columns, not the 100 asked for.
    const auto e = layout.Macro(QStringLiteral("Extenso2aLinha"));
    ASSERT_TRUE(e);
    // Grown only to the grid's edge.
    EXPECT_EQ(e->Colunas, 80 - 2 + 1);
    const auto f = layout.Macro(QStringLiteral("Favorecido"));
    ASSERT_TRUE(f);
    // The move stops at the last line, 19, and at column 69, where a 12-column object ends on
    // column 80.
    EXPECT_EQ(f->Linha, 19);
    EXPECT_EQ(f->Coluna, 80 - 12 + 1);
    // The removed text leaves no macro entry behind.
    EXPECT_FALSE(layout.Macro(QStringLiteral("APAGAR")));
}

// The stored row, opened on the data page, shows the matrix box checked and two cheques per page
// from its XML, one object in the editor, and import closed while browsing. The export writes the
// stored XML with an XML declaration, then Descricao, Grupo and PK_LayOutExp added at the end, and
// a final newline.
TEST_F(LayoutChequeTest, ExportaOArquivoByteAByte)
{
    auto* tela = Abre();
    AbreLinha();
    EXPECT_TRUE(tela->chkMatricial->isChecked());
    EXPECT_EQ(tela->edtChequesPorPagina->value(), 2);
    EXPECT_EQ(tela->fraLayout->Objetos().size(), 1);
    EXPECT_FALSE(tela->btLoadLayout->isEnabled());
    const QString arquivo = Arquivo("itau.ch");
    // The file-chooser hook returns the path for a save and an empty path for an open.
    tela->EscolheArquivo = [&arquivo](bool salvar) { return salvar ? arquivo : QString(); };
    tela->btSaveLayout->trigger();
    QFile lido(arquivo);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    const QByteArray bytes = lido.readAll();
    EXPECT_EQ(bytes, QByteArray(kArquivoExportado)) << bytes.toStdString();
    // Only the exported file is in the folder, so nothing else was written beside it.
    EXPECT_EQ(QDir(m_pasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("itau.ch")});
    // xmllint --noout checks that the file is well-formed XML; this runs only where xmllint is
    // found on the PATH.
    if (!QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty()) {
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), arquivo});
        ASSERT_TRUE(lint.waitForFinished());
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    }
}

// A file of another row and group imported into the row being edited: the
// row keeps its key (its accounts point at it) and stays a cheque layout.
TEST_F(LayoutChequeTest, ImportadoNaLinhaEditadaMantemChaveEGrupo)
{
    const QString arquivo = Arquivo("outro.ch");
    TConfigLayoutCheque config;
    config.Matricial = false;
    config.ChequesPorPagina = 3;
    // Exporta writes the file from a configuration applied to an empty layout.
    layoutcheque::Exporta(arquivo, layoutcheque::AplicaConfig(QString(), config), QStringLiteral("OUTRO BANCO"),
                          QStringLiteral("ETIQUETA"), QStringLiteral("{OUTRA}"));
    kxsql::Exec(m_db.Connection(), "UPDATE ALLCONTACORRENTE SET FK_LAYOUT = '{LINHA}'");
    auto* tela = Abre();
    AbreLinha();
    // The hook returns the same path whether opening or saving.
    tela->EscolheArquivo = [&arquivo](bool) { return arquivo; };
    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbEditar).isEmpty());
    // Importing opens only once the row is being edited.
    EXPECT_TRUE(tela->btLoadLayout->isEnabled());
    tela->btLoadLayout->trigger();
    EXPECT_FALSE(tela->chkMatricial->isChecked());
    EXPECT_EQ(tela->edtChequesPorPagina->value(), 3);
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    // LIST over all rows gives a single entry. The edited row kept its key and group and took the
    // imported description, and no second row appeared.
    EXPECT_EQ(Coluna(QStringLiteral("SELECT LIST(PK_LAYOUT || '|' || GRUPO || '|' || DESCRICAO) FROM GRLAYOUT")),
              QStringLiteral("{LINHA}|CHEQUE|OUTRO BANCO"));
    TGRXMLReader leitor;
    leitor.SetActive(true);
    leitor.SetXMLText(Coluna(QStringLiteral("SELECT DATA FROM GRLAYOUT")));
    // The imported 3 cheques per page are in the stored XML.
    EXPECT_EQ(TGRXMLReportReader(&leitor).Numero(QStringLiteral("qtdChequesPorPagina")), 3);
}

// The exported row imported into a new one becomes a second layout with a
// key of its own.
TEST_F(LayoutChequeTest, ExportadoEImportadoNumaLinhaNovaGanhaChavePropria)
{
    const QString arquivo = Arquivo("itau.ch");
    auto* tela = Abre();
    AbreLinha();
    tela->EscolheArquivo = [&arquivo](bool) { return arquivo; };
    tela->btSaveLayout->trigger();
    ASSERT_TRUE(Clica(tela->ToolNavigator1, nbNovo).isEmpty());
    tela->btLoadLayout->trigger();
    EXPECT_EQ(tela->fraLayout->Objetos().size(), 1);
    EXPECT_TRUE(Clica(tela->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Coluna(QStringLiteral("SELECT COUNT(DISTINCT PK_LAYOUT) || '|' || LIST(DISTINCT GRUPO) || '|' || "
                                    "LIST(DISTINCT DESCRICAO) FROM GRLAYOUT")),
              QString::fromUtf8("2|CHEQUE|ITAÚ"));
    TGRXMLReader leitor;
    leitor.SetActive(true);
    leitor.SetXMLText(Coluna(QStringLiteral("SELECT DATA FROM GRLAYOUT WHERE PK_LAYOUT <> '{LINHA}'")));
    const TGRXMLReportReader layout(&leitor);
    // The new row keeps the file's printer type and its Valor column, but not its PK_LayOutExp
    // entry.
    EXPECT_EQ(layout.Texto(QStringLiteral("TypePrinter")), QStringLiteral("M"));
    const auto v = layout.Macro(QStringLiteral("Valor"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->Coluna, 50);
    EXPECT_FALSE(layout.Texto(QStringLiteral("PK_LayOutExp")));
}

// A layout as the editor wrote it before the grid had rulers and insertion.
const char* const kLayoutAnterior = R"(<ROOT>
  <XML_ID ValueType="String" Value="{00000000-0000-0000-0000-000000000077}"/>
  <Page>
    <Size>
      <Width ValueType="Integer" Value="882"/>
      <Height ValueType="Integer" Value="325"/>
    </Size>
    <Grid>
      <Lines ValueType="Integer" Value="19"/>
      <Column ValueType="Integer" Value="80"/>
      <PixelsPerLine ValueType="Integer" Value="16"/>
      <PixelsPerCol ValueType="Integer" Value="10"/>
      <LinesPerInch ValueType="Integer" Value="6"/>
    </Grid>
  </Page>
  <Objects>
    <Count ValueType="Integer" Value="3"/>
    <Object0>
      <Class ValueType="String" Value="TGRReportLabelPnl"/>
      <Position><Line ValueType="Integer" Value="3"/><Column ValueType="Integer" Value="55"/></Position>
      <Size><Lines ValueType="Integer" Value="1"/><Columns ValueType="Integer" Value="14"/></Size>
      <AllowMove ValueType="Boolean" Value="-1"/>
      <Color ValueType="String" Value="clBtnFace"/>
      <Enabled ValueType="Boolean" Value="-1"/>
      <Caption ValueType="String" Value=""/>
      <IsMacro ValueType="Boolean" Value="-1"/>
      <Text ValueType="String" Value="[Valor]"/>
      <Alignment ValueType="Integer" Value="1"/>
    </Object0>
    <Object1>
      <Class ValueType="String" Value="TGRReportLabelPnl"/>
      <Position><Line ValueType="Integer" Value="6"/><Column ValueType="Integer" Value="6"/></Position>
      <Size><Lines ValueType="Integer" Value="1"/><Columns ValueType="Integer" Value="52"/></Size>
      <AllowMove ValueType="Boolean" Value="-1"/>
      <Color ValueType="String" Value="clBtnFace"/>
      <Enabled ValueType="Boolean" Value="-1"/>
      <Caption ValueType="String" Value=""/>
      <IsMacro ValueType="Boolean" Value="-1"/>
      <Text ValueType="String" Value="[Extenso1aLinha]"/>
      <Alignment ValueType="Integer" Value="0"/>
    </Object1>
    <Object2>
      <Class ValueType="String" Value="TGRReportLabelPnl"/>
      <Position><Line ValueType="Integer" Value="19"/><Column ValueType="Integer" Value="69"/></Position>
      <Size><Lines ValueType="Integer" Value="1"/><Columns ValueType="Integer" Value="12"/></Size>
      <AllowMove ValueType="Boolean" Value="-1"/>
      <Color ValueType="String" Value="clBtnFace"/>
      <Enabled ValueType="Boolean" Value="-1"/>
      <Caption ValueType="String" Value=""/>
      <IsMacro ValueType="Boolean" Value="-1"/>
      <Text ValueType="String" Value="[Favorecido]"/>
      <Alignment ValueType="Integer" Value="0"/>
    </Object2>
  </Objects>
  <TypePrinter ValueType="String" Value="M"/>
  <PortaCheque ValueType="String" Value="/dev/usb/lp0"/>
</ROOT>)";

// Opened and saved again, an earlier layout prints every value where it did;
// an object removed leaves no entry behind for the printing to find.
TEST(LayoutChequeEditor, LayoutAnteriorReabertoImprimeNosMesmosLugares)
{
    // The earlier layout is loaded into a standalone editor. Its id and its 19 by 80 grid are read
    // back, and all three of its objects load.
    TfraLayout editor;
    editor.LoadXML(QString::fromUtf8(kLayoutAnterior));
    EXPECT_EQ(editor.XmlId(), QStringLiteral("{00000000-0000-0000-0000-000000000077}"));
    EXPECT_EQ(editor.Lines(), 19);
    EXPECT_EQ(editor.Cols(), 80);
    ASSERT_EQ(editor.Objetos().size(), 3);

    // Two readers compare the layout as first written with the editor's GetXML output; every macro
    // must keep its line, column and width.
    TGRXMLReader antes;
    antes.SetActive(true);
    antes.SetXMLText(QString::fromUtf8(kLayoutAnterior));
    TGRXMLReader depois;
    depois.SetActive(true);
    depois.SetXMLText(editor.GetXML());
    const TGRXMLReportReader original(&antes);
    const TGRXMLReportReader salvo(&depois);
    for (const char* nome : {"Valor", "Extenso1aLinha", "Favorecido"}) {
        const auto a = original.Macro(QString::fromLatin1(nome));
        const auto b = salvo.Macro(QString::fromLatin1(nome));
        ASSERT_TRUE(a && b) << nome;
        EXPECT_EQ(b->Linha, a->Linha) << nome;
        EXPECT_EQ(b->Coluna, a->Coluna) << nome;
        EXPECT_EQ(b->Colunas, a->Colunas) << nome;
    }
    // Three macros means the rewrite added no duplicate entry. The printer port, the id and the
    // first object's alignment of 1 are also carried over.
    EXPECT_EQ(salvo.MacroCount(), 3);
    EXPECT_EQ(salvo.Texto(QStringLiteral("PortaCheque")), QStringLiteral("/dev/usb/lp0"));
    EXPECT_EQ(salvo.Texto(QStringLiteral("XML_ID")), QStringLiteral("{00000000-0000-0000-0000-000000000077}"));
    EXPECT_EQ(salvo.Numero(QStringLiteral("Objects.Object0.Alignment")), 1);

    // Remove(1) drops the second object loaded, [Extenso1aLinha]. The rewritten XML then counts
    // two macros, has no entry for it, and still places Favorecido at column 69.
    editor.Remove(1);
    TGRXMLReader menor;
    menor.SetActive(true);
    menor.SetXMLText(editor.GetXML());
    const TGRXMLReportReader semExtenso(&menor);
    EXPECT_EQ(semExtenso.MacroCount(), 2);
    EXPECT_FALSE(semExtenso.Macro(QStringLiteral("Extenso1aLinha")));
    EXPECT_EQ(semExtenso.Macro(QStringLiteral("Favorecido"))->Coluna, 69);
    EXPECT_EQ(semExtenso.Texto(QStringLiteral("TypePrinter")), QStringLiteral("M"));
}

} // namespace
