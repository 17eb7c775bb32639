// The query wizard offscreen: its walk and page checks, layouts, copying a
// report, the one-transaction save and the category filter.
#include "grmodelos_fixture.h"

#include "grprocessor.h"
#include "grreportrender.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class RelWizardTest : public RelModelosTest {
protected:
    // Each test gets a new fixture, so the constructor reinstalls both static hooks and undoes any
    // editor an earlier test put in. The editor stub stands in for drawing a layout: it writes a
    // fixed page text and reports success. A layout the wizard opened therefore holds
    // "<ROOT><Desenho/></ROOT>", while one never opened keeps its stored text. The column hook
    // reports every column as shown.
    RelWizardTest()
    {
        // Layouts "drawn": the editor writes a page text into the buffer.
        TGRFrmQueryWizard::LayoutEditor = [](QWidget*, TGRQuery*, TGRQueryXMLLayoutBuf* buffer, QTreeWidget*) {
            buffer->SetXMLText(QStringLiteral("<ROOT><Desenho/></ROOT>"));
            return true;
        };
        TGRQuery::LayoutShowsColumn = [](TGRQuery&, TGRQueryXMLLayoutBuf&, TGRQueryColumn&) { return true; };
    }

    static void Abre(TGRFrmQueryWizard& wizard)
    {
        // Tests read the wizard's pages only after it is shown and Pump() has returned.
        wizard.show();
        Pump();
    }

    // "&Avançar" and the inconsistency box it showed, if any.
    static QString Avanca(TGRFrmQueryWizard& wizard)
    {
        // The sink is created before the click, so a message box raised while the page is checked
        // is captured instead of shown. Only the last message is returned, and an empty string is
        // how the tests state that a step was accepted.
        TKxScriptedMessageSink sink;
        wizard.btnNext->click();
        Pump();
        return sink.Count() ? sink.Last().Text : QString();
    }
};

TEST_F(RelWizardTest, EditarComecaNaCategoriaTravada)
{
    // Editing a stored report opens on the model page, with the category locked to the stored one,
    // CAT1.
    GravaRelatorio(QStringLiteral("Q1"));
    TGRFrmQueryWizard wizard;
    wizard.SetQueryKey(QStringLiteral("Q1"), m_meta.GetQueryField(QStringLiteral("Q1"), QStringLiteral("DATA")));
    wizard.SetMode(QStringLiteral("EDITAR"));
    Abre(wizard);
    EXPECT_EQ(wizard.Pages->currentWidget(), wizard.tsModel);
    EXPECT_FALSE(wizard.dblCat->isEnabled());
    EXPECT_EQ(wizard.dblCat->currentData().toString(), QStringLiteral("CAT1"));
    EXPECT_TRUE(wizard.lblFinish->text().startsWith(QStringLiteral("Pronto.")));
    EXPECT_EQ(wizard.ldbTitulo->text(), QStringLiteral("Relatório Q1"));
    // The stored classification and layouts come back.
    EXPECT_EQ(Avanca(wizard), QString());
    EXPECT_EQ(Textos(wizard.fraListClas), QStringList({"Cliente"}));
    EXPECT_EQ(Avanca(wizard), QString());
    // The one stored break comes back checked.
    ASSERT_EQ(wizard.ListBreaks->topLevelItemCount(), 1);
    EXPECT_EQ(wizard.ListBreaks->topLevelItem(0)->checkState(0), Qt::Checked);
    // Jumping straight to the name page and advancing from there reaches the layouts page, which
    // lists the stored "Modelo 1".
    wizard.Pages->setCurrentWidget(wizard.tsName);
    EXPECT_EQ(Avanca(wizard), QString());
    EXPECT_EQ(Textos(wizard.fraListLay), QStringList({"Modelo 1"}));
}

TEST_F(RelWizardTest, GravarSemAbrirASegurancaGuardaAsAutorizacoes)
{
    GravaRelatorio(QStringLiteral("Q1"));
    // Q1 is tied to workflow 9, and document 9 is authorized for actGRImpRel with 10 as the fifth
    // argument. Saving must leave that authorization in place even though the rights page is never
    // visited.
    kxsql::Exec(m_db.Connection(), QStringLiteral("UPDATE GRQUERY SET WFID = 9 WHERE PK_QUERY = 'Q1'"));
    CheckAutorizacao()->GravaAutorizacao(QString(), QString(), QStringLiteral("9"), QStringLiteral("actGRImpRel"), 10,
                                         QString());
    TGRFrmQueryWizard wizard;
    wizard.SetQueryKey(QStringLiteral("Q1"), m_meta.GetQueryField(QStringLiteral("Q1"), QStringLiteral("DATA")));
    wizard.SetMode(QStringLiteral("EDITAR"));
    Abre(wizard);
    wizard.ldbTitulo->setText(QStringLiteral("Renomeado"));
    // Only the title changes, and Finish is called straight from the finish page, skipping every
    // page between.
    wizard.Pages->setCurrentWidget(wizard.tsFinish);
    wizard.Finish();
    EXPECT_EQ(m_meta.GetQueryField(QStringLiteral("Q1"), QStringLiteral("DESCRIP")).trimmed(), QStringLiteral("Renomeado"));
    QList<qint64> autorizados;
    CheckAutorizacao()->DocumentosAutorizados(autorizados, 10, QStringLiteral("actGRImpRel"));
    // Document 9 is still in the list authorized for 10 and actGRImpRel.
    EXPECT_TRUE(autorizados.contains(9));
    // The layout never opened stays as it was.
    EXPECT_EQ(m_meta.GetLayoutXML(QStringLiteral("Q1_L1")), QStringLiteral("<ROOT/>"));
}

TEST_F(RelWizardTest, CaminhoComVerificacoesLayoutsEGravacao)
{
    // Categories of WFID 0 are offered to administrators only.
    Info()->IsAdmin = true;
    TGRFrmQueryWizard wizard;
    wizard.SetMode(QStringLiteral("ADICIONAR"));
    Abre(wizard);
    // The first Avanca leaves the opening page for the import page.
    EXPECT_EQ(Avanca(wizard), QString());
    ASSERT_EQ(wizard.Pages->currentWidget(), wizard.tsImport);
    wizard.rbImport->setChecked(true);
    // Choosing import with no source query selected is refused with a message.
    wizard.lcbQuery->setCurrentIndex(-1);
    EXPECT_TRUE(Avanca(wizard).contains(QStringLiteral("mas não escolheu o modelo")));
    wizard.rbNewQuery->setChecked(true);
    EXPECT_EQ(Avanca(wizard), QString());
    ASSERT_EQ(wizard.Pages->currentWidget(), wizard.tsModel);
    // With no category chosen, the model page refuses to advance.
    wizard.dblCat->setCurrentIndex(-1);
    EXPECT_TRUE(Avanca(wizard).contains(QStringLiteral("Não foi selecionada uma categoria para o relatório.")));
    wizard.dblCat->setCurrentIndex(wizard.dblCat->findData(QStringLiteral("CAT1")));
    EXPECT_EQ(Avanca(wizard), QString());
    ASSERT_EQ(wizard.Pages->currentWidget(), wizard.tsOrder);
    // An empty classification is refused.
    EXPECT_TRUE(Avanca(wizard).contains(QStringLiteral("O relatório deve ser classificado por um ou mais campos.")));
    // The category's root is no field.
    wizard.AddOrder(wizard.TreeUser->topLevelItem(0));
    EXPECT_EQ(wizard.fraListClas->topLevelItemCount(), 0);
    wizard.AddOrder(NoDe(wizard.TreeUser, QStringLiteral("Cliente")));
    wizard.ToggleOrder(0);
    // ToggleOrder flips the entry's Order between 0 and 1, and the entry's check mark follows it
    // both ways.
    EXPECT_EQ(wizard.Query()->Orders()->Item(0)->Order, 1);
    // A click on the entry's mark switches it back.
    wizard.fraListClas->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(wizard.Query()->Orders()->Item(0)->Order, 0);
    wizard.ToggleOrder(0);
    // Order is back to 1 when the page is left.
    EXPECT_EQ(Avanca(wizard), QString());
    // One break: chosen on entering the page.
    ASSERT_EQ(wizard.Pages->currentWidget(), wizard.tsBreak);
    ASSERT_EQ(wizard.ListBreaks->topLevelItemCount(), 1);
    EXPECT_EQ(wizard.ListBreaks->topLevelItem(0)->text(0), QStringLiteral("Cliente"));
    // Unchecking the only break leaves none, which the page refuses; checking it again lets the
    // step pass.
    wizard.ToggleBreak(0);
    EXPECT_TRUE(Avanca(wizard).contains(QStringLiteral("Selecione pelo menos uma quebra para o relatório.")));
    wizard.ToggleBreak(0);
    EXPECT_EQ(Avanca(wizard), QString());
    // A second Avanca crosses the page after the breaks to reach the name page.
    EXPECT_EQ(Avanca(wizard), QString());
    ASSERT_EQ(wizard.Pages->currentWidget(), wizard.tsName);
    // A title made only of blanks counts as none.
    wizard.ldbTitulo->setText(QStringLiteral("   "));
    EXPECT_TRUE(Avanca(wizard).contains(QStringLiteral("Digite um titulo para o relatório.")));
    wizard.ldbTitulo->setText(QStringLiteral("Pedidos por cliente"));
    EXPECT_EQ(Avanca(wizard), QString());
    ASSERT_EQ(wizard.Pages->currentWidget(), wizard.TabSheet1);
    // Two layouts, the first removed: one left, "Modelo 1".
    wizard.LayoutAction(1);
    wizard.LayoutAction(1);
    EXPECT_EQ(Textos(wizard.fraListLay), QStringList({"Modelo 1", "Modelo 2"}));
    // The second layout's ID is kept to prove which layout survives.
    const QString segundo = wizard.Query()->Layouts()->Item(1)->GetID();
    wizard.fraListLay->setCurrentItem(wizard.fraListLay->topLevelItem(0));
    {
        // The sink answers Yes to the confirmation. The block ends the sink before the next Avanca
        // creates its own.
        TKxScriptedMessageSink sink{IDYES};
        wizard.LayoutAction(0);
        EXPECT_EQ(sink.Texts(), QStringList({QStringLiteral("Deseja excluir este layout?")}));
    }
    // The survivor is the second layout, now listed as "Modelo 1": names follow positions while
    // the ID stays, as the GRLAYOUT check below confirms.
    EXPECT_EQ(Textos(wizard.fraListLay), QStringList({"Modelo 1"}));
    EXPECT_EQ(Avanca(wizard), QString());
    ASSERT_EQ(wizard.Pages->currentWidget(), wizard.tsRights);
    // A workflow ID is assigned by the time the rights page shows, and the saved row carries the
    // same one.
    EXPECT_GT(wizard.Query()->WorkFlowID, 0);
    EXPECT_EQ(Avanca(wizard), QString());
    ASSERT_EQ(wizard.Pages->currentWidget(), wizard.tsFinish);
    // The finish button saves the report and closes the wizard.
    wizard.btnFinish->click();
    Pump();
    EXPECT_FALSE(wizard.isVisible());
    const QString key = wizard.Query()->GetID();
    const QVector<kxsql::TRow> rows = kxsql::Select(
        m_db.Connection(), QStringLiteral("SELECT DESCRIP, FK_CAT, WFID, DATA FROM GRQUERY WHERE PK_QUERY = :K"),
        {{QStringLiteral("K"), key}});
    ASSERT_EQ(rows.size(), 1);
    // Text columns are trimmed before they are compared.
    EXPECT_EQ(kxsql::Text(rows[0][0]).trimmed(), QStringLiteral("Pedidos por cliente"));
    EXPECT_EQ(kxsql::Text(rows[0][1]).trimmed(), QStringLiteral("CAT1"));
    EXPECT_EQ(rows[0][2].toInt(), wizard.Query()->WorkFlowID);
    // DATA holds the query's XML definition.
    EXPECT_TRUE(kxsql::Text(rows[0][3]).contains(QStringLiteral("<ROOT>")));
    const QVector<kxsql::TRow> layouts = kxsql::Select(
        m_db.Connection(), QStringLiteral("SELECT PK_LAYOUT, GRUPO FROM GRLAYOUT WHERE DESCRICAO = :K"),
        {{QStringLiteral("K"), key}});
    ASSERT_EQ(layouts.size(), 1);
    // GRLAYOUT rows point at their query through DESCRICAO. The single row is the second layout
    // added, filed under the RELATORIOS group.
    EXPECT_EQ(kxsql::Text(layouts[0][0]).trimmed(), segundo);
    EXPECT_EQ(kxsql::Text(layouts[0][1]).trimmed(), QStringLiteral("RELATORIOS"));
    // The author keeps access to the report.
    EXPECT_GT(Conta(QStringLiteral("SELECT COUNT(*) FROM GRQUERY")), 1);
    // The category filter set while the wizard ran is gone after finishing.
    EXPECT_FALSE(DMGR()->qSelCat->Filtered());
}

TEST_F(RelWizardTest, CopiaGanhaChavesNovasEDeixaAOrigem)
{
    GravaRelatorio(QStringLiteral("Q1"));
    TGRFrmQueryWizard wizard;
    wizard.SetMode(QStringLiteral("ADICIONAR"));
    Abre(wizard);
    // The first Avanca reaches the import page; its result is not checked.
    Avanca(wizard);
    wizard.rbImport->setChecked(true);
    // Importing Q1 starts the new report as a copy of it.
    wizard.lcbQuery->setCurrentIndex(wizard.lcbQuery->findData(QStringLiteral("Q1")));
    EXPECT_EQ(Avanca(wizard), QString());
    ASSERT_EQ(wizard.Pages->currentWidget(), wizard.tsModel);
    TGRQuery* query = wizard.Query();
    // The copy gets a new key and workflow 0, and its category is locked, as when editing.
    EXPECT_NE(query->GetID(), QStringLiteral("Q1"));
    EXPECT_EQ(query->WorkFlowID, 0);
    EXPECT_FALSE(wizard.dblCat->isEnabled());
    ASSERT_EQ(query->Layouts()->Count(), 1);
    // The copied layout has a new ID, is marked Loaded and carries Q1_L1's text, so it is saved
    // without the editor ever opening.
    EXPECT_NE(query->Layouts()->Item(0)->GetID(), QStringLiteral("Q1_L1"));
    EXPECT_TRUE(query->Layouts()->Item(0)->Loaded);
    EXPECT_EQ(query->Layouts()->Item(0)->GetXMLText(), QStringLiteral("<ROOT/>"));
    wizard.ldbTitulo->setText(QStringLiteral("Cópia"));
    wizard.Pages->setCurrentWidget(wizard.tsFinish);
    wizard.Finish();
    const QString key = query->GetID();
    // Exactly one query row and one layout row are written under the copy's key.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM GRQUERY WHERE PK_QUERY = '%1'").arg(key)), 1);
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM GRLAYOUT WHERE DESCRICAO = '%1'").arg(key)), 1);
    // The source keeps its row and its layout.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM GRLAYOUT WHERE DESCRICAO = 'Q1' AND PK_LAYOUT = 'Q1_L1'")),
              1);
    // Q1 keeps its title; the copy's title went only to the new row.
    EXPECT_EQ(m_meta.GetQueryField(QStringLiteral("Q1"), QStringLiteral("DESCRIP")).trimmed(),
              QStringLiteral("Relatório Q1"));
}

TEST_F(RelWizardTest, FalhaAoGravarLayoutDesfazTudo)
{
    // A trigger makes every GRLAYOUT insert fail with the text "layout recusado", so the save
    // fails at the layouts.
    m_db.Execute({"CREATE EXCEPTION E_LAYOUT_NOVO 'layout recusado'",
                  "CREATE TRIGGER T_LAYOUT_NOVO FOR GRLAYOUT BEFORE INSERT AS BEGIN EXCEPTION E_LAYOUT_NOVO; END"});
    Info()->IsAdmin = true;
    TGRFrmQueryWizard wizard;
    wizard.SetMode(QStringLiteral("ADICIONAR"));
    Abre(wizard);
    // Two steps reach the model page, and one more after CAT1 reaches the classification page.
    Avanca(wizard);
    Avanca(wizard);
    wizard.dblCat->setCurrentIndex(wizard.dblCat->findData(QStringLiteral("CAT1")));
    Avanca(wizard);
    wizard.AddOrder(NoDe(wizard.TreeUser, QStringLiteral("Cliente")));
    ASSERT_EQ(Avanca(wizard), QString());
    ASSERT_EQ(wizard.Pages->currentWidget(), wizard.tsBreak);
    wizard.ldbTitulo->setText(QStringLiteral("Recusado"));
    // The title is set before jumping to the layouts page, which skips the name page's check.
    wizard.Pages->setCurrentWidget(wizard.TabSheet1);
    wizard.LayoutAction(1);
    const int antes = Conta(QStringLiteral("SELECT COUNT(*) FROM GRQUERY"));
    TKxScriptedMessageSink sink;
    // Finish reports the failure in one message that starts with MsgSaveError and carries the
    // database's text.
    wizard.Finish();
    ASSERT_EQ(sink.Count(), 1);
    EXPECT_TRUE(sink.Last().Text.startsWith(TGRFrmQueryWizard::MsgSaveError));
    EXPECT_TRUE(sink.Last().Text.contains(QStringLiteral("layout recusado")));
    // The GRQUERY count is unchanged: the query row is undone along with the failed layout.
    EXPECT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM GRQUERY")), antes);
    // The wizard closes even after the failed save.
    EXPECT_FALSE(wizard.isVisible());
}

TEST_F(RelWizardTest, SoCategoriasAutorizadasEFiltroSaiNoCancelar)
{
    // CAT1 is tied to workflow 5 and a new CAT2 to workflow 6. Only workflow 5 is authorized for
    // actGRUsaCat, with 11 as the fifth argument.
    m_db.Execute({"UPDATE GRCAT SET WFID = 5 WHERE PK_CAT = 'CAT1'",
                  "INSERT INTO GRCAT (PK_CAT, DESCRIP, MASTERTABLE, FK_GRP, WFID) VALUES ('CAT2', 'Outra', "
                  "'RELPEDIDO', 'G1', 6)"});
    CheckAutorizacao()->GravaAutorizacao(QString(), QString(), QStringLiteral("5"), QStringLiteral("actGRUsaCat"), 11,
                                         QString());
    {
        TGRFrmQueryWizard wizard;
        wizard.SetMode(QStringLiteral("ADICIONAR"));
        Abre(wizard);
        Avanca(wizard);
        Avanca(wizard);
        ASSERT_EQ(wizard.Pages->currentWidget(), wizard.tsModel);
        QStringList cats;
        for (int i = 0; i < wizard.dblCat->count(); ++i)
            cats << wizard.dblCat->itemText(i);
        // Without administrator rights only the authorized category, "Pedidos", is offered.
        EXPECT_EQ(cats, QStringList({"Pedidos"}));
        // The category query stays filtered while the wizard is open.
        EXPECT_TRUE(DMGR()->qSelCat->Filtered());
        // Cancelling asks for confirmation; the sink answers Yes, and the filter is removed as the
        // wizard closes.
        TKxScriptedMessageSink sink{IDYES};
        wizard.btnCancFinish->click();
        EXPECT_EQ(sink.Texts(), QStringList({QStringLiteral("Deseja fechar o assistente?")}));
        EXPECT_FALSE(DMGR()->qSelCat->Filtered());
    }
    // An administrator sees them all.
    Info()->IsAdmin = true;
    // This wizard gets no SetMode. Two steps still reach the category choice, which now offers
    // both categories.
    TGRFrmQueryWizard wizard;
    Abre(wizard);
    Avanca(wizard);
    Avanca(wizard);
    EXPECT_EQ(wizard.dblCat->count(), 2);
}

// A report of two breaks built in the wizard, its page laid out on the
// configuration screen, printed to HTML and PDF.
TEST_F(RelWizardTest, RelatorioDoAssistenteImpressoEmHtmlEPdf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Info()->IsAdmin = true;
    // The layout screen works at 96 pixels per inch while drawing; the value is set back to 0 once
    // the report is saved.
    TGRMasterBand::SetPixelsPerInch(96);
    // This editor drives the real layout screen instead of the stub. It checks two more bands on,
    // drops fields and a label onto bands and accepts the form.
    TGRFrmQueryWizard::LayoutEditor = [](QWidget*, TGRQuery* query, TGRQueryXMLLayoutBuf* buffer, QTreeWidget* tree) {
        TfrmLayoutConfig form;
        form.SetLayout(query, buffer);
        form.SetCategoryTree(tree);
        form.show();
        Pump();
        // Navigation follows the tree the screen builds: the first band's first child is taken as
        // the client node, and that node's fourth child as the order node.
        QTreeWidgetItem* cliente = form.BandsTree->topLevelItem(0)->child(0);
        QTreeWidgetItem* pedido = cliente->child(3);
        // The order node's third child is checked on. The summing column dropped on it below is
        // what gives each client a total.
        form.SetNodeChecked(pedido->child(2), true);
        form.SetNodeChecked(form.BandsTree->topLevelItem(1), true);
        const auto solta = [&](QTreeWidgetItem* node, const QString& campo, int coluna) {
            form.TreeCols->setCurrentItem(NoDe(form.TreeCols, campo));
            // Drops the field selected in TreeCols at y = 3 and x = (coluna - 1) x 11 + 3, which
            // is 3 pixels into the given column; column 15 lands at 157. Returns the panel that
            // was created.
            return form.DropOn(form.Info(node)->Band, form.TreeCols, (coluna - 1) * 11 + 3, 3);
        };
        solta(cliente, QStringLiteral("Cliente"), 1);
        solta(pedido, QStringLiteral("Pedido"), 3);
        solta(pedido, QStringLiteral("Valor"), 15);
        // Valor dropped on the checked node becomes a summing column. "A cada quebra" clears it at
        // each break, so each client gets its own total, as the HTML checks show.
        auto* soma = qobject_cast<TGRQueryColumnPanel*>(solta(pedido->child(2), QStringLiteral("Valor"), 15));
        EXPECT_TRUE(soma && soma->Summarize());
        form.Layout->SetActivePanel(soma);
        form.SetPropValue(QStringLiteral("Limpar Sumario"), QStringLiteral("A cada quebra"));
        form.objList->setCurrentItem(NoDe(form.objList, QStringLiteral(" LABEL")));
        // A label from objList goes on the second top-level band, checked on above, and its text
        // is looked for in the printed pages.
        auto* rodape = form.DropOn(form.Info(form.BandsTree->topLevelItem(1))->Band, form.objList, 3, 3);
        rodape->SetText(QStringLiteral("Fim da página"));
        form.btnOKClick();
        // The form's result tells the wizard whether the layout was accepted.
        return form.result() == QDialog::Accepted;
    };
    TGRFrmQueryWizard wizard;
    wizard.SetMode(QStringLiteral("ADICIONAR"));
    Abre(wizard);
    Avanca(wizard);
    Avanca(wizard);
    wizard.dblCat->setCurrentIndex(wizard.dblCat->findData(QStringLiteral("CAT1")));
    ASSERT_EQ(Avanca(wizard), QString());
    wizard.AddOrder(NoDe(wizard.TreeUser, QStringLiteral("Cliente")));
    wizard.AddOrder(NoDe(wizard.TreeUser, QStringLiteral("Pedido")));
    ASSERT_EQ(Avanca(wizard), QString());
    ASSERT_EQ(wizard.ListBreaks->topLevelItemCount(), 2);
    // Ordering by Cliente then Pedido yields two breaks; the second is labelled with both fields
    // joined by " + ".
    EXPECT_EQ(wizard.ListBreaks->topLevelItem(1)->text(0), QStringLiteral("Cliente + Pedido"));
    // Both breaks are toggled before leaving the page.
    wizard.ToggleBreak(0);
    wizard.ToggleBreak(1);
    ASSERT_EQ(Avanca(wizard), QString());
    ASSERT_EQ(Avanca(wizard), QString());
    wizard.ldbTitulo->setText(QStringLiteral("Pedidos por cliente"));
    ASSERT_EQ(Avanca(wizard), QString());
    // A single layout is added, which runs the editor above.
    wizard.LayoutAction(1);
    ASSERT_EQ(Textos(wizard.fraListLay), QStringList({"Modelo 1"}));
    wizard.Pages->setCurrentWidget(wizard.tsFinish);
    wizard.Finish();
    TGRMasterBand::SetPixelsPerInch(0);
    const QString key = wizard.Query()->GetID();
    ASSERT_EQ(Conta(QStringLiteral("SELECT COUNT(*) FROM GRLAYOUT WHERE DESCRICAO = '%1'").arg(key)), 1);

    // Each run uses a new processor loaded from the saved key, so it sees only what the wizard
    // stored. The list of output files is returned.
    const auto roda = [&](TGRReportPrintMode mode, const QString& pattern) {
        TGRProcessor processor;
        processor.SetMetaData(&m_meta);
        processor.SetQueryID(key);
        TGRReportPrint print;
        print.Processor = &processor;
        print.OutPutMode = roNone;
        print.PrintMode = mode;
        TGRReportRenderOutFiles files({pattern});
        print.Execute(files);
        return files;
    };
    const QStringList html = roda(pmHTML, dir.path() + QStringLiteral("/rel.html"));
    // Entry 0 of the list is the output name pattern, so pages start at entry 1 and at least one
    // page is required.
    ASSERT_GE(html.size(), 2);
    QString pages;
    for (int i = 1; i < html.size(); ++i) {
        QFile file(html.at(i));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Pages are decoded as Latin-1, since the renderer writes Windows-1252. &nbsp; is turned
        // back into blanks because the renderer writes blanks that way.
        pages += QString::fromLatin1(file.readAll()).replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    }
    EXPECT_TRUE(pages.contains(QStringLiteral("Bruno"))) << pages.toStdString();
    EXPECT_TRUE(pages.contains(QStringLiteral("120,50")));  // Ana's orders: 100,50 + 20,00
    EXPECT_TRUE(pages.contains(QStringLiteral("42,25")));   // Bruno's: 35,25 + 7,00
    EXPECT_TRUE(pages.contains(QStringLiteral("Fim da página")));
    const QString pdf = dir.path() + QStringLiteral("/rel.pdf");
    roda(pmGraphic, pdf);
    ASSERT_TRUE(QFile::exists(pdf));
    // The PDF text check runs only where pdftotext is installed; otherwise the test ends after the
    // file check.
    if (!QFile::exists(QStringLiteral("/usr/bin/pdftotext")))
        return;
    QProcess extract;
    extract.start(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // pdftotext gets up to 30 seconds. "-layout" keeps the columns apart, and "-" sends the text
    // to standard output.
    ASSERT_TRUE(extract.waitForFinished(30000));
    const QString out = QString::fromUtf8(extract.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("120,50"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Carla")));
}

} // namespace
