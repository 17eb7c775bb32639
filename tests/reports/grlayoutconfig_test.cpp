// "Configuração de layout de impressão" offscreen over a report of two breaks
// (client, then order): the band tree, drops, copy and paste, the function
// editor's start and the closing questions.
#include "grmodelos_fixture.h"

#include <QRegularExpression>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>

namespace {

// Fixture that opens the layout configuration form over a query ordered by client name and then
// key, with both breaks chosen. The band tree therefore holds a client break with an order break
// inside it. Every test starts from a form on which no band has been created yet.
class RelLayoutConfigTest : public RelModelosTest, public DesenhoHost {
protected:
    // Runs before each test. The buffer is pointed at the query and marked loaded before SetLayout
    // hands both to the form. Pump then lets the shown form handle its queued events before any
    // test reads the band tree.
    void SetUp() override
    {
        m_query = NovaConsulta();
        Ordena(*m_query, {"CLINOME", "PK"});
        m_query->Breaks()->Item(0)->Checked = true;
        m_query->Breaks()->Item(1)->Checked = true;
        Mostra(*m_query, 2, {"PK"});
        m_tree.SetCategorie(m_query->Categorie());
        m_buffer.Query = m_query.get();
        m_buffer.Loaded = true;
        m_form = std::make_unique<TfrmLayoutConfig>();
        m_form->SetLayout(m_query.get(), &m_buffer);
        m_form->SetCategoryTree(m_tree.Tree);
        m_form->show();
        RelModelosTest::Pump();
    }

    // Walks the slash-separated captions down from the first top-level item, the page header. It
    // takes the first child whose column-0 text matches each part exactly, and it returns nullptr
    // as soon as a part has no match. For example, "Cliente/Pedido" goes from the page header to
    // Cliente and then to Pedido.
    QTreeWidgetItem* Band(const QString& path)
    {
        // "A", "A/B", "A/B/Totalizador": under the page header.
        QTreeWidgetItem* node = m_form->BandsTree->topLevelItem(0);
        for (const QString& part : path.split(QLatin1Char('/'))) {
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; i < node->childCount() && !next; ++i)
                if (node->child(i)->text(0) == part)
                    next = node->child(i);
            node = next;
            if (!node)
                return nullptr;
        }
        return node;
    }

    // While a node is unchecked, the tests expect this to be nullptr; checking the node gives it
    // its band.
    TGRBand* BandOf(QTreeWidgetItem* node) { return m_form->Info(node)->Band; }

    std::unique_ptr<TGRQuery> m_query;
    TGRFraTreeCat m_tree;
    TGRQueryXMLLayoutBuf m_buffer;
    // Declared last so it is destroyed first, before the buffer, tree and query whose pointers it
    // was given.
    std::unique_ptr<TfrmLayoutConfig> m_form;
};

TEST_F(RelLayoutConfigTest, ArvoreDeBandasCriaELiberaPorQuebra)
{
    // Two roots: the page header, which carries the whole break tree, and the page footer.
    ASSERT_EQ(m_form->BandsTree->topLevelItemCount(), 2);
    EXPECT_EQ(Arvore(m_form->BandsTree->topLevelItem(0)),
              QStringLiteral("Cabeçalho da Página {Cliente {Cabeçalho, Rodapé, Totalizador, Pedido {Cabeçalho, "
                             "Rodapé, Totalizador}}}"));
    EXPECT_EQ(Arvore(m_form->BandsTree->topLevelItem(1)), QStringLiteral("Rodapé da Página"));
    // Nothing is checked yet, so the layout has no bands at all.
    EXPECT_EQ(m_form->Layout->BandCount(), 0);

    // Checking the inner totalizer switches on its break, the outer break and the page header.
    m_form->SetNodeChecked(Band(QStringLiteral("Cliente/Pedido/Totalizador")), true);
    QTreeWidgetItem* header = m_form->BandsTree->topLevelItem(0);
    EXPECT_EQ(TCheckTreeView::State(header), csChecked);
    ASSERT_TRUE(BandOf(header));
    EXPECT_EQ(BandOf(header)->Kind(), TGRBand::bkPageHeader);
    ASSERT_TRUE(BandOf(Band(QStringLiteral("Cliente"))));
    EXPECT_EQ(BandOf(Band(QStringLiteral("Cliente")))->Kind(), TGRBand::bkDetail);
    ASSERT_TRUE(BandOf(Band(QStringLiteral("Cliente/Pedido"))));
    EXPECT_EQ(BandOf(Band(QStringLiteral("Cliente/Pedido")))->Kind(), TGRBand::bkSubDetail);
    // The sub-detail band is bound to the second query break, the order break, not the first.
    EXPECT_EQ(static_cast<TGRBreakBand*>(BandOf(Band(QStringLiteral("Cliente/Pedido"))))->QueryBreak(),
              m_query->Breaks()->Item(1));
    ASSERT_TRUE(BandOf(Band(QStringLiteral("Cliente/Pedido/Totalizador"))));
    EXPECT_EQ(BandOf(Band(QStringLiteral("Cliente/Pedido/Totalizador")))->Kind(), TGRBand::bkSummary);
    // The summary links to its own break's band, the order sub-detail, rather than to the outer
    // client detail.
    EXPECT_EQ(BandOf(Band(QStringLiteral("Cliente/Pedido/Totalizador")))->LinkBand(),
              BandOf(Band(QStringLiteral("Cliente/Pedido"))));
    // The outer break's own header stays off.
    EXPECT_FALSE(BandOf(Band(QStringLiteral("Cliente/Cabeçalho"))));

    // Unchecking the outer break frees its bands and those below; the page header stays.
    m_form->SetNodeChecked(Band(QStringLiteral("Cliente")), false);
    EXPECT_FALSE(BandOf(Band(QStringLiteral("Cliente"))));
    EXPECT_FALSE(BandOf(Band(QStringLiteral("Cliente/Pedido"))));
    EXPECT_FALSE(BandOf(Band(QStringLiteral("Cliente/Pedido/Totalizador"))));
    EXPECT_EQ(TCheckTreeView::State(Band(QStringLiteral("Cliente/Pedido/Totalizador"))), csUnchecked);
    EXPECT_EQ(TCheckTreeView::State(header), csChecked);
    EXPECT_TRUE(BandOf(header));
    // After the uncheck only the page header remains, so the count is 1 and no summary band is
    // left.
    EXPECT_EQ(m_form->Layout->BandCount(), 1);
    EXPECT_EQ(m_form->Layout->FindBandByKind(TGRBand::bkSummary), nullptr);
}

// Drops columns from the column tree onto the client totalizer. A numeric column is summarized and
// aligned with 1, the value "Direita" maps to in the property grid test; a text column gets 0 and
// no summary.
TEST_F(RelLayoutConfigTest, ColunaSoltaNoTotalizadorSomaSeNumerica)
{
    m_form->SetNodeChecked(Band(QStringLiteral("Cliente/Totalizador")), true);
    TGRBand* total = BandOf(Band(QStringLiteral("Cliente/Totalizador")));
    ASSERT_TRUE(total);
    struct Caso {
        const char* campo;
        bool numerico;
    };
    // One case per kind of column: "Valor" is numeric, "Cliente" is not.
    for (const Caso& caso : {Caso{"Valor", true}, Caso{"Cliente", false}}) {
        m_form->TreeCols->setCurrentItem(NoDe(m_form->TreeCols, QString::fromUtf8(caso.campo)));
        // DropOn places the source tree's current item at point (3, 3) of the band and returns the
        // new panel, or nullptr when the item yields nothing.
        auto* panel = qobject_cast<TGRQueryColumnPanel*>(m_form->DropOn(total, m_form->TreeCols, 3, 3));
        ASSERT_TRUE(panel) << caso.campo;
        // Streaming the field name into each expectation tells which case failed.
        EXPECT_EQ(panel->Summarize(), caso.numerico) << caso.campo;
        EXPECT_EQ(panel->GetAlignment(), caso.numerico ? 1 : 0) << caso.campo;
        // A column the query lacked joins the last chosen break.
        EXPECT_TRUE(m_query->Columns()->FindByColumn(panel->Column()->Column())) << caso.campo;
    }
    // The category's root and the "Macros" node give nothing.
    m_form->TreeCols->setCurrentItem(m_form->TreeCols->topLevelItem(0));
    EXPECT_EQ(m_form->DropOn(total, m_form->TreeCols, 3, 3), nullptr);
    m_form->objList->setCurrentItem(NoDe(m_form->objList, QStringLiteral("Macros")));
    EXPECT_EQ(m_form->DropOn(total, m_form->objList, 3, 3), nullptr);
    // A query without parameters has no parameter node.
    EXPECT_EQ(NoDe(m_form->objList, QStringLiteral("Parâmetros")), nullptr);
}

TEST_F(RelLayoutConfigTest, CopiarEColarGuardaAsPropriedades)
{
    m_form->SetNodeChecked(Band(QStringLiteral("Cliente")), true);
    TGRBand* detail = BandOf(Band(QStringLiteral("Cliente")));
    TGRBand* page = BandOf(m_form->BandsTree->topLevelItem(0));
    // The caption " LABEL" keeps its leading space because NoDe matches captions exactly.
    m_form->objList->setCurrentItem(NoDe(m_form->objList, QStringLiteral(" LABEL")));
    auto* label = qobject_cast<TGRReportLabelPanel*>(m_form->DropOn(detail, m_form->objList, 3, 3));
    ASSERT_TRUE(label);
    // A freshly dropped label gets a default text beginning with "Label ".
    EXPECT_TRUE(label->Text().startsWith(QStringLiteral("Label ")));
    label->SetText(QStringLiteral("Total do cliente"));
    label->SetAlignment(2);
    m_form->Copy(label);
    auto* copia = qobject_cast<TGRReportLabelPanel*>(m_form->Paste(page));
    ASSERT_TRUE(copia);
    EXPECT_EQ(copia->Text(), QStringLiteral("Total do cliente"));
    EXPECT_EQ(copia->GetAlignment(), 2);
    // A pasted copy gets its own object ID and is placed on the band given to Paste, here the page
    // header.
    EXPECT_NE(copia->GetObjectID(), label->GetObjectID());
    EXPECT_EQ(copia->Band(), page);

    // The function editor starts with the object's print function.
    m_form->Layout->SetActivePanel(label);
    // With no code of its own, the start text is built from the object's name followed by
    // "_ONPRINT(TEXT)". Once FuncCode is set, that text comes back unchanged.
    EXPECT_TRUE(m_form->FunctionStartText(QStringLiteral("Funcao"))
                    .startsWith(QStringLiteral("FUNCTION ") + label->objName + QStringLiteral("_ONPRINT(TEXT)")));
    label->FuncCode = QStringLiteral("FUNCTION X_ONPRINT(TEXT)\r\nEND");
    EXPECT_EQ(m_form->FunctionStartText(QStringLiteral("Funcao")), label->FuncCode);
    // A macro takes its node's text.
    m_form->objList->setCurrentItem(NoDe(m_form->objList, QStringLiteral("[Data]")));
    auto* macro = m_form->DropOn(detail, m_form->objList, 3, 20);
    ASSERT_TRUE(qobject_cast<TGRReportMacroPanel*>(macro));
    EXPECT_EQ(macro->Text(), QStringLiteral("[Data]"));
}

TEST_F(RelLayoutConfigTest, CancelarEFecharPerguntam)
{
    // Checking the page footer gives the layout a band, so there is something to save later.
    m_form->SetNodeChecked(m_form->BandsTree->topLevelItem(1), true);
    {
        // The sink answers IDNO to the question. After Cancel the form stays open and exactly one
        // question was asked.
        TKxScriptedMessageSink sink{IDNO};
        m_form->btnCancelClick();
        EXPECT_TRUE(m_form->isVisible());
        EXPECT_EQ(sink.Texts(), QStringList({QStringLiteral("Deseja cancelar a edição do layout?")}));
    }
    {
        // Closing the window and answering No leaves the buffer as it was.
        TKxScriptedMessageSink sink{IDNO};
        m_form->close();
        EXPECT_FALSE(m_form->isVisible());
        EXPECT_EQ(sink.Texts(), QStringList({QStringLiteral("Deseja salvar as alterações?")}));
        // The answer No to saving leaves the buffer's XML text empty.
        EXPECT_EQ(m_buffer.GetXMLText(), QString());
    }
    m_form->show();
    RelModelosTest::Pump();
    {
        TKxScriptedMessageSink sink{IDYES};
        m_form->close();
        EXPECT_FALSE(m_form->isVisible());
        // The answer Yes accepts the dialog and writes the layout into the buffer.
        EXPECT_EQ(m_form->result(), QDialog::Accepted);
        EXPECT_FALSE(m_buffer.GetXMLText().isEmpty());
    }
    // The saved page comes back with its footer band.
    TfrmLayoutConfig again;
    again.SetLayout(m_query.get(), &m_buffer);
    again.SetCategoryTree(m_tree.Tree);
    again.show();
    RelModelosTest::Pump();
    EXPECT_EQ(TCheckTreeView::State(again.BandsTree->topLevelItem(1)), csChecked);
    EXPECT_TRUE(again.Layout->FindBandByKind(TGRBand::bkPageFooter));
}

TEST_F(RelLayoutConfigTest, GradeDePropriedadesComListasEEditores)
{
    m_form->SetNodeChecked(Band(QStringLiteral("Cliente")), true);
    TGRBand* detail = BandOf(Band(QStringLiteral("Cliente")));
    m_form->objList->setCurrentItem(NoDe(m_form->objList, QStringLiteral(" LABEL")));
    auto* label = qobject_cast<TGRReportLabelPanel*>(m_form->DropOn(detail, m_form->objList, 3, 3));
    ASSERT_TRUE(label);
    m_form->Layout->SetActivePanel(label);
    RelModelosTest::Pump();
    // After the pump the property grid shows the label that was made active.
    ASSERT_EQ(m_form->ShownItem(), label);
    // Rows in name order, "_" rows hidden, pick lists and ellipsis buttons.
    QStringList rows;
    int alinhamento = -1;
    // Collects the first-column caption of every row and remembers the row of "Alinhamento" for
    // its editor.
    for (int r = 0; r < m_form->PropsValues->rowCount(); ++r) {
        rows << m_form->PropsValues->item(r, 0)->text();
        if (rows.last() == QLatin1String("Alinhamento"))
            alinhamento = r;
    }
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    EXPECT_FALSE(rows.filter(QRegularExpression(QStringLiteral("^_"))).size());
    ASSERT_GE(alinhamento, 0);
    auto* combo = qobject_cast<QComboBox*>(m_form->PropsValues->cellWidget(alinhamento, 1));
    ASSERT_TRUE(combo);
    QStringList escolhas;
    for (int i = 0; i < combo->count(); ++i)
        escolhas << combo->itemText(i);
    // The alignment editor is a combo box whose choices are also in name order.
    EXPECT_EQ(escolhas, QStringList({"Centro", "Direita", "Esquerda"}));
    // The grid starts with the "Texto" row selected.
    EXPECT_EQ(m_form->PropsValues->currentRow(), rows.indexOf(QStringLiteral("Texto")));
    m_form->SetPropValue(QStringLiteral("Alinhamento"), QStringLiteral("Direita"));
    EXPECT_EQ(label->GetAlignment(), 1);
    // An emptied cell is not applied.
    m_form->SetPropValue(QStringLiteral("Texto"), QString());
    EXPECT_FALSE(label->Text().isEmpty());
    m_form->SetPropValue(QStringLiteral("Texto"), QStringLiteral("Cliente:"));
    EXPECT_EQ(label->Text(), QStringLiteral("Cliente:"));
    // The controls combo lists each object as its text followed by "(Label)".
    EXPECT_GE(m_form->cbControls->findText(QStringLiteral("Cliente: (Label)")), 0);
    // A band's print condition starts from the template while it has none.
    m_form->BandsTree->setCurrentItem(Band(QStringLiteral("Cliente")));
    EXPECT_EQ(m_form->ShownItem(), detail);
    EXPECT_TRUE(m_form->FunctionStartText(QStringLiteral("Imprimir Se")).contains(QStringLiteral("FUNCTION PRINT_IF()")));
    // The picture dialog offers the formats the program reads, bitmaps among them.
    EXPECT_TRUE(TfrmLayoutConfig::ImageFilter().contains(QStringLiteral("*.bmp")));
    EXPECT_TRUE(TfrmLayoutConfig::ImageFilter().contains(QStringLiteral("*.png")));
    // Delete frees the active object.
    m_form->Layout->SetActivePanel(label);
    EXPECT_TRUE(m_form->btnDel->isEnabled());
    m_form->btnDelClick();
    // Deleting frees the panel: the band is left empty and the combo loses its entry.
    EXPECT_EQ(detail->PanelCount(), 0);
    EXPECT_EQ(m_form->cbControls->findText(QStringLiteral("Cliente: (Label)")), -1);
}

} // namespace
