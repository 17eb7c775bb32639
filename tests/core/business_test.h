#pragma once

// Business objects over test tables: an order with items, items with sub-items,
// and an order that extends its table with a second one.
#include "business.h"
#include "kxdatautils.h"
#include "kxexception.h"
#include "testdatabase.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <functional>
#include <ostream>

// Creates the tables of the classes below in the test's database.
void CreateBusinessTestTables(TKxTestDatabase& database);

// Records DoEvent, ChildEvent and ParentEvent of every test object while set.
extern QStringList* g_businessEventLog;

class TTbSubItem : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int { colPk_TbSubItem = 1, colFk_TbItem, colDescricao, colLast = colDescricao };
    Q_INVOKABLE explicit TTbSubItem(QObject* owner = nullptr);

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
    void ParentEvent(quint8 code) override;
};

class TTbItem : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        colPk_TbItem = 1,
        colFk_TbPedido,
        colOrdem,
        colProduto,
        colQtd,
        colPreco,
        colFk_TbProduto,
        colLast = colFk_TbProduto
    };
    Q_INVOKABLE explicit TTbItem(QObject* owner = nullptr);
    TTbSubItem* SubItens() const { return FindChild<TTbSubItem>(QStringLiteral("SUBITENS")); }

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
    void ChildEvent(TBusiness* child, quint8 code) override;
    void ParentEvent(quint8 code) override;
};

class TTbPedido : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int {
        colPk_TbPedido = 1,
        colNumero,
        colCliente,
        colEmissao,
        colValor,
        colCodigo,
        colAlterado,
        colLast = colAlterado
    };
    Q_INVOKABLE explicit TTbPedido(QObject* owner = nullptr);
    TTbItem* Itens() const { return FindChild<TTbItem>(QStringLiteral("ITENS")); }

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
    void DoEvent(quint8 code) override;
    void ChildEvent(TBusiness* child, quint8 code) override;
};

// The order extended by a second table sharing its key.
class TTbPedidoEspecial : public TTbPedido {
    Q_OBJECT
public:
    enum TColumn : int { colObservacao = TTbPedido::colLast + 1, colPrioridade, colLast = colPrioridade };
    Q_INVOKABLE explicit TTbPedidoEspecial(QObject* owner = nullptr);

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

// A register with a text key (like a state code), one table.
class TTbUf : public TBusiness {
    Q_OBJECT
public:
    enum TColumn : int { colPk_TbUf = 1, colNome, colAliquota, colLast = colAliquota };
    Q_INVOKABLE explicit TTbUf(QObject* owner = nullptr);

protected:
    void DefineDataSets(TBusinessDSInfoList* dsInfos) override;
};

inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

// The message of the EKxError the action raises ("<no exception>" when none).
inline QString MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EKxError& error) {
        return error.Message();
    }
    return QStringLiteral("<no exception>");
}

// The save of every screen: a transaction, Post, ApplyUpdates(0), commit;
// the guard rolls back when anything throws.
inline void SaveObject(TBusiness& object)
{
    TKxTransacao transaction;
    object.Post();
    object.ApplyUpdates(0);
    transaction.Commit();
}

// A count or other single value, read in a transaction of its own.
inline qlonglong SqlValue(const QString& sql)
{
    std::unique_ptr<TKxDataSet> query = OpenSQL(sql);
    return query->IsEmpty() ? -1 : query->Fields(0)->AsLargeInt();
}

// Two orders, three items and three sub-items, one extension row and a state.
class BusinessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TBusiness::SetDirectMode(false);
        CreateBusinessTestTables(db);
        db.Execute({
            "INSERT INTO TBPEDIDO (PK_TBPEDIDO, NUMERO, CLIENTE, EMISSAO, VALOR, CODIGO) "
            "VALUES (1, 10, 'ANA', '2024-03-15', 1234.56, 'P-1')",
            "INSERT INTO TBPEDIDO (PK_TBPEDIDO, NUMERO, CLIENTE, VALOR, CODIGO) VALUES (2, 20, 'BRUNO', -5, 'P-2')",
            "INSERT INTO TBITEM (PK_TBITEM, FK_TBPEDIDO, ORDEM, PRODUTO, QTD, PRECO) VALUES (11, 1, 2, 'CANETA', 3, 1.5)",
            "INSERT INTO TBITEM (PK_TBITEM, FK_TBPEDIDO, ORDEM, PRODUTO, QTD, PRECO) VALUES (12, 1, 1, 'LAPIS', 5, 0.75)",
            "INSERT INTO TBITEM (PK_TBITEM, FK_TBPEDIDO, ORDEM, PRODUTO, QTD, PRECO) VALUES (21, 2, 1, 'PAPEL', 1, 20)",
            "INSERT INTO TBSUBITEM (PK_TBSUBITEM, FK_TBITEM, DESCRICAO) VALUES (111, 11, 'AZUL')",
            "INSERT INTO TBSUBITEM (PK_TBSUBITEM, FK_TBITEM, DESCRICAO) VALUES (112, 11, 'PRETA')",
            "INSERT INTO TBSUBITEM (PK_TBSUBITEM, FK_TBITEM, DESCRICAO) VALUES (121, 12, 'HB')",
            "INSERT INTO TBPEDIDOESP (PK_TBPEDIDO, OBSERVACAO, PRIORIDADE) VALUES (1, 'URGENTE', 3)",
            "INSERT INTO TBUF (PK_TBUF, NOME, ALIQUOTA) VALUES ('SP', 'SAO PAULO', 18)",
            "INSERT INTO TBPRODUTO (PK_TBPRODUTO, NOME) VALUES (1, 'PRODUTO UM')",
            // New keys start above the rows written here.
            "CREATE GENERATOR TBPEDIDO",
            "SET GENERATOR TBPEDIDO TO 100",
            "CREATE GENERATOR TBITEM",
            "SET GENERATOR TBITEM TO 10000",
            "CREATE GENERATOR TBSUBITEM",
            "SET GENERATOR TBSUBITEM TO 1000",
        });
    }

    TKxTestDatabase db;
};
