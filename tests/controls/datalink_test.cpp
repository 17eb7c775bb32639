/*
 * Checks how data links follow a data source over a client data set. It covers the order of the
 * notifications a link receives and the source's own callbacks. It checks what disabling the
 * source does, and how an automatic edit depends on AutoEdit, read-only links and a rights string.
 * It also covers links emptied when the data set or the source goes away, and a field link that
 * finds its field only once the set opens and keeps a refused value pending.
 */
#include "kxdatalink.h"
#include "kxdatasource.h"
#include "kxexception.h"
#include "kxfielddatalink.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Records what the data source tells a link.
class RecordingLink final : public TKxDataLink {
public:
    // Notifications are kept in arrival order. Flags print as 1 or 0.
    QStringList Events;

protected:
    void ActiveChanged() override { Events << QStringLiteral("active:%1").arg(Active()); }
    void EditingChanged() override { Events << QStringLiteral("editing:%1").arg(Editing()); }
    // A null field stands for the whole record and is logged as record.
    void RecordChanged(TKxField* field) override
    {
        Events << (field ? QStringLiteral("field:") + field->FieldName() : QStringLiteral("record"));
    }
    void UpdateData() override { Events << QStringLiteral("update"); }
};

class DataLinkTest : public ::testing::Test {
protected:
    // The fields are defined, but the set is not created. Links therefore start inactive until
    // CreateDataSet.
    void SetUp() override
    {
        data.FieldDefs() = {{QStringLiteral("ID"), ftInteger}, {QStringLiteral("NOME"), ftString, 20}};
        source.SetDataSet(&data);
    }
    // Rights are registered per data set, so the ones a test sets are cleared here.
    void TearDown() override { TKxDataSource::SetDireitos(&data, QString()); }

    TKxClientDataSet data;
    TKxDataSource source;
};

TEST_F(DataLinkTest, FollowsOpenEditAndRecord)
{
    RecordingLink link;
    link.SetDataSource(&source);
    EXPECT_FALSE(link.Active());
    data.CreateDataSet();
    EXPECT_TRUE(link.Active());
    data.Append();
    EXPECT_TRUE(link.Editing());
    data.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Ana"));
    data.Post();
    EXPECT_FALSE(link.Editing());
    data.Close();
    EXPECT_FALSE(link.Active());
    // CreateDataSet gives active then record. Append gives editing and record, and setting NOME
    // gives its field notice. Post asks the link to update its data before editing ends and the
    // record is redrawn, and Close ends it.
    const QStringList expected = {
        QStringLiteral("active:1"), QStringLiteral("record"),      QStringLiteral("editing:1"),
        QStringLiteral("record"),   QStringLiteral("field:NOME"),  QStringLiteral("update"),
        QStringLiteral("editing:0"), QStringLiteral("record"),     QStringLiteral("active:0"),
    };
    EXPECT_EQ(link.Events.join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
}

TEST_F(DataLinkTest, SourceEventsAndDisabling)
{
    QStringList events;
    source.OnStateChange = [&](TKxDataSource* s) { events << QStringLiteral("state:%1").arg(int(s->State())); };
    source.OnDataChange = [&](TKxDataSource*, TKxField* f) {
        events << (f ? QStringLiteral("data:") + f->FieldName() : QStringLiteral("data"));
    };
    data.CreateDataSet();
    data.Append();
    data.FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
    EXPECT_TRUE(events.contains(QStringLiteral("state:3")));
    EXPECT_TRUE(events.contains(QStringLiteral("data:ID")));
    // The source reports inactive while disabled, although the data set is still inserting. A link
    // attached then is inactive, and it shows editing once the source is enabled again.
    source.SetEnabled(false);
    EXPECT_EQ(source.State(), dsInactive);
    RecordingLink link;
    link.SetDataSource(&source);
    EXPECT_FALSE(link.Active());
    source.SetEnabled(true);
    EXPECT_TRUE(link.Editing());
}

TEST_F(DataLinkTest, AutomaticEditFollowsAutoEditAndRights)
{
    data.CreateDataSet();
    data.Append();
    data.Post();
    RecordingLink link;
    link.SetDataSource(&source);

    struct Case {
        bool autoEdit;
        bool readOnly;
        const char* rights;
        bool empty;
        TDataSetState after;
    };
    // Only a write-protected link, AutoEdit off, or the second right at 0 keeps an existing record
    // in browse. An empty rights string allows the edit.
    const Case cases[] = {
        {true, false, "", false, dsEdit},
        {false, false, "", false, dsBrowse},
        {true, true, "", false, dsBrowse},
        {true, false, "1111", false, dsEdit},
        {true, false, "1011", false, dsBrowse},
        {true, false, "0100", false, dsEdit},
        // An empty data set is edited by inserting: that takes the first right.
        {true, false, "0100", true, dsBrowse},
        {true, false, "1000", true, dsInsert},
    };
    for (const Case& c : cases) {
        // Each case cancels the previous edit, then leaves the set either empty or holding one
        // posted record.
        data.Cancel();
        if (c.empty)
            data.EmptyDataSet();
        else if (data.IsEmpty()) {
            data.Append();
            data.Post();
        }
        source.AutoEdit = c.autoEdit;
        link.SetReadOnly(c.readOnly);
        TKxDataSource::SetDireitos(&data, QString::fromUtf8(c.rights));
        link.Edit();
        EXPECT_EQ(data.State(), c.after) << c.rights << " autoEdit " << c.autoEdit << " readOnly " << c.readOnly;
    }
}

// Clearing the data set makes the link inactive. A source destroyed while linked leaves the link
// with no source at all.
TEST_F(DataLinkTest, DataSetGoneLeavesTheSourceEmpty)
{
    auto owned = std::make_unique<TKxClientDataSet>();
    owned->FieldDefs() = {{QStringLiteral("ID"), ftInteger}};
    owned->CreateDataSet();
    TKxDataSource other;
    other.SetDataSet(owned.get());
    RecordingLink link;
    link.SetDataSource(&other);
    EXPECT_TRUE(link.Active());
    other.SetDataSet(nullptr);
    EXPECT_FALSE(link.Active());
    {
        TKxDataSource temporary;
        link.SetDataSource(&temporary);
    }
    EXPECT_EQ(link.DataSource(), nullptr);
}

// The field is found only once the set is open, so it is null before. On Post, OnUpdateData writes
// the typed text. abc fails for the integer ID, the link stays modified and the set stays
// inserting. The next Post writes 12. An unknown field name throws as soon as it is set on an open
// set.
TEST_F(DataLinkTest, FieldLinkLooksTheFieldUpAndKeepsARefusedValuePending)
{
    QWidget control;
    TKxFieldDataLink link(&control);
    link.SetDataSource(&source);
    link.SetFieldName(QStringLiteral("ID"));
    EXPECT_EQ(link.Field(), nullptr);
    data.CreateDataSet();
    ASSERT_NE(link.Field(), nullptr);
    EXPECT_EQ(link.Field()->FieldName().toStdString(), "ID");

    QString typed = QStringLiteral("abc");
    link.OnUpdateData = [&] { link.Field()->SetAsString(typed); };
    data.Append();
    link.SetModified();
    EXPECT_THROW(data.Post(), EKxError);
    EXPECT_TRUE(link.Modified());
    EXPECT_EQ(data.State(), dsInsert);
    typed = QStringLiteral("12");
    data.Post();
    EXPECT_EQ(data.FieldByName(QStringLiteral("ID"))->AsInteger(), 12);

    TKxFieldDataLink missing(&control);
    missing.SetDataSource(&source);
    EXPECT_THROW(missing.SetFieldName(QStringLiteral("NADA")), EKxError);
}

} // namespace
