// The generator's data module (keys, data sets, the row authorisation), the
// report tree with its group and authorisation filters and the choice dialog.
#include "grselecao_fixture.h"

namespace {

// Reads group G1 through qGrp, appends a group to check the new key's form, writes it back, then
// lists the reports qSelQuery returns with their group descriptions.
TEST_F(RelSelecaoTest, ChaveNovaEConjuntosDoModuloDeDados)
{
    TDMGR dm;
    // qGrp is filtered by its PK_GRP parameter, so only G1 is opened and DESCRIP is its
    // description.
    dm.qGrp->SetParamByName(QStringLiteral("PK_GRP"), QStringLiteral("G1"));
    dm.qGrp->Open();
    EXPECT_EQ(dm.qGrp->FieldByName(QStringLiteral("DESCRIP"))->AsString(), QStringLiteral("Vendas"));
    dm.qGrp->Append();
    const QString key = dm.qGrp->FieldByName(QStringLiteral("PK_GRP"))->AsString();
    // The key is already filled right after Append: ID_ followed by 32 uppercase hex digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ID_[0-9A-F]{32}$")).match(key).hasMatch()) << key.toStdString();
    dm.qGrp->FieldByName(QStringLiteral("DESCRIP"))->SetAsString(QStringLiteral("Estoque"));
    dm.qGrp->Post();
    // Post only stores the row in the data set; ApplyChanges writes it to GRGRP, which the
    // separate select below confirms.
    dm.qGrp->ApplyChanges();
    EXPECT_EQ(kxsql::Select(m_db.Connection(), QStringLiteral("SELECT DESCRIP FROM GRGRP WHERE PK_GRP = :K"),
                            {{QStringLiteral("K"), key}})
                  .value(0)
                  .value(0)
                  .toString()
                  .trimmed(),
              QStringLiteral("Estoque"));
    // Models come with their category and group; a catalogued file has neither.
    dm.qSelQuery->Open();
    QStringList models;
    for (dm.qSelQuery->First(); !dm.qSelQuery->Eof(); dm.qSelQuery->Next())
        models << dm.qSelQuery->FieldByName(QStringLiteral("PK_QUERY"))->AsString().trimmed() + QLatin1Char('/') +
                      dm.qSelQuery->FieldByName(QStringLiteral("GRPDESCRIP"))->AsString().trimmed();
    // Q4 has no category and is absent. The order Q2, Q3, Q1 matches the reports' descriptions in
    // alphabetical order: Comissões, Notas de entrada, Pedidos do dia.
    EXPECT_EQ(models, QStringList({"Q2/Vendas", "Q3/Compras", "Q1/Vendas"}));
}

// Appends one row per case to a one-column data set and judges it with IsAuthorizedRow. A WFID in
// the list {5, 7} passes, as does any row when Administrator returns true. WFID 6 or a null WFID
// fails for a non-administrator.
TEST_F(RelSelecaoTest, LinhaAutorizadaPorWfidOuAdministrador)
{
    TKxClientDataSet rows;
    TKxFieldDef def;
    def.Name = QStringLiteral("WFID");
    def.DataType = ftInteger;
    rows.FieldDefs().append(def);
    rows.CreateDataSet();
    const QList<qint64> ids{5, 7};
    struct TCaso {
        QVariant wfid;
        bool admin;
        bool expected;
    };
    for (const TCaso& c : {TCaso{5, false, true}, TCaso{7, false, true}, TCaso{6, false, false},
                           TCaso{QVariant(), false, false}, TCaso{6, true, true}, TCaso{QVariant(), true, true}}) {
        rows.Append();
        // An invalid QVariant leaves WFID unset, which gives the null-field cases.
        if (c.wfid.isValid())
            rows.FieldByName(QStringLiteral("WFID"))->SetValue(c.wfid);
        rows.Post();
        // Replaced on every case; the capture by reference is why the fixture destructor resets
        // it.
        TDMGR::Administrator = [&c] { return c.admin; };
        EXPECT_EQ(TDMGR::IsAuthorizedRow(&rows, ids), c.expected) << c.wfid.toString().toStdString() << c.admin;
    }
}

// With ShowAll off, only WFID 0 and the granted WFID 5 are shown. Q3 (WFID 6) is hidden, and with
// it the whole Compras group.
TEST_F(RelSelecaoTest, ArvorePorGrupoComFiltroDeAutorizacao)
{
    TFraQueryTree tree;
    tree.Activity = QStringLiteral("actGRImpRel");
    tree.LoadGroups();
    // WFID 0 for everybody, 5 granted to ANA, 6 hidden; the catalogued file in bold.
    EXPECT_EQ(tree.cbFilter->currentText(), QStringLiteral("<Todos...>"));
    // A group with no visible report is not shown at all, and the children appear in caption
    // order.
    EXPECT_EQ(Arvore(tree), QStringList({"Vendas: Comissões, Etiquetas, Pedidos do dia"}));
    ASSERT_TRUE(No(tree, QStringLiteral("Etiquetas")));
    EXPECT_TRUE(No(tree, QStringLiteral("Etiquetas"))->font(0).bold());
    EXPECT_TRUE(tree.IsCatalogued(No(tree, QStringLiteral("Etiquetas"))));
    EXPECT_FALSE(No(tree, QStringLiteral("Comissões"))->font(0).bold());
    EXPECT_EQ(tree.KeyOfNode(No(tree, QStringLiteral("Comissões"))), QStringLiteral("Q2"));
    // A group node has no report key, so KeyOfNode gives an empty string for it.
    EXPECT_EQ(tree.KeyOfNode(tree.Tree->topLevelItem(0)), QString());

    // Show-all (the administrator's list) shows every report.
    tree.ShowAll = true;
    // Changing ShowAll alone does not rebuild the tree; Refresh is needed for the change to take
    // effect.
    tree.Refresh();
    EXPECT_EQ(Arvore(tree),
              QStringList({"Compras: Notas de entrada", "Vendas: Comissões, Etiquetas, Pedidos do dia"}));
    // One group by its name; the same entry again does not rebuild the tree.
    tree.cbFilter->setCurrentText(QStringLiteral("Compras"));
    EXPECT_EQ(Arvore(tree), QStringList({"Compras: Notas de entrada"}));
    QTreeWidgetItem* before = tree.Tree->topLevelItem(0);
    // Calling Fill with an unchanged filter leaves the same item pointer at the top, which shows
    // the tree was not rebuilt.
    tree.Fill();
    EXPECT_EQ(tree.Tree->topLevelItem(0), before);
}

TEST_F(RelSelecaoTest, GruposPersonalizadosComecamNoPersonalizado)
{
    TFraQueryTree tree;
    tree.Activity = QStringLiteral("actGRImpRel");
    tree.ShowAll = true;
    // Custom groups are given by group key. Setting them before LoadGroups makes the combo start
    // on the custom entry.
    tree.SetCustomGroups({QStringLiteral("G2")});
    tree.LoadGroups();
    QStringList combo;
    for (int i = 0; i < tree.cbFilter->count(); ++i)
        combo << tree.cbFilter->itemText(i);
    // The groups in the order of their keys.
    EXPECT_EQ(combo, QStringList({"<Todos...>", "<Personalizado...>", "Vendas", "Compras"}));
    EXPECT_EQ(tree.cbFilter->currentText(), QStringLiteral("<Personalizado...>"));
    // A report outside the custom groups is not shown.
    EXPECT_EQ(Arvore(tree), QStringList({"Compras: Notas de entrada"}));
    // A custom group with no report visible leaves the placeholder.
    tree.ShowAll = false;
    tree.Refresh();
    // Compras' only report has WFID 6, which is hidden without ShowAll, so the tree holds a single
    // NoItems node.
    EXPECT_EQ(Arvore(tree), QStringList({TFraQueryTree::NoItems}));
}

// Runs SelectQuery three times. Before each call, a zero-delay timer is queued that acts on the
// modal dialog.
TEST_F(RelSelecaoTest, EscolhaDeConsultaCanceladaOuConfirmada)
{
    const auto escolhe = [](const QString& caption, bool ok) {
        // The queued lambda runs inside the dialog's modal event loop, after SelectQuery has shown
        // it. For that reason escolhe must be called before each SelectQuery.
        QTimer::singleShot(0, [caption, ok] {
            auto* dialog = qobject_cast<TGRFrmQuerySel*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            // OK starts disabled until a report node is selected.
            EXPECT_FALSE(dialog->btnOK->isEnabled());
            const QList<QTreeWidgetItem*> found =
                dialog->Tree->Tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
            if (!found.isEmpty())
                dialog->Tree->Tree->setCurrentItem(found.first());
            // A group node leaves "&OK" disabled.
            EXPECT_EQ(dialog->btnOK->isEnabled(), caption != QLatin1String("Vendas"));
            (ok && dialog->btnOK->isEnabled() ? dialog->btnOK : dialog->btnCancel)->click();
        });
    };
    escolhe(QStringLiteral("Comissões"), false);
    // A cancelled dialog returns an empty key.
    EXPECT_EQ(TGRMain::SelectQuery({}), QString());
    escolhe(QStringLiteral("Vendas"), true);
    // Selecting a group leaves OK disabled, so Cancel is clicked and the result is empty even
    // though confirming was asked.
    EXPECT_EQ(TGRMain::SelectQuery({}), QString());
    escolhe(QStringLiteral("Comissões"), true);
    // With group G1 passed in, Comissões is still offered, and confirming it returns its key Q2.
    EXPECT_EQ(TGRMain::SelectQuery({QStringLiteral("G1")}), QStringLiteral("Q2"));
}

} // namespace
