// Category field trees: the check tree's propagation, the database tree read
// on demand from the master table, the paths of a field, and dropping fields
// on a category.
#include "grcategorias_fixture.h"

#include "grfrmseltree.h"

namespace {

// Each row is one click scenario. antes and depois hold seven states, one per node in the order
// AllNodes returns (raiz, a, a1, a2, b, b1, c), so b sits at index 4 and c at index 6.
struct TCasoMarca {
    const char* nome;
    int clicado;               // index in the pre-order list below
    QList<int> antes;          // states before the click
    QList<int> depois;         // states after it
};

// raiz
//   a
//     a1
//     a2
//   b (none)
//     b1
//   c (special)
TEST(CheckTreeViewTest, PropagacaoDoClique)
{
    // Trace of the first row: clicking index 2 (a1) turns a1, a and raiz from 1 to 2, while a2
    // keeps 1. The values at index 4 (b) and index 6 (c) match before and after in every row, so
    // no click ever rewrites them.
    const TCasoMarca casos[] = {
        {"marcar folha marca ancestrais", 2, {1, 1, 1, 1, 0, 1, 3}, {2, 2, 2, 1, 0, 1, 3}},
        {"desmarcar limpa descendentes", 1, {2, 2, 2, 2, 0, 1, 3}, {1, 1, 1, 1, 0, 1, 3}},
        {"desmarcar folha com irmã marcada", 2, {2, 2, 2, 2, 0, 1, 3}, {2, 2, 1, 2, 0, 1, 3}},
        {"ultima folha desmarcada desmarca os ancestrais", 2, {2, 2, 2, 1, 0, 1, 3}, {1, 1, 1, 1, 0, 1, 3}},
        {"marcar raiz marca descendentes, menos none e special", 0, {1, 1, 1, 1, 0, 1, 3}, {2, 2, 2, 2, 0, 2, 3}},
        {"none não muda", 4, {1, 1, 1, 1, 0, 1, 3}, {1, 1, 1, 1, 0, 1, 3}},
        {"special não muda", 6, {1, 1, 1, 1, 0, 1, 3}, {1, 1, 1, 1, 0, 1, 3}},
        // The root looks at its own children only: b (none) is not checked.
        {"filho sob none não marca a raiz", 5, {1, 1, 1, 1, 0, 1, 3}, {1, 1, 1, 1, 0, 2, 3}},
    };
    for (const TCasoMarca& caso : casos) {
        // A fresh tree is built for every row so that states from the previous case cannot leak.
        // The items are created with new and are owned by the tree widget or by their parent item.
        TCheckTreeView tree;
        auto* raiz = new QTreeWidgetItem(QStringList("raiz"));
        tree.addTopLevelItem(raiz);
        auto* a = new QTreeWidgetItem(raiz, QStringList("a"));
        new QTreeWidgetItem(a, QStringList("a1"));
        new QTreeWidgetItem(a, QStringList("a2"));
        auto* b = new QTreeWidgetItem(raiz, QStringList("b"));
        new QTreeWidgetItem(b, QStringList("b1"));
        new QTreeWidgetItem(raiz, QStringList("c"));
        // The indices in the table only mean something if AllNodes walks the tree in this exact
        // pre-order; the size check guards that mapping.
        const QList<QTreeWidgetItem*> nodes = AllNodes(&tree);
        ASSERT_EQ(nodes.size(), 7);
        for (int i = 0; i < nodes.size(); ++i)
            TCheckTreeView::SetState(nodes.at(i), caso.antes.at(i));
        int changed = 0;
        // The counter must be 1 after every click, including the rows where no state changes.
        // OnStateChanged therefore fires once per click, not once per node that changed.
        tree.OnStateChanged = [&](QTreeWidgetItem*) { ++changed; };
        tree.ClickState(nodes.at(caso.clicado));
        QList<int> estados;
        for (QTreeWidgetItem* node : nodes)
            estados << TCheckTreeView::State(node);
        EXPECT_EQ(estados, caso.depois) << caso.nome;
        EXPECT_EQ(changed, 1) << caso.nome;
    }
}

TEST(CheckTreeViewTest, DonoRecusaOuLimitaAPropagacao)
{
    TCheckTreeView tree;
    auto* raiz = new QTreeWidgetItem(QStringList("raiz"));
    tree.addTopLevelItem(raiz);
    auto* filho = new QTreeWidgetItem(raiz, QStringList("f"));
    auto* neto = new QTreeWidgetItem(filho, QStringList("n"));
    for (QTreeWidgetItem* node : {raiz, filho, neto})
        TCheckTreeView::SetState(node, csUnchecked);
    // As the layout screen does: checking switches ancestors on, children stay.
    tree.OnStateChanging = [](QTreeWidgetItem*, int state, bool&, bool& childs, bool& parents) {
        // The handler may clear three flags. Clearing can refuses the change; clearing childs
        // stops the change going down; clearing parents stops it going up. Here checking keeps the
        // descendants as they are and unchecking leaves the ancestors alone.
        if (state == csChecked)
            childs = false;
        else
            parents = false;
    };
    // filho goes from unchecked to checked. The change still climbs to raiz, but childs was
    // cleared, so neto keeps its old state.
    tree.ClickState(filho);
    EXPECT_EQ(TCheckTreeView::State(raiz), csChecked);
    EXPECT_EQ(TCheckTreeView::State(neto), csUnchecked);
    // The second click unchecks filho. Because parents was cleared, raiz stays checked even though
    // none of its children is checked now.
    tree.ClickState(filho);
    EXPECT_EQ(TCheckTreeView::State(raiz), csChecked);
    // With can cleared the click is refused outright, so neto keeps csUnchecked.
    tree.OnStateChanging = [](QTreeWidgetItem*, int, bool& can, bool&, bool&) { can = false; };
    tree.ClickState(neto);
    EXPECT_EQ(TCheckTreeView::State(neto), csUnchecked);
}

// The tree is built from the master table outward and loads related tables only when a foreign-key
// node is expanded. Tables that point back at a table appear as "TABLE.FK" nodes after its own
// columns.
TEST_F(RelCategoriaTest, ArvoreDoBancoCarregaSobDemandaNosDoisSentidos)
{
    TGRFraDBTree frame;
    frame.Meta = &m_meta;
    QTreeWidgetItem* raiz = frame.AddTable(QStringLiteral("RGCLIENTE"), QStringLiteral("RGCLIENTE"), QStringLiteral("Clientes"));
    // The root's text combines the table name with the caption given as AddTable's third argument.
    EXPECT_EQ(raiz->text(0), QStringLiteral("RGCLIENTE (Clientes)"));
    // Own columns, then the table that points at this one.
    EXPECT_EQ(Textos(raiz), QStringList({"PK_CLIENTE", "NOME", "FK_CIDADE", "RGPEDIDO.FK_CLIENTE"}));
    // Child 2 is FK_CIDADE. An unexpanded foreign key gets a single placeholder child with the
    // kGRCarregando text and stays not Loaded until it is expanded.
    QTreeWidgetItem* cidade = raiz->child(2);
    ASSERT_EQ(cidade->childCount(), 1);
    EXPECT_EQ(cidade->child(0)->text(0), QString::fromLatin1(kGRCarregando));
    EXPECT_FALSE(NodeInfoOf(cidade)->Loaded);
    // A plain column such as NOME gets no placeholder and counts as Loaded from the start.
    EXPECT_EQ(raiz->child(1)->childCount(), 0);
    EXPECT_TRUE(NodeInfoOf(raiz->child(1))->Loaded);

    // Expanding replaces the placeholder with RGCIDADE's columns, followed by the reverse node for
    // RGCLIENTE, which points at the city.
    ASSERT_TRUE(frame.ExpandNode(cidade));
    EXPECT_EQ(Textos(cidade), QStringList({"PK_CIDADE", "NOME", "RGCLIENTE.FK_CIDADE"}));
    EXPECT_TRUE(NodeInfoOf(cidade)->Loaded);

    // Child 3 is the reverse node RGPEDIDO.FK_CLIENTE. It is marked Reverse because RGPEDIDO
    // references the master, rather than the other way round.
    QTreeWidgetItem* pedidos = raiz->child(3);
    EXPECT_TRUE(NodeInfoOf(pedidos)->Reverse);
    ASSERT_TRUE(frame.ExpandNode(pedidos));
    QTreeWidgetItem* valor = Filho(pedidos, QStringLiteral("RGPEDIDO"), QStringLiteral("VALOR"));
    ASSERT_NE(valor, nullptr);
    // The column path lists each step as TABLE.COLUMN followed by "||", starting at the first node
    // under the root and ending at the field itself.
    EXPECT_EQ(ColumnPathOf(valor), QStringLiteral("RGPEDIDO.FK_CLIENTE||RGPEDIDO.VALOR||"));
    // Below a reverse node the referencing table is the one joined.
    EXPECT_EQ(JoinPathOf(valor), QStringLiteral("||RGPEDIDO.FK_CLIENTE=RGCLIENTE.PK_CLIENTE"));
    // A column of the master table needs no join, so its join path is empty.
    EXPECT_EQ(JoinPathOf(raiz->child(1)), QString());
}

TEST_F(RelCategoriaTest, CaminhosDeUmCampoATresRelacoes)
{
    TGRFraDBTree frame;
    frame.Meta = &m_meta;
    QTreeWidgetItem* raiz = frame.AddTable(QStringLiteral("RGITEM"), QStringLiteral("RGITEM"), QStringLiteral("Itens"));
    // Levels traced: root 0, FK_PEDIDO 1, FK_CLIENTE 2, FK_CIDADE 3, NOME 4. None of these foreign
    // keys was expanded beforehand, yet the lookup still reaches the city's name.
    const QString caminho =
        QStringLiteral("RGITEM.FK_PEDIDO||RGPEDIDO.FK_CLIENTE||RGCLIENTE.FK_CIDADE||RGCIDADE.NOME||");
    QTreeWidgetItem* nome = FindNodeByPath(raiz, caminho);
    ASSERT_NE(nome, nullptr);
    EXPECT_EQ(NodeLevel(nome), 4);
    EXPECT_EQ(ColumnPathOf(nome), caminho);
    // The joins run from the field back toward the root, innermost first. For forward relations
    // each one reads referenced.PK = referencing.FK.
    EXPECT_EQ(JoinPathOf(nome), QStringLiteral("||RGCIDADE.PK_CIDADE=RGCLIENTE.FK_CIDADE"
                                               "||RGCLIENTE.PK_CLIENTE=RGPEDIDO.FK_CLIENTE"
                                               "||RGPEDIDO.PK_PEDIDO=RGITEM.FK_PEDIDO"));
    // Any case; a vanished column or a step without a dot finds nothing.
    EXPECT_EQ(FindNodeByPath(raiz, caminho.toLower()), nome);
    // Only SUMIU breaks the path, because RGPEDIDO.FK_PEDIDO itself resolves; one missing step is
    // enough to make the whole lookup fail.
    EXPECT_EQ(FindNodeByPath(raiz, QStringLiteral("RGITEM.FK_PEDIDO||RGPEDIDO.SUMIU||")), nullptr);
    EXPECT_EQ(FindNodeByPath(raiz, QStringLiteral("RGITEM||")), nullptr);
    EXPECT_EQ(FindNodeByPath(raiz, QString()), nullptr);
}

// RGNO's FK_PAI points at RGNO, so every expansion offers yet another FK_PAI. The loop descends
// through them until a node comes with no children at all.
TEST_F(RelCategoriaTest, ProfundidadeLimitadaADezNiveis)
{
    TGRFraDBTree frame;
    frame.Meta = &m_meta;
    QTreeWidgetItem* node = frame.AddTable(QStringLiteral("RGNO"), QStringLiteral("RGNO"), QStringLiteral("Nós"));
    int expansoes = 0;
    for (;;) {
        QTreeWidgetItem* pai = Filho(node, QStringLiteral("RGNO"), QStringLiteral("FK_PAI"));
        ASSERT_NE(pai, nullptr);
        node = pai;
        // An FK_PAI that still has its placeholder gets expanded; the first one without children
        // marks the depth limit.
        if (node->childCount() == 0)
            break;
        ASSERT_TRUE(frame.ExpandNode(node));
        // The cap of 20 expansions ends the test instead of looping forever if the depth limit
        // ever stops applying.
        ASSERT_LT(++expansoes, 20);
    }
    // A node past level 9 opens nothing, and level 10 refuses to expand.
    EXPECT_EQ(NodeLevel(node), 10);
    EXPECT_TRUE(NodeInfoOf(node)->Loaded);
    EXPECT_FALSE(frame.ExpandNode(node));
}

// Fields dragged from the database tree onto a category share their node info with the source. The
// category then saves them, reloads them and deletes them through the same node.
TEST_F(RelCategoriaTest, SoltarCamposNaCategoria)
{
    TGRFraDBTree db;
    db.Meta = &m_meta;
    QTreeWidgetItem* raiz = db.AddTable(QStringLiteral("RGPEDIDO"), QStringLiteral("RGPEDIDO"), QStringLiteral("Pedidos"));
    TGRCategorie categoria;
    categoria.MetaData = &m_meta;
    categoria.Description = QStringLiteral("Pedidos");
    categoria.SetActive(true);
    TGRFraTreeCat cat;
    cat.SetCategorie(&categoria);
    // CanDrop is false while DropTarget is off, as the check further down shows, so it is switched
    // on before any drop.
    cat.DropTarget = true;
    // SetCategorie builds one top-level node, captioned with the category's Description.
    ASSERT_EQ(cat.Tree->topLevelItemCount(), 1);
    QTreeWidgetItem* topo = cat.Tree->topLevelItem(0);
    EXPECT_EQ(topo->text(0), QStringLiteral("Pedidos"));

    QTreeWidgetItem* fkCliente = Filho(raiz, QStringLiteral("RGPEDIDO"), QStringLiteral("FK_CLIENTE"));
    ASSERT_NE(fkCliente, nullptr);
    // A table root and a foreign key with children cannot be dragged.
    for (QTreeWidgetItem* recusado : {raiz, fkCliente}) {
        db.Tree->clearSelection();
        recusado->setSelected(true);
        EXPECT_FALSE(cat.CanDrop(topo, db.Tree)) << recusado->text(0).toStdString();
    }
    // Once FK_CLIENTE is expanded, its NOME column becomes a draggable leaf. Dropping reads the
    // selection of the source tree, which is why the selection is reset first.
    ASSERT_TRUE(db.ExpandNode(fkCliente));
    QTreeWidgetItem* nome = Filho(fkCliente, QStringLiteral("RGCLIENTE"), QStringLiteral("NOME"));
    db.Tree->clearSelection();
    nome->setSelected(true);
    EXPECT_FALSE(cat.CanDrop(nullptr, db.Tree));
    cat.DropTarget = false;
    EXPECT_FALSE(cat.CanDrop(topo, db.Tree));
    cat.DropTarget = true;
    ASSERT_TRUE(cat.CanDrop(topo, db.Tree));
    // Dropping the same selection a second time adds nothing: one node and one column remain.
    cat.DropNodes(topo, db.Tree);
    cat.DropNodes(topo, db.Tree);
    ASSERT_EQ(topo->childCount(), 1);
    EXPECT_EQ(topo->child(0)->text(0), QStringLiteral("NOME"));
    EXPECT_EQ(categoria.Columns()->Count(), 1);
    TGRNodeInfo* info = NodeInfoOf(topo->child(0));
    // The category node and the database node share one TGRNodeInfo. Relations keeps the join path
    // and SourceTree keeps the column path of the dropped field.
    ASSERT_EQ(info, NodeInfoOf(nome));
    EXPECT_EQ(info->Relations, QStringLiteral("||RGCLIENTE.PK_CLIENTE=RGPEDIDO.FK_CLIENTE"));
    EXPECT_EQ(info->SourceTree, QStringLiteral("RGPEDIDO.FK_CLIENTE||RGCLIENTE.NOME||"));

    // A rename updates both the object tree's caption and the column's Description, and both of
    // these are checked below.
    cat.RenameNode(topo->child(0), QStringLiteral("Cliente"));
    EXPECT_EQ(ObjectTreeOf(topo->child(0))->Caption(), QStringLiteral("Cliente"));
    EXPECT_EQ(info->Column()->Description(), QStringLiteral("Cliente"));
    // The saved category reads back with its field bound to the database tree.
    const QString xml = categoria.SaveToXML();
    TGRCategorie lida;
    lida.MetaData = &m_meta;
    lida.Description = QStringLiteral("Pedidos");
    // On load, each saved node hands over its path. Where the path still resolves in the database
    // tree, the node takes that node's info and the info points back at it through TreeNode.
    lida.OnLoadNode = [&](TGRObjectTree*& node, const QString& path) {
        if (QTreeWidgetItem* found = FindNodeByPath(raiz, path)) {
            node->SetNodeInfo(NodeInfoOf(found));
            NodeInfoOf(found)->TreeNode = node;
        }
    };
    // The XML is set before SetActive, so activation builds the tree from the saved text.
    lida.SetXMLText(xml);
    lida.SetActive(true);
    TGRFraTreeCat outra;
    outra.SetCategorie(&lida);
    ASSERT_EQ(outra.Tree->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(outra.Tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("Cliente"));
    // Deleting the node leaves the category's lists.
    cat.DeleteNode(topo->child(0));
    EXPECT_EQ(topo->childCount(), 0);
    EXPECT_EQ(categoria.Columns()->Count(), 0);
    EXPECT_EQ(categoria.Tree()->GetChild(0)->ChildCount(), 0);
}

TEST_F(RelCategoriaTest, SoNumericosSomePastaDeTextos)
{
    TGRFraDBTree db;
    db.Meta = &m_meta;
    // QTD is the only numeric column in RGITEM other than the key; DESCR is text.
    QTreeWidgetItem* raiz = db.AddTable(QStringLiteral("RGITEM"), QStringLiteral("RGITEM"), QStringLiteral("Itens"));
    TGRCategorie categoria;
    categoria.MetaData = &m_meta;
    categoria.Description = QStringLiteral("Itens");
    categoria.SetActive(true);
    TGRFraTreeCat cat;
    cat.DropTarget = true;
    cat.SetCategorie(&categoria);
    QTreeWidgetItem* topo = cat.Tree->topLevelItem(0);
    const auto solta = [&](QTreeWidgetItem* alvo, const QString& coluna) {
        db.Tree->clearSelection();
        Filho(raiz, QStringLiteral("RGITEM"), coluna)->setSelected(true);
        cat.DropNodes(alvo, db.Tree);
    };
    solta(topo, QStringLiteral("QTD"));
    // DESCR is dropped onto the QTD node rather than onto the root, so it nests under QTD and QTD
    // becomes a folder. That is why topo ends with two children, QTD and PK_ITEM.
    solta(topo->child(0), QStringLiteral("DESCR"));
    solta(topo, QStringLiteral("PK_ITEM"));
    db.Tree->clearSelection();
    ASSERT_EQ(topo->childCount(), 2);
    // Several frames can be built over the same category, and each one builds its own widget tree
    // from it. NumericOnly is set before SetCategorie so that it applies while the tree is being
    // built.
    TGRFraTreeCat numeros;
    numeros.NumericOnly = true;
    numeros.SetCategorie(&categoria);
    ASSERT_EQ(numeros.Tree->topLevelItemCount(), 1);
    // QTD holds only a text field: the text goes, and the folder with it.
    EXPECT_EQ(Textos(numeros.Tree->topLevelItem(0)), QStringList({"PK_ITEM"}));
    // Without the numeric filter both stay.
    TGRFraTreeCat todos;
    todos.SetCategorie(&categoria);
    EXPECT_EQ(Textos(todos.Tree->topLevelItem(0)), QStringList({"QTD", "PK_ITEM"}));
}

TEST_F(RelCategoriaTest, EscolhaDeColunasDeUmaTabela)
{
    TGRObject dono;
    TGRObjectChildList escolhidas(&dono);
    escolhidas.Add(m_meta.FindColumn(QStringLiteral("RGPEDIDO"), QStringLiteral("VALOR")));
    TGRFrmSelTree dialog;
    // VALOR is already in the list passed to Load, so its node starts as csSpecial and every other
    // column starts unchecked.
    dialog.Load(&m_meta, QStringLiteral("RGPEDIDO"), &escolhidas);
    QTreeWidgetItem* raiz = dialog.fraTree->Tree->topLevelItem(0);
    QTreeWidgetItem* pk = Filho(raiz, QStringLiteral("RGPEDIDO"), QStringLiteral("PK_PEDIDO"));
    QTreeWidgetItem* fk = Filho(raiz, QStringLiteral("RGPEDIDO"), QStringLiteral("FK_CLIENTE"));
    QTreeWidgetItem* valor = Filho(raiz, QStringLiteral("RGPEDIDO"), QStringLiteral("VALOR"));
    // Relations are not followed here: no placeholder, no table pointing back.
    EXPECT_EQ(fk->childCount(), 0);
    // The four children are the table's four columns only.
    EXPECT_EQ(raiz->childCount(), 4);
    EXPECT_EQ(TCheckTreeView::State(pk), csUnchecked);
    EXPECT_EQ(TCheckTreeView::State(valor), csSpecial);
    dialog.fraTree->Tree->ClickState(pk);
    dialog.fraTree->Tree->ClickState(valor);
    // Clicking a csSpecial node changes nothing.
    EXPECT_EQ(TCheckTreeView::State(valor), csSpecial);
    dialog.TakeChecked(&escolhidas);
    // TakeChecked appends the newly checked PK_PEDIDO after the existing VALOR, which puts it at
    // index 1.
    ASSERT_EQ(escolhidas.Count(), 2);
    EXPECT_EQ(ColumnInfoAt(&escolhidas, 1)->ColumnName(), QStringLiteral("PK_PEDIDO"));
    // Taken over: the dialog no longer holds it, nor its node.
    EXPECT_EQ(dialog.fraTree->Columns()->IndexOf(ColumnInfoAt(&escolhidas, 1)), -1);
    EXPECT_EQ(NodeColumnOf(pk), nullptr);
}

} // namespace
