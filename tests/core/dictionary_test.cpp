/*
 * Tests the data-dictionary classes: domain lists with their built-in entries and derived masks,
 * table definitions with columns, relations, indices, triggers and dependents, and the meta
 * manager that owns tables, domains, modules and users. Several tests save an object to XML,
 * inspect the tree with TGRXMLReader, load the text into a fresh object and require that saving
 * again gives identical text, so save and load must stay symmetric. FillCustomer builds one table
 * that several tests share, and ExpectSameCustomer checks what of it survives a round trip. Errors
 * are checked through the exact EKxError message text, so that wording is part of what is tested.
 */
#include "dccolumn.h"
#include "dccolumnlist.h"
#include "dcdomainlist.h"
#include "dcmetamanager.h"
#include "dctable.h"
#include "dctablelist.h"
#include "grxmlprop.h"
#include "grxmlproplist.h"
#include "grxmlreader.h"
#include "kxexception.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Converts to std::string so that gtest prints the text readably when an expectation fails.
std::string Std(const QString& text)
{
    return text.toStdString();
}

// Names of the children of a property, in order.
QStringList ChildNames(TGRXMLProp* prop)
{
    QStringList names;
    // Children are read by index because the tests compare the exact element order the saver
    // writes.
    for (int i = 0; i < prop->Children()->Count(); ++i)
        names << prop->Children()->GetItem(i)->Name();
    return names;
}

TEST(DcDomains, BuiltInsArePresentBeforeAnythingIsLoaded)
{
    // One row per built-in domain, in list order; the loop pairs cases[i] with domains->Item(i),
    // so adding or reordering a built-in means editing this table and the count of 12.
    struct Case {
        const char* name;
        int type;
        const char* mask;
        int length;
        int decimals;
        bool allowLength;
        bool allowScale;
    };
    const Case cases[] = {
        {"CHAR", 0, "", 1, 0, true, false},
        {"VARCHAR", 1, "", 15, 0, true, false},
        {"DATE", 4, "", 0, 0, false, false},
        {"DATETIME", 5, "", 0, 0, false, false},
        {"DATAEMISSAO", 5, "", 0, 0, false, false},
        {"INTEGER", 2, "", 0, 0, false, false},
        {"DECIMAL", 3, "##,###,###,##0.00", 15, 2, true, true},
        {"TEXT", 6, "", 0, 0, false, false},
        {"IMAGE", 7, "", 0, 0, false, false},
        {"QTD_PADRAO", 3, "###,###,##0.00000", 15, 5, true, true},
        {"VALOR_PADRAO", 3, "###,###,##0.00000", 15, 5, true, true},
        {"BIGINT", 2, "", 0, 0, false, false},
    };
    TDCMetaManager manager;
    TDCDomainList* domains = manager.Domains();
    // ASSERT stops the test here so the loop never indexes past a shorter list.
    ASSERT_EQ(domains->Count(), 12);
    for (int i = 0; i < 12; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const TDCDomain* domain = domains->Item(i);
        EXPECT_EQ(Std(domain->Name), c.name);
        EXPECT_EQ(domain->DataType, c.type);
        EXPECT_EQ(Std(domain->Mask), c.mask);
        EXPECT_EQ(domain->Length, c.length);
        EXPECT_EQ(domain->Decimals, c.decimals);
        EXPECT_EQ(domain->AllowLength, c.allowLength);
        EXPECT_EQ(domain->AllowScale, c.allowScale);
    }
    // Lookup trims blanks and ignores case: " valor_padrao " finds Item(10), the VALOR_PADRAO row
    // above.
    EXPECT_EQ(domains->FindByName(QStringLiteral(" valor_padrao ")), domains->Item(10));
    // The list's summary masks and decimals agree with the VALOR_PADRAO, QTD_PADRAO and DECIMAL
    // entries, so they are already filled from the built-ins on construction.
    EXPECT_EQ(Std(domains->MaskValor), "###,###,##0.00000");
    EXPECT_EQ(domains->DecimalsQtd, 5);
    EXPECT_EQ(Std(domains->MaskDecimal), "##,###,###,##0.00");
    EXPECT_EQ(domains->DecimalsDecimal, 2);
}

TEST(DcDomains, MaskAndDecimalsOfADomain)
{
    // A default-constructed list already holds the twelve built-ins (see the count checked after
    // the refused load), and these three come after them.
    TDCDomainList domains;
    domains.AddDomain(QStringLiteral("PESO"), TDCDomain::dtFloat, QString(), 15, 3, true, true);
    // A mask of blanks is treated as no mask at all.
    domains.AddDomain(QStringLiteral("CONTAGEM"), TDCDomain::dtInteger, QStringLiteral("  "), 0, 0, false, false);
    domains.AddDomain(QStringLiteral("CEP"), TDCDomain::dtChar, QStringLiteral("99999-999;0; "), 9, 0, true, false);

    // PESO has no mask, so one is built from its 3 decimals: "#,###,###,###,##0" plus ".000".
    // CONTAGEM's blank mask gives the integer form with no decimal part, and CEP keeps its own
    // mask. Every domain whose decimals are 0, and an unknown name, reports 2 decimals; an unknown
    // name also gets the integer mask.
    const struct {
        const char* name;
        const char* mask;
        int decimals;
    } cases[] = {
        {"PESO", "#,###,###,###,##0.000", 3},
        {"CONTAGEM", "#,###,###,###,##0", 2},
        {"CEP", "99999-999;0; ", 2},
        {"NAO_EXISTE", "#,###,###,###,##0", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Std(domains.GetDomainMask(QLatin1String(c.name))), c.mask);
        EXPECT_EQ(domains.GetDomainDecimals(QLatin1String(c.name)), c.decimals);
    }
    // The built mask stays with the domain.
    EXPECT_EQ(Std(domains.FindByName(QStringLiteral("PESO"))->Mask), "#,###,###,###,##0.000");
    // Asking for the mask of an unknown name did not add a domain under that name.
    EXPECT_EQ(domains.FindByName(QStringLiteral("NAO_EXISTE")), nullptr);
}

TEST(DcDomains, XmlRoundTripReplacesTheBuiltIns)
{
    TDCDomainList source;
    // Clear drops the built-ins, so the saved XML holds only the two domains added here.
    source.Clear();
    // The returned pointer is used to set the range and level fields, which AddDomain takes no
    // parameters for.
    TDCDomain* money = source.AddDomain(QStringLiteral("VALOR_PADRAO"), 3, QStringLiteral("#,##0.00"), 15, 2, true, true);
    money->RangeStart = -10;
    money->RangeEnd = 1000;
    money->IsMultLevel = true;
    source.AddDomain(QStringLiteral("NOME"), 1, QString(), 60, 0, true, false);
    source.UpdateUser = QStringLiteral("SUPERVISOR");
    source.UpdateDate = QDateTime(QDate(2024, 3, 5), QTime(10, 30));
    const QString xml = source.SaveToXML();

    TGRXMLReader reader;
    reader.SetXMLText(xml);
    // SetActive(true) parses the text; GetRoot and FindProp are only used after it.
    reader.SetActive(true);
    EXPECT_EQ(ChildNames(reader.GetRoot()),
              QStringList({QStringLiteral("UpdateUser"), QStringLiteral("UpdateDate"), QStringLiteral("Domains")}));
    // The date is written with the Float value type rather than as a string.
    EXPECT_EQ(Std(reader.FindProp(QStringLiteral("UpdateDate"))->ValueType()), "Float");
    // The dotted path reaches a domain element by its name under Domains; the child order listed
    // is the field order the saver writes.
    EXPECT_EQ(Std(ChildNames(reader.FindProp(QStringLiteral("Domains.VALOR_PADRAO"))).join(QLatin1Char(','))),
              "Name,Type,Mask,Length,Decimals,RangeStart,RangeEnd,IsMultLevel,AllowLength,AllowScale");

    TDCDomainList target;
    // Loading replaces the target's built-ins: the count is 2 and CHAR is no longer found.
    target.LoadFromXML(xml);
    ASSERT_EQ(target.Count(), 2);
    const TDCDomain* loaded = target.FindByName(QStringLiteral("VALOR_PADRAO"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Std(loaded->Mask), "#,##0.00");
    EXPECT_EQ(loaded->DataType, 3);
    EXPECT_EQ(loaded->Decimals, 2);
    EXPECT_EQ(loaded->RangeStart, -10);
    EXPECT_EQ(loaded->RangeEnd, 1000);
    EXPECT_TRUE(loaded->IsMultLevel);
    EXPECT_TRUE(loaded->AllowScale);
    EXPECT_EQ(target.FindByName(QStringLiteral("CHAR")), nullptr);
    EXPECT_EQ(Std(target.UpdateUser), "SUPERVISOR");
    EXPECT_EQ(target.UpdateDate, source.UpdateDate);
    // Saving the loaded list must reproduce the source text exactly, which catches any field that
    // load or save drops or reorders.
    EXPECT_EQ(target.SaveToXML(), xml);

    // RefreshMasks recomputes the summary values from the current domains; with no QTD_PADRAO
    // left, the quantity pair falls back to an empty mask and 0 decimals.
    target.RefreshMasks();
    EXPECT_EQ(Std(target.MaskValor), "#,##0.00");
    EXPECT_EQ(target.DecimalsValor, 2);
    EXPECT_EQ(Std(target.MaskQtd), "");
    EXPECT_EQ(target.DecimalsQtd, 0);
}

TEST(DcDomains, XmlWithoutDomainsElementIsRefusedAndTheListKept)
{
    TDCDomainList domains;
    try {
        domains.LoadFromXML(QStringLiteral("<ROOT><UpdateUser ValueType=\"String\" Value=\"X\"/></ROOT>"));
        // FAIL only runs if LoadFromXML returns instead of throwing, which marks the test failed.
        FAIL() << "no error";
    } catch (const EKxError& error) {
        EXPECT_EQ(Std(error.Message()), "Dominios não encontrados na String XML Passada! TDCDomainList");
    }
    // The refused load leaves all twelve built-ins, so the Domains element is checked before
    // anything is cleared.
    EXPECT_EQ(domains.Count(), 12);
}

TEST(DcDataTypes, NamesByPosition)
{
    const struct {
        const char* name;
        int index;
    } cases[] = {{"CHAR", 0}, {" varchar ", 1}, {"INT", 2}, {"FLOAT", 3},
                 {"DATETIME", 4}, {"TEXT", 5}, {"IMAGE", 6}, {"DATE", 0}, {"", 0}};
    // DataTypeIndex trims and ignores case (" varchar " gives 1); a name outside the seven, such
    // as DATE, gives 0, the same as CHAR.
    for (const auto& c : cases)
        EXPECT_EQ(DataTypeIndex(QLatin1String(c.name)), c.index) << c.name;
    // DataTypeName is the inverse for 0 to 6; 7 lies outside that range and yields an empty
    // string.
    EXPECT_EQ(Std(DataTypeName(3)), "FLOAT");
    EXPECT_EQ(Std(DataTypeName(7)), "");
    // The seven names joined by newlines in index order.
    EXPECT_EQ(Std(DataTypeNames()), "CHAR\nVARCHAR\nINT\nFLOAT\nDATETIME\nTEXT\nIMAGE");
}

// A customer table with a key, a money column and a reference to a city.
void FillCustomer(TDCTable* table)
{
    table->TableName = QStringLiteral("CLIENTE");
    // The '&' here and the quotes and angle brackets in ColumnHint check that XML escaping
    // survives a round trip.
    table->Description = QStringLiteral("Clientes & fornecedores");
    table->Alias = QStringLiteral("CLI");
    table->SysModule = 3;
    table->Version = 7;
    table->ObjectStatus = 1;
    table->UpdateUser = QStringLiteral("SUPERVISOR");
    table->UpdateDate = QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58));
    table->FixedDataLoadInCreate = true;

    // AddItem returns a new column already placed in the table's list.
    TDCColumn* key = table->Columns()->AddItem();
    key->ColumnName = QStringLiteral("PK_CLIENTE");
    key->Domain = QStringLiteral("INTEGER");
    key->Order = 1;
    // The key goes through SetIsPK so PKColumn can find it; InProduction is set afterwards, since
    // once it is true SetIsPK(false) throws.
    key->SetIsPK(true);
    key->InProduction = true;
    TDCColumn* limit = table->Columns()->AddItem();
    limit->ColumnName = QStringLiteral("LIMITE");
    limit->Domain = QStringLiteral("VALOR_PADRAO");
    limit->Description = QStringLiteral("Limite de crédito");
    limit->Length = 15;
    limit->Decimals = 2;
    limit->Default = QStringLiteral("0");
    limit->IsNull = true;
    limit->ColumnHint = QStringLiteral("Valor \"máximo\" <em aberto>");
    limit->ValidEmpty = true;
    limit->Order = 2;
    TDCColumn* city = table->Columns()->AddItem();
    city->ColumnName = QStringLiteral("FK_MUNICIPIO");
    city->Domain = QStringLiteral("INTEGER");
    city->IsFK = true;
    city->Order = 3;

    // FKInfo of FK_MUNICIPIO finds this relation as long as Master_Table names this table.
    TDCRelation* relation = table->Relations()->AddItem();
    relation->Relation_Name = QStringLiteral("FK_CLIENTE_MUNICIPIO");
    relation->Master_Table = QStringLiteral("CLIENTE");
    relation->Master_Column = QStringLiteral("FK_MUNICIPIO");
    relation->Referenced_Table = QStringLiteral("MUNICIPIO");
    relation->Referenced_Column = QStringLiteral("PK_MUNICIPIO");
    relation->DeleteCascade = true;

    TDCIndex* index = table->Indices()->AddItem();
    index->IndexName = QStringLiteral("IDX_CLIENTE_LIMITE");
    // Fields stays one comma-separated string and is compared verbatim after loading.
    index->Fields = QStringLiteral("LIMITE, PK_CLIENTE");
    index->Descending = true;

    TDCSourceCode* trigger = table->Triggers()->AddItem();
    trigger->SourceName = QStringLiteral("TRG_CLIENTE");
    trigger->Type = 2;
    trigger->SourceOrder = 5;
    trigger->Version = 3;
    TDCSourceCodeText* text = trigger->Sources()->AddItem();
    // The leading blanks of the third line must survive the round trip.
    text->Lines = QStringList({QStringLiteral("AS"), QStringLiteral("BEGIN"), QStringLiteral("  NEW.LIMITE = 0;"),
                               QStringLiteral("END")});
    text->ServerType = 1;
    // TriggerKinds is a flag set combined with |.
    text->TriggerKinds = tkInsert | tkDelete;

    // Dependents holds plain strings, read back through GetValue(i).toString().
    table->Dependents()->AddStrings({QStringLiteral("PEDIDO"), QStringLiteral("NOTA")});
}

void ExpectSameCustomer(TDCTable* loaded)
{
    EXPECT_EQ(Std(loaded->TableName), "CLIENTE");
    EXPECT_EQ(Std(loaded->Description), "Clientes & fornecedores");
    EXPECT_EQ(Std(loaded->Alias), "CLI");
    EXPECT_EQ(loaded->SysModule, 3);
    EXPECT_EQ(loaded->ObjectStatus, 1);
    EXPECT_EQ(Std(loaded->UpdateUser), "SUPERVISOR");
    EXPECT_EQ(loaded->UpdateDate, QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)));
    EXPECT_TRUE(loaded->FixedDataLoadInCreate);
    // VirtualTable, IsVirtual and Unique are never set by FillCustomer, so these checks show
    // defaults load back as false.
    EXPECT_FALSE(loaded->VirtualTable);

    ASSERT_EQ(loaded->Columns()->Count(), 3);
    const TDCColumn* key = loaded->Columns()->Item(0);
    EXPECT_TRUE(key->IsPK());
    EXPECT_TRUE(key->InProduction);
    // PKColumn returns the column marked by SetIsPK, here the first one.
    EXPECT_EQ(loaded->Columns()->PKColumn(), key);
    // Column lookup also trims blanks and ignores case.
    const TDCColumn* limit = loaded->Columns()->FindByName(QStringLiteral(" limite "));
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(Std(limit->Domain), "VALOR_PADRAO");
    EXPECT_EQ(Std(limit->Description), "Limite de crédito");
    EXPECT_EQ(limit->Length, 15);
    EXPECT_EQ(limit->Decimals, 2);
    EXPECT_EQ(Std(limit->Default), "0");
    EXPECT_TRUE(limit->IsNull);
    EXPECT_FALSE(limit->IsPK());
    EXPECT_EQ(Std(limit->ColumnHint), "Valor \"máximo\" <em aberto>");
    EXPECT_TRUE(limit->ValidEmpty);
    EXPECT_EQ(limit->Order, 2);
    EXPECT_TRUE(loaded->Columns()->Item(2)->IsFK);

    ASSERT_EQ(loaded->Relations()->Count(), 1);
    const TDCRelation* relation = loaded->Relations()->Item(0);
    EXPECT_EQ(Std(relation->Relation_Name), "FK_CLIENTE_MUNICIPIO");
    EXPECT_EQ(Std(relation->Master_Column), "FK_MUNICIPIO");
    EXPECT_EQ(Std(relation->Referenced_Table), "MUNICIPIO");
    EXPECT_EQ(Std(relation->Referenced_Column), "PK_MUNICIPIO");
    EXPECT_TRUE(relation->DeleteCascade);
    EXPECT_FALSE(relation->IsVirtual);

    ASSERT_EQ(loaded->Indices()->Count(), 1);
    EXPECT_EQ(Std(loaded->Indices()->Item(0)->Fields), "LIMITE, PK_CLIENTE");
    EXPECT_TRUE(loaded->Indices()->Item(0)->Descending);
    EXPECT_FALSE(loaded->Indices()->Item(0)->Unique);

    ASSERT_EQ(loaded->Triggers()->Count(), 1);
    const TDCSourceCode* trigger = loaded->Triggers()->Item(0);
    EXPECT_EQ(Std(trigger->SourceName), "TRG_CLIENTE");
    EXPECT_EQ(trigger->Type, 2);
    EXPECT_EQ(trigger->SourceOrder, 5);
    ASSERT_EQ(trigger->Sources()->Count(), 1);
    const TDCSourceCodeText* text = trigger->Sources()->Item(0);
    EXPECT_EQ(Std(text->Lines.join(QLatin1Char('|'))), "AS|BEGIN|  NEW.LIMITE = 0;|END");
    EXPECT_EQ(text->ServerType, 1);
    EXPECT_EQ(text->TriggerKinds, tkInsert | tkDelete);

    ASSERT_EQ(loaded->Dependents()->Count(), 2);
    EXPECT_EQ(Std(loaded->Dependents()->GetValue(1).toString()), "NOTA");
}

TEST(DcTable, XmlRoundTripKeepsEveryList)
{
    TDCTable source;
    FillCustomer(&source);
    const QString xml = source.SaveToXML();

    TGRXMLReader reader;
    reader.SetXMLText(xml);
    reader.SetActive(true);
    // A table's XML holds a single element named after the table.
    EXPECT_EQ(ChildNames(reader.GetRoot()), QStringList({QStringLiteral("CLIENTE")}));
    // IsPK is written as a plain field even though it is set through SetIsPK.
    EXPECT_EQ(Std(ChildNames(reader.FindProp(QStringLiteral("CLIENTE.Columns.LIMITE"))).join(QLatin1Char(','))),
              "Order,ColumnName,Domain,Description,Length,Decimals,Default,IsNull,IsPK,IsFK,ValidEmpty,"
              "ColumnHint,InProduction");

    TDCTable loaded;
    loaded.LoadFromXML(xml);
    ExpectSameCustomer(&loaded);
    // A second save of the loaded table must match the first text exactly.
    EXPECT_EQ(loaded.SaveToXML(), xml);

    // Loading again rebuilds the lists instead of adding to them.
    loaded.LoadFromXML(xml);
    // Still 3 columns and 2 dependents, not 6 and 4.
    EXPECT_EQ(loaded.Columns()->Count(), 3);
    EXPECT_EQ(loaded.Dependents()->Count(), 2);
}

TEST(DcTable, MissingElementsReadAsEmpty)
{
    TDCTable table;
    FillCustomer(&table);
    // The table was filled first, so these checks show that loading resets every field and list
    // absent from the XML instead of keeping the old values.
    table.LoadFromXML(QStringLiteral("<ROOT><PRODUTO><Alias ValueType=\"String\" Value=\"PRD\"/></PRODUTO></ROOT>"));
    EXPECT_EQ(Std(table.TableName), "PRODUTO"); // the element's name when "TableName" is missing
    EXPECT_EQ(Std(table.Alias), "PRD");
    EXPECT_EQ(Std(table.Description), "");
    EXPECT_EQ(table.SysModule, 0);
    EXPECT_FALSE(table.FixedDataLoadInCreate);
    // A missing UpdateDate loads as an invalid QDateTime.
    EXPECT_FALSE(table.UpdateDate.isValid());
    EXPECT_EQ(table.Columns()->Count(), 0);
    // With no columns there is no key column either.
    EXPECT_EQ(table.Columns()->PKColumn(), nullptr);
    EXPECT_EQ(table.Triggers()->Count(), 0);
    EXPECT_EQ(table.Dependents()->Count(), 0);
}

TEST(DcTriggerKinds, ReadFromAnywhereInTheDefinitions)
{
    // DcTriggerKindsOf picks out the csInsertTrigger, csUpdateTrigger and csDeleteTrigger words
    // wherever they appear, ignoring brackets, commas, other words and their order; no such word
    // gives the empty set.
    EXPECT_EQ(DcTriggerKindsOf(QStringLiteral("[csUpdateTrigger]")), TDCTriggerKinds(tkUpdate));
    EXPECT_EQ(DcTriggerKindsOf(QStringLiteral("csDeleteTrigger, x csInsertTrigger")), tkInsert | tkDelete);
    EXPECT_EQ(DcTriggerKindsOf(QStringLiteral("[]")), TDCTriggerKinds());
}

TEST(DcColumn, KeyCannotChangeOnceInProduction)
{
    TDCTable table;
    FillCustomer(&table);
    TDCColumn* key = table.Columns()->Item(0);
    TDCColumn* limit = table.Columns()->Item(1);
    try {
        // The key column is in production, so clearing its flag throws and leaves IsPK true.
        key->SetIsPK(false);
        FAIL() << "no error";
    } catch (const EKxError& error) {
        EXPECT_EQ(Std(error.Message()), "Coluna PK_CLIENTE já está em produção! Não é permitido alterar a Coluna PK.");
    }
    EXPECT_TRUE(key->IsPK());
    key->SetIsPK(true); // no change, no refusal
    EXPECT_EQ(table.Columns()->PKColumn(), key);

    // LIMITE is not in production, so its flag may change. PKColumn follows the latest SetIsPK
    // call: after LIMITE takes the key and drops it again, it returns nullptr even though the
    // first column still reports IsPK.
    limit->SetIsPK(true);
    EXPECT_EQ(table.Columns()->PKColumn(), limit);
    limit->SetIsPK(false);
    EXPECT_EQ(table.Columns()->PKColumn(), nullptr);
}

TEST(DcColumn, DomainAndRelationComeFromTheTableAndTheManager)
{
    TDCMetaManager manager;
    // A table added through the manager's list reaches the manager through GetManager, which
    // DomainInfo needs.
    TDCTable* table = manager.Tables()->AddItem();
    FillCustomer(table);
    TDCColumn* limit = table->Columns()->FindByName(QStringLiteral("LIMITE"));
    TDCColumn* city = table->Columns()->FindByName(QStringLiteral("fk_municipio"));

    EXPECT_EQ(limit->GetManager(), &manager);
    EXPECT_EQ(limit->Table(), table);
    // DomainInfo resolves the column's Domain name in the manager's domain list.
    EXPECT_EQ(limit->DomainInfo(), manager.Domains()->FindByName(QStringLiteral("VALOR_PADRAO")));
    // LIMITE has no relation whose master column it is, so FKInfo is null.
    EXPECT_EQ(limit->FKInfo(), nullptr);
    EXPECT_EQ(city->FKInfo(), table->Relations()->Item(0));

    city->Domain = QStringLiteral("SEM_DOMINIO");
    // A domain name not in the list gives null rather than an error.
    EXPECT_EQ(city->DomainInfo(), nullptr);

    // A relation of another table is no outgoing relation of this one.
    table->Relations()->Item(0)->Master_Table = QStringLiteral("PEDIDO");
    // Changing Master_Table is enough to stop FKInfo from matching the relation.
    EXPECT_EQ(city->FKInfo(), nullptr);

    TDCTable loose;
    FillCustomer(&loose);
    // Without a manager there is no domain list to search, so DomainInfo is null even for a
    // built-in name.
    EXPECT_EQ(loose.Columns()->Item(1)->DomainInfo(), nullptr);
    EXPECT_EQ(loose.GetManager(), nullptr);
}

TEST(DcTable, DependentRelationsNeedAManager)
{
    TDCTable table;
    table.TableName = QStringLiteral("CLIENTE");
    try {
        // GetDependentRelations throws as soon as no manager is set.
        table.GetDependentRelations();
        FAIL() << "no error";
    } catch (const EKxError& error) {
        EXPECT_EQ(Std(error.Message()), "Meta Manager não definido! (TDCTable,LoadRelationDepndents)");
    }
}

TEST(DcTableList, FindByNameIgnoresCaseAndBlanks)
{
    TDCTableList tables;
    for (const char* name : {"CLIENTE", "PRODUTO", "PEDIDO"})
        tables.AddItem()->TableName = QLatin1String(name);
    EXPECT_EQ(tables.FindByName(QStringLiteral(" produto ")), tables.Item(1));
    EXPECT_EQ(tables.FindByName(QStringLiteral("Produto")), tables.Item(1)); // the one found last
    EXPECT_EQ(tables.FindByName(QStringLiteral("pedido")), tables.Item(2));
    EXPECT_EQ(tables.FindByName(QStringLiteral("NOTA")), nullptr);
    // Remove never frees: the removed table is ours now.
    std::unique_ptr<TDCTable> removed(tables.Item(2));
    // Remove only takes the table out of the list, so the unique_ptr's delete at the end of scope
    // is its only deletion.
    tables.Remove(removed.get());
    EXPECT_EQ(tables.FindByName(QStringLiteral("PEDIDO")), nullptr);
}

TEST(DcMetaManager, BuiltInModulesAndUser)
{
    TDCMetaManager manager;
    const struct {
        int number;
        const char* name;
        const char* action;
    } modules[] = {{0, "Geral", "actTabGer"},  {1, "Configurações", "actCon"}, {2, "Compras", "actCompras"},
                   {3, "Vendas", "actVendas"}, {4, "Financeiro", "actFin"},    {5, "Estoque", "actEstoque"}};
    // A new manager starts with six modules, numbered 0 to 5 in list order.
    ASSERT_EQ(manager.Modules()->Count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(manager.Modules()->Item(i)->Number, modules[i].number);
        EXPECT_EQ(Std(manager.Modules()->Item(i)->Name), modules[i].name);
        EXPECT_EQ(Std(manager.Modules()->Item(i)->ActionName), modules[i].action);
    }
    ASSERT_EQ(manager.Users()->Count(), 1);
    const TDCUser* supervisor = manager.Users()->Item(0);
    EXPECT_EQ(Std(supervisor->UserName), "SUPERVISOR");
    // Only checks that the stored password equals SupervisorPassword() and is not empty; its value
    // is not relied on.
    EXPECT_EQ(supervisor->Password, TDCUserList::SupervisorPassword());
    EXPECT_FALSE(supervisor->Password.isEmpty());
    // A new manager has no current user.
    EXPECT_EQ(manager.Users()->CurrentUser(), nullptr);
    EXPECT_EQ(Std(manager.Views()->Name()), "Views");
    EXPECT_EQ(Std(manager.ScriptStart()->Name()), "SCRIPTSTART");
    // A freshly constructed manager is not active.
    EXPECT_FALSE(manager.Active());
}

} // namespace
