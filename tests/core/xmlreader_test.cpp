/*
 * Exercises the XML property tree: TGRXMLReader parses text into TGRXMLProp nodes held in
 * TGRXMLPropList lists and writes the tree back, with ROOT as the top property under the reader's
 * PropList. The fixture turns its reader on in SetUp, because an inactive reader keeps the text
 * without building a tree. The groups cover the exact text form, the document identity taken from
 * XML_ID, dotted-path lookup and creation, typed value conversion, the active and inactive life
 * cycle with its load events, limits on nesting and size, and who frees a node once the reader is
 * gone.
 */
#include "grxmlprop.h"
#include "grxmlproplist.h"
#include "grxmlreader.h"
#include "kxexception.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A text as the reader writes it: two-space indentation, ValueType before
// Value, no attributes on ROOT nor on "None" properties.
const QString kCanonicalText = QStringLiteral(
    "<ROOT>\n"
    "  <XML_ID ValueType=\"String\" Value=\"{6F9619FF-8B86-D011-B42D-00C04FC964FF}\"/>\n"
    "  <SAIDAS>\n"
    "    <EXECUTADO ValueType=\"Boolean\" Value=\"-1\"/>\n"
    "    <TOTAL ValueType=\"Float\" Value=\"1234,56\"/>\n"
    "    <QTD ValueType=\"Integer\" Value=\"42\"/>\n"
    "    <COR ValueType=\"Color\" Value=\"clRed\"/>\n"
    "    <OBS ValueType=\"String\" Value=\"a &lt; b &amp; &quot;c&quot;&#10;linha 2&#9;ação\"/>\n"
    "    <TIPO_PROPRIO ValueType=\"Memo\" Value=\"texto\"/>\n"
    "    <VAZIO ValueType=\"String\" Value=\"\"/>\n"
    "  </SAIDAS>\n"
    "  <Definicoes>\n"
    "    <Inclusao ValueType=\"String\" Value=\"Sim\"/>\n"
    "  </Definicoes>\n"
    "  <SEM_VALOR/>\n"
    "</ROOT>\n");

// Comparing as std::string lets a failure show both texts as plain strings.
std::string Std(const QString& text)
{
    return text.toStdString();
}

class GrXmlReader : public ::testing::Test {
protected:
    void SetUp() override { m_reader.SetActive(true); }

    // Replaces the whole document and returns ROOT, which GetRoot makes when the tree is empty.
    TGRXMLProp* Load(const QString& text)
    {
        m_reader.SetXMLText(text);
        return m_reader.GetRoot();
    }

    TGRXMLReader m_reader;
};

// ---- text form ----

TEST_F(GrXmlReader, RoundTripOfItsOwnTextIsByteIdentical)
{
    // The reader's own output must match its input byte for byte.
    Load(kCanonicalText);
    EXPECT_EQ(Std(m_reader.GetXMLText()), Std(kCanonicalText));

    // A second reader fed that output proves the output is itself in canonical form.
    TGRXMLReader other;
    other.SetActive(true);
    other.SetXMLText(m_reader.GetXMLText());
    EXPECT_EQ(Std(other.GetXMLText()), Std(kCanonicalText));
}

TEST_F(GrXmlReader, ReadsTheValuesOfEveryType)
{
    Load(kCanonicalText);
    // Boolean -1 reads as true, the Float text uses a decimal comma, and clRed gives 0x0000FF. The
    // escapes in OBS (&lt;, &amp;, &quot;, &#10;, &#9;) come back as the plain characters.
    EXPECT_EQ(m_reader.FindProp(QStringLiteral("SAIDAS.EXECUTADO"))->GetValue(), QVariant(true));
    EXPECT_EQ(m_reader.FindProp(QStringLiteral("SAIDAS.TOTAL"))->GetTypedValue(QStringLiteral("Float")).toDouble(), 1234.56);
    EXPECT_EQ(m_reader.FindProp(QStringLiteral("SAIDAS.QTD"))->GetTypedValue(QStringLiteral("Integer")).toLongLong(), 42);
    EXPECT_EQ(m_reader.FindProp(QStringLiteral("SAIDAS.COR"))->GetValue().toInt(), 0x0000FF);
    EXPECT_EQ(m_reader.FindProp(QStringLiteral("SAIDAS.OBS"))->Value(), QStringLiteral("a < b & \"c\"\nlinha 2\tação"));
    // Memo is not converted, so GetValue returns its text unchanged.
    TGRXMLProp* own = m_reader.FindProp(QStringLiteral("SAIDAS.TIPO_PROPRIO"));
    EXPECT_EQ(own->ValueType(), QStringLiteral("Memo"));
    EXPECT_EQ(own->GetValue().toString(), QStringLiteral("texto"));
    EXPECT_EQ(m_reader.FindProp(QStringLiteral("SEM_VALOR"))->ValueType(), QStringLiteral("None"));
    // The value of XML_ID becomes the document's identity.
    EXPECT_EQ(m_reader.XMLGUID(), QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"));
}

TEST_F(GrXmlReader, UnchangedTreeGivesUnchangedText)
{
    // The properties are made out of order: B.Y, then A, then B.X. The text below keeps the order
    // of creation among siblings (B before A, Y before X) rather than sorting them. false is
    // written as 0, and 0.1 as 0,1.
    m_reader.ForceProp(QStringLiteral("B.Y"))->SetTypedValue(QStringLiteral("Integer"), 2);
    m_reader.ForceProp(QStringLiteral("A"))->SetTypedValue(QStringLiteral("Float"), 0.1);
    m_reader.ForceProp(QStringLiteral("B.X"))->SetTypedValue(QStringLiteral("Boolean"), false);
    const QString first = m_reader.GetXMLText();
    EXPECT_EQ(m_reader.GetXMLText(), first);

    // Re-reading and re-writing changes nothing, and children keep their order.
    Load(first);
    EXPECT_EQ(m_reader.GetXMLText(), first);
    EXPECT_EQ(Std(first), "<ROOT>\n"
                          "  <B>\n"
                          "    <Y ValueType=\"Integer\" Value=\"2\"/>\n"
                          "    <X ValueType=\"Boolean\" Value=\"0\"/>\n"
                          "  </B>\n"
                          "  <A ValueType=\"Float\" Value=\"0,1\"/>\n"
                          "</ROOT>\n");
}

TEST_F(GrXmlReader, ReadsHandBuiltTextsWithDeclarationCommentsAndAnyLayout)
{
    // An XML declaration, a comment, CR LF line ends, no indentation, attributes in either order
    // and an explicit end tag are all accepted.
    TGRXMLProp* root = Load(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- tarefa -->\r\n"
        "<ROOT><ID_DOC ValueType=\"Integer\" Value=\"5\"/><NUM_DOC Value=\"A1\"   ValueType=\"String\">"
        "</NUM_DOC></ROOT>"));
    EXPECT_EQ(root->ChildCount(), 2);
    EXPECT_EQ(m_reader.FindProp(QStringLiteral("ID_DOC"))->GetTypedValue(QStringLiteral("Integer")).toInt(), 5);
    EXPECT_EQ(m_reader.FindProp(QStringLiteral("NUM_DOC"))->GetValue().toString(), QStringLiteral("A1"));
}

TEST_F(GrXmlReader, NoneTypeCarriesNoAttributesAndReadsNoValue)
{
    // A Value without ValueType is not read.
    Load(QStringLiteral("<ROOT><A Value=\"perdido\"><B ValueType=\"String\" Value=\"x\"/></A></ROOT>"));
    TGRXMLProp* a = m_reader.FindProp(QStringLiteral("A"));
    EXPECT_EQ(a->ValueType(), QStringLiteral("None"));
    EXPECT_TRUE(a->Value().isEmpty());
    // On writing, a None property carries neither attribute, so the lost Value is gone from the
    // text.
    EXPECT_EQ(Std(m_reader.GetXMLText()), "<ROOT>\n"
                                          "  <A>\n"
                                          "    <B ValueType=\"String\" Value=\"x\"/>\n"
                                          "  </A>\n"
                                          "</ROOT>\n");
}

TEST_F(GrXmlReader, SiblingsOfOneNameInAnyCaseMergeLaterAttributesWinning)
{
    // Item and ITEM share one name in different case, so they fold into one node. That node keeps
    // the first spelling, takes the later ValueType and Value, and gathers both children, A and B.
    Load(QStringLiteral("<ROOT>"
                        "<Item ValueType=\"String\" Value=\"primeiro\"><A ValueType=\"String\" Value=\"1\"/></Item>"
                        "<ITEM ValueType=\"Integer\" Value=\"2\"><B ValueType=\"String\" Value=\"2\"/></ITEM>"
                        "</ROOT>"));
    TGRXMLProp* root = m_reader.GetRoot();
    ASSERT_EQ(root->ChildCount(), 1);
    TGRXMLProp* item = root->Children()->GetItem(0);
    EXPECT_EQ(item->Name(), QStringLiteral("Item"));
    EXPECT_EQ(item->ValueType(), QStringLiteral("Integer"));
    EXPECT_EQ(item->Value(), QStringLiteral("2"));
    EXPECT_EQ(item->ChildCount(), 2);
}

TEST_F(GrXmlReader, OnlyTheFirstTopLevelPropertyIsWritten)
{
    // A second top-level property next to ROOT stays in PropList, but only the first is written,
    // so AO_LADO is absent from the text.
    m_reader.ForceProp(QStringLiteral("A"));
    m_reader.PropList()->FindOrCreate(QStringLiteral("AO_LADO"), QStringLiteral("String"), true);
    EXPECT_EQ(m_reader.PropList()->Count(), 2);
    EXPECT_EQ(Std(m_reader.GetXMLText()), "<ROOT>\n  <A/>\n</ROOT>\n");
}

TEST_F(GrXmlReader, EmptyTreeWritesEmptyText)
{
    // A tree with no ROOT writes nothing, and once GetRoot has made ROOT the text is a lone empty
    // ROOT element.
    EXPECT_TRUE(m_reader.GetXMLText().isEmpty());
    m_reader.GetRoot();
    EXPECT_EQ(Std(m_reader.GetXMLText()), "<ROOT/>\n");
}

// ---- identity ----

TEST_F(GrXmlReader, TextWithoutRootGivesAnEmptyTreeAndANewGuid)
{
    // The pattern is braces around uppercase hex digits grouped 8-4-4-4-12.
    const QRegularExpression guid(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    Load(QStringLiteral("<ROOT><XML_ID ValueType=\"String\" Value=\"DOC-1\"/></ROOT>"));
    EXPECT_EQ(m_reader.XMLGUID(), QStringLiteral("DOC-1"));

    // When the top element is not ROOT, nothing is loaded and the identity becomes a freshly made
    // GUID.
    m_reader.SetXMLText(QStringLiteral("<OUTRO><A ValueType=\"String\" Value=\"x\"/></OUTRO>"));
    EXPECT_EQ(m_reader.PropList()->Count(), 0);
    EXPECT_TRUE(guid.match(m_reader.XMLGUID()).hasMatch()) << Std(m_reader.XMLGUID());

    const QString before = m_reader.XMLGUID();
    // A ROOT with no XML_ID also gets a new GUID, different from the one before.
    m_reader.SetXMLText(QStringLiteral("<ROOT><A/></ROOT>"));
    EXPECT_TRUE(guid.match(m_reader.XMLGUID()).hasMatch());
    EXPECT_NE(m_reader.XMLGUID(), before);
    // The element name of ROOT is exact.
    m_reader.SetXMLText(QStringLiteral("<root><A/></root>"));
    EXPECT_EQ(m_reader.PropList()->Count(), 0);
}

TEST_F(GrXmlReader, AddUniquePropNamesAreNewEachTime)
{
    // Each call appends a None node named CID_ followed by 32 uppercase hex digits, different
    // every time.
    TGRXMLProp* a = m_reader.GetRoot()->Children()->AddUniqueProp();
    TGRXMLProp* b = m_reader.GetRoot()->Children()->AddUniqueProp();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^CID_[0-9A-F]{32}$")).match(a->Name()).hasMatch()) << Std(a->Name());
    EXPECT_NE(a->Name(), b->Name());
    EXPECT_EQ(a->ValueType(), QStringLiteral("None"));
    EXPECT_EQ(m_reader.GetRoot()->ChildCount(), 2);
}

// ---- paths ----

TEST_F(GrXmlReader, FindPropNeverCreatesButRootForcePropCreatesEveryPart)
{
    // FindProp on a missing path returns null and makes none of A, B or C, but the count of 1
    // afterwards shows that it did make ROOT.
    EXPECT_EQ(m_reader.FindProp(QStringLiteral("A.B.C")), nullptr);
    ASSERT_EQ(m_reader.PropList()->Count(), 1);
    EXPECT_EQ(m_reader.GetRoot()->ChildCount(), 0);

    // ForceProp makes every missing part of the path, each with the type None.
    TGRXMLProp* c = m_reader.ForceProp(QStringLiteral("A.B.C"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Name(), QStringLiteral("C"));
    EXPECT_EQ(c->ValueType(), QStringLiteral("None"));
    EXPECT_EQ(m_reader.FindProp(QStringLiteral("A.B"))->ValueType(), QStringLiteral("None"));
    // Names match in any case, so lower-case paths reach the same node, and ForceProp hands back
    // the existing node instead of making a duplicate.
    EXPECT_EQ(m_reader.ForceProp(QStringLiteral("a.b.c")), c);
    EXPECT_EQ(m_reader.FindProp(QStringLiteral("a.B.c")), c);
    // SeekProp with a null start searches from ROOT; given a start node, it reads the path
    // relative to that node.
    EXPECT_EQ(m_reader.FindProp(QStringLiteral("A")), m_reader.SeekProp(QStringLiteral("A"), nullptr, false));
    EXPECT_EQ(m_reader.SeekProp(QStringLiteral("B.C"), m_reader.FindProp(QStringLiteral("A")), false), c);
    EXPECT_EQ(c->Reader(), &m_reader);
}

TEST_F(GrXmlReader, EmptyPathPartsFindNothing)
{
    // An empty path, or one with an empty middle part, returns null. A trailing dot is accepted,
    // so A. gives A.
    EXPECT_EQ(m_reader.ForceProp(QString()), nullptr);
    EXPECT_EQ(m_reader.ForceProp(QStringLiteral("A..B")), nullptr);
    EXPECT_NE(m_reader.ForceProp(QStringLiteral("A.")), nullptr);
    // Nothing nameless was left behind to break the text.
    EXPECT_EQ(Std(m_reader.GetXMLText()), "<ROOT>\n  <A/>\n</ROOT>\n");
}

TEST_F(GrXmlReader, CreateOnSeekReachesTheWholeTree)
{
    // With the reader's flag off, Seek on a missing path returns null.
    TGRXMLProp* a = m_reader.ForceProp(QStringLiteral("A"));
    EXPECT_EQ(a->Seek(QStringLiteral("B.C")), nullptr);

    // The reader's flag is seen by every node and list, including those made later, so Seek then
    // makes B.C and B.D.
    m_reader.SetCreateOnSeek(true);
    EXPECT_TRUE(a->CreateOnSeek());
    TGRXMLProp* c = a->Seek(QStringLiteral("B.C"));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->CreateOnSeek());
    EXPECT_TRUE(c->Children()->CreateOnSeek());
    EXPECT_EQ(a->Children()->Seek(QStringLiteral("B.D"))->Name(), QStringLiteral("D"));
    // FindProp never creates, whatever the flag.
    EXPECT_EQ(a->FindProp(QStringLiteral("X")), nullptr);
    EXPECT_EQ(a->Children()->FindProp(QStringLiteral("X")), nullptr);

    // Turning the flag off again takes effect on nodes that already exist.
    m_reader.SetCreateOnSeek(false);
    EXPECT_EQ(c->Seek(QStringLiteral("E")), nullptr);
}

TEST_F(GrXmlReader, TopListSeeksOnlyPlainNamesAndFindsThroughTheReader)
{
    // Even with create-on-seek on, the top list matches only plain names. root finds ROOT in any
    // case, while a dotted path or an unknown name gives null and makes nothing, so Count stays 1.
    m_reader.SetCreateOnSeek(true);
    TGRXMLProp* b = m_reader.ForceProp(QStringLiteral("A.B"));
    TGRXMLPropList* top = m_reader.PropList();
    EXPECT_EQ(top->Seek(QStringLiteral("root")), m_reader.GetRoot());
    EXPECT_EQ(top->Seek(QStringLiteral("A.B")), nullptr);
    EXPECT_EQ(top->Seek(QStringLiteral("NOVO")), nullptr);
    EXPECT_EQ(top->Count(), 1);
    // FindProp on the top list goes through the reader and resolves the dotted path from ROOT.
    EXPECT_EQ(top->FindProp(QStringLiteral("A.B")), b);
    // The top list has no owning property but still knows its reader, and a child list is owned by
    // its property.
    EXPECT_EQ(top->OwnerProp(), nullptr);
    EXPECT_EQ(top->Reader(), &m_reader);
    EXPECT_EQ(m_reader.GetRoot()->Children()->OwnerProp(), m_reader.GetRoot());
}

TEST_F(GrXmlReader, IndexOfNameSearchesFromTheLastIgnoringCase)
{
    TGRXMLPropList* list = m_reader.GetRoot()->Children();
    // Adding nodes by hand skips merging, so two names that differ only in case can sit side by
    // side. IndexOfName searches from the end and returns the later one, at index 1.
    auto* first = new TGRXMLProp(list);
    first->SetName(QStringLiteral("Dup"));
    list->Add(first);
    auto* second = new TGRXMLProp(list);
    second->SetName(QStringLiteral("DUP"));
    list->Add(second);
    EXPECT_EQ(list->IndexOfName(QStringLiteral("dup")), 1);
    EXPECT_EQ(list->IndexOfName(QStringLiteral("x")), -1);
    // FindOrCreate returns null when told not to create, and otherwise appends a node of the given
    // type.
    EXPECT_EQ(list->FindOrCreate(QStringLiteral("x"), QStringLiteral("String"), false), nullptr);
    EXPECT_EQ(list->FindOrCreate(QStringLiteral("x"), QStringLiteral("String"), true)->ValueType(),
              QStringLiteral("String"));
}

// ---- values ----

struct TTypedCase {
    const char* text;
    const char* type;
    QVariant expected;
};

TEST(GrXmlProp, GetTypedValueConvertsWithoutRaising)
{
    // GetTypedValue never throws: text that does not fit the type gives that type's zero. Boolean
    // accepts -1, 1 and true in any case. Integer refuses a decimal comma, so 2,5 gives 0. Float
    // takes either separator but not a thousands mark, so 1.234,5 gives 0. Color takes a cl name
    // in any case, $ with eight hex digits, or a decimal number.
    const TTypedCase cases[] = {
        {"-1", "Boolean", true},
        {"1", "Boolean", true},
        {"True", "Boolean", true},
        {"true", "Boolean", true},
        {"0", "Boolean", false},
        {"False", "Boolean", false},
        {"talvez", "Boolean", false},
        {"", "Boolean", false},
        {"12", "Integer", qint64(12)},
        {"-7", "Integer", qint64(-7)},
        {"abc", "Integer", qint64(0)},
        {"2,5", "Integer", qint64(0)},
        {"", "Integer", qint64(0)},
        {"1,5", "Float", 1.5},
        {"1.5", "Float", 1.5},
        {"-0,25", "Float", -0.25},
        {"1.234,5", "Float", 0.0},
        {"x", "Float", 0.0},
        {"clRed", "Color", qint32(0x0000FF)},
        {"clbtnface", "Color", qint32(0xFF00000F)},
        {"$00C0FFEE", "Color", qint32(0x00C0FFEE)},
        {"255", "Color", qint32(255)},
        {"", "Color", qint32(0)},
        {"roxo", "Color", qint32(0)},
        {"qualquer", "String", QStringLiteral("qualquer")},
        {"qualquer", "Memo", QStringLiteral("qualquer")},
    };
    for (const TTypedCase& c : cases) {
        // The stored type is String, so the requested type, not the stored one, drives the
        // conversion.
        TGRXMLProp prop;
        prop.SetValueType(QStringLiteral("String"));
        prop.SetValueText(QString::fromUtf8(c.text));
        EXPECT_EQ(prop.GetTypedValue(QString::fromLatin1(c.type)), c.expected) << c.text << " as " << c.type;
    }
}

struct TSetCase {
    const char* type;
    QVariant value;
    const char* text;
    const char* typeAfter;
};

TEST(GrXmlProp, SetTypedValueWritesTheTextOfTheType)
{
    // Any nonzero Boolean is written as -1. Integer trims text and rounds 2.6 to 3. Float uses a
    // comma and the shortest form, so 0.1+0.2 gives 0,3 and 3.0 gives 3. Color writes known names
    // in their set spelling and others as $ with eight hex digits, and String writes a date as
    // dd/MM/yyyy. None and Memo are stored as String, and a null QVariant leaves empty text but
    // keeps the type.
    const TSetCase cases[] = {
        {"Boolean", true, "-1", "Boolean"},
        {"Boolean", false, "0", "Boolean"},
        {"Boolean", QStringLiteral("True"), "-1", "Boolean"},
        {"Boolean", 3, "-1", "Boolean"},
        {"Integer", 42, "42", "Integer"},
        {"Integer", qint64(9000000000), "9000000000", "Integer"},
        {"Integer", QStringLiteral(" 17 "), "17", "Integer"},
        {"Integer", 2.6, "3", "Integer"},
        {"Float", 1.5, "1,5", "Float"},
        {"Float", 0.1 + 0.2, "0,3", "Float"},
        {"Float", 3.0, "3", "Float"},
        {"Float", QStringLiteral("2.25"), "2,25", "Float"},
        {"Float", -1234.5, "-1234,5", "Float"},
        {"Color", 0x0000FF, "clRed", "Color"},
        {"Color", 0x00123456, "$00123456", "Color"},
        {"Color", qint64(0xFF00000F), "clBtnFace", "Color"},
        {"Color", QStringLiteral("clblue"), "clBlue", "Color"},
        {"String", 12, "12", "String"},
        {"String", 2.5, "2,5", "String"},
        {"String", QDate(2024, 3, 9), "09/03/2024", "String"},
        {"None", QStringLiteral("x"), "x", "String"},
        {"Memo", QStringLiteral("y"), "y", "String"},
        {"Integer", QVariant(), "", "Integer"},
    };
    for (const TSetCase& c : cases) {
        TGRXMLProp prop;
        prop.SetTypedValue(QString::fromLatin1(c.type), c.value);
        EXPECT_EQ(Std(prop.Value()), std::string(c.text)) << c.type;
        EXPECT_EQ(Std(prop.ValueType()), std::string(c.typeAfter)) << c.type;
    }
}

TEST(GrXmlProp, BadValuesRaiseInGetValueAndSetValue)
{
    // Unlike GetTypedValue, GetValue throws EKxError on text the stored type cannot read, yet an
    // empty Color reads as 0. SetTypedValue likewise throws on input that cannot become the type.
    TGRXMLProp prop;
    prop.SetValueType(QStringLiteral("Boolean"));
    prop.SetValueText(QStringLiteral("talvez"));
    EXPECT_THROW(prop.GetValue(), EKxError);
    prop.SetValueType(QStringLiteral("Color"));
    EXPECT_THROW(prop.GetValue(), EKxError);
    prop.SetValueText(QString());
    EXPECT_EQ(prop.GetValue(), QVariant(qint32(0)));

    EXPECT_THROW(prop.SetTypedValue(QStringLiteral("Integer"), QStringLiteral("doze")), EKxError);
    EXPECT_THROW(prop.SetTypedValue(QStringLiteral("Float"), QStringLiteral("x")), EKxError);
    EXPECT_THROW(prop.SetTypedValue(QStringLiteral("Boolean"), QStringLiteral("talvez")), EKxError);
    EXPECT_THROW(prop.SetTypedValue(QStringLiteral("Color"), QStringLiteral("roxo")), EKxError);
}

TEST(GrXmlProp, GetValueGivesTextForTextTypes)
{
    TGRXMLProp prop;
    // For these four types, GetValue returns the raw text with no conversion.
    for (const char* type : {"Float", "Integer", "String", "None"}) {
        prop.SetValueType(QString::fromLatin1(type));
        prop.SetValueText(QStringLiteral("1,5"));
        EXPECT_EQ(prop.GetValue(), QVariant(QStringLiteral("1,5"))) << type;
    }
}

// A Float written with a comma reads back whichever separator it carries.
TEST_F(GrXmlReader, FloatsTravelWithACommaAndReadBackWithEither)
{
    // SetTypedValue writes the Float with a comma.
    m_reader.ForceProp(QStringLiteral("V"))->SetTypedValue(QStringLiteral("Float"), 1.5);
    const QString text = m_reader.GetXMLText();
    EXPECT_TRUE(text.contains(QStringLiteral("Value=\"1,5\""))) << Std(text);

    // The comma form reads back to the same number.
    Load(text);
    EXPECT_EQ(m_reader.FindProp(QStringLiteral("V"))->GetTypedValue(QStringLiteral("Float")).toDouble(), 1.5);
    // A dot written by another program reads back too.
    Load(QStringLiteral("<ROOT><V ValueType=\"Float\" Value=\"1.5\"/></ROOT>"));
    EXPECT_EQ(m_reader.FindProp(QStringLiteral("V"))->GetTypedValue(QStringLiteral("Float")).toDouble(), 1.5);
}

// ---- life cycle ----

TEST(GrXmlReaderState, InactiveReaderKeepsTheTextUntilActivated)
{
    // A reader starts inactive, so SetXMLText keeps the text but builds no tree until
    // SetActive(true).
    TGRXMLReader reader;
    EXPECT_FALSE(reader.Active());
    reader.SetXMLText(QStringLiteral("<ROOT><A ValueType=\"String\" Value=\"x\"/></ROOT>"));
    EXPECT_FALSE(reader.Active());
    EXPECT_EQ(reader.PropList()->Count(), 0);

    reader.SetActive(true);
    ASSERT_NE(reader.FindProp(QStringLiteral("A")), nullptr);
    EXPECT_EQ(reader.FindProp(QStringLiteral("A"))->Value(), QStringLiteral("x"));

    const QString guid = reader.XMLGUID();
    // Turning the reader off drops the tree and the text and changes the GUID, so turning it on
    // again finds an empty document.
    reader.SetActive(false);
    EXPECT_EQ(reader.PropList()->Count(), 0);
    EXPECT_NE(reader.XMLGUID(), guid);
    // Switching on again finds the document emptied too.
    reader.SetActive(true);
    EXPECT_EQ(reader.PropList()->Count(), 0);
}

TEST(GrXmlReaderState, EventsComeInLoadOrder)
{
    TGRXMLReader reader;
    QList<TGRXMLReaderLoadEvent> events;
    // The callback gets the reader and one event per stage. An inactive reader reports only
    // leParse, activation builds the stored text and reports leMount, and SetXMLText on an active
    // reader reports both, in that order.
    reader.SetOnLoadEvent([&](TGRXMLReader* sender, TGRXMLReaderLoadEvent event) {
        EXPECT_EQ(sender, &reader);
        events.append(event);
    });
    reader.SetXMLText(QStringLiteral("<ROOT/>"));
    EXPECT_EQ(events, QList<TGRXMLReaderLoadEvent>({leParse}));

    events.clear();
    reader.SetActive(true);
    EXPECT_EQ(events, QList<TGRXMLReaderLoadEvent>({leMount}));

    events.clear();
    reader.SetXMLText(QStringLiteral("<ROOT/>"));
    EXPECT_EQ(events, QList<TGRXMLReaderLoadEvent>({leParse, leMount}));
}

TEST(GrXmlReaderState, ClearAndReset)
{
    TGRXMLReader reader;
    reader.SetActive(true);
    reader.SetXMLText(QStringLiteral("<ROOT><A/></ROOT>"));
    // Clear empties the tree and leaves the reader on.
    reader.Clear();
    EXPECT_TRUE(reader.Active());
    EXPECT_EQ(reader.PropList()->Count(), 0);

    reader.ForceProp(QStringLiteral("B"));
    const QString guid = reader.XMLGUID();
    // Reset also leaves the reader on with an empty tree, and it also gives a new GUID.
    reader.Reset();
    EXPECT_TRUE(reader.Active());
    EXPECT_EQ(reader.PropList()->Count(), 0);
    EXPECT_NE(reader.XMLGUID(), guid);
}

TEST(GrXmlReaderState, IllFormedTextRaisesAndLeavesTheReaderOff)
{
    // Mismatched tags, an unknown entity, bare text and two top elements each throw EKxError and
    // leave the reader off, with the A made earlier gone.
    for (const char* text : {"<ROOT><A></ROOT>", "<ROOT>&naoexiste;</ROOT>", "texto", "<ROOT/><ROOT/>"}) {
        TGRXMLReader reader;
        reader.SetActive(true);
        reader.ForceProp(QStringLiteral("A"));
        EXPECT_THROW(reader.SetXMLText(QString::fromLatin1(text)), EKxError) << text;
        EXPECT_FALSE(reader.Active()) << text;
        EXPECT_EQ(reader.PropList()->Count(), 0) << text;
    }
}

TEST(GrXmlReaderState, EmptyOrBlankTextIsAnEmptyDocument)
{
    TGRXMLReader reader;
    reader.SetActive(true);
    // A text of blanks only is an empty document, and the reader stays on.
    reader.SetXMLText(QStringLiteral("  \n "));
    EXPECT_TRUE(reader.Active());
    EXPECT_EQ(reader.PropList()->Count(), 0);
}

TEST(GrXmlReaderState, WritingRefusesWhatXmlCannotCarry)
{
    // None of these can be an XML element name: a leading digit, a blank, an empty name, a colon
    // or an ampersand. Writing each one throws.
    const char* badNames[] = {"1A", "A B", "", "ns:A", "A&B"};
    for (const char* name : badNames) {
        TGRXMLReader reader;
        reader.SetActive(true);
        auto* prop = new TGRXMLProp(reader.GetRoot()->Children());
        prop->SetName(QString::fromLatin1(name));
        reader.GetRoot()->Children()->Add(prop);
        EXPECT_THROW(reader.GetXMLText(), EKxError) << name;
    }

    TGRXMLReader reader;
    reader.SetActive(true);
    // U+0001 is not allowed in XML 1.0 text, so writing it throws.
    reader.ForceProp(QStringLiteral("A"))->SetTypedValue(QStringLiteral("String"), QStringLiteral("a\x01z"));
    EXPECT_THROW(reader.GetXMLText(), EKxError);
    // A name with blanks around is written trimmed.
    reader.Reset();
    reader.ForceProp(QStringLiteral(" AÇÃO "));
    EXPECT_EQ(Std(reader.GetXMLText()), "<ROOT>\n  <AÇÃO/>\n</ROOT>\n");
}

// Texts saved by older programs may still declare another encoding; a text
// is already decoded, so the declaration must not matter.
TEST(GrXmlReaderState, TextIgnoresItsEncodingDeclaration)
{
    TGRXMLReader reader;
    reader.SetActive(true);
    reader.SetXMLText(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                                     "<ROOT><A ValueType=\"String\" Value=\"ação €\"/></ROOT>"));
    EXPECT_EQ(reader.FindProp(QStringLiteral("A"))->Value(), QStringLiteral("ação €"));
}

TEST(GrXmlReaderState, FileRoundTripIsByteIdentical)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("layout.xml"));
    TGRXMLReader reader;
    reader.SetActive(true);
    reader.SetXMLText(kCanonicalText);
    // SaveToFile puts the UTF-8 declaration in front of the canonical text.
    reader.SaveToFile(path);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ROOT>"));

    TGRXMLReader other;
    // Loading from a file also turns the reader on, and saving again below must give the same
    // bytes.
    other.LoadFromFile(path);
    EXPECT_TRUE(other.Active());
    EXPECT_EQ(other.FindProp(QStringLiteral("SAIDAS.OBS"))->Value(), QStringLiteral("a < b & \"c\"\nlinha 2\tação"));
    EXPECT_EQ(other.XMLGUID(), QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"));
    other.SaveToFile(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), saved);
}

TEST(GrXmlReaderState, FileInItsOwnEncodingIsRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("latin1.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // These are raw ISO-8859-1 bytes, and reading them as ação shows that a file, unlike a text,
    // is decoded by its declaration.
    file.write("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><ROOT><A ValueType=\"String\" Value=\"a\xe7\xe3o\"/></ROOT>");
    file.close();

    TGRXMLReader reader;
    reader.LoadFromFile(path);
    EXPECT_EQ(reader.FindProp(QStringLiteral("A"))->Value(), QStringLiteral("ação"));
}

TEST(GrXmlReaderState, MissingFileRaises)
{
    TGRXMLReader reader;
    // A missing file on load and a path that cannot be written on save both throw.
    EXPECT_THROW(reader.LoadFromFile(QStringLiteral("/nao/existe/arquivo.xml")), EKxError);
    reader.SetActive(true);
    reader.GetRoot();
    EXPECT_THROW(reader.SaveToFile(QStringLiteral("/nao/existe/arquivo.xml")), EKxError);
}

// ---- limits ----

// ROOT and `levels` elements nested inside it, each named after its level.
QString NestedText(int levels)
{
    // NestedText(2), for example, gives <ROOT><N0><N1></N1></N0></ROOT>.
    QString text = QStringLiteral("<ROOT>");
    for (int i = 0; i < levels; ++i)
        text += QLatin1String("<N") + QString::number(i) + QLatin1Char('>');
    for (int i = levels - 1; i >= 0; --i)
        text += QLatin1String("</N") + QString::number(i) + QLatin1Char('>');
    return text + QStringLiteral("</ROOT>");
}

// The dotted path of `levels` properties below ROOT.
QString NestedPath(int levels)
{
    QStringList parts;
    for (int i = 0; i < levels; ++i)
        parts << QStringLiteral("N%1").arg(i);
    // NestedPath(3), for example, gives N0.N1.N2.
    return parts.join(QLatin1Char('.'));
}

struct TDepthCase {
    int levels;  // below ROOT
    bool accepted;
};

// Stored trees come from users and other programs: a text nested past 256
// levels, ROOT included, is refused with a message instead of a crash or
// minutes of work.
TEST(GrXmlReaderLimits, TextNestedPastTheLimitIsRefused)
{
    // 255 levels below ROOT make 256 with ROOT, which is accepted and must round-trip. 256 below
    // make 257, which is refused, and so are far deeper texts.
    const TDepthCase cases[] = {{255, true}, {256, false}, {10000, false}, {100000, false}};
    for (const TDepthCase& c : cases) {
        TGRXMLReader reader;
        reader.SetActive(true);
        if (c.accepted) {
            reader.SetXMLText(NestedText(c.levels));
            ASSERT_NE(reader.FindProp(NestedPath(c.levels)), nullptr) << c.levels;
            const QString text = reader.GetXMLText();
            TGRXMLReader other;
            other.SetActive(true);
            other.SetXMLText(text);
            EXPECT_EQ(other.GetXMLText(), text) << c.levels;
            continue;
        }
        try {
            reader.SetXMLText(NestedText(c.levels));
            ADD_FAILURE() << c.levels << ": read";
        } catch (const EKxError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("aninhados em mais de 256 níveis"))) << e.what();
        }
        EXPECT_FALSE(reader.Active()) << c.levels;
        EXPECT_EQ(reader.PropList()->Count(), 0) << c.levels;
    }
}

// Runs `work` on a thread with a small stack, where a recursion as deep as a
// tree of ten thousand levels would overflow it.
void OnSmallStack(const std::function<void()>& work)
{
    // Exceptions from work are caught on the thread and reported as failures, because one escaping
    // the thread function would end the whole process. A fatal assertion inside work returns only
    // from work.
    std::unique_ptr<QThread> thread(QThread::create([&work]() {
        try {
            work();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }));
#ifdef __SANITIZE_ADDRESS__
    // The address sanitizer's frames are several times larger: the writer's own
    // 256 levels need more room there; the normal build keeps the small stack.
    thread->setStackSize(4 * 1024 * 1024);
#else
    thread->setStackSize(512 * 1024);
#endif
    thread->start();
    // work is captured by reference, so the thread must finish before this function returns.
    thread->wait();
}

// A tree built in code may be of any depth: walking and freeing it never
// recurse with its depth, and writing it past 256 levels is refused.
TEST(GrXmlReaderLimits, TreeBuiltPastTheLimitIsRefusedOnWriting)
{
    const TDepthCase cases[] = {{255, true}, {256, false}, {10000, false}};
    for (const TDepthCase& c : cases) {
        OnSmallStack([&c]() {
            TGRXMLReader reader;
            reader.SetActive(true);
            // ForceProp builds the whole chain, even ten thousand levels deep, within the small
            // stack.
            TGRXMLProp* deepest = reader.ForceProp(NestedPath(c.levels));
            ASSERT_NE(deepest, nullptr) << c.levels;
            EXPECT_EQ(deepest->Reader(), &reader) << c.levels;
            // The flag set on the reader must reach the deepest node.
            reader.SetCreateOnSeek(true);
            EXPECT_TRUE(deepest->CreateOnSeek()) << c.levels;
            if (c.accepted) {
                EXPECT_FALSE(reader.GetXMLText().isEmpty()) << c.levels;
            } else {
                try {
                    reader.GetXMLText();
                    ADD_FAILURE() << c.levels << ": written";
                } catch (const EKxError& e) {
                    // The message names N255: with ROOT as level 1, N255 sits at level 257, the
                    // first one past the limit.
                    EXPECT_TRUE(e.Message().contains(QStringLiteral("\"N255\" está aninhada em mais de 256 níveis")))
                        << e.what();
                }
            }
            // Emptied by hand and then with the reader.
            reader.Clear();
            reader.ForceProp(NestedPath(c.levels));
        });
    }
}

// Siblings merge by name through a hash (walking the list for each one grew
// with the square of their number); the merge itself must stay right.
TEST(GrXmlReaderLimits, ManySiblingsMergeByName)
{
    // The two extra elements merge into the first sibling, so the count stays 20000. ITEM0
    // supplies Value 2, the bare Item0 changes no attribute, and together they add the children A
    // and B.
    constexpr int kSiblings = 20000;
    QString text = QStringLiteral("<ROOT>");
    for (int i = 0; i < kSiblings; ++i)
        text += QLatin1String("<Item") + QString::number(i) + QLatin1String(" ValueType=\"Integer\" Value=\"1\"/>");
    text += QStringLiteral("<ITEM0 ValueType=\"Integer\" Value=\"2\"><A/></ITEM0><Item0><B/></Item0></ROOT>");

    TGRXMLReader reader;
    reader.SetActive(true);
    reader.SetXMLText(text);
    TGRXMLProp* root = reader.GetRoot();
    ASSERT_EQ(root->ChildCount(), kSiblings);
    TGRXMLProp* first = root->Children()->GetItem(0);
    EXPECT_EQ(first->Name(), QStringLiteral("Item0"));
    EXPECT_EQ(first->Value(), QStringLiteral("2"));
    EXPECT_EQ(first->ChildCount(), 2);
    // The lookup ignores case, so item19999 finds Item19999.
    EXPECT_EQ(reader.FindProp(QStringLiteral("item19999"))->Value(), QStringLiteral("1"));
}

// Any element counts, also outside ROOT.
TEST(GrXmlReaderLimits, DeepElementsOutsideRootAreRefusedToo)
{
    TGRXMLReader reader;
    reader.SetActive(true);
    // Three hundred nested X elements are refused, whether they stand alone or sit inside DOC next
    // to ROOT.
    const QString deep = QStringLiteral("<X>").repeated(300) + QStringLiteral("</X>").repeated(300);
    EXPECT_THROW(reader.SetXMLText(deep), EKxError);
    EXPECT_THROW(reader.SetXMLText(QStringLiteral("<DOC><ROOT/>") + deep + QStringLiteral("</DOC>")), EKxError);
}

// Indentation stops growing at the 32nd level: the text of a deep tree grows
// with the tree, not with the square of its depth.
TEST(GrXmlReaderLimits, DeepTreeIsWrittenInLinearSpace)
{
    // Writing 255 levels below ROOT gives an opening and a closing line for ROOT and for N0 to
    // N253, plus one self-closed line for N254: 2*255+1 lines.
    TGRXMLReader reader;
    reader.SetActive(true);
    reader.ForceProp(NestedPath(255))->SetTypedValue(QStringLiteral("Integer"), 7);
    const QString text = reader.GetXMLText();
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2 * 255 + 1);
    qsizetype widest = 0;
    for (const QString& line : lines)
        widest = qMax(widest, line.size() - line.trimmed().size());
    // There are two spaces per level, capped at 32 levels: N30 at depth 31 has 62 spaces, while
    // N39 and the leaf stay at 64.
    EXPECT_EQ(widest, 64);
    EXPECT_TRUE(lines.at(31).startsWith(QString(62, u' ') + QStringLiteral("<N30>"))) << Std(lines.at(31));
    EXPECT_TRUE(lines.at(40).startsWith(QString(64, u' ') + QStringLiteral("<N39>"))) << Std(lines.at(40));
    EXPECT_TRUE(lines.at(255).startsWith(QString(64, u' ') + QStringLiteral("<N254 ValueType=\"Integer\" Value=\"7\"/>")));

    TGRXMLReader other;
    other.SetActive(true);
    other.SetXMLText(text);
    EXPECT_EQ(other.FindProp(NestedPath(255))->Value(), QStringLiteral("7"));
    EXPECT_EQ(other.GetXMLText(), text);
}

// ---- ownership ----

TEST(GrXmlReaderState, PropertySharedWithAnotherListOutlivesTheReader)
{
    // keeper is declared first, so it outlives the reader inside the block.
    TGRXMLPropList keeper;
    TGRXMLProp* prop = nullptr;
    {
        TGRXMLReader reader;
        reader.SetActive(true);
        prop = reader.ForceProp(QStringLiteral("A.B"));
        prop->SetTypedValue(QStringLiteral("Integer"), 5);
        // Adding the node to keeper gives it a second holder: after the reader is gone, it still
        // holds its value and reports no reader.
        keeper.Add(prop);
    }
    ASSERT_EQ(keeper.Count(), 1);
    EXPECT_EQ(keeper.GetItem(0), prop);
    EXPECT_EQ(prop->Value(), QStringLiteral("5"));
    EXPECT_EQ(prop->Reader(), nullptr);
}

TEST(GrXmlReaderState, ReaderIsFreedWithItsOwner)
{
    auto* owner = new QObject;
    // The reader has owner as its QObject parent, so deleting owner deletes the reader with its
    // tree, and QPointer turns null.
    QPointer<TGRXMLReader> reader = new TGRXMLReader(owner);
    reader->SetActive(true);
    reader->ForceProp(QStringLiteral("A.B.C"));
    delete owner;
    EXPECT_TRUE(reader.isNull());
}

} // namespace
