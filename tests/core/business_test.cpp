// Declaration, column positions, typed access and loading of business objects.
#include "business_test.h"

#include "kxrounding.h"


// Shared log of business events; while it is null, Log records nothing, so events are collected
// only when something points it at a list.
QStringList* g_businessEventLog = nullptr;

namespace BusinessTestLog {

// Appends one entry of the form "<class name minus its first three characters>:<text>", e.g. a
// TTbItem raising code 5 is logged as "Item:5".
void Log(const TBusiness* object, const QString& text)
{
    if (g_businessEventLog)
        g_businessEventLog->append(object->ClassName().mid(3) + QLatin1Char(':') + text);
}

} // namespace BusinessTestLog

// Creates the six tables the test classes read, with no rows. TBPEDIDOESP shares its key with
// TBPEDIDO, and CODIGO is unique, so two saved orders need different codes.
void CreateBusinessTestTables(TKxTestDatabase& database)
{
    database.Execute({
        "CREATE TABLE TBPRODUTO (PK_TBPRODUTO BIGINT NOT NULL PRIMARY KEY, NOME VARCHAR(40))",
        "CREATE TABLE TBPEDIDO (PK_TBPEDIDO BIGINT NOT NULL PRIMARY KEY, NUMERO INTEGER, CLIENTE VARCHAR(60), "
        "EMISSAO DATE, VALOR NUMERIC(15,2), CODIGO VARCHAR(20), ALTERADO TIMESTAMP, CONSTRAINT UQ_TBPEDIDO UNIQUE (CODIGO))",
        "CREATE TABLE TBPEDIDOESP (PK_TBPEDIDO BIGINT NOT NULL PRIMARY KEY REFERENCES TBPEDIDO (PK_TBPEDIDO), "
        "OBSERVACAO VARCHAR(100), PRIORIDADE SMALLINT)",
        "CREATE TABLE TBITEM (PK_TBITEM BIGINT NOT NULL PRIMARY KEY, "
        "FK_TBPEDIDO BIGINT NOT NULL REFERENCES TBPEDIDO (PK_TBPEDIDO), ORDEM INTEGER, PRODUTO VARCHAR(40), "
        "QTD NUMERIC(15,3), PRECO NUMERIC(15,4), FK_TBPRODUTO BIGINT REFERENCES TBPRODUTO (PK_TBPRODUTO))",
        "CREATE TABLE TBSUBITEM (PK_TBSUBITEM BIGINT NOT NULL PRIMARY KEY, "
        "FK_TBITEM BIGINT NOT NULL REFERENCES TBITEM (PK_TBITEM), DESCRICAO VARCHAR(40))",
        "CREATE TABLE TBUF (PK_TBUF VARCHAR(2) NOT NULL PRIMARY KEY, NOME VARCHAR(40), ALIQUOTA NUMERIC(9,2))",
    });
}

TTbSubItem::TTbSubItem(QObject* owner) : TBusiness(owner) {}

// AddFields fixes the column positions in the order given, starting at 1: Pk_TbSubItem is 1,
// Fk_TbItem 2 and Descricao 3, matching the col constants checked below.
void TTbSubItem::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("TbSubItem"));
    info->KeyField = QStringLiteral("Pk_TbSubItem");
    // The master field is what the generated child query joins to the parent's key, as in
    // "T2.PK_TBITEM= T1.FK_TBITEM".
    info->MasterField = QStringLiteral("Fk_TbItem");
    AddFields({"Pk_TbSubItem", "Fk_TbItem", "Descricao"});
}

// Logs the code before handing it to the base class, so the log shows the event even if the base
// handling goes on to raise further events.
void TTbSubItem::DoEvent(quint8 code)
{
    BusinessTestLog::Log(this, QString::number(code));
    TBusiness::DoEvent(code);
}

void TTbSubItem::ParentEvent(quint8 code)
{
    BusinessTestLog::Log(this, QStringLiteral("parent ") + QString::number(code));
    TBusiness::ParentEvent(code);
}

// The child name is stored upper-cased ("SUBITENS"), and FindChild matches it regardless of case.
TTbItem::TTbItem(QObject* owner) : TBusiness(owner)
{
    AddChild<TTbSubItem>(QStringLiteral("subitens"));
}

void TTbItem::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("TbItem"));
    info->KeyField = QStringLiteral("Pk_TbItem");
    info->MasterField = QStringLiteral("Fk_TbPedido");
    // The order field follows the master field in the child's index ("Fk_TbPedido;Ordem"), so
    // items of one order are read in ORDEM order.
    SetOrderField(QStringLiteral("Ordem"));
    AddFields({"Pk_TbItem", "Fk_TbPedido", "Ordem", "Produto", "Qtd", "Preco", "Fk_TbProduto"});
}

void TTbItem::DoEvent(quint8 code)
{
    BusinessTestLog::Log(this, QString::number(code));
    TBusiness::DoEvent(code);
}

// Only records which child raised which code; unlike DoEvent and ParentEvent, this override does
// not pass the event on to TBusiness.
void TTbItem::ChildEvent(TBusiness* child, quint8 code)
{
    BusinessTestLog::Log(this, QStringLiteral("child ") + child->ClassName().mid(3) + QLatin1Char(' ') + QString::number(code));
}

void TTbItem::ParentEvent(quint8 code)
{
    BusinessTestLog::Log(this, QStringLiteral("parent ") + QString::number(code));
    TBusiness::ParentEvent(code);
}

TTbPedido::TTbPedido(QObject* owner) : TBusiness(owner)
{
    AddChild<TTbItem>(QStringLiteral("Itens"));
}

// A root table with no master field, so it is read by its own key alone ("WHERE T1.PK_TBPEDIDO =
// :PKVALUE").
void TTbPedido::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("TbPedido"));
    info->KeyField = QStringLiteral("Pk_TbPedido");
    AddFields({"Pk_TbPedido", "Numero", "Cliente", "Emissao", "Valor", "Codigo", "Alterado"});
}

void TTbPedido::DoEvent(quint8 code)
{
    BusinessTestLog::Log(this, QString::number(code));
    TBusiness::DoEvent(code);
}

void TTbPedido::ChildEvent(TBusiness* child, quint8 code)
{
    BusinessTestLog::Log(this, QStringLiteral("child ") + child->ClassName().mid(3) + QLatin1Char(' ') + QString::number(code));
}

TTbPedidoEspecial::TTbPedidoEspecial(QObject* owner) : TTbPedido(owner) {}

// The parent's declaration runs first, so TbPedido is data set 0 and its seven columns keep
// positions 1 to 7. The aggregate table's columns follow, making Observacao 8 and Prioridade 9.
void TTbPedidoEspecial::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TTbPedido::DefineDataSets(dsInfos);
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("TbPedidoEsp"));
    info->KeyField = QStringLiteral("Pk_TbPedido");
    // The aggregate row is joined on the shared key, and GenerateKey is false because the key
    // comes from the TbPedido row it extends.
    info->MasterField = QStringLiteral("Pk_TbPedido");
    info->AggregateTable = QStringLiteral("TbPedido");
    info->AggregateKeyField = QStringLiteral("Pk_TbPedido");
    info->GenerateKey = false;
    AddFields({"Observacao", "Prioridade"});
}

TTbUf::TTbUf(QObject* owner) : TBusiness(owner) {}

// The key is a two-letter code supplied by the caller ("SP"), so no key is generated.
void TTbUf::DefineDataSets(TBusinessDSInfoList* dsInfos)
{
    TBusinessDSInfo* info = dsInfos->NewDSInfo();
    info->SetTableName(QStringLiteral("TbUf"));
    info->KeyField = QStringLiteral("Pk_TbUf");
    info->GenerateKey = false;
    AddFields({"Pk_TbUf", "Nome", "Aliquota"});
}

namespace {

// A class that declares a table twice, and one that declares none.
class TTbTwice : public TBusiness {
public:
    using TBusiness::TBusiness;

protected:
    // The second name differs from the first only in case and is still refused as a duplicate. The
    // error appears only when DSInfos() is first asked for, not at construction.
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override
    {
        dsInfos->NewDSInfo()->SetTableName(QStringLiteral("TbUf"));
        dsInfos->NewDSInfo()->SetTableName(QStringLiteral("tbuf"));
    }
};

class TTbNoTable : public TBusiness {
public:
    using TBusiness::TBusiness;

protected:
    // Declares no data set; key lookups and Open refuse with a message instead of running a query.
    void DefineDataSets(TBusinessDSInfoList*) override {}
};

} // namespace

// Every position constant names the column it stands for; a subclass's columns follow its parent's.
TEST_F(BusinessTest, ColumnPositionConstantsNameTheirColumns)
{
    struct Case {
        TBusiness* object;
        int position;
        const char* column;
    };
    TTbPedido pedido;
    TTbItem item;
    TTbSubItem subItem;
    TTbPedidoEspecial especial;
    TTbUf uf;
    const Case cases[] = {
        {&pedido, TTbPedido::colPk_TbPedido, "Pk_TbPedido"},  {&pedido, TTbPedido::colNumero, "Numero"},
        {&pedido, TTbPedido::colCliente, "Cliente"},          {&pedido, TTbPedido::colEmissao, "Emissao"},
        {&pedido, TTbPedido::colValor, "Valor"},              {&pedido, TTbPedido::colCodigo, "Codigo"},
        {&pedido, TTbPedido::colAlterado, "Alterado"},        {&item, TTbItem::colPk_TbItem, "Pk_TbItem"},
        {&item, TTbItem::colFk_TbPedido, "Fk_TbPedido"},      {&item, TTbItem::colOrdem, "Ordem"},
        {&item, TTbItem::colProduto, "Produto"},              {&item, TTbItem::colQtd, "Qtd"},
        {&item, TTbItem::colPreco, "Preco"},                  {&item, TTbItem::colFk_TbProduto, "Fk_TbProduto"},
        {&subItem, TTbSubItem::colPk_TbSubItem, "Pk_TbSubItem"}, {&subItem, TTbSubItem::colFk_TbItem, "Fk_TbItem"},
        {&subItem, TTbSubItem::colDescricao, "Descricao"},    {&especial, TTbPedido::colCodigo, "Codigo"},
        {&especial, TTbPedidoEspecial::colObservacao, "Observacao"},
        {&especial, TTbPedidoEspecial::colPrioridade, "Prioridade"},
        {&uf, TTbUf::colPk_TbUf, "Pk_TbUf"},                  {&uf, TTbUf::colNome, "Nome"},
        {&uf, TTbUf::colAliquota, "Aliquota"},
    };
    // The class name is streamed into each failure, so a wrong position shows which object it came
    // from.
    for (const Case& c : cases)
        EXPECT_EQ(c.object->getFieldName(c.position), QString::fromLatin1(c.column)) << c.object->ClassName().toStdString();
    // colLast is the last position and equals the column count, because positions run from 1 to
    // colLast.
    EXPECT_EQ(pedido.ColumnCount(), TTbPedido::colLast);
    EXPECT_EQ(item.ColumnCount(), TTbItem::colLast);
    EXPECT_EQ(subItem.ColumnCount(), TTbSubItem::colLast);
    EXPECT_EQ(especial.ColumnCount(), TTbPedidoEspecial::colLast);
    EXPECT_EQ(uf.ColumnCount(), TTbUf::colLast);
}

TEST_F(BusinessTest, ColumnIndexOutsideTheListIsRefused)
{
    TTbUf uf;
    // Both ends just outside 1..colLast are refused: for TTbUf that means 0 and 4. The message
    // carries the offending index.
    for (int index : {0, TTbUf::colLast + 1}) {
        EXPECT_EQ(MessageOf([&] { uf.getFieldName(index); }),
                  QStringLiteral("-Indexador de coluna %1 inválidos para TTbUf->getFieldName!").arg(index));
    }
    EXPECT_EQ(uf.getFieldName(TTbUf::colLast), QStringLiteral("Aliquota"));
    // Name lookup ignores case; an unknown name gives 0, the same position getFieldName refuses.
    EXPECT_EQ(uf.IndexOfColumn(QStringLiteral("NOME")), TTbUf::colNome);
    EXPECT_EQ(uf.IndexOfColumn(QStringLiteral("nada")), 0);
}

TEST_F(BusinessTest, DeclarationErrors)
{
    TTbTwice twice;
    EXPECT_EQ(MessageOf([&] { twice.DSInfos(); }), QStringLiteral("-Tabela tbuf já definida na classe TTbTwice."));
    TTbNoTable none;
    EXPECT_EQ(MessageOf([&] { none.GetKeyFieldName(); }), QStringLiteral("-Não existe DataSet definidos para a classe."));
    EXPECT_EQ(MessageOf([&] { none.Open(); }), QStringLiteral("-Não existe DataSet definidos para a classe."));
    TTbUf uf;
    // Reading before any load fails because the data set is still closed.
    EXPECT_EQ(MessageOf([&] { uf.GetFieldAsString(TTbUf::colNome); }), QStringLiteral("-DataSet está fechado! (TTbUf)"));
    uf.LoadByPk(QStringLiteral("SP"));
    // After a load, an unknown column is reported with the table name in upper case.
    EXPECT_EQ(MessageOf([&] { uf.FieldByName(QStringLiteral("NADA")); }),
              QStringLiteral("-Coluna NADA não foi encontrada em TBUF!"));
}

TEST_F(BusinessTest, AddChildNamesAreUpperCaseAndUnique)
{
    TTbPedido pedido;
    EXPECT_EQ(pedido.ChildCount(), 1);
    EXPECT_EQ(pedido.GetChild(0)->Name(), QStringLiteral("ITENS"));
    EXPECT_EQ(pedido.FindChild(QStringLiteral("itens")), pedido.Itens());
    EXPECT_TRUE(pedido.Itens()->IsChild());
    EXPECT_EQ(pedido.Itens()->GetParentBusiness(), &pedido);
    EXPECT_EQ(pedido.Itens()->OwnerGeneric(), &pedido);
    // The name is trimmed and upper-cased before the duplicate check, so " Itens " collides with
    // the existing "ITENS".
    EXPECT_EQ(MessageOf([&] { pedido.AddChild<TTbItem>(QStringLiteral(" Itens ")); }),
              QStringLiteral("-Este child já foi adicionado."));
    // A name that is blank after trimming is refused before the duplicate check.
    EXPECT_EQ(MessageOf([&] { pedido.AddChild<TTbItem>(QStringLiteral("  ")); }),
              QStringLiteral("-Nome do child não informado."));
    EXPECT_EQ(pedido.FindChild(QStringLiteral("nada")), nullptr);
}

TEST_F(BusinessTest, TypedGettersReadTheCurrentRow)
{
    TTbPedido pedido;
    // Row 1 of the fixture has NUMERO 10, CLIENTE ANA, EMISSAO 2024-03-15, VALOR 1234.56 and a
    // null ALTERADO.
    ASSERT_TRUE(pedido.LoadByPk(1));
    EXPECT_EQ(pedido.GetFieldAsInteger(TTbPedido::colNumero), 10);
    EXPECT_EQ(pedido.GetFieldAsString(TTbPedido::colCliente), QStringLiteral("ANA"));
    EXPECT_EQ(pedido.GetFieldAsDateTime(TTbPedido::colEmissao).date(), QDate(2024, 3, 15));
    // Currency reads at scale 4: 12345600 units at scale 4 is 1234.5600.
    EXPECT_EQ(pedido.GetFieldAsCurrency(TTbPedido::colValor), TKxDecimal(12345600, 4));
    EXPECT_DOUBLE_EQ(pedido.GetFieldCurrencyAsFloat(TTbPedido::colValor), 1234.56);
    EXPECT_DOUBLE_EQ(pedido.GetFieldAsFloat(TTbPedido::colValor), 1234.56);
    // A null column reads as zero here and in the currency getter, which gives 0 at scale 4.
    EXPECT_DOUBLE_EQ(pedido.GetFieldFloatOrZero(TTbPedido::colAlterado), 0.0);
    EXPECT_EQ(pedido.GetFieldAsCurrency(TTbPedido::colAlterado), TKxDecimal(0, 4));
    // NUMERO holds 10 and reads false, so the boolean getter does not treat every nonzero value as
    // true.
    EXPECT_FALSE(pedido.GetFieldAsBoolean(TTbPedido::colNumero));
    EXPECT_EQ(pedido.PKValue().toLongLong(), 1);
}

TEST_F(BusinessTest, SettersPutTheObjectInEditAndRoundMoneyAtTheFieldScale)
{
    TTbPedido pedido;
    pedido.LoadByPk(1);
    // No Edit call precedes this: the setter itself puts the object in edit. 2.675 is stored as
    // 2.68 at the column's two decimals.
    pedido.SetFieldMoney(TTbPedido::colValor, 2.675);
    EXPECT_TRUE(pedido.IsEditing());
    EXPECT_EQ(pedido.FieldOf(TTbPedido::colValor)->AsBCD(), TKxDecimal(268, 2));
    EXPECT_EQ(pedido.FieldOf(TTbPedido::colValor)->AsBCD().Scale(), 2);
    pedido.SetFieldAsCurrency(TTbPedido::colValor, 10.005);
    EXPECT_EQ(pedido.GetFieldAsCurrency(TTbPedido::colValor), TKxDecimal(1001, 2));
    // A boolean written to an integer column is stored as 1. On the text column below, false is
    // stored as "0".
    pedido.SetFieldAsBoolean(TTbPedido::colNumero, true);
    EXPECT_EQ(pedido.GetFieldAsInteger(TTbPedido::colNumero), 1);
    EXPECT_TRUE(pedido.GetFieldAsBoolean(TTbPedido::colNumero));
    pedido.SetFieldAsBoolean(TTbPedido::colCliente, false);
    EXPECT_EQ(pedido.GetFieldAsString(TTbPedido::colCliente), QStringLiteral("0"));

    TTbItem item;
    item.LoadByPk(11);
    // QTD has three decimals, so 1.23456 is stored as 1.235.
    item.SetFieldQuantity(TTbItem::colQtd, 1.23456);
    EXPECT_EQ(item.FieldOf(TTbItem::colQtd)->AsBCD(), TKxDecimal(1235, 3));
    // The double sum 0.1 + 0.2 is stored as exactly 0.3000 at PRECO's four decimals.
    item.SetFieldDecimal(TTbItem::colPreco, 0.1 + 0.2);
    EXPECT_EQ(item.FieldOf(TTbItem::colPreco)->AsBCD(), TKxDecimal(3000, 4));
    item.SetFieldAsFloat(TTbItem::colPreco, 2.00005);
    EXPECT_EQ(item.FieldOf(TTbItem::colPreco)->AsBCD(), TKxDecimal(20001, 4));
    // Cancel discards every setter above, and the row shows its stored product again.
    item.Cancel();
    EXPECT_EQ(item.GetFieldAsString(TTbItem::colProduto), QStringLiteral("CANETA"));
}

// Money is rounded as the exact decimal it is given: through a double,
// 1234567,89499999999 became 1234567,895 and then 1234567,90.
TEST_F(BusinessTest, SetFieldMoneyRoundsTheExactDecimalNotADouble)
{
    // metodo and mascara select the rounding method and value mask for one case. unidades at
    // escala is the exact decimal expected in the column; preco picks the four-decimal PRECO
    // column.
    struct TCaso {
        int metodo;
        const char* mascara;
        const char* valor;
        bool preco;  // the four-decimal column instead of the two-decimal one
        qint64 unidades;
        int escala;
    };
    // Traced: under method 1, 2.675 rounds to 2.68, and under method 2 to 2.67, while 2.6756 still
    // gives 2.68. On PRECO the mask decides the decimals kept but the stored scale stays 4:
    // "#,##0.000" turns 2.67549 into 2.675 (26750), and "#,##0.00" turns it into 2.68 (26800).
    const TCaso casos[] = {
        {1, "#,##0.00", "1234567.89499999999", false, 123456789, 2},
        {1, "#,##0.00", "-1234567.89499999999", false, -123456789, 2},
        {1, "#,##0.00", "2.675", false, 268, 2},
        {2, "#,##0.00", "2.675", false, 267, 2},
        {2, "#,##0.00", "2.6756", false, 268, 2},
        {1, "#,##0.00", "1234567.89499999999", true, 12345678900, 4},
        // A mask changed between two calls gives its own decimals.
        {1, "#,##0.000", "2.67549", true, 26750, 4},
        {1, "#,##0.00", "2.67549", true, 26800, 4},
    };
    // The global rounding method and mask are saved here and restored after the loop, so the tests
    // that follow see the settings they started with.
    const int metodo = RoundingMethod();
    const QString mascara = ValueMask();
    TTbPedido pedido;
    ASSERT_TRUE(pedido.LoadByPk(1));
    TTbItem item;
    ASSERT_TRUE(item.LoadByPk(11));
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.valor);
        SetRoundingMethod(caso.metodo);
        SetValueMask(QString::fromLatin1(caso.mascara));
        TKxDecimal valor;
        // The value is parsed as text into an exact decimal, so no double ever carries it into the
        // setter.
        ASSERT_TRUE(TKxDecimal::TryParse(QString::fromLatin1(caso.valor), &valor));
        TKxField* campo = nullptr;
        if (caso.preco) {
            item.SetFieldMoney(TTbItem::colPreco, valor);
            campo = item.FieldOf(TTbItem::colPreco);
        } else {
            pedido.SetFieldMoney(TTbPedido::colValor, valor);
            campo = pedido.FieldOf(TTbPedido::colValor);
        }
        EXPECT_EQ(campo->AsBCD(), TKxDecimal(caso.unidades, caso.escala));
        EXPECT_EQ(campo->AsBCD().Scale(), caso.escala);
    }
    SetRoundingMethod(metodo);
    SetValueMask(mascara);
    // Both objects were left in edit by the setters; Cancel discards the changes.
    pedido.Cancel();
    item.Cancel();
}

// A root that found no row for its key gives its children their columns
// without a query; the same object reading a key that has rows gives the
// children theirs again, with the same columns.
TEST_F(BusinessTest, ChildrenOfARootWithoutRowOpenEmptyAndReadAgainLater)
{
    TTbPedido pedido;
    // Key 99 has no row: the load returns false, yet the order and both levels of children are
    // left open with their columns.
    EXPECT_FALSE(pedido.LoadByPk(99));
    TTbItem* itens = pedido.Itens();
    ASSERT_TRUE(itens->Active());
    EXPECT_TRUE(itens->IsEmpty());
    ASSERT_TRUE(itens->SubItens()->Active());
    EXPECT_TRUE(itens->SubItens()->IsEmpty());
    // The empty child already has the full column list, which is what the reload below is compared
    // against.
    const QStringList vazios = itens->GetInternalDataSet()->FieldNames();
    EXPECT_TRUE(vazios.contains(QStringLiteral("PRODUTO"), Qt::CaseInsensitive));

    // Reloading the same object fills the children again: order 1 has two items, and the first in
    // ORDEM order has one sub-item.
    ASSERT_TRUE(pedido.LoadByPk(1));
    EXPECT_EQ(itens->RecordCount(), 2);
    EXPECT_EQ(itens->GetInternalDataSet()->FieldNames(), vazios);
    itens->First();
    EXPECT_EQ(itens->GetFieldAsString(TTbItem::colProduto), QStringLiteral("LAPIS"));
    EXPECT_EQ(itens->SubItens()->RecordCount(), 1);
}

// LoadNew opens what LoadByPk(-1) opens for a new document, without reading
// the key: a row stored under -1 stays unseen, whatever the object held before,
// and the new document is saved as any other.
TEST_F(BusinessTest, LoadNewOpensANewDocumentWithoutReadingTheKey)
{
    // Rows stored under key -1 in all three tables, so LoadNew can be seen not to read them.
    db.Execute({"INSERT INTO TBPEDIDO (PK_TBPEDIDO, NUMERO, CODIGO) VALUES (-1, 99, 'ESCONDIDO')",
                "INSERT INTO TBITEM (PK_TBITEM, FK_TBPEDIDO, ORDEM, PRODUTO) VALUES (-1, -1, 1, 'ESCONDIDO')",
                "INSERT INTO TBPEDIDOESP (PK_TBPEDIDO, OBSERVACAO) VALUES (-1, 'ESCONDIDO')"});
    TTbPedidoEspecial lido;
    // LoadByPk treats -1 as an ordinary key and finds these rows.
    ASSERT_TRUE(lido.LoadByPk(-1));  // the row is there to be read

    // The second round loads order 1 first, checking that LoadNew also clears what the object
    // already held.
    for (const bool antesComLinhas : {false, true}) {
        SCOPED_TRACE(antesComLinhas);
        TTbPedidoEspecial pedido;
        if (antesComLinhas)
            ASSERT_TRUE(pedido.LoadByPk(1));
        pedido.LoadNew();
        ASSERT_TRUE(pedido.Active());
        EXPECT_TRUE(pedido.IsEmpty());
        EXPECT_EQ(pedido.PKValue().toInt(), -1);
        // The new document opens with exactly the columns of a loaded one, at the root and in its
        // items.
        EXPECT_EQ(pedido.GetInternalDataSet()->FieldNames(), lido.GetInternalDataSet()->FieldNames());
        TTbItem* itens = pedido.Itens();
        ASSERT_TRUE(itens->Active());
        EXPECT_TRUE(itens->IsEmpty());
        ASSERT_TRUE(itens->SubItens()->Active());
        EXPECT_TRUE(itens->SubItens()->IsEmpty());
        EXPECT_EQ(itens->GetInternalDataSet()->FieldNames(), lido.Itens()->GetInternalDataSet()->FieldNames());

        pedido.Append();
        // Each round saves a different code because CODIGO is unique.
        pedido.SetFieldAsString(TTbPedido::colCodigo, antesComLinhas ? QStringLiteral("N-2") : QStringLiteral("N-1"));
        pedido.SetFieldAsString(TTbPedidoEspecial::colObservacao, QStringLiteral("NOVO"));
        itens->Append();
        itens->SetFieldAsString(TTbItem::colProduto, QStringLiteral("BORRACHA"));
        itens->Post();
        // After saving, a generated key replaces -1; the check expects it above 100. Reloading by
        // that key confirms the aggregate column and the item were written.
        SaveObject(pedido);
        const qint64 chave = pedido.PKValue().toLongLong();
        EXPECT_GT(chave, 100);
        TTbPedidoEspecial gravado;
        ASSERT_TRUE(gravado.LoadByPk(chave));
        EXPECT_EQ(gravado.GetFieldAsString(TTbPedidoEspecial::colObservacao), QStringLiteral("NOVO"));
        EXPECT_EQ(gravado.Itens()->RecordCount(), 1);
        EXPECT_EQ(gravado.Itens()->GetFieldAsString(TTbItem::colProduto), QStringLiteral("BORRACHA"));
    }
}

TEST_F(BusinessTest, LoadByPkEdgeValues)
{
    TTbPedido pedido;
    // Before any load the key reads as "-1".
    EXPECT_EQ(pedido.PKValue().toString(), QStringLiteral("-1"));  // nothing asked yet
    ASSERT_TRUE(pedido.LoadByPk(1));
    // A null key is refused before anything is closed, so the object stays open on key 1.
    EXPECT_EQ(MessageOf([&] { pedido.LoadByPk(QVariant()); }),
              QStringLiteral("-O valor informado como parâmetro não pode ser nulo. TTbPedido.LoadByPk()."));
    EXPECT_TRUE(pedido.Active());  // refused before closing anything
    EXPECT_EQ(pedido.PKValue().toLongLong(), 1);

    // An empty text key finds nothing and is then reported as "0".
    EXPECT_FALSE(pedido.LoadByPk(QStringLiteral("")));
    EXPECT_EQ(pedido.PKValue().toString(), QStringLiteral("0"));
    // A key with no row is still kept as the object's key, and Close does not reset it.
    EXPECT_FALSE(pedido.LoadByPk(99));
    EXPECT_EQ(pedido.PKValue().toInt(), 99);  // open without rows: the value asked for
    pedido.Close();
    EXPECT_EQ(pedido.PKValue().toInt(), 99);

    pedido.LoadByPk(1);
    pedido.Append();
    // A current row whose key column is null reports "-1", like an object that was never loaded.
    pedido.SetFieldNull(TTbPedido::colPk_TbPedido);
    EXPECT_EQ(pedido.PKValue().toString(), QStringLiteral("-1"));  // a row with a null key
    pedido.Cancel();

    TTbUf uf;
    EXPECT_TRUE(uf.LoadByPk(QStringLiteral("SP")));
    EXPECT_EQ(uf.GetFieldAsString(TTbUf::colNome), QStringLiteral("SAO PAULO"));
    // The key is bound as the PKVALUE parameter, so a quote in it just finds no row and raises no
    // error.
    EXPECT_FALSE(uf.LoadByPk(QStringLiteral("O'")));  // a quote in the key is only a value
}

TEST_F(BusinessTest, ChildQueryJoinsUpToTheOutermostKey)
{
    TTbPedido pedido;
    pedido.LoadByPk(1);
    TTbSubItem* sub = pedido.Itens()->SubItens();
    // Each level up the chain adds a right join, so the filter is on the root's key. A right join
    // keeps parent rows that have no child, with a null child key; the IS NOT NULL condition drops
    // them.
    const QString text = sub->GetMainDSInfo()->DataSet()->CommandText();
    // Right joins: run from the outermost key down whatever the index statistics say.
    EXPECT_EQ(text, QStringLiteral("SELECT T1.*   FROM TBSUBITEM T1  RIGHT JOIN TBITEM T2 ON ( T2.PK_TBITEM= T1.FK_TBITEM)  "
                                   "RIGHT JOIN TBPEDIDO T3 ON ( T3.PK_TBPEDIDO= T2.FK_TBPEDIDO) WHERE T3.PK_TBPEDIDO = :PKVALUE "
                                   "AND T1.PK_TBSUBITEM IS NOT NULL"));
    // Every sub-item of the order is held; the range shows those of the current item.
    EXPECT_EQ(sub->GetMainDSInfo()->DataSet()->RecordCount(), 3);
    // Order 1 has two items: LAPIS with one sub-item and CANETA with two, three in all.
    EXPECT_EQ(pedido.Itens()->RecordCount(), 2);
    EXPECT_EQ(pedido.Itens()->GetFieldAsString(TTbItem::colProduto), QStringLiteral("LAPIS"));  // ordered by ORDEM
    EXPECT_EQ(sub->RecordCount(), 1);
    pedido.Itens()->Next();
    EXPECT_EQ(pedido.Itens()->GetFieldAsString(TTbItem::colProduto), QStringLiteral("CANETA"));
    EXPECT_EQ(sub->RecordCount(), 2);

    // Order 2 has one item with no sub-items, so the range of the current item is empty.
    pedido.LoadByPk(2);
    EXPECT_EQ(pedido.Itens()->RecordCount(), 1);
    EXPECT_EQ(sub->RecordCount(), 0);
}

// The generated text of a class is kept by the names it is made of: the same
// class under another parent, or with none, gets the text of its own chain,
// and each object binds its own key. Every case runs twice, the second from
// the kept texts.
TEST_F(BusinessTest, GeneratedTextFollowsEachObjectsOwnChain)
{
    // The expected texts for an item alone, an item under an order, and a sub-item under an item
    // or under an order.
    const QString itemAlone = QStringLiteral("SELECT T1.*   FROM TBITEM T1 WHERE T1.PK_TBITEM = :PKVALUE");
    const QString itemOfOrder = QStringLiteral(
        "SELECT T1.*   FROM TBITEM T1  RIGHT JOIN TBPEDIDO T2 ON ( T2.PK_TBPEDIDO= T1.FK_TBPEDIDO) "
        "WHERE T2.PK_TBPEDIDO = :PKVALUE AND T1.PK_TBITEM IS NOT NULL");
    const QString subOfItem = QStringLiteral(
        "SELECT T1.*   FROM TBSUBITEM T1  RIGHT JOIN TBITEM T2 ON ( T2.PK_TBITEM= T1.FK_TBITEM) "
        "WHERE T2.PK_TBITEM = :PKVALUE AND T1.PK_TBSUBITEM IS NOT NULL");
    const QString subOfOrder = QStringLiteral(
        "SELECT T1.*   FROM TBSUBITEM T1  RIGHT JOIN TBITEM T2 ON ( T2.PK_TBITEM= T1.FK_TBITEM)  "
        "RIGHT JOIN TBPEDIDO T3 ON ( T3.PK_TBPEDIDO= T2.FK_TBPEDIDO) WHERE T3.PK_TBPEDIDO = :PKVALUE "
        "AND T1.PK_TBSUBITEM IS NOT NULL");
    // Both helpers read the main data set: its command text and the value bound to PKVALUE.
    const auto textOf = [](TBusiness* object) { return object->GetMainDSInfo()->DataSet()->CommandText(); };
    const auto keyOf = [](TBusiness* object) {
        return object->GetMainDSInfo()->DataSet()->ParamByName(QStringLiteral("PKVALUE")).toLongLong();
    };
    // Round 1 builds the texts; round 2 must reach the same results from the kept texts without
    // mixing up the chains.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        {
            TTbItem item;
            ASSERT_TRUE(item.LoadByPk(11));
            EXPECT_EQ(textOf(&item), itemAlone);
            EXPECT_EQ(textOf(item.SubItens()), subOfItem);
            // With an item as the root, the bound key is the item's own key 11, which has two
            // sub-items.
            EXPECT_EQ(keyOf(item.SubItens()), 11);
            EXPECT_EQ(item.SubItens()->RecordCount(), 2);
        }
        {
            TTbPedido pedido;
            ASSERT_TRUE(pedido.LoadByPk(1));
            EXPECT_EQ(textOf(pedido.Itens()), itemOfOrder);
            EXPECT_EQ(textOf(pedido.Itens()->SubItens()), subOfOrder);
            // Under an order the sub-items bind the order's key 1 and hold all three of its
            // sub-items.
            EXPECT_EQ(keyOf(pedido.Itens()->SubItens()), 1);
            EXPECT_EQ(pedido.Itens()->SubItens()->GetMainDSInfo()->DataSet()->RecordCount(), 3);
        }
        {
            TTbItem item;
            // Item 12 uses the same text as item 11 but binds 12 and finds its single sub-item.
            ASSERT_TRUE(item.LoadByPk(12));
            EXPECT_EQ(textOf(item.SubItens()), subOfItem);
            EXPECT_EQ(keyOf(item.SubItens()), 12);
            EXPECT_EQ(item.SubItens()->RecordCount(), 1);
        }
        {
            // A child taken out of its family: its own table alone again.
            TTbItem item;
            TTbSubItem* sub = item.SubItens();
            // Once the child flag is cleared, the sub-item is read by its own key with no joins.
            sub->SetIsChild(false);
            sub->SetPKValue(121);
            sub->Open();
            EXPECT_EQ(textOf(sub), QStringLiteral("SELECT T1.*   FROM TBSUBITEM T1 WHERE T1.PK_TBSUBITEM = :PKVALUE"));
            EXPECT_EQ(sub->RecordCount(), 1);
        }
    }
}

namespace {

// One table per class, named by the class; the names of two such classes may
// agree in everything but their middle letters.
class TTbNomeado : public TBusiness {
public:
    // One class serves every table name it is given; the key is "PK_" followed by the name, and
    // NOME is column 2.
    explicit TTbNomeado(const char* tabela) : m_tabela(QString::fromLatin1(tabela)) {}

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override
    {
        TBusinessDSInfo* info = dsInfos->NewDSInfo();
        info->SetTableName(m_tabela);
        info->KeyField = QStringLiteral("PK_") + m_tabela;
        AddFields({QStringLiteral("PK_") + m_tabela, QStringLiteral("NOME")});
    }

private:
    QString m_tabela;
};

} // namespace

// Generated texts are kept by the names they are made of: names of the same
// lengths and ends that differ inside still give each table its own text.
TEST_F(BusinessTest, GeneratedTextsOfNamesAlikeAtTheirEndsStayApart)
{
    // TBXAT and TBYBT have the same length, prefix and suffix and differ only in the middle
    // letter; each holds key 1 with NOME set to that letter.
    db.Execute({"CREATE TABLE TBXAT (PK_TBXAT INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(10))",
                "CREATE TABLE TBYBT (PK_TBYBT INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(10))",
                "INSERT INTO TBXAT VALUES (1, 'X')", "INSERT INTO TBYBT VALUES (1, 'Y')"});
    // Each name appears twice in alternation, so the second pair of passes is served from the kept
    // texts.
    for (const char* tabela : {"TBXAT", "TBYBT", "TBXAT", "TBYBT"}) {
        SCOPED_TRACE(tabela);
        TTbNomeado objeto(tabela);
        ASSERT_TRUE(objeto.LoadByPk(1));
        // The expected NOME is the third character of the table name: "TBXAT" + 2 gives "X", the
        // value inserted into TBXAT.
        EXPECT_EQ(objeto.GetFieldAsString(2), QString::fromLatin1(tabela + 2, 1));
        EXPECT_TRUE(objeto.GetMainDSInfo()->DataSet()->CommandText().contains(QString::fromLatin1(tabela)));
    }
}

TEST_F(BusinessTest, ChildOfAParentWithoutRowsShowsNone)
{
    TTbPedido pedido;
    EXPECT_FALSE(pedido.LoadByPk(77));
    EXPECT_TRUE(pedido.Itens()->Active());
    EXPECT_TRUE(pedido.Itens()->IsEmpty());
    // The empty child still has its index, made of the master field followed by the order field.
    EXPECT_EQ(pedido.Itens()->GetInternalDataSet()->IndexFieldNames(), QStringLiteral("Fk_TbPedido;Ordem"));
}

TEST_F(BusinessTest, AggregateTableMergesIntoOneRow)
{
    TTbPedidoEspecial especial;
    // The order row and its TBPEDIDOESP row come back as one row holding the columns of both
    // tables.
    ASSERT_TRUE(especial.LoadByPk(1));
    EXPECT_EQ(especial.RecordCount(), 1);
    EXPECT_EQ(especial.GetFieldAsString(TTbPedido::colCliente), QStringLiteral("ANA"));
    EXPECT_EQ(especial.GetFieldAsString(TTbPedidoEspecial::colObservacao), QStringLiteral("URGENTE"));
    EXPECT_EQ(especial.GetFieldAsInteger(TTbPedidoEspecial::colPrioridade), 3);
    QStringList tables;
    especial.GetTableNames(tables);
    // Table names come back in upper case in the order they were declared.
    EXPECT_EQ(tables, QStringList({"TBPEDIDO", "TBPEDIDOESP"}));
    EXPECT_EQ(especial.DSInfos()->Item(1)->DataSet()->CommandText(),
              QStringLiteral("SELECT T1.*   FROM TBPEDIDOESP T1  RIGHT JOIN TBPEDIDO T2 ON ( T2.PK_TBPEDIDO= T1.PK_TBPEDIDO) "
                             "WHERE T2.PK_TBPEDIDO = :PKVALUE AND T1.PK_TBPEDIDO IS NOT NULL"));
}

TEST_F(BusinessTest, LocateAddByPkAndRelatedObject)
{
    TTbPedido pedido;
    pedido.LoadByPk(1);
    // Locate matches the text "ana" to the stored "ANA", ignoring case.
    EXPECT_TRUE(pedido.Locate({TTbPedido::colCliente}, {QStringLiteral("ana")}));
    // AddByPk appends order 2 beside order 1 and moves to it. A key already held returns true
    // without adding a row, and a missing key returns false.
    EXPECT_TRUE(pedido.AddByPk(2));
    EXPECT_EQ(pedido.RecordCount(), 2);
    EXPECT_EQ(pedido.GetFieldAsString(TTbPedido::colCliente), QStringLiteral("BRUNO"));
    EXPECT_TRUE(pedido.AddByPk(1));  // already held
    EXPECT_EQ(pedido.RecordCount(), 2);
    EXPECT_FALSE(pedido.AddByPk(999));
    EXPECT_TRUE(pedido.LocatePK(1));
    EXPECT_EQ(pedido.GetFieldAsString(TTbPedido::colCliente), QStringLiteral("ANA"));

    QObject owner;
    // A null key with no existing object creates nothing.
    TTbUf* uf = TBusiness::GetRelatedObject<TTbUf>(&owner, nullptr, QVariant());
    EXPECT_EQ(uf, nullptr);
    // A new object is created with the owner as its QObject parent and loaded by the key.
    uf = TBusiness::GetRelatedObject<TTbUf>(&owner, nullptr, QStringLiteral("SP"));
    ASSERT_NE(uf, nullptr);
    EXPECT_EQ(uf->parent(), &owner);
    EXPECT_EQ(uf->GetFieldAsString(TTbUf::colNome), QStringLiteral("SAO PAULO"));
    uf->Edit();
    uf->SetFieldAsString(TTbUf::colNome, QStringLiteral("MUDADO"));
    uf->Post();
    // Same key: not loaded again (the change in memory stays).
    EXPECT_EQ(TBusiness::GetRelatedObject<TTbUf>(&owner, uf, QStringLiteral("sp")), uf);
    EXPECT_EQ(uf->GetFieldAsString(TTbUf::colNome), QStringLiteral("MUDADO"));
    // A different key reloads the same object; RJ has no row, so it comes back empty.
    EXPECT_EQ(TBusiness::GetRelatedObject<TTbUf>(&owner, uf, QStringLiteral("RJ")), uf);
    EXPECT_TRUE(uf->IsEmpty());
    // A key cleared after an object was kept (a carrier taken off a note):
    // the object comes back empty instead of refusing a null key.
    uf = TBusiness::GetRelatedObject<TTbUf>(&owner, uf, QStringLiteral("SP"));
    ASSERT_FALSE(uf->IsEmpty());
    // A null key with an existing object returns that object emptied rather than refusing the key.
    EXPECT_EQ(TBusiness::GetRelatedObject<TTbUf>(&owner, uf, QVariant()), uf);
    EXPECT_TRUE(uf->IsEmpty());
}

TEST_F(BusinessTest, BookmarksReturnToTheRowAndState)
{
    TTbPedido pedido;
    pedido.LoadByPk(1);
    pedido.AddByPk(2);
    pedido.LocatePK(1);
    pedido.Edit();
    // Pushing a bookmark disables controls on the internal data set. Popping it re-enables them,
    // goes back to order 1 and restores the edit state that was active when it was pushed, even
    // though Post ran in between.
    pedido.PushBookmark();
    EXPECT_TRUE(pedido.GetInternalDataSet()->ControlsDisabled());
    pedido.Post();
    pedido.LocatePK(2);
    pedido.PopBookmark();
    EXPECT_FALSE(pedido.GetInternalDataSet()->ControlsDisabled());
    EXPECT_EQ(pedido.PKValue().toLongLong(), 1);
    EXPECT_TRUE(pedido.IsEditing());
}
