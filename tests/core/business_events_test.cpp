// Events of business objects reaching owners and children, default keys,
// field handlers and validation.
#include "business_test.h"

namespace {

// Points the shared event log at this fixture's list for the length of one test. It is cleared in
// TearDown so nothing writes into the list once the fixture is gone.
class BusinessEventsTest : public BusinessTest {
protected:
    void SetUp() override
    {
        BusinessTest::SetUp();
        g_businessEventLog = &log;
    }
    void TearDown() override { g_businessEventLog = nullptr; }

    QStringList log;
};

} // namespace

TEST_F(BusinessEventsTest, EventsReachOwnersAndChildrenInOrder)
{
    TTbPedido pedido;
    pedido.LoadByPk(1);
    // Opening: the parent's before-open reaches its child; after it opened,
    // each level opens the next, and each child reports to its owner.
    EXPECT_EQ(log, QStringList({"Pedido:4", "Item:parent 4", "Pedido:5", "Item:4", "Pedido:child Item 4",
                                "SubItem:parent 4", "Item:5", "SubItem:4", "Item:child SubItem 4", "SubItem:5",
                                "Item:child SubItem 5", "Pedido:child Item 5", "SubItem:parent 5", "Item:parent 5"}));
    log.clear();
    pedido.Itens()->Edit();
    pedido.Itens()->SetFieldAsString(TTbItem::colProduto, QStringLiteral("X"));
    // Cleared again after the edit so that only what Post fires is compared.
    log.clear();
    pedido.Post();  // commands the children to post
    // Each item's 8 and 9 reach both its owner and its sub-item, in that order.
    EXPECT_EQ(log, QStringList({"Item:8", "Pedido:child Item 8", "SubItem:parent 8", "Item:9", "Pedido:child Item 9",
                                "SubItem:parent 9"}));
    log.clear();
    pedido.Itens()->Append();
    // Only the first six entries are pinned. After them the test only needs Item:3 to be present
    // and the sub-item's "parent 14" to come after it.
    EXPECT_EQ(log.mid(0, 6), QStringList({"Item:2", "Pedido:child Item 2", "SubItem:parent 2", "Item:13",
                                          "Pedido:child Item 13", "SubItem:parent 13"}));
    EXPECT_TRUE(log.contains(QStringLiteral("Item:3")));
    EXPECT_GT(log.indexOf(QStringLiteral("SubItem:parent 14")), log.indexOf(QStringLiteral("Item:3")));
}

TEST_F(BusinessEventsTest, NoEventWhileOpeningSavingOrReacting)
{
    TTbPedido pedido;
    pedido.LoadByPk(1);
    pedido.SetFieldAsString(TTbPedido::colCliente, QStringLiteral("ANA B"));
    pedido.Post();
    log.clear();
    SaveObject(pedido);
    // Only the codes the save fires itself; the internal data set's scrolls and posts stay quiet.
    QStringList own;
    // Keeps the order's own codes and drops those it heard from its children, so only what the
    // save fires on the order itself is compared.
    for (const QString& line : std::as_const(log)) {
        if (line.startsWith(QLatin1String("Pedido:")) && !line.contains(QLatin1String("child")))
            own << line;
    }
    EXPECT_EQ(own, QStringList({"Pedido:10", "Pedido:11", "Pedido:12"}));
    // After the save the object is back to idle, not left in an editing state.
    EXPECT_EQ(pedido.State(), bsIdle);
}

TEST_F(BusinessEventsTest, DefaultKeysOfANewChildRow)
{
    TTbPedido pedido;
    pedido.LoadByPk(2);
    pedido.Itens()->Append();
    // A new item row takes the order's key (2) as its foreign key, and a generated key of its own
    // above 10000.
    EXPECT_EQ(pedido.Itens()->GetFieldAsInteger(TTbItem::colFk_TbPedido), 2);
    EXPECT_GT(pedido.Itens()->GetFieldAsLargeInt(TTbItem::colPk_TbItem), 10000);
    const qint64 first = pedido.Itens()->GetFieldAsLargeInt(TTbItem::colPk_TbItem);
    pedido.Itens()->Post();
    pedido.Itens()->Append();
    // The second appended item gets a different generated key, so keys are not reused within one
    // session.
    EXPECT_NE(pedido.Itens()->GetFieldAsLargeInt(TTbItem::colPk_TbItem), first);
    // The sub-items of a new item belong to it.
    pedido.Itens()->Post();
    pedido.Itens()->SubItens()->Append();
    // The sub-item's foreign key equals the key of the unsaved item it was appended under.
    EXPECT_EQ(pedido.Itens()->SubItens()->GetFieldAsLargeInt(TTbSubItem::colFk_TbItem),
              pedido.Itens()->GetFieldAsLargeInt(TTbItem::colPk_TbItem));
}

TEST_F(BusinessEventsTest, FieldChangeHandlersRunOnlyForTheUsersChanges)
{
    TTbPedido pedido;
    QStringList changes;
    // ID() is the upper-case column name, so the entry reads "CLIENTE=EVA". The handler's own
    // write to the number column records no entry, because no rule is set for that column.
    pedido.SetFieldChangeEvent(TTbPedido::colCliente, [&](TBusinessFieldInfo* info) {
        changes << info->ID() + QLatin1Char('=') + info->Field()->AsString();
        // A handler may set other columns.
        info->Business()->SetFieldAsInteger(TTbPedido::colNumero, 77);
    });
    pedido.SetFieldChangeEvent(TTbPedido::colPk_TbPedido, [&](TBusinessFieldInfo* info) { changes << info->ID(); });
    pedido.LoadByPk(1);
    pedido.Append();  // keys are written inside the event reaction: no handler
    EXPECT_TRUE(changes.isEmpty());
    // The user's write is the only change that reaches a handler, and it fires exactly once.
    pedido.SetFieldAsString(TTbPedido::colCliente, QStringLiteral("EVA"));
    EXPECT_EQ(changes, QStringList({"CLIENTE=EVA"}));
    EXPECT_EQ(pedido.GetFieldAsInteger(TTbPedido::colNumero), 77);
}

// The blank test by field kind.
TEST(BusinessBlankTest, IsBlankOrZeroByFieldKind)
{
    struct Case {
        TFieldType type;
        QVariant value;
        bool blank;
    };
    // Negative numbers count as blank just as zero does, and so do a string of spaces and a
    // midnight time. A false boolean and a set date are not blank.
    const Case cases[] = {
        {ftString, QVariant(), true},
        {ftString, QStringLiteral("   "), true},
        {ftString, QStringLiteral(" a "), false},
        {ftMemo, QStringLiteral(""), true},
        {ftInteger, 0, true},
        {ftInteger, -1, true},
        {ftInteger, 1, false},
        {ftSmallint, 2, false},
        {ftLargeint, qlonglong(-5), true},
        {ftFloat, 0.0, true},
        {ftFloat, 0.001, false},
        {ftBCD, QVariant::fromValue(TKxDecimal(0, 2)), true},
        {ftBCD, QVariant::fromValue(TKxDecimal(-1, 2)), true},
        {ftBCD, QVariant::fromValue(TKxDecimal(1, 2)), false},
        {ftCurrency, QVariant::fromValue(TKxDecimal(5, 4)), false},
        {ftTime, QTime(0, 0), true},
        {ftTime, QTime(0, 0, 1), false},
        {ftDate, QDate(2024, 1, 1), false},
        {ftDate, QVariant(), true},
        {ftTimeStamp, QVariant::fromValue(TKxTimeStamp(QDate(2024, 1, 1), 0)), false},
        {ftBoolean, false, false},
        {ftBlob, QVariant(), true},
        {ftBlob, QByteArray("x"), false},
    };
    // Each case builds a fresh one-field data set so the field type can differ per case. Size is
    // 10 for strings and 2 for BCD; every other type uses 0.
    for (const Case& c : cases) {
        TKxClientDataSet dataSet;
        TKxFieldDef def;
        def.Name = QStringLiteral("CAMPO");
        def.DataType = c.type;
        def.Size = c.type == ftString ? 10 : c.type == ftBCD ? 2 : 0;
        dataSet.FieldDefs().append(def);
        dataSet.CreateDataSet();
        dataSet.Append();
        // A null case leaves the appended field unset, so it stays null.
        if (!c.value.isNull())
            dataSet.Fields(0)->SetValue(c.value);
        EXPECT_EQ(TBusiness::IsBlankOrZero(dataSet.Fields(0)), c.blank)
            << FieldTypeName(c.type) << " " << c.value.toString().toStdString();
    }
}

TEST_F(BusinessEventsTest, RequiredColumnsAndValidateHandlers)
{
    TTbPedido pedido;
    int calls = 0;
    // Rejects numbers above 100 by adding its own message for the column and returning false.
    pedido.SetFieldValidateEvent(TTbPedido::colNumero, [&](TBusinessFieldInfo* info) {
        ++calls;
        if (info->Field()->AsInteger() > 100) {
            info->Business()->AddValidationMessage(info->ColumnIndex, QStringLiteral("-Número acima do limite."));
            return false;
        }
        return true;
    });
    pedido.SetRequired(TTbPedido::colNumero);  // keeps the handler: one entry per column
    pedido.SetRequired(TTbPedido::colCliente);
    // The two SetRequired calls leave two entries, one per column, so FieldInfos counts columns
    // rather than rules.
    EXPECT_EQ(pedido.FieldInfos()->Count(), 2);
    pedido.LoadByPk(1);

    // -1 counts as blank, so the number fails as required before its handler is ever asked.
    pedido.SetFieldAsInteger(TTbPedido::colNumero, -1);
    pedido.SetFieldAsString(TTbPedido::colCliente, QStringLiteral("  "));
    const QString message = MessageOf([&] { pedido.Post(); });
    EXPECT_EQ(message, QStringLiteral("Número - -Valor para o campo não pode estar em branco ou zerado!\r\n"
                                      "Cliente - -Valor para o campo não pode estar em branco ou zerado!\r\n"));
    EXPECT_EQ(calls, 0);  // blank: only the required message
    // A failed Post leaves the object editing. Its messages keep column order and are errors, not
    // warnings.
    EXPECT_TRUE(pedido.IsEditing());
    ASSERT_EQ(pedido.ValidationMessages()->Count(), 2);
    EXPECT_EQ(pedido.ValidationMessages()->Item(0)->FieldName(), QStringLiteral("NUMERO"));
    EXPECT_FALSE(pedido.ValidationMessages()->Item(0)->IsWarning);

    // With both columns filled, the handler now runs once and its own message replaces the
    // required ones.
    pedido.SetFieldAsInteger(TTbPedido::colNumero, 500);
    pedido.SetFieldAsString(TTbPedido::colCliente, QStringLiteral("ANA"));
    EXPECT_EQ(MessageOf([&] { pedido.Post(); }), QStringLiteral("Número - -Número acima do limite.\r\n"));
    EXPECT_EQ(calls, 1);

    pedido.SetFieldAsInteger(TTbPedido::colNumero, 50);
    // 50 passes both the required check and the handler, so Post ends the edit and the object is
    // valid.
    EXPECT_NO_THROW(pedido.Post());
    EXPECT_FALSE(pedido.IsEditing());
    EXPECT_TRUE(pedido.IsValid());
}

TEST_F(BusinessEventsTest, ValidationErrorHandlerAbortsThePostSilently)
{
    TTbPedido pedido;
    pedido.SetRequired(TTbPedido::colCliente);
    TBusiness* reported = nullptr;
    QString text;
    // With this handler set, Post throws EKxAbort instead of a message error. The handler receives
    // the object and can read the joined messages before the abort.
    pedido.OnValidationError = [&](TBusiness* business) {
        reported = business;
        text = business->ValidationMessages()->GetText();
    };
    pedido.LoadByPk(1);
    pedido.SetFieldNull(TTbPedido::colCliente);
    EXPECT_THROW(pedido.Post(), EKxAbort);
    EXPECT_EQ(reported, &pedido);
    EXPECT_EQ(text, QStringLiteral("Cliente - -Valor para o campo não pode estar em branco ou zerado!\r\n"));
    // The aborted Post still leaves the row in editing state, so the user can correct it.
    EXPECT_TRUE(pedido.IsEditing());
}

TEST_F(BusinessEventsTest, UniqueKeyCheckedAgainstTheDatabase)
{
    TTbPedido pedido;
    // The unique check queries the database for other rows with the same code.
    pedido.SetUniqueFields({TTbPedido::colCodigo}, QStringLiteral("-Código já cadastrado."));
    pedido.LoadByPk(1);
    // The row itself holds the same code: no conflict.
    pedido.SetFieldAsString(TTbPedido::colCliente, QStringLiteral("ANA C"));
    // The row's own stored code does not count as a conflict with itself.
    EXPECT_NO_THROW(pedido.Post());
    pedido.SetFieldAsString(TTbPedido::colCodigo, QStringLiteral("P-2"));
    EXPECT_EQ(MessageOf([&] { pedido.Post(); }), QStringLiteral("Código - -Código já cadastrado.\r\n"));
    pedido.SetFieldAsString(TTbPedido::colCodigo, QStringLiteral("P-2' OR '1'='1"));
    EXPECT_NO_THROW(pedido.Post());  // the value is bound, never pasted

    TTbItem item;
    item.SetUniqueFields({TTbItem::colQtd}, QStringLiteral("-Quantidade repetida."));
    item.LoadByPk(11);
    item.SetFieldAsFloat(TTbItem::colQtd, 5);  // item 12 has 5
    // Setting 5 matches the quantity stored in item 12, so the check also compares numeric
    // columns.
    EXPECT_EQ(MessageOf([&] { item.Post(); }), QStringLiteral("Qtd. - -Quantidade repetida.\r\n"));
    item.SetFieldAsFloat(TTbItem::colQtd, 5.5);
    EXPECT_NO_THROW(item.Post());
}

TEST_F(BusinessEventsTest, UniqueKeyOfAChildCheckedAgainstAllItsRows)
{
    TTbPedido pedido;
    TTbSubItem* sub = pedido.Itens()->SubItens();
    // The unique rule is set on the grandchild before the load and applies to all its rows, not
    // only those of the current item.
    sub->SetUniqueFields({TTbSubItem::colDescricao}, QStringLiteral("-Descrição repetida."));
    pedido.LoadByPk(1);
    // Item 12 (first by order) has "HB"; "AZUL" belongs to item 11, also held.
    ASSERT_EQ(pedido.Itens()->GetFieldAsInteger(TTbItem::colPk_TbItem), 12);
    sub->Append();
    sub->SetFieldAsString(TTbSubItem::colDescricao, QStringLiteral("AZUL"));
    // "AZUL" sits under item 11, outside the shown range of item 12, yet it is still found as a
    // duplicate.
    EXPECT_EQ(MessageOf([&] { sub->Post(); }), QStringLiteral("Descrição - -Descrição repetida.\r\n"));
    EXPECT_EQ(sub->RecordCount(), 2);  // the range of item 12 is back, the new row in it
    sub->SetFieldAsString(TTbSubItem::colDescricao, QStringLiteral("VERDE"));
    EXPECT_NO_THROW(sub->Post());
    // A second new row against the first new one.
    sub->Append();
    sub->SetFieldAsString(TTbSubItem::colDescricao, QStringLiteral("VERDE"));
    EXPECT_EQ(MessageOf([&] { pedido.Post(); }), QStringLiteral("Descrição - -Descrição repetida.\r\n"));
    sub->Cancel();
    // Editing a row without changing its description passes.
    sub->First();
    // Editing a row without changing its description passes, because the row is not compared with
    // itself.
    sub->Edit();
    EXPECT_NO_THROW(sub->Post());
}

TEST_F(BusinessEventsTest, ValidationSwitchBelongsToTheOutermostObject)
{
    TTbPedido pedido;
    TTbSubItem* sub = pedido.Itens()->SubItens();
    EXPECT_FALSE(pedido.ValidationDisabled());
    // Disabling validation on the grandchild switches it off for the whole tree. Each level reads
    // the outermost object's setting.
    sub->DisableValidation();
    EXPECT_TRUE(pedido.ValidationDisabled());
    EXPECT_TRUE(pedido.Itens()->ValidationDisabled());
    EXPECT_TRUE(sub->ValidationDisabled());
    // Enabling on the outermost object turns it back on for the grandchild as well.
    pedido.EnableValidation();
    EXPECT_FALSE(sub->ValidationDisabled());
}

TEST_F(BusinessEventsTest, AChildsFailedValidationStopsTheParentsPost)
{
    TTbPedido pedido;
    pedido.Itens()->SetRequired(TTbItem::colProduto);
    pedido.LoadByPk(1);
    pedido.SetFieldAsString(TTbPedido::colCliente, QStringLiteral("ANA D"));
    pedido.Itens()->Append();
    // The new item's blank product fails the item's required rule, and that stops the order's
    // Post.
    EXPECT_EQ(MessageOf([&] { pedido.Post(); }),
              QStringLiteral("Produto - -Valor para o campo não pode estar em branco ou zerado!\r\n"));
    EXPECT_TRUE(pedido.IsEditing());
    // Both the order and the item remain editing after the failure.
    EXPECT_TRUE(pedido.Itens()->IsEditing());
}

// A child is not restricted again to the parent row it already shows while it
// has no rows there; it must still show what is added, and a child with rows
// still goes back to its first one when the parent lands on the same row.
TEST_F(BusinessEventsTest, ChildFollowsTheParentsRowWhenItLandsThereAgain)
{
    TTbPedido pedido;
    pedido.LoadByPk(2);
    TTbItem* itens = pedido.Itens();
    TTbSubItem* sub = itens->SubItens();
    ASSERT_EQ(itens->GetFieldAsInteger(TTbItem::colPk_TbItem), 21);
    // Item 21 of order 2 has no sub-items. Moving First lands on the same row and leaves the child
    // empty.
    EXPECT_TRUE(sub->IsEmpty());
    itens->First();
    EXPECT_TRUE(sub->IsEmpty());
    sub->Append();
    sub->SetFieldAsString(TTbSubItem::colDescricao, QStringLiteral("A4"));
    sub->Post();
    // Landing on item 21 again must now show the sub-item just added, with foreign key 21.
    itens->First();
    ASSERT_EQ(sub->RecordCount(), 1);
    EXPECT_EQ(sub->GetFieldAsInteger(TTbSubItem::colFk_TbItem), 21);

    pedido.LoadByPk(1);
    ASSERT_TRUE(itens->LocatePK(11));
    ASSERT_EQ(sub->RecordCount(), 2);
    // Item 11 has two sub-items. Next moves to the second so the following relocate can be seen to
    // reset it.
    sub->Next();
    const int segundo = sub->GetFieldAsInteger(TTbSubItem::colPk_TbSubItem);
    // Locating the same item again puts the child back on its first row.
    ASSERT_TRUE(itens->LocatePK(11));
    EXPECT_NE(sub->GetFieldAsInteger(TTbSubItem::colPk_TbSubItem), segundo);
    // Item 12 shows only its single sub-item, 121.
    ASSERT_TRUE(itens->LocatePK(12));
    ASSERT_EQ(sub->RecordCount(), 1);
    EXPECT_EQ(sub->GetFieldAsInteger(TTbSubItem::colPk_TbSubItem), 121);
}

// The rule a column's change finds is looked up again whenever the rules
// change: one added after changes were seen, one given another handler, one removed.
TEST_F(BusinessEventsTest, FieldChangeRulesFollowTheirList)
{
    TTbPedido pedido;
    QStringList changes;
    pedido.SetFieldChangeEvent(TTbPedido::colNumero, [&](TBusinessFieldInfo*) { changes << QStringLiteral("numero"); });
    pedido.LoadByPk(1);
    // This change to the client column finds no rule yet and records nothing.
    pedido.SetFieldAsString(TTbPedido::colCliente, QStringLiteral("A"));
    pedido.SetFieldAsInteger(TTbPedido::colNumero, 1);
    EXPECT_EQ(changes, QStringList({"numero"}));

    pedido.SetFieldChangeEvent(TTbPedido::colCliente, [&](TBusinessFieldInfo*) { changes << QStringLiteral("cliente"); });
    pedido.SetFieldAsString(TTbPedido::colCliente, QStringLiteral("B"));
    // Replacing the handler means the next change runs only the new handler.
    pedido.SetFieldChangeEvent(TTbPedido::colCliente, [&](TBusinessFieldInfo*) { changes << QStringLiteral("cliente 2"); });
    pedido.SetFieldAsString(TTbPedido::colCliente, QStringLiteral("C"));
    EXPECT_EQ(changes, QStringList({"numero", "cliente", "cliente 2"}));

    TBusinessFieldInfo* cliente = pedido.FieldInfos()->Find(QStringLiteral("CLIENTE"));
    ASSERT_NE(cliente, nullptr);
    // After the client's rule is removed, its changes are silent while the number's rule still
    // fires.
    pedido.FieldInfos()->Remove(cliente);
    pedido.SetFieldAsString(TTbPedido::colCliente, QStringLiteral("D"));
    pedido.SetFieldAsInteger(TTbPedido::colNumero, 2);
    EXPECT_EQ(changes, QStringList({"numero", "cliente", "cliente 2", "numero"}));
    // A new load keeps the rules.
    pedido.Cancel();
    pedido.LoadByPk(2);
    pedido.SetFieldAsInteger(TTbPedido::colNumero, 3);
    EXPECT_EQ(changes.size(), 5);
}

// Children that only follow the scroll are not told the rest; one with an ear
// of its own hears every event, however late it joined.
TEST_F(BusinessEventsTest, ParentEventsReachChildrenThatHearThemWhenTheyJoin)
{
    TTbUf uf;
    // With no children, the object's own event writes nothing to the log.
    uf.FireEvent(beAfterPost);
    EXPECT_TRUE(log.isEmpty());
    // A child added through AddChild hears the parent's event even though it joined after the
    // object was built.
    uf.AddChild<TTbSubItem>(QStringLiteral("ouvinte"));
    uf.FireEvent(beAfterPost);
    EXPECT_EQ(log, QStringList({QStringLiteral("SubItem:parent %1").arg(beAfterPost)}));
    log.clear();
    (new TTbSubItem(&uf))->SetIsChild(true);
    uf.FireEvent(beAfterEdit);
    EXPECT_EQ(log, QStringList({QStringLiteral("SubItem:parent %1").arg(beAfterEdit),
                                QStringLiteral("SubItem:parent %1").arg(beAfterEdit)}));
}
