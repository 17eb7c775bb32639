// Stored print layouts and data-set groups: the XML they are kept in, the
// rules of the layout tree, the repetition step of bands, and the reading of
// both from the database, where a failed load must leave the object whole.
#include "configuracaoinicial.h"
#include "datasetgroup.h"
#include "datasetgrouploader.h"
#include "fbdatabase.h"
#include "fbstatement.h"
#include "fbtransaction.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "printxmlnode.h"
#include "testdatabase.h"
#include "xmllayout.h"
#include "xmllayoutmanager.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QString Fixture(const char* name)
{
    QFile file(QStringLiteral(KOVA_PRINTING_TEST_DATA "/") + QString::fromUtf8(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

QString MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EKxError& e) {
        return e.Message();
    }
    return QStringLiteral("<sem erro>");
}

// ------------------------------------------------------------------ layout XML

TEST(XMLLayoutTest, NewLayoutWritesItsDefaultsAndTheLinePropertyOnly)
{
    TXMLLayout layout;
    const auto document = TPrintXmlNode::Parse(layout.SaveToXML());
    const TPrintXmlNode* root = document->FindChild(QStringLiteral("Layout"));
    ASSERT_NE(root, nullptr);
    const QStringList expected{"Left",        "Top",           "Text",     "Width",       "Height",
                               "DataSetName", "LineForInch",   "LoopDirection", "LayoutID", "DataSetGroup"};
    QStringList written;
    for (const auto& attribute : root->Attributes())
        written << attribute.first;
    EXPECT_EQ(written, expected);
    EXPECT_EQ(root->Attribute("Left"), "0");
    EXPECT_EQ(root->Attribute("Top"), "0");
    EXPECT_EQ(root->Attribute("Width"), "10");
    EXPECT_EQ(root->Attribute("Height"), "1");
    EXPECT_EQ(root->Attribute("LineForInch"), "");
    EXPECT_EQ(root->Attribute("LoopDirection"), "0");
    EXPECT_TRUE(root->Attribute("LayoutID").startsWith("ID_"));
    EXPECT_EQ(root->Attribute("LayoutID").size(), 35);
    EXPECT_EQ(root->FindChild("Objects"), nullptr);
    EXPECT_EQ(root->FindChild("Bands"), nullptr);
    const TPrintXmlNode* properties = root->FindChild("Properties");
    ASSERT_NE(properties, nullptr);
    ASSERT_EQ(properties->ChildCount(), 1);
    const TPrintXmlNode* property = properties->Child(0);
    EXPECT_EQ(property->Attribute("Name"), "Linhas Pol.");
    EXPECT_EQ(property->Attribute("Value"), "6");
    const TPrintXmlNode* ranges = property->FindChild("Ranges");
    ASSERT_NE(ranges, nullptr);
    ASSERT_EQ(ranges->ChildCount(), 2);
    EXPECT_EQ(ranges->Child(0)->Attribute("Value"), "6");
    EXPECT_EQ(ranges->Child(1)->Attribute("Value"), "8");
}

TEST(XMLLayoutTest, StoredLayoutReadsEveryPartAndWritesItBackTheSame)
{
    TXMLLayout layout;
    layout.LoadFromXML(Fixture("layout_nota.lpr"));

    EXPECT_EQ(layout.GetLayoutID(), "ID_00112233445566778899AABBCCDDEEFF");
    EXPECT_EQ(layout.DataSetGroup, "NF SAIDA (COMPLETO)");
    EXPECT_EQ(layout.Text(), QString::fromUtf8("Nota de saída"));
    EXPECT_EQ(layout.LineForInch(), "1/8");
    EXPECT_EQ(layout.Width(), 80);
    EXPECT_EQ(layout.Height(), 66);

    ASSERT_EQ(layout.Objects()->Count(), 2);
    TLayoutLabel* total = layout.Objects()->GetObject(1);
    EXPECT_EQ(dynamic_cast<TLayoutField*>(total), nullptr);
    EXPECT_EQ(total->GetRect(), QRect(0, 64, 20, 1));
    EXPECT_EQ(total->HorzAlign(), 2);
    EXPECT_EQ(total->VertAlign(), 1);
    EXPECT_EQ(total->PrintMode, 2);
    EXPECT_EQ(total->PMString, "*** continua ***");
    EXPECT_EQ(total->Font()->Name(), "Courier New");
    EXPECT_EQ(total->Font()->Size(), 8);
    EXPECT_EQ(total->Font()->Color(), 0x00102030);
    EXPECT_EQ(total->Font()->Style(), fsLayoutBold | fsLayoutItalic | fsLayoutUnderline);
    EXPECT_EQ(layout.Objects()->GetObject(0)->Font()->Color(), clLayoutBlack);

    ASSERT_EQ(layout.Bands()->Count(), 2);
    TLayoutBand* nota = layout.Bands()->GetBand(0);
    EXPECT_EQ(nota->DataSetName(), "DADOS_NOTA");
    EXPECT_EQ(nota->GetParent(), &layout);
    auto* cnpj = dynamic_cast<TLayoutField*>(nota->Objects()->GetObject(1));
    ASSERT_NE(cnpj, nullptr);
    EXPECT_EQ(cnpj->Text(), "CNPJ");
    EXPECT_EQ(cnpj->Format, "CNPJ_CPF");
    EXPECT_FALSE(cnpj->Wrap);
    EXPECT_EQ(cnpj->Font()->Color(), 0x0000FF);
    EXPECT_EQ(cnpj->Font()->Style(), int(fsLayoutItalic));
    EXPECT_EQ(cnpj->GetDataSetName(), "DADOS_NOTA");
    EXPECT_EQ(dynamic_cast<TLayoutField*>(nota->Objects()->GetObject(0))->PrintMode, 1);

    TLayoutBand* itens = layout.FindBandByDataSet("itens_produtos");
    ASSERT_NE(itens, nullptr);
    EXPECT_EQ(itens->GetParent(), layout.Bands()->GetBand(1));
    EXPECT_EQ(itens->GetLayout(), &layout);
    EXPECT_EQ(itens->LoopDirection(), 2);
    EXPECT_EQ(itens->AbsTop(), 15);
    auto* descricao = dynamic_cast<TLayoutField*>(itens->Objects()->GetObject(0));
    auto* valor = dynamic_cast<TLayoutField*>(itens->Objects()->GetObject(1));
    ASSERT_TRUE(descricao && valor);
    EXPECT_TRUE(descricao->Wrap);
    EXPECT_FALSE(valor->Wrap);
    EXPECT_EQ(valor->HorzAlign(), 3);
    EXPECT_EQ(valor->Format, "0,00");
    EXPECT_EQ(valor->AbsLeft(), 60);
    EXPECT_EQ(valor->AbsTop(), 15);

    ASSERT_EQ(layout.Properties()->Count(), 2);
    EXPECT_EQ(layout.Properties()->FindProperty("LINHAS POL.")->Value, "8");
    EXPECT_EQ(layout.Properties()->FindProperty("linhas pol.")->ValueIndex(), 1);
    EXPECT_EQ(layout.Properties()->FindProperty(QString::fromUtf8("Observação"))->Ranges, QStringList());
    EXPECT_EQ(layout.Properties()->FindProperty("nenhuma"), nullptr);

    // Written and read again, the tree gives the same text.
    const QString written = layout.SaveToXML();
    TXMLLayout again;
    again.LoadFromXML(written);
    EXPECT_EQ(again.SaveToXML(), written);
    EXPECT_TRUE(written.contains(QStringLiteral("FontColor=\"$00102030\"")));
    EXPECT_TRUE(written.contains(QStringLiteral("FontStyle=\"Bold, Italic, Underline\"")));
    EXPECT_TRUE(written.contains(QStringLiteral("Wrap=\"True\"")));
}

TEST(XMLLayoutTest, SaveToXMLAlsoWritesTheFileWhenNamed)
{
    TXMLLayout layout;
    layout.LoadFromXML(Fixture("layout_nota.lpr"));
    const QString path = TKxTestDatabase::WorkDir() + QStringLiteral("/layout_salvo.lpr");
    QString text;
    layout.SaveToXML(path, text);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), text);
}

// Attributes a stored layout may leave out, or write in other forms.
TEST(XMLLayoutTest, OptionalAndLooseAttributesReadAsTheirDefaults)
{
    struct Caso {
        const char* band;   // extra attributes of the band
        const char* field;  // extra attributes of the field
        QString lineForInch;
        int printMode;
        bool wrap;
        int style;
        TLayoutColor color;
    };
    const Caso casos[] = {
        {"", "FontColor=\"clDefault\"", "1/6", 0, false, 0, clLayoutDefault},
        {"LineForInch=\"1/8\"", "PrintMode=\"2\" Wrap=\"TRUE\" FontStyle=\"Underline Bold\" FontColor=\"clBlue\"",
         "1/8", 2, true, fsLayoutBold | fsLayoutUnderline, 0xFF0000},
        {"", "Wrap=\"1\" FontStyle=\"\" FontColor=\"$00ABCDEF\"", "1/6", 0, true, 0, 0xABCDEF},
        {"", "Wrap=\"0\" FontStyle=\"Italic\" FontColor=\"255\"", "1/6", 0, false, fsLayoutItalic, 0xFF},
    };
    for (const Caso& caso : casos) {
        const QString text = QStringLiteral(
                                 "<Layout Left=\"0\" Top=\"0\" Width=\"80\" Height=\"20\" LoopDirection=\"0\">"
                                 "<Bands><Band Left=\"0\" Top=\"0\" Width=\"80\" Height=\"5\" LoopDirection=\"0\" "
                                 "DataSetName=\"D\" %1><Objects>"
                                 "<Field Left=\"1\" Top=\"1\" Width=\"5\" Height=\"1\" HorzAlign=\"0\" VertAlign=\"0\" "
                                 "FontSize=\"9\" Text=\"X\" %2/>"
                                 "</Objects></Band></Bands></Layout>")
                                 .arg(QString::fromUtf8(caso.band), QString::fromUtf8(caso.field));
        TXMLLayout layout;
        layout.LoadFromXML(text);
        SCOPED_TRACE(caso.field);
        TLayoutBand* band = layout.Bands()->GetBand(0);
        EXPECT_EQ(band->LineForInch(), caso.lineForInch);
        auto* field = dynamic_cast<TLayoutField*>(band->Objects()->GetObject(0));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->PrintMode, caso.printMode);
        EXPECT_EQ(field->Wrap, caso.wrap);
        EXPECT_EQ(field->Font()->Style(), caso.style);
        EXPECT_EQ(field->Font()->Color(), caso.color);
        EXPECT_EQ(field->Font()->Size(), 9);
        EXPECT_EQ(layout.LineForInch(), "1/6");
    }
}

// A load that fails half way used to leave half a layout, which the designer
// then saved over the stored one.
TEST(XMLLayoutTest, FailedLoadLeavesTheLayoutAsItWas)
{
    struct Caso {
        const char* nome;
        QString text;
        QString message;  // empty: any message
    };
    const QString bandaSemTabela = QStringLiteral(
        "<Layout Left=\"0\" Top=\"0\" Width=\"80\" Height=\"20\" LoopDirection=\"0\"><Bands>"
        "<Band Left=\"0\" Top=\"0\" Width=\"80\" Height=\"5\" LoopDirection=\"0\"><Objects>"
        "<Field Left=\"0\" Top=\"0\" Width=\"5\" Height=\"1\" HorzAlign=\"0\" VertAlign=\"0\" FontSize=\"9\" "
        "FontColor=\"clBlack\" Text=\"X\"/></Objects></Band></Bands></Layout>");
    const QString objetoDesconhecido = QStringLiteral(
        "<Layout Left=\"0\" Top=\"0\" Width=\"80\" Height=\"20\" LoopDirection=\"0\"><Objects>"
        "<Label Left=\"0\" Top=\"0\" Width=\"5\" Height=\"1\" HorzAlign=\"0\" VertAlign=\"0\" FontSize=\"9\" "
        "FontColor=\"clBlack\" Text=\"ok\"/><Memo Left=\"0\"/></Objects></Layout>");
    const QString datasetRepetido = QStringLiteral(
        "<Layout Left=\"0\" Top=\"0\" Width=\"80\" Height=\"20\" LoopDirection=\"0\"><Bands>"
        "<Band Left=\"0\" Top=\"0\" Width=\"80\" Height=\"5\" LoopDirection=\"0\" DataSetName=\"Itens\"/>"
        "<Band Left=\"0\" Top=\"5\" Width=\"80\" Height=\"5\" LoopDirection=\"0\" DataSetName=\"ITENS\"/>"
        "</Bands></Layout>");
    const Caso casos[] = {
        {"xml malformado", QStringLiteral("<Layout Left=\"0\"><Bands>"), QString()},
        {"texto vazio", QString(), QString()},
        {"sem elemento Layout", QStringLiteral("<DataSetGroup Name=\"x\"/>"), QString()},
        {"Left ausente", QStringLiteral("<Layout Top=\"0\" Width=\"1\" Height=\"1\" LoopDirection=\"0\"/>"), QString()},
        {"Width não numérico",
         QStringLiteral("<Layout Left=\"0\" Top=\"0\" Width=\"dez\" Height=\"1\" LoopDirection=\"0\"/>"), QString()},
        {"campo em banda sem tabela", bandaSemTabela, QStringLiteral("-A banda deve ter uma tabela.")},
        {"objeto desconhecido", objetoDesconhecido, QString::fromUtf8("-Tipo de objeto não reconhecido. :: Memo")},
        {"dataset repetido", datasetRepetido, QString()},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TXMLLayout layout;
        layout.LoadFromXML(Fixture("layout_nota.lpr"));
        TLayoutBand* itens = layout.FindBandByDataSet("ITENS_PRODUTOS");
        itens->OffsetY = 3;
        const QString before = layout.SaveToXML();
        const QString message = MessageOf([&] { layout.LoadFromXML(caso.text); });
        EXPECT_NE(message, QStringLiteral("<sem erro>"));
        if (!caso.message.isEmpty()) {
            EXPECT_EQ(message, caso.message);
        }
        EXPECT_EQ(layout.SaveToXML(), before);
        EXPECT_EQ(layout.Bands()->Count(), 2);
        EXPECT_EQ(layout.FindBandByDataSet("ITENS_PRODUTOS")->GetParent(), layout.Bands()->GetBand(1));
    }
}

// ------------------------------------------------------------------ tree rules

TEST(XMLLayoutTest, AreasStayInsideTheirParentBand)
{
    TXMLLayout layout;
    layout.SetBounds(0, 0, 80, 30);
    TLayoutBand* band = layout.Bands()->AddBand();
    band->SetBounds(0, 0, 20, 6);
    TLayoutLabel* label = band->Objects()->AddLabel();
    label->SetLeft(5);
    label->SetWidth(30);
    EXPECT_EQ(label->Width(), 15);
    label->SetTop(4);
    label->SetHeight(5);
    EXPECT_EQ(label->Height(), 2);
    label->SetLeft(-3);
    EXPECT_EQ(label->Left(), 0);
    label->SetTop(-1);
    EXPECT_EQ(label->Top(), 0);
    EXPECT_EQ(label->GetParent(), band);
    EXPECT_EQ(label->Font()->Name(), "default");
    EXPECT_EQ(label->Font()->Size(), 10);
}

TEST(XMLLayoutTest, DataSetNamesAreUniqueInALayoutAndClearingOneDropsTheFields)
{
    TXMLLayout layout;
    layout.SetBounds(0, 0, 80, 30);
    TLayoutBand* nota = layout.Bands()->AddBand();
    nota->SetDataSetName("Nota");
    TLayoutBand* inner = layout.Bands()->AddBand()->Bands()->AddBand();

    EXPECT_EQ(MessageOf([&] { inner->SetDataSetName("NOTA"); }),
              QString::fromUtf8("-Já existe uma banda usando este dataset"));
    EXPECT_EQ(inner->DataSetName(), "");
    EXPECT_EQ(MessageOf([&] { inner->Objects()->AddField(); }), "-A banda deve ter uma tabela.");

    inner->SetDataSetName("Itens");
    inner->Objects()->AddLabel()->SetText("rotulo");
    inner->Objects()->AddField()->SetText("CAMPO");
    EXPECT_EQ(layout.FindBandByDataSet("itens"), inner);
    inner->SetDataSetName("");
    ASSERT_EQ(inner->Objects()->Count(), 1);
    EXPECT_EQ(inner->Objects()->GetObject(0)->Text(), "rotulo");
    EXPECT_EQ(layout.FindBandByDataSet("itens"), nullptr);
}

TEST(XMLLayoutTest, ChangesAndStructureNoticesReachTheRoot)
{
    TXMLLayout layout;
    layout.SetBounds(0, 0, 80, 30);
    TLayoutBand* band = layout.Bands()->AddBand();
    band->SetBounds(0, 0, 40, 10);
    QList<TLayoutCoord*> changed;
    QList<int> structure;
    layout.OnChange = [&](TLayoutCoord* sender) { changed << sender; };
    layout.OnStructureChange = [&](TLayoutArea*, int code) { structure << code; };

    TLayoutLabel* label = band->Objects()->AddLabel();
    EXPECT_EQ(structure, QList<int>{0});
    changed.clear();
    label->SetLeft(3);
    label->SetLeft(3);
    label->Font()->SetSize(12);
    EXPECT_EQ(changed, (QList<TLayoutCoord*>{label, label}));

    band->Objects()->Remove(label);
    delete label;
    EXPECT_EQ(structure, (QList<int>{0, 1}));
}

TEST(XMLLayoutTest, BandMovesToAnotherParentWithoutBeingFreed)
{
    TXMLLayout layout;
    TLayoutBand* a = layout.Bands()->AddBand();
    TLayoutBand* b = layout.Bands()->AddBand();
    TLayoutBand* moved = a->Bands()->AddBand();
    moved->SetDataSetName("X");
    moved->SetParent(b);
    EXPECT_EQ(a->Bands()->Count(), 0);
    ASSERT_EQ(b->Bands()->Count(), 1);
    EXPECT_EQ(b->Bands()->GetBand(0), moved);
    EXPECT_EQ(moved->GetParent(), b);
    moved->SetParent(b);
    EXPECT_EQ(b->Bands()->Count(), 1);
}

// One repetition step per row, in the band's loop direction, until the next
// repetition no longer fits in the parent.
TEST(XMLLayoutTest, AdvanceReportsAFullPageWhenTheNextRepetitionDoesNotFit)
{
    struct Caso {
        const char* nome;
        int direction;
        int left, top, width, height;  // the band
        int parentWidth, parentHeight;
        int fullAtStep;                // 0: not within 10 steps
        int offsetX, offsetY;          // after the step that reported it
    };
    const Caso casos[] = {
        {"linha, altura divide o espaço", 0, 0, 0, 10, 2, 40, 6, 3, 0, 0},
        // Before, a band at Top 1 never reported a full page and printed its
        // third row on line 5-6 of a parent 6 lines high.
        {"linha, altura não divide o espaço", 0, 0, 1, 10, 2, 40, 6, 2, 0, 0},
        {"linha, uma linha por vez", 0, 0, 0, 10, 1, 40, 4, 4, 0, 0},
        {"coluna, largura divide", 1, 0, 0, 10, 1, 30, 5, 3, 0, 0},
        {"coluna, largura não divide", 1, 5, 0, 10, 1, 30, 5, 2, 0, 0},
        // Before, the third column (row) started on the parent's edge and
        // printed past it; the page is full when the next one does not fit.
        {"linha/coluna", 2, 0, 0, 10, 2, 20, 4, 4, 20, 0},
        {"linha/coluna, largura não divide", 2, 0, 0, 10, 2, 25, 4, 4, 20, 0},
        {"linha/coluna, sobra uma coluna", 2, 0, 0, 10, 2, 30, 4, 6, 30, 0},
        {"coluna/linha", 3, 0, 0, 10, 2, 20, 4, 4, 0, 4},
        {"coluna/linha, altura não divide", 3, 0, 1, 10, 2, 20, 4, 2, 0, 2},
        {"direção desconhecida", 7, 0, 0, 10, 2, 20, 4, 0, 0, 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TXMLLayout layout;
        layout.SetBounds(0, 0, 100, 100);
        TLayoutBand* parent = layout.Bands()->AddBand();
        parent->SetBounds(3, 7, caso.parentWidth, caso.parentHeight);
        TLayoutBand* band = parent->Bands()->AddBand();
        band->SetBounds(caso.left, caso.top, caso.width, caso.height);
        band->SetLoopDirection(caso.direction);
        int fullAt = 0;
        for (int step = 1; step <= 10 && !fullAt; ++step) {
            if (band->Advance())
                fullAt = step;
        }
        EXPECT_EQ(fullAt, caso.fullAtStep);
        if (caso.fullAtStep) {
            EXPECT_EQ(band->OffsetX, caso.offsetX);
            EXPECT_EQ(band->OffsetY, caso.offsetY);
        }
    }
    TXMLLayout root;
    EXPECT_FALSE(root.Advance());
}

TEST(XMLLayoutTest, ResetOffsetsClearsTheWholeTree)
{
    TXMLLayout layout;
    layout.LoadFromXML(Fixture("layout_nota.lpr"));
    TLayoutBand* itens = layout.FindBandByDataSet("ITENS_PRODUTOS");
    TLayoutBand* nota = layout.FindBandByDataSet("DADOS_NOTA");
    itens->OffsetX = 4;
    itens->OffsetY = 5;
    nota->OffsetY = 2;
    layout.OffsetX = 1;
    layout.ResetOffsets();
    EXPECT_EQ(itens->OffsetX + itens->OffsetY + nota->OffsetY + layout.OffsetX, 0);
}

// ------------------------------------------------------------------ group XML

TEST(DataSetGroupTest, StoredGroupReadsAndWritesBackTheSame)
{
    TDataSetGroup group;
    group.FromXML(Fixture("grupo_nota.dgr"));
    EXPECT_EQ(group.GetName(), "NF SAIDA (COMPLETO)");
    ASSERT_EQ(group.DataSetCount(), 3);
    TDataSetSpecification* nota = group.FindDataSet("DADOS DA NOTA");
    ASSERT_NE(nota, nullptr);
    EXPECT_EQ(nota, group.GetDataSet(0));
    EXPECT_EQ(nota->GetName(), "Dados da Nota");
    EXPECT_TRUE(nota->SQL.endsWith("WHERE N.PK = :PK"));
    ASSERT_EQ(nota->Fields()->Count(), 3);
    EXPECT_EQ(nota->GetField(2)->Description, "CNPJ & CPF");
    EXPECT_EQ(nota->Fields()->FindByName("razao")->Description, QString::fromUtf8("Razão social"));
    EXPECT_EQ(nota->Fields()->FindByDescription(QString::fromUtf8("RAZÃO SOCIAL"))->GetFieldName(), "RAZAO");
    EXPECT_EQ(nota->Fields()->IndexOfName("nada"), -1);
    EXPECT_EQ(group.GetDataSet(2)->Fields()->Count(), 0);
    EXPECT_EQ(group.FindDataSet("inexistente"), nullptr);

    const QString written = group.ToXML();
    TDataSetGroup again;
    again.FromXML(written);
    EXPECT_EQ(again.ToXML(), written);
    ASSERT_EQ(again.DataSetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(again.GetDataSet(i)->GetName(), group.GetDataSet(i)->GetName());
        EXPECT_EQ(again.GetDataSet(i)->SQL, group.GetDataSet(i)->SQL);
    }
    EXPECT_EQ(again.GetDataSet(1)->GetField(1)->Description, "Valor <total>");
}

TEST(DataSetGroupTest, FailedLoadLeavesTheGroupAsItWas)
{
    const QString casos[] = {
        QStringLiteral("<DataSetGroup Name=\"x\"><DataSet DataSetName=\"A\" SQL=\"SELECT 1 FROM RDB$DATABASE\"/>"
                       "</DataSetGroup>"),
        QStringLiteral("<Layout Left=\"0\"/>"),
        QStringLiteral("<DataSetGroup Name=\"x\"><DataSet"),
        QString(),
    };
    for (const QString& texto : casos) {
        SCOPED_TRACE(texto.toStdString());
        TDataSetGroup group;
        group.FromXML(Fixture("grupo_nota.dgr"));
        const QString before = group.ToXML();
        EXPECT_THROW(group.FromXML(texto), EKxError);
        EXPECT_EQ(group.ToXML(), before);
    }
}

// ------------------------------------------------------------------ stored rows

class StoredLayoutsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SemLayoutsIniciais(m_db);
        TXMLLayout layout;
        layout.LoadFromXML(Fixture("layout_nota.lpr"));
        m_db.Execute({QStringLiteral("CREATE TABLE TST_NOTA (PK INTEGER NOT NULL PRIMARY KEY, RAZAO VARCHAR(60), "
                                     "CNPJ VARCHAR(20))"),
                      QStringLiteral("CREATE TABLE TST_ITEM (FK INTEGER, EMPRESA INTEGER, SEQ INTEGER, "
                                     "DESCRICAO VARCHAR(60), VALOR NUMERIC(15,4))"),
                      QStringLiteral("CREATE TABLE TST_EMPRESA (PK INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60))"),
                      QStringLiteral("CREATE TABLE TST_LOG (TEXTO VARCHAR(60))")});
        m_db.Execute({QStringLiteral("INSERT INTO TST_NOTA VALUES (7, 'Cliente Sete', '12345678000199')"),
                      QStringLiteral("INSERT INTO TST_NOTA VALUES (8, 'Cliente Oito', '12345678901')"),
                      QStringLiteral("INSERT INTO TST_ITEM VALUES (7, 1, 1, 'Parafuso', 10.5)"),
                      QStringLiteral("INSERT INTO TST_ITEM VALUES (7, 1, 2, 'Porca', 2.675)"),
                      QStringLiteral("INSERT INTO TST_ITEM VALUES (7, 2, 1, 'De outra empresa', 1)"),
                      QStringLiteral("INSERT INTO TST_ITEM VALUES (8, 1, 1, 'De outra nota', 1)"),
                      QStringLiteral("INSERT INTO TST_EMPRESA VALUES (1, 'Empresa Um')")});
        Store(QStringLiteral("ID_NOTA"), QString::fromUtf8("Nota de saída"), layout.SaveToXML());
        Store(QStringLiteral("ID_OUTRO"), QStringLiteral("Outro"), QStringLiteral("<Layout"));
        StoreGroup(QStringLiteral("NF SAIDA (COMPLETO)"), Fixture("grupo_nota.dgr"));
    }

    void Store(const QString& key, const QString& nome, const QString& xml)
    {
        Run(QStringLiteral("INSERT INTO LAYOUTSXML (PK_LAYOUTSXML, NOME, FK_TIPOLAYOUTXML, XML) VALUES (?, ?, 'NFS', ?)"),
            {key, nome, xml});
    }

    void StoreGroup(const QString& nome, const QString& xml)
    {
        Run(QStringLiteral("INSERT INTO DATALOADERS (NOME, XML) VALUES (?, ?)"), {nome, xml});
    }

    void Run(const QString& sql, const QVariantList& values);

    int Count(const char* table)
    {
        std::unique_ptr<TKxDataSet> q(
            TKxDataSet::CreateQuery(QStringLiteral("SELECT COUNT(*) AS N FROM ") + QString::fromUtf8(table)));
        q->Open();
        return q->FieldByName("N")->AsString().toInt();
    }

    TKxTestDatabase m_db;
};

void StoredLayoutsTest::Run(const QString& sql, const QVariantList& values)
{
    m_db.Connection()->RunInTransaction([&](TFbTransaction& transaction) {
        TFbStatement statement(m_db.Connection()->Database(), transaction);
        statement.Prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            statement.SetParam(i, values.at(i));
        statement.Execute();
    });
}

TEST_F(StoredLayoutsTest, LayoutsAreListedAndLoadedByBoundKey)
{
    const auto list = TXMLLayoutManager::GetLayoutList();
    ASSERT_EQ(list->Count(), 2);
    QStringList nomes;
    for (int i = 0; i < list->Count(); ++i)
        nomes << static_cast<TLayoutInfo*>(list->GetItem(i))->LayoutKey + "=" + static_cast<TLayoutInfo*>(list->GetItem(i))->LayoutName;
    nomes.sort();
    EXPECT_EQ(nomes, (QStringList{"ID_NOTA=" + QString::fromUtf8("Nota de saída"), "ID_OUTRO=Outro"}));

    TXMLLayout layout;
    ASSERT_TRUE(TXMLLayoutManager::LoadLayout("ID_NOTA", &layout));
    EXPECT_EQ(layout.DataSetGroup, "NF SAIDA (COMPLETO)");
    EXPECT_EQ(layout.Bands()->Count(), 2);

    // A key that is no key, or that tries to change the statement, loads nothing.
    const QString before = layout.SaveToXML();
    for (const QString& key : {QStringLiteral("ID_NADA"), QStringLiteral("X' OR '1'='1"), QString()}) {
        EXPECT_FALSE(TXMLLayoutManager::LoadLayout(key, &layout)) << key.toStdString();
        EXPECT_EQ(layout.SaveToXML(), before);
    }
    EXPECT_EQ(TXMLLayoutManager::OpenLayouts("X' OR '1'='1")->RecordCount(), 0);
    EXPECT_EQ(TXMLLayoutManager::OpenLayouts()->RecordCount(), 2);

    // A stored text that does not read leaves the layout whole.
    EXPECT_THROW(TXMLLayoutManager::LoadLayout("ID_OUTRO", &layout), EKxError);
    EXPECT_EQ(layout.SaveToXML(), before);
}

TEST_F(StoredLayoutsTest, GroupsAreFoundByNameWithoutRegardToCase)
{
    QStringList nomes;
    TDataSetGroupManager::ListGroupNames(nomes);
    EXPECT_EQ(nomes, QStringList{"NF SAIDA (COMPLETO)"});
    EXPECT_EQ(TDataSetGroupManager::OpenGroups("nf saida (completo)")->RecordCount(), 1);
    EXPECT_EQ(TDataSetGroupManager::OpenGroups("x' OR '1'='1")->RecordCount(), 0);

    TDataSetGroup group;
    TDataSetGroupManager::LoadGroup("nf saida (completo)", &group);
    EXPECT_EQ(group.DataSetCount(), 3);
    const QString before = group.ToXML();
    EXPECT_EQ(MessageOf([&] { TDataSetGroupManager::LoadGroup("PEDIDO_VENDA", &group); }),
              QString::fromUtf8("-Grupo de dados \"PEDIDO_VENDA\" não encontrado."));
    EXPECT_EQ(group.ToXML(), before);
}

TEST_F(StoredLayoutsTest, LoaderSharesParametersAcrossTheGroupsQueries)
{
    TDataSetGroup group;
    TDataSetGroupManager::LoadGroup("NF SAIDA (COMPLETO)", &group);
    auto loader = TDataSetGroupLoader::Create(&group);
    ASSERT_EQ(loader->Params()->Count(), 2);
    EXPECT_EQ(loader->Params()->GetParam(0)->Name(), "PK");
    EXPECT_EQ(loader->Params()->GetParam(1)->Name(), "EMPRESA");
    loader->SetParamValues({7, 1});
    loader->Open();

    EXPECT_EQ(loader->GetDataSetNames(), (QStringList{"Dados da Nota", "ITENS_PRODUTOS", "EMPRESA"}));
    loader->SelectDataSet("DADOS DA NOTA");
    EXPECT_EQ(loader->RecordCount(), 1);
    QVariant razao;
    loader->GetFieldValue("RAZAO", razao);
    EXPECT_EQ(razao.toString(), "Cliente Sete");
    loader->SelectDataSet("itens_produtos");
    EXPECT_EQ(loader->RecordCount(), 2);
    EXPECT_EQ(loader->GetFieldNames(), (QStringList{"SEQ", "DESCRICAO", "VALOR"}));
    loader->Last();
    EXPECT_EQ(loader->RecNo(), 2);
    loader->First();
    EXPECT_EQ(loader->Next(), 2);
    loader->Next();
    EXPECT_TRUE(loader->Eof());
    loader->SelectDataSet("EMPRESA");
    EXPECT_EQ(loader->GetDataSet()->FieldByName("NOME")->AsString(), "Empresa Um");

    // The same loader opened again with other values reads the other note.
    loader->SetParamValues({8});
    loader->Open();
    loader->SelectDataSet("ITENS_PRODUTOS");
    loader->First();
    EXPECT_EQ(loader->GetDataSet()->FieldByName("DESCRICAO")->AsString(), "De outra nota");
}

TEST_F(StoredLayoutsTest, LoaderRefusalsNameWhatIsWrong)
{
    TDataSetGroup group;
    TDataSetGroupManager::LoadGroup("NF SAIDA (COMPLETO)", &group);
    auto loader = TDataSetGroupLoader::Create(&group);
    EXPECT_EQ(MessageOf([&] { loader->SetParamValues({7, 1, 3}); }),
              QString::fromUtf8("-Foram informados 3 valores de parâmetro para o grupo de dados \"NF SAIDA (COMPLETO)\", "
                                "que tem 2 parâmetro(s): PK, EMPRESA."));
    loader->SetParamValues({7, 1});
    loader->Open();
    loader->SelectDataSet("CONJUNTO ITENS");
    EXPECT_EQ(loader->CurrentIndex(), -1);
    EXPECT_EQ(MessageOf([&] { loader->RecordCount(); }),
              QString::fromUtf8("-O conjunto de dados \"CONJUNTO ITENS\" não existe no grupo de dados "
                                "\"NF SAIDA (COMPLETO)\"."));
    EXPECT_THROW(loader->GetDataSet(), EKxError);
}

// A stored group is outside input: its text must not write to the database,
// whatever it says and whatever transaction the caller has open.
TEST_F(StoredLayoutsTest, StoredQueriesOnlyRead)
{
    m_db.Execute({QStringLiteral("CREATE PROCEDURE TST_GRAVA RETURNS (N INTEGER) AS BEGIN "
                                 "INSERT INTO TST_LOG VALUES ('gravou'); N = 1; SUSPEND; END")});
    struct Caso {
        const char* nome;
        const char* sql;
        bool refusedByText;  // refused before reaching the server
    };
    const Caso casos[] = {
        {"delete", "DELETE FROM TST_NOTA", true},
        {"dois comandos", "SELECT PK FROM TST_NOTA; DELETE FROM TST_NOTA", true},
        {"execute block",
         "EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN DELETE FROM TST_NOTA; N = 1; SUSPEND; END", true},
        {"comentário antes", "/* SELECT */ DELETE FROM TST_NOTA", true},
        {"procedimento que grava", "SELECT N FROM TST_GRAVA", false},
    };
    for (const bool emTransacao : {false, true}) {
        for (const Caso& caso : casos) {
            SCOPED_TRACE(std::string(caso.nome) + (emTransacao ? " (em transação)" : ""));
            TDataSetGroup group;
            group.SetName("G");
            group.AddDataSet("Perigoso")->SQL = QString::fromUtf8(caso.sql);
            if (caso.refusedByText) {
                EXPECT_EQ(MessageOf([&] { TDataSetGroupLoader::Create(&group); }),
                          QString::fromUtf8("-A consulta do conjunto de dados \"Perigoso\" deve ser um único "
                                            "comando SELECT."));
                continue;
            }
            auto loader = TDataSetGroupLoader::Create(&group);
            std::unique_ptr<TKxTransacao> tx;
            if (emTransacao)
                tx = std::make_unique<TKxTransacao>(m_db.Connection());
            EXPECT_THROW(loader->Open(), EKxError);
            if (tx)
                tx->Commit();
            EXPECT_EQ(Count("TST_LOG"), 0);
        }
    }
    EXPECT_EQ(Count("TST_NOTA"), 2);

    // Nor inside the short transaction of a plain write that is still running
    // (the refusal is caught in it, so that it commits what it holds).
    TDataSetGroup grava;
    grava.AddDataSet("Perigoso")->SQL = QStringLiteral("SELECT N FROM TST_GRAVA");
    auto gravaLoader = TDataSetGroupLoader::Create(&grava);
    m_db.Connection()->RunInTransaction([&](TFbTransaction&) { EXPECT_THROW(gravaLoader->Open(), EKxError); });
    EXPECT_EQ(Count("TST_LOG"), 0);

    // Comments, literals with semicolons and a WITH are still one SELECT.
    TDataSetGroup group;
    group.AddDataSet("Ok")->SQL = QStringLiteral(
        "-- itens; da nota\nWITH X AS (SELECT PK FROM TST_NOTA WHERE RAZAO <> 'a;b') SELECT PK FROM X ORDER BY PK");
    auto loader = TDataSetGroupLoader::Create(&group);
    loader->Open();
    loader->SelectDataSet("ok");
    EXPECT_EQ(loader->RecordCount(), 2);
}

}  // namespace
