// Measures a business object against the bare data set: an order with 1,000
// items created and saved, loaded, changed and saved, and deleted, on an
// embedded database in a temporary folder. The object should stay within 3x.
#include "benchcomum.h"
#include "business.h"
#include "fbdatabase.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxvalues.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// In a measuring run each order has 1,000 items and five rounds are counted; the smoke run uses 5
// items and one counted round. main adds one uncounted warm-up round, so a measuring run does each
// operation six times.
const int kItems = KxBench::Tamanho(1000, 5);
const int kRounds = KxBench::Tamanho(5, 1);

// Business object over BITEM, joined to its order through FK_BPEDIDO and kept in ORDEM order. The
// column numbers count from 1 in the same order as the AddFields list, so the enum and that list
// must change together.
class TBenchItem : public TBusiness {
public:
    enum TColumn : int { colPk_BItem = 1, colFk_BPedido, colOrdem, colProduto, colQtd, colPreco, colEntrega };
    using TBusiness::TBusiness;

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override
    {
        TBusinessDSInfo* info = dsInfos->NewDSInfo();
        info->SetTableName(QStringLiteral("BITEM"));
        info->KeyField = QStringLiteral("PK_BITEM");
        info->MasterField = QStringLiteral("FK_BPEDIDO");
        SetOrderField(QStringLiteral("ORDEM"));
        AddFields({"PK_BITEM", "FK_BPEDIDO", "ORDEM", "PRODUTO", "QTD", "PRECO", "ENTREGA"});
    }
};

class TBenchPedido : public TBusiness {
public:
    enum TColumn : int { colPk_BPedido = 1, colCliente, colValor };
    // The item object is attached under the name "ITENS", and Itens() looks it up by that same
    // name, so the two strings must match.
    explicit TBenchPedido(QObject* owner = nullptr) : TBusiness(owner) { AddChild<TBenchItem>(QStringLiteral("ITENS")); }
    TBenchItem* Itens() const { return FindChild<TBenchItem>(QStringLiteral("ITENS")); }

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override
    {
        TBusinessDSInfo* info = dsInfos->NewDSInfo();
        info->SetTableName(QStringLiteral("BPEDIDO"));
        info->KeyField = QStringLiteral("PK_BPEDIDO");
        AddFields({"PK_BPEDIDO", "CLIENTE", "VALOR"});
    }
};

// Nanosecond times, one per counted round, for the object side and the bare side. Median sorts a
// copy and takes the element at size/2: the third of five values, the third of four, and 0 when
// there are none.
struct TTimes {
    std::vector<qint64> object, bare;
    static qint64 Median(std::vector<qint64> values)
    {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values[values.size() / 2];
    }
};

// Converts both medians from nanoseconds to milliseconds and divides object by bare: 30 ms against
// 12 ms gives 2.50x, which meets the default 3.0 goal. A bare median of 0 gives a ratio of 0,
// which passes. The returned verdict depends on the ratio alone; the agreement only goes into the
// KOVA-BENCH line.
bool Report(const char* name, const char* what, const TTimes& times, std::optional<bool> agree, double goal = 3.0)
{
    const double object = TTimes::Median(times.object) / 1e6;
    const double bare = TTimes::Median(times.bare) / 1e6;
    const double ratio = bare > 0 ? object / bare : 0.0;
    const bool ok = ratio <= goal;
    std::printf("%-40s object %8.1f ms   data set %8.1f ms   ratio %.2fx (goal %.1fx)%s\n", what, object, bare, ratio,
                goal, ok ? "" : " MISSED");
    KxBenchResultado(name, object, bare, "ms", TKxBenchMeta::Razao(goal), agree);
    return ok;
}

// Posts any pending edit, applies the object's cached changes and commits, all inside the timed
// span. Create, change and delete on the object side all end here, so each of their figures
// includes its commit.
void Save(TBusiness& object)
{
    TKxTransacao transaction;
    object.Post();
    object.ApplyUpdates(0);
    transaction.Commit();
}

// Both sides fill items through this one function, so they write identical rows. Every value comes
// from i; the delivery date repeats every 300 items, so item 305 gets the same date as item 5.
void FillItem(TKxField* ordem, TKxField* produto, TKxField* qtd, TKxField* preco, TKxField* entrega, int i)
{
    ordem->SetAsInteger(i);
    produto->SetAsString(QStringLiteral("PRODUTO NUMERO %1").arg(i));
    qtd->SetAsBCD(TKxDecimal(1000 + i, 3));
    preco->SetAsBCD(TKxDecimal(123456 + i, 4));
    entrega->SetAsDate(QDate(2024, 1, 1).addDays(i % 300));
}

// The object: an order and its items made in memory and saved; returns the order's key.
qint64 CreateByObject()
{
    TBenchPedido pedido;
    // Key -1 opens the object with no existing order, so the Append below starts a new one.
    pedido.LoadByPk(-1);
    pedido.Append();
    pedido.SetFieldAsString(TBenchPedido::colCliente, QStringLiteral("CLIENTE"));
    // The order is posted before any item is appended, so the items are added under a posted
    // master row.
    pedido.Post();
    TBenchItem* itens = pedido.Itens();
    itens->GetInternalDataSet()->DisableControls();
    for (int i = 0; i < kItems; ++i) {
        itens->Append();
        FillItem(itens->FieldOf(TBenchItem::colOrdem), itens->FieldOf(TBenchItem::colProduto),
                 itens->FieldOf(TBenchItem::colQtd), itens->FieldOf(TBenchItem::colPreco),
                 itens->FieldOf(TBenchItem::colEntrega), i);
        itens->Post();
    }
    itens->GetInternalDataSet()->EnableControls();
    Save(pedido);
    // The key is read after Save, so it is the key that was written; the load step of the same
    // round uses it.
    return pedido.PKValue().toLongLong();
}

// The same rows through two bare queries (keys from the generators as well).
qint64 CreateByDataSet()
{
    // Both queries filter on key -1 and open empty, ready for Append. These plain data sets are
    // not linked as master and detail, so each item's FK_BPEDIDO is set from the order's key by
    // hand.
    std::unique_ptr<TKxDataSet> pedido(TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM BPEDIDO WHERE PK_BPEDIDO = -1")));
    std::unique_ptr<TKxDataSet> itens(TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM BITEM WHERE FK_BPEDIDO = -1")));
    pedido->Open();
    itens->Open();
    pedido->Append();
    pedido->FieldByName(QStringLiteral("CLIENTE"))->SetAsString(QStringLiteral("CLIENTE"));
    pedido->Post();
    // The key is read after Post, from the generator, as the function's comment says; every item
    // row below copies it.
    const QVariant key = pedido->FieldByName(QStringLiteral("PK_BPEDIDO"))->Value();
    itens->DisableControls();
    for (int i = 0; i < kItems; ++i) {
        itens->Append();
        itens->FieldByName(QStringLiteral("FK_BPEDIDO"))->SetValue(key);
        FillItem(itens->FieldByName(QStringLiteral("ORDEM")), itens->FieldByName(QStringLiteral("PRODUTO")),
                 itens->FieldByName(QStringLiteral("QTD")), itens->FieldByName(QStringLiteral("PRECO")),
                 itens->FieldByName(QStringLiteral("ENTREGA")), i);
        itens->Post();
    }
    itens->EnableControls();
    // Both data sets are applied in one transaction, the order first, so each item's foreign key
    // finds its order row.
    TKxTransacao transaction;
    pedido->ApplyChanges();
    itens->ApplyChanges();
    transaction.Commit();
    return key.toLongLong();
}

// The loaded object is returned so the same round can change and then delete it. An item count
// other than kItems is only printed on stderr; it does not change the result.
std::unique_ptr<TBenchPedido> LoadByObject(qint64 key)
{
    auto pedido = std::make_unique<TBenchPedido>();
    pedido->LoadByPk(key);
    if (pedido->Itens()->RecordCount() != kItems)
        std::fprintf(stderr, "object loaded %d items\n", pedido->Itens()->RecordCount());
    return pedido;
}

struct TBare {
    std::unique_ptr<TKxDataSet> pedido, itens;
};

// The two data sets are kept open together in TBare, so the change and delete steps work on the
// rows loaded here.
TBare LoadByDataSet(qint64 key)
{
    TBare bare;
    bare.pedido.reset(TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM BPEDIDO WHERE PK_BPEDIDO = :K")));
    bare.pedido->SetParamByName(QStringLiteral("K"), key);
    bare.pedido->Open();
    bare.itens.reset(TKxDataSet::CreateQuery(QStringLiteral("SELECT * FROM BITEM WHERE FK_BPEDIDO = :K")));
    bare.itens->SetParamByName(QStringLiteral("K"), key);
    bare.itens->Open();
    if (bare.itens->RecordCount() != kItems)
        std::fprintf(stderr, "data set loaded %d items\n", bare.itens->RecordCount());
    return bare;
}

void ChangeByObject(TBenchPedido& pedido)
{
    TBenchItem* itens = pedido.Itens();
    itens->GetInternalDataSet()->DisableControls();
    for (itens->First(); !itens->Eof(); itens->Next()) {
        // Raises each item's quantity by 1, posting row by row; Save then writes all the changes
        // in one commit.
        itens->SetFieldQuantity(TBenchItem::colQtd, itens->GetFieldAsFloat(TBenchItem::colQtd) + 1);
        itens->Post();
    }
    itens->GetInternalDataSet()->EnableControls();
    Save(pedido);
}

void ChangeByDataSet(TBare& bare)
{
    TKxField* qtd = bare.itens->FieldByName(QStringLiteral("QTD"));
    bare.itens->DisableControls();
    for (bare.itens->First(); !bare.itens->Eof(); bare.itens->Next()) {
        bare.itens->Edit();
        qtd->SetAsFloat(qtd->AsFloat() + 1);
        bare.itens->Post();
    }
    bare.itens->EnableControls();
    TKxTransacao transaction;
    bare.itens->ApplyChanges();
    transaction.Commit();
}

// Only the order is deleted and saved; the items are expected to go with it. The empty-table check
// in main confirms that for both sides.
void DeleteByObject(TBenchPedido& pedido)
{
    pedido.Delete();
    Save(pedido);
}

void DeleteByDataSet(TBare& bare)
{
    // Items are deleted and applied before the order because BITEM references BPEDIDO.
    bare.itens->DeleteAll();
    bare.pedido->DeleteAll();
    TKxTransacao transaction;
    bare.itens->ApplyChanges();
    bare.pedido->ApplyChanges();
    transaction.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    KxRegisterValueTypes();
    TKxBenchFolder dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString path = dir.filePath(QStringLiteral("bench.fdb"));
    bool ok = true;
    try {
        {
            // The TFbDatabase lives only inside this block, so it has detached before the
            // connection below opens the same file.
            TFbConnectParams params;
            params.Database = path;
            params.UserName = QStringLiteral("SYSDBA");
            TFbDatabase database;
            database.Create(params);
            // Only the two tables this benchmark uses are created, on a database made directly
            // rather than through the program's scripts.
            database.ExecuteImmediate(QStringLiteral(
                "CREATE TABLE BPEDIDO (PK_BPEDIDO BIGINT NOT NULL PRIMARY KEY, CLIENTE VARCHAR(40), VALOR NUMERIC(15,2))"));
            database.ExecuteImmediate(QStringLiteral(
                "CREATE TABLE BITEM (PK_BITEM BIGINT NOT NULL PRIMARY KEY, "
                "FK_BPEDIDO BIGINT NOT NULL REFERENCES BPEDIDO (PK_BPEDIDO), ORDEM INTEGER, PRODUTO VARCHAR(40), "
                "QTD NUMERIC(15,3), PRECO NUMERIC(15,4), ENTREGA DATE)"));
            database.Detach();
        }
        TKxConnection connection;
        connection.SetDataBase(path);
        connection.SetUserName(QStringLiteral("SYSDBA"));
        TKxConnection::SetDefault(&connection);
        TBusiness::SetDirectMode(false);

        TTimes create, load, change, remove;
        QElapsedTimer timer;
        // Warm-up round: generators created, pages cached, statements of both kinds seen once.
        for (int round = -1; round < kRounds; ++round) {
            // A warm-up round runs every step but records no time. In each round the object side
            // runs before the bare side, and each side loads, changes and deletes only the order
            // it created itself.
            const bool counted = round >= 0;
            timer.start();
            const qint64 objectKey = CreateByObject();
            if (counted)
                create.object.push_back(timer.nsecsElapsed());
            timer.restart();
            const qint64 bareKey = CreateByDataSet();
            if (counted)
                create.bare.push_back(timer.nsecsElapsed());

            timer.restart();
            std::unique_ptr<TBenchPedido> pedido = LoadByObject(objectKey);
            if (counted)
                load.object.push_back(timer.nsecsElapsed());
            timer.restart();
            TBare bare = LoadByDataSet(bareKey);
            if (counted)
                load.bare.push_back(timer.nsecsElapsed());

            timer.restart();
            ChangeByObject(*pedido);
            if (counted)
                change.object.push_back(timer.nsecsElapsed());
            timer.restart();
            ChangeByDataSet(bare);
            if (counted)
                change.bare.push_back(timer.nsecsElapsed());

            timer.restart();
            DeleteByObject(*pedido);
            if (counted)
                remove.object.push_back(timer.nsecsElapsed());
            timer.restart();
            DeleteByDataSet(bare);
            if (counted)
                remove.bare.push_back(timer.nsecsElapsed());
        }
        std::printf("order with %d items, median of %d rounds\n", kItems, kRounds);
        // Both sides deleted what they made: nothing is left of either.
        const bool vazio = KxBench::Texto(connection, QStringLiteral("SELECT (SELECT COUNT(*) FROM BITEM) + "
                                                                     "(SELECT COUNT(*) FROM BPEDIDO) FROM RDB$DATABASE")) ==
                           QLatin1String("0");
        // The create figure is held to 1.5x instead of the default 3x. Only the delete figure
        // carries an agreement value, the empty-table check.
        ok = Report("business/create", "create in memory and save", create, std::nullopt, 1.5) && ok;
        ok = Report("business/load", "load by key", load, std::nullopt) && ok;
        ok = Report("business/change", "change every item and save", change, std::nullopt) && ok;
        ok = Report("business/delete", "delete the order and its items, save", remove, vazio) && ok;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // Exit code 2 means a goal was missed and 1 means an exception stopped the run.
    return ok ? 0 : 2;
}
