/*
 * Tests TKxDataPacket, which moves a TKxClientDataSet to and from XML DATAPACKET text or files.
 * Loading turns each FIELD's fieldtype, WIDTH, DECIMALS and SUBTYPE into field definitions, then
 * fills the rows from ROW attributes, where a missing attribute is a null. Saving writes the
 * current layout and rows, and the result must load back the same. The tests also cover rows
 * tagged with RowState, string widths that must grow to fit their values, and packets refused with
 * EKxError.
 */
#include "kxdatapacket.h"

#include "kxclientdataset.h"
#include "kxexception.h"
#include "kxvalues.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A field definition of an in-memory table.
TKxFieldDef MemDef(const QString& name, TFieldType type, int size = 0)
{
    TKxFieldDef def;
    def.Name = name;
    def.DataType = type;
    def.Size = size;
    return def;
}

// Holds one field of each type the reader maps. Row 1 fills every field, using XML entities for
// the apostrophe-and-ampersand name and for the CR LF in OBS. Row 2 leaves most attributes out so
// they read as null, and sets NOME to an empty value so it reads as empty text.
const char* const kPacket = R"(<?xml version="1.0" standalone="yes"?>
<DATAPACKET Version="2.0">
<METADATA>
<FIELDS>
<FIELD attrname="CODIGO" fieldtype="i4" required="true"/>
<FIELD attrname="PEQUENO" fieldtype="i2"/>
<FIELD attrname="GRANDE" fieldtype="i8"/>
<FIELD attrname="NOME" fieldtype="string" WIDTH="20"/>
<FIELD attrname="PRECO" fieldtype="fixed" DECIMALS="2" WIDTH="15"/>
<FIELD attrname="PESO" fieldtype="r8"/>
<FIELD attrname="EMISSAO" fieldtype="date"/>
<FIELD attrname="ALTERADO" fieldtype="dateTime"/>
<FIELD attrname="ATIVO" fieldtype="boolean"/>
<FIELD attrname="OBS" fieldtype="bin.hex" SUBTYPE="Text" WIDTH="1"/>
</FIELDS>
<PARAMS LCID="1046"/>
</METADATA>
<ROWDATA>
<ROW CODIGO="1" PEQUENO="-3" GRANDE="9000000000" NOME="O'Brien &amp; Cia" PRECO="1234.56" PESO="0.125" EMISSAO="20240131" ALTERADO="20240131T10:30:15250" ATIVO="TRUE" OBS="linha 1&#13;&#10;linha 2"/>
<ROW CODIGO="2" NOME="" ATIVO="FALSE"/>
</ROWDATA>
</DATAPACKET>
)";

TEST(DataPacket, ReadsFieldsAndRows)
{
    TKxClientDataSet data;
    // Loading opens the data set, so Active is true and the rows count as loaded rather than
    // pending, which is why ChangeCount is 0.
    TKxDataPacket::LoadFromText(&data, QString::fromUtf8(kPacket));
    ASSERT_TRUE(data.Active());
    ASSERT_EQ(data.FieldCount(), 10);
    EXPECT_EQ(data.RecordCount(), 2);
    EXPECT_EQ(data.ChangeCount(), 0);

    struct Def {
        const char* name;
        TFieldType type;
        int size;
    };
    // For NOME the size is the WIDTH. For the fixed PRECO the size is DECIMALS (2), and WIDTH (15)
    // goes to Precision, which is checked below. A size of 0 means the size is not checked.
    const Def defs[] = {
        {"CODIGO", ftInteger, 0}, {"PEQUENO", ftSmallint, 0}, {"GRANDE", ftLargeint, 0},
        {"NOME", ftString, 20},   {"PRECO", ftBCD, 2},        {"PESO", ftFloat, 0},
        {"EMISSAO", ftDate, 0},   {"ALTERADO", ftTimeStamp, 0}, {"ATIVO", ftBoolean, 0},
        {"OBS", ftMemo, 0},
    };
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(data.Fields(i)->FieldName(), QString::fromLatin1(defs[i].name));
        EXPECT_EQ(data.Fields(i)->DataType(), defs[i].type) << defs[i].name;
        if (defs[i].size) {
            EXPECT_EQ(data.Fields(i)->Size(), defs[i].size) << defs[i].name;
        }
    }
    EXPECT_EQ(data.Fields(4)->Precision(), 15);
    EXPECT_TRUE(data.FieldByName(QStringLiteral("CODIGO"))->Required);

    data.First();
    EXPECT_EQ(data.FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 1);
    EXPECT_EQ(data.FieldByName(QStringLiteral("PEQUENO"))->AsInteger(), -3);
    EXPECT_EQ(data.FieldByName(QStringLiteral("GRANDE"))->AsLargeInt(), 9000000000LL);
    EXPECT_EQ(data.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("O'Brien & Cia"));
    // "1234.56" read into a decimal of scale 2 gives the unscaled units 123456.
    EXPECT_EQ(data.FieldByName(QStringLiteral("PRECO"))->AsBCD(), TKxDecimal(123456, 2));
    EXPECT_DOUBLE_EQ(data.FieldByName(QStringLiteral("PESO"))->AsFloat(), 0.125);
    EXPECT_EQ(data.FieldByName(QStringLiteral("EMISSAO"))->AsDate(), QDate(2024, 1, 31));
    // "10:30:15250" is 10:30:15 plus 250 ms. The expected value counts the time of day in
    // ten-thousandths of a second: (10*3600 + 30*60 + 15) * 10000 = 378150000, and the 250 ms add
    // 2500.
    EXPECT_EQ(data.FieldByName(QStringLiteral("ALTERADO"))->AsTimeStamp(),
              TKxTimeStamp(QDate(2024, 1, 31), (10 * 3600 + 30 * 60 + 15) * 10000LL + 2500));
    EXPECT_TRUE(data.FieldByName(QStringLiteral("ATIVO"))->AsBoolean());
    // The &#13;&#10; entities in the attribute become a real CR LF in the memo text.
    EXPECT_EQ(data.FieldByName(QStringLiteral("OBS"))->AsString(), QStringLiteral("linha 1\r\nlinha 2"));

    data.Next();
    EXPECT_EQ(data.FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 2);
    // An attribute left out is a null; an empty one is an empty text.
    EXPECT_TRUE(data.FieldByName(QStringLiteral("PRECO"))->IsNull());
    EXPECT_TRUE(data.FieldByName(QStringLiteral("EMISSAO"))->IsNull());
    EXPECT_FALSE(data.FieldByName(QStringLiteral("NOME"))->IsNull());
    // ATIVO="FALSE" is read as false, not as a null or as true.
    EXPECT_FALSE(data.FieldByName(QStringLiteral("ATIVO"))->AsBoolean());
}

TEST(DataPacket, WrittenPacketReadsBackTheSame)
{
    TKxClientDataSet source;
    TKxDataPacket::LoadFromText(&source, QString::fromUtf8(kPacket));
    // Moving to the last row before saving checks that SaveToText walks the rows without leaving
    // the cursor moved.
    source.Last();
    const QString text = TKxDataPacket::SaveToText(&source);
    EXPECT_EQ(source.RecNo(), 2);  // the current row stays
    // The written header must carry the same version the reader accepted above.
    EXPECT_TRUE(text.contains(QStringLiteral("<DATAPACKET Version=\"2.0\">"))) << text.toStdString();

    TKxClientDataSet copy;
    TKxDataPacket::LoadFromText(&copy, text);
    ASSERT_EQ(copy.FieldCount(), source.FieldCount());
    ASSERT_EQ(copy.RecordCount(), source.RecordCount());
    for (int i = 0; i < source.FieldCount(); ++i) {
        EXPECT_EQ(copy.Fields(i)->DataType(), source.Fields(i)->DataType()) << i;
        EXPECT_EQ(copy.Fields(i)->Size(), source.Fields(i)->Size()) << i;
    }
    // Both data sets are walked in step. Nullness and text are compared for every field, so row
    // 2's nulls and its empty NOME must both survive the round trip.
    for (source.First(), copy.First(); !source.Eof(); source.Next(), copy.Next()) {
        for (int i = 0; i < source.FieldCount(); ++i) {
            EXPECT_EQ(copy.Fields(i)->IsNull(), source.Fields(i)->IsNull()) << i;
            EXPECT_EQ(copy.Fields(i)->AsString(), source.Fields(i)->AsString()) << i;
        }
    }
}

TEST(DataPacket, FileRoundTripKeepsAccents)
{
    // The directory and the file written into it go away when dir is destroyed.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TKxClientDataSet data;
    data.FieldDefs().append(MemDef(QStringLiteral("DESCRICAO"), ftString, 30));
    // A currency field whose definition has size 4.
    data.FieldDefs().append(MemDef(QStringLiteral("VALOR"), ftCurrency, 4));
    data.CreateDataSet();
    data.Append();
    // Accented letters and double quotes must survive both the file encoding and the attribute
    // escaping.
    data.FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("Ação \"especial\""));
    data.FieldByName(QStringLiteral("VALOR"))->SetAsCurrency(125000);
    data.Post();

    const QString path = dir.filePath(QStringLiteral("dados.xml"));
    TKxDataPacket::SaveToFile(&data, path);
    TKxClientDataSet copy;
    TKxDataPacket::LoadFromFile(&copy, path);
    ASSERT_EQ(copy.RecordCount(), 1);
    EXPECT_EQ(copy.FieldByName(QStringLiteral("DESCRICAO"))->AsString(), QStringLiteral("Ação \"especial\""));
    EXPECT_EQ(copy.FieldByName(QStringLiteral("VALOR"))->DataType(), ftCurrency);
    EXPECT_EQ(copy.FieldByName(QStringLiteral("VALOR"))->AsCurrency(), 125000);
}

TEST(DataPacket, DeletedAndChangedRowsOfALoggedPacket)
{
    // Row 1 has no RowState and is kept as is. The row with RowState 2 does not appear in the
    // result. The row with RowState 8 carries no ID but gives the values shown for the row just
    // before it (ID 3). The row with RowState 4 is kept.
    const QString packet = QStringLiteral(
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"ID\" fieldtype=\"i4\"/><FIELD attrname=\"NOME\" fieldtype=\"string\" WIDTH=\"10\"/>"
        "</FIELDS><PARAMS/></METADATA><ROWDATA>"
        "<ROW ID=\"1\" NOME=\"um\"/>"
        "<ROW RowState=\"2\" ID=\"2\" NOME=\"dois\"/>"
        "<ROW RowState=\"1\" ID=\"3\" NOME=\"tres\"/><ROW RowState=\"8\" NOME=\"TRES\"/>"
        "<ROW RowState=\"4\" ID=\"4\" NOME=\"quatro\"/>"
        "</ROWDATA></DATAPACKET>");
    TKxClientDataSet data;
    TKxDataPacket::LoadFromText(&data, packet);
    QStringList seen;
    for (data.First(); !data.Eof(); data.Next())
        seen << data.Fields(0)->AsString() + QLatin1Char('=') + data.Fields(1)->AsString();
    // Traced from the packet: 1=um stays, 2 is gone, 3 shows the later NOME TRES, and 4=quatro
    // stays.
    EXPECT_EQ(seen, QStringList({QStringLiteral("1=um"), QStringLiteral("3=TRES"), QStringLiteral("4=quatro")}));
}

// A string field without a size used to be written with width 1, and its own
// packet was then refused on reading.
TEST(DataPacket, StringFieldWithoutSizeReadsBack)
{
    // 300 characters, longer than the 255 written for CURTO.
    const QString longo = QString(300, u'x');
    TKxClientDataSet data;
    data.FieldDefs().append(MemDef(QStringLiteral("LIVRE"), ftString));
    data.FieldDefs().append(MemDef(QStringLiteral("CURTO"), ftString));
    data.CreateDataSet();
    // An invalid QVariant means the field is never set, which leaves a null. The empty string in
    // row 2 is a set, non-null empty value.
    const QVariant values[][2] = {
        {QStringLiteral("texto de tamanho qualquer"), QVariant()},
        {longo, QStringLiteral("")},
        {QVariant(), QStringLiteral("a")},
    };
    for (const auto& row : values) {
        data.Append();
        for (int i = 0; i < 2; ++i) {
            if (row[i].isValid())
                data.Fields(i)->SetValue(row[i]);
        }
        data.Post();
    }
    // Leaves the cursor on row 2 so the check after saving can tell that it stayed there.
    data.SetRecNo(2);

    const QString text = TKxDataPacket::SaveToText(&data);
    EXPECT_EQ(data.RecNo(), 2);
    // LIVRE has no size, so its written WIDTH is its longest value, 300.
    EXPECT_TRUE(text.contains(QStringLiteral("attrname=\"LIVRE\" fieldtype=\"string\" WIDTH=\"300\""))) << text.toStdString();
    // CURTO's longest value has one character, yet its WIDTH is 255. So a size-less string is
    // written at least 255 wide.
    EXPECT_TRUE(text.contains(QStringLiteral("attrname=\"CURTO\" fieldtype=\"string\" WIDTH=\"255\""))) << text.toStdString();

    TKxClientDataSet copy;
    ASSERT_NO_THROW(TKxDataPacket::LoadFromText(&copy, text));
    ASSERT_EQ(copy.RecordCount(), 3);
    int row = 0;
    for (copy.First(); !copy.Eof(); copy.Next(), ++row) {
        for (int i = 0; i < 2; ++i) {
            // The null cells and the empty-string cell must come back unchanged, so the copy keeps
            // null apart from empty.
            EXPECT_EQ(copy.Fields(i)->IsNull(), !values[row][i].isValid()) << row << "," << i;
            EXPECT_EQ(copy.Fields(i)->AsString(), values[row][i].toString()) << row << "," << i;
        }
    }
    // Written again, the packet is the same.
    EXPECT_EQ(TKxDataPacket::SaveToText(&copy), text);
}

// Packets written that way before, or by another program, still open: the
// declared width grows to fit the values the packet holds.
TEST(DataPacket, WidthNarrowerThanItsValuesGrowsToFitThem)
{
    TKxClientDataSet data;
    // The declared widths 1 and 2 are narrower than or equal to the values these rows hold.
    TKxDataPacket::LoadFromText(&data, QStringLiteral(
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"NOME\" fieldtype=\"string\" WIDTH=\"1\"/>"
        "<FIELD attrname=\"UF\" fieldtype=\"string\" WIDTH=\"2\"/>"
        "</FIELDS><PARAMS/></METADATA><ROWDATA>"
        "<ROW NOME=\"Maria\" UF=\"SP\"/><ROW NOME=\"Ana Paula\"/>"
        "</ROWDATA></DATAPACKET>"));
    // NOME grows from 1 to 9, the length of "Ana Paula", its longest value. UF keeps 2 because
    // "SP" fits.
    EXPECT_EQ(data.FieldByName(QStringLiteral("NOME"))->Size(), 9);
    EXPECT_EQ(data.FieldByName(QStringLiteral("UF"))->Size(), 2);
    data.Last();
    EXPECT_EQ(data.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Ana Paula"));
}

TEST(DataPacket, RefusesWhatItCannotRead)
{
    // Each text must be refused: not well-formed XML, a root that is not DATAPACKET, no fields,
    // the unsupported fieldtype "nested", "abc" in an i4 field, a date with month 13, and a row
    // attribute Y that names no declared field.
    const char* const bad[] = {
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>",  // not well-formed
        "<OUTRO/>",
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS/></METADATA></DATAPACKET>",
        "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"X\" fieldtype=\"nested\"/></FIELDS></METADATA></DATAPACKET>",
        "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"X\" fieldtype=\"i4\"/></FIELDS></METADATA>"
        "<ROWDATA><ROW X=\"abc\"/></ROWDATA></DATAPACKET>",
        "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"X\" fieldtype=\"date\"/></FIELDS></METADATA>"
        "<ROWDATA><ROW X=\"20241332\"/></ROWDATA></DATAPACKET>",
        "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"X\" fieldtype=\"i4\"/></FIELDS></METADATA>"
        "<ROWDATA><ROW Y=\"1\"/></ROWDATA></DATAPACKET>",
    };
    for (const char* text : bad) {
        TKxClientDataSet data;
        EXPECT_THROW(TKxDataPacket::LoadFromText(&data, QString::fromUtf8(text)), EKxError) << text;
    }
    TKxClientDataSet data;
    // A path that cannot be opened raises the same EKxError as a bad packet.
    EXPECT_THROW(TKxDataPacket::LoadFromFile(&data, QStringLiteral("/nao/existe/dados.xml")), EKxError);
}

} // namespace
