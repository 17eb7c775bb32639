// What an open works out once and reuses (the rewritten command text, the
// field definitions of a kept statement's columns) must never hand one
// database's or one dialect's answer to another.
#include "kxdataset.h"

#include "kxexception.h"
#include "kxfield.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace {

QStringList FieldNames(TKxDataSet& dados)
{
    QStringList nomes;
    for (int i = 0; i < dados.FieldCount(); ++i)
        nomes << dados.Fields(i)->FieldName().toUpper();
    return nomes;
}

// The same text on two databases whose tables differ, then on the first again.
TEST(DataSetReuse, SameTextOnDatabasesWithDifferentColumnsKeepsEachOnesFields)
{
    TKxTestDatabase primeiro;
    TKxTestDatabase segundo;
    primeiro.Execute({"CREATE TABLE TST_REUSO (PK_TST_REUSO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(10))",
                      "INSERT INTO TST_REUSO VALUES (1, 'A')"});
    segundo.Execute({"CREATE TABLE TST_REUSO (PK_TST_REUSO INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30), "
                     "VALOR NUMERIC(15,2))",
                     "INSERT INTO TST_REUSO VALUES (1, 'B', 2.5)"});
    const QString sql = QStringLiteral("SELECT * FROM TST_REUSO WHERE PK_TST_REUSO = :PK");

    struct TCaso {
        TKxTestDatabase* Banco;
        QStringList Nomes;
        int TamanhoNome;
    };
    const TCaso casos[] = {
        {&primeiro, {"PK_TST_REUSO", "NOME"}, 10},
        {&segundo, {"PK_TST_REUSO", "NOME", "VALOR"}, 30},
        {&primeiro, {"PK_TST_REUSO", "NOME"}, 10},
        {&segundo, {"PK_TST_REUSO", "NOME", "VALOR"}, 30},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nomes.join(QLatin1Char(',')).toStdString());
        TKxDataSet dados;
        dados.SetConnection(caso.Banco->Connection());
        dados.SetCommandText(sql);
        dados.SetParamByName(QStringLiteral("PK"), 1);
        dados.Open();
        EXPECT_EQ(FieldNames(dados), caso.Nomes);
        EXPECT_EQ(dados.FieldByName(QStringLiteral("NOME"))->Size(), caso.TamanhoNome);
        ASSERT_EQ(dados.RecordCount(), 1);
        if (caso.Nomes.size() == 3)
            EXPECT_DOUBLE_EQ(dados.FieldByName(QStringLiteral("VALOR"))->AsFloat(), 2.5);
        // Opened without rows, the same kept statement gives the same columns.
        TKxDataSet vazio;
        vazio.SetConnection(caso.Banco->Connection());
        vazio.SetCommandText(sql);
        vazio.OpenWithoutRows();
        EXPECT_EQ(FieldNames(vazio), caso.Nomes);
        EXPECT_EQ(vazio.RecordCount(), 0);
    }
}

// One text set under two dialects: each gets its own rewrite and the table and
// parameters read from it.
TEST(DataSetReuse, SameTextUnderTwoDialectsIsRewrittenForEach)
{
    TKxTestDatabase banco;
    TKxConnection* conexao = TKxConnection::GetDefault();
    ASSERT_NE(conexao, nullptr);
    const TKxServerType antes = conexao->ServerType();
    const QString texto = QStringLiteral("select a || b from tst_x where c = :valor");
    TKxDataSet dados;

    conexao->SetServerType(KxConSQLServer);
    dados.SetCommandText(texto);
    const QString sqlServer = dados.CommandText();
    conexao->SetServerType(KxConFireBiard);
    dados.SetCommandText(QString());
    dados.SetCommandText(texto);
    const QString firebird = dados.CommandText();
    conexao->SetServerType(antes);

    EXPECT_EQ(sqlServer, KxRewriteSql(texto, KxConSQLServer));
    EXPECT_EQ(firebird, KxRewriteSql(texto, KxConFireBiard));
    EXPECT_NE(sqlServer, firebird);
    EXPECT_EQ(dados.TableName(), QStringLiteral("TST_X"));
    EXPECT_EQ(dados.ParamNames(), QStringList{QStringLiteral("VALOR")});
}

// The same text set again after the dialect changed is rewritten for the new one.
TEST(DataSetReuse, SameTextAgainAfterTheDialectChangedIsRewrittenAgain)
{
    TKxTestDatabase banco;
    TKxConnection* conexao = TKxConnection::GetDefault();
    ASSERT_NE(conexao, nullptr);
    const TKxServerType antes = conexao->ServerType();
    const QString texto = QStringLiteral("select a || b from tst_x where c = :valor");
    TKxDataSet dados;
    conexao->SetServerType(KxConSQLServer);
    dados.SetCommandText(texto);
    dados.SetParamByName(QStringLiteral("VALOR"), 7);
    conexao->SetServerType(KxConFireBiard);
    dados.SetCommandText(texto);
    const QString firebird = dados.CommandText();
    dados.SetCommandText(texto);
    conexao->SetServerType(antes);
    EXPECT_EQ(firebird, KxRewriteSql(texto, KxConFireBiard));
    EXPECT_EQ(dados.CommandText(), firebird);
    EXPECT_EQ(dados.ParamByName(QStringLiteral("VALOR")).toInt(), 7);
}

// A new row's numeric columns start at zero in their own type, worked out per
// opening: another statement's columns get theirs, and a handler set on a
// field after the first row still hears of the zero of the next.
TEST(DataSetReuse, NewRowZerosFollowTheOpeningsColumns)
{
    TKxTestDatabase banco;
    banco.Execute({"CREATE TABLE TST_ZERO_A (PK_TST_ZERO_A INTEGER NOT NULL PRIMARY KEY, FK_OUTRO INTEGER, "
                   "QTD INTEGER, VALOR NUMERIC(15,2), NOME VARCHAR(10))",
                   "CREATE TABLE TST_ZERO_B (PK_TST_ZERO_B INTEGER NOT NULL PRIMARY KEY, PESO NUMERIC(15,4), "
                   "QTD VARCHAR(5))"});
    std::unique_ptr<TKxDataSet> dados(TKxDataSet::CreateQuery(QStringLiteral("select * from tst_zero_a")));
    dados->Open();
    dados->Append();
    EXPECT_FALSE(dados->FieldByName(QStringLiteral("QTD"))->IsNull());
    EXPECT_EQ(dados->FieldByName(QStringLiteral("QTD"))->AsInteger(), 0);
    EXPECT_EQ(dados->FieldByName(QStringLiteral("VALOR"))->AsBCD().Scale(), 2);
    EXPECT_EQ(dados->FieldByName(QStringLiteral("VALOR"))->AsBCD().Units(), 0);
    EXPECT_TRUE(dados->FieldByName(QStringLiteral("FK_OUTRO"))->IsNull());
    EXPECT_TRUE(dados->FieldByName(QStringLiteral("NOME"))->IsNull());
    dados->Cancel();

    int ouvidos = 0;
    dados->FieldByName(QStringLiteral("VALOR"))->OnChange = [&](TKxField* campo) {
        ++ouvidos;
        EXPECT_TRUE(dados->IsFillingDefaults());
        EXPECT_EQ(campo->AsBCD().Units(), 0);
    };
    dados->Append();
    EXPECT_EQ(ouvidos, 1);
    dados->Cancel();

    dados->Close();
    dados->SetCommandText(QStringLiteral("select * from tst_zero_b"));
    dados->Open();
    dados->Append();
    EXPECT_EQ(dados->FieldByName(QStringLiteral("PESO"))->AsBCD().Scale(), 4);
    EXPECT_FALSE(dados->FieldByName(QStringLiteral("PESO"))->IsNull());
    EXPECT_TRUE(dados->FieldByName(QStringLiteral("QTD"))->IsNull());  // text here
    dados->Cancel();
}

// An in-memory table of integer and decimal columns named as given.
void DefineColumns(TKxDataSet& dados, std::initializer_list<std::pair<const char*, TFieldType>> colunas)
{
    dados.FieldDefs().clear();
    for (const auto& [nome, tipo] : colunas) {
        TKxFieldDef def;
        def.Name = QString::fromLatin1(nome);
        def.DataType = tipo;
        def.Size = tipo == ftBCD ? 2 : 0;
        dados.FieldDefs().append(def);
    }
}

// The zeros of one layout are never another's: definitions changed in place
// between two openings give the new columns' zeros, and a second data set of
// the first definitions still gets the first ones.
TEST(DataSetReuse, NewRowZerosFollowDefinitionsChangedInPlace)
{
    TKxDataSet dados;
    DefineColumns(dados, {{"PK_TST", ftInteger}, {"VALOR", ftBCD}, {"QTD", ftInteger}});
    const QVector<TKxFieldDef> primeiras = dados.FieldDefs();
    dados.CreateDataSet();
    dados.Append();
    EXPECT_EQ(dados.FieldByName(QStringLiteral("VALOR"))->AsBCD().Scale(), 2);
    EXPECT_FALSE(dados.FieldByName(QStringLiteral("QTD"))->IsNull());
    EXPECT_TRUE(dados.FieldByName(QStringLiteral("PK_TST"))->IsNull());
    dados.Cancel();
    dados.Close();

    dados.FieldDefs()[2].DataType = ftString;  // QTD is text now
    dados.FieldDefs()[1].Size = 4;
    dados.CreateDataSet();
    dados.Append();
    EXPECT_TRUE(dados.FieldByName(QStringLiteral("QTD"))->IsNull());
    EXPECT_EQ(dados.FieldByName(QStringLiteral("VALOR"))->AsBCD().Scale(), 4);
    dados.Cancel();

    TKxDataSet outro;
    outro.FieldDefs() = primeiras;
    outro.CreateDataSet();
    outro.Append();
    EXPECT_EQ(outro.FieldByName(QStringLiteral("QTD"))->AsInteger(), 0);
    EXPECT_EQ(outro.FieldByName(QStringLiteral("VALOR"))->AsBCD().Scale(), 2);
}

// Counts the field changes it is told of, per field name.
class TContaMudancas final : public TKxDataSetObserver {
public:
    explicit TContaMudancas(bool ouveZeros) : m_ouveZeros(ouveZeros) {}
    void DataSetEvent(TKxClientDataSet*, TKxDataEvent event, TKxField* field) override
    {
        if (event == deFieldChange) {
            ASSERT_NE(field, nullptr);
            Nomes << field->FieldName();
        }
    }
    bool HearsNewRowDefaults() const override { return m_ouveZeros; }
    QStringList Nomes;

private:
    bool m_ouveZeros;
};

// A new row's zeros reach the row whoever listens; an observer that hears
// them is told of each, one that does not is told of none, and with the
// controls off no one is told.
TEST(DataSetReuse, NewRowZerosAreToldToTheObserversThatHearThem)
{
    struct TCaso {
        const char* Nome;
        bool Ouve;
        bool ControlesDesligados;
        QStringList Contados;
    };
    const TCaso casos[] = {
        {"hears", true, false, {QStringLiteral("VALOR"), QStringLiteral("QTD")}},
        {"does not hear", false, false, {}},
        {"hears, controls off", true, true, {}},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TKxDataSet dados;
        DefineColumns(dados, {{"PK_TST", ftInteger}, {"VALOR", ftBCD}, {"QTD", ftInteger}});
        dados.CreateDataSet();
        TContaMudancas observador(caso.Ouve);
        TContaMudancas surdo(false);
        dados.AddObserver(&surdo);
        dados.AddObserver(&observador);
        if (caso.ControlesDesligados)
            dados.DisableControls();
        dados.Append();
        if (caso.ControlesDesligados)
            dados.EnableControls();
        EXPECT_EQ(observador.Nomes, caso.Contados);
        EXPECT_EQ(surdo.Nomes, caso.Contados);  // a round told to one is told to all
        EXPECT_TRUE(dados.Modified());
        EXPECT_EQ(dados.FieldByName(QStringLiteral("VALOR"))->AsBCD().Units(), 0);
        EXPECT_EQ(dados.FieldByName(QStringLiteral("VALOR"))->AsBCD().Scale(), 2);
        EXPECT_EQ(dados.FieldByName(QStringLiteral("QTD"))->AsInteger(), 0);
        EXPECT_FALSE(dados.FieldByName(QStringLiteral("QTD"))->IsNull());
        dados.Post();
    }
}

// Whether a new row's zeros are told follows the observers watching at the
// time: told while one that hears them watches, silent once it has left
// (removed, or destroyed first), told again when it comes back.
TEST(DataSetReuse, NewRowZerosFollowTheObserversStillWatching)
{
    enum TPasso { Entra, Sai, Morre };
    const struct {
        const char* Nome;
        std::vector<TPasso> Passos;
        bool Contados;
    } casos[] = {
        {"joined", {Entra}, true},
        {"removed", {Entra, Sai}, false},
        {"destroyed", {Entra, Morre}, false},
        {"back again", {Entra, Sai, Entra}, true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TKxDataSet dados;
        DefineColumns(dados, {{"PK_TST", ftInteger}, {"QTD", ftInteger}});
        dados.CreateDataSet();
        TContaMudancas surdo(false);
        dados.AddObserver(&surdo);
        auto ouvinte = std::make_unique<TContaMudancas>(true);
        for (const TPasso passo : caso.Passos) {
            if (passo == Entra)
                dados.AddObserver(ouvinte.get());
            else if (passo == Sai)
                dados.RemoveObserver(ouvinte.get());
            else
                ouvinte.reset();
        }
        dados.Append();
        EXPECT_EQ(surdo.Nomes, caso.Contados ? QStringList{QStringLiteral("QTD")} : QStringList());
        EXPECT_EQ(dados.FieldByName(QStringLiteral("QTD"))->AsInteger(), 0);
        EXPECT_FALSE(dados.FieldByName(QStringLiteral("QTD"))->IsNull());
    }
}

// Index names are resolved against the layout of each opening: the same
// names over columns in another order sort by the new positions, and a name
// no layout has is refused every time.
TEST(DataSetReuse, IndexNamesFollowTheColumnsOfEachOpening)
{
    const auto ordem = [](TKxDataSet& d) {
        QStringList ids;
        for (d.First(); !d.Eof(); d.Next())
            ids << d.FieldByName(QStringLiteral("ID"))->AsString();
        return ids.join(QLatin1Char(','));
    };
    const std::pair<int, int> linhas[] = {{1, 3}, {2, 1}, {3, 2}};
    for (const bool trocadas : {false, true, false}) {
        SCOPED_TRACE(trocadas);
        TKxDataSet dados;
        if (trocadas)
            DefineColumns(dados, {{"CHAVE", ftInteger}, {"ID", ftInteger}});
        else
            DefineColumns(dados, {{"ID", ftInteger}, {"CHAVE", ftInteger}});
        dados.SetIndexFieldNames(QStringLiteral("CHAVE"));
        dados.CreateDataSet();
        for (const auto& [id, chave] : linhas) {
            dados.Append();
            dados.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
            dados.FieldByName(QStringLiteral("CHAVE"))->SetAsInteger(chave);
            dados.Post();
        }
        EXPECT_EQ(ordem(dados), QStringLiteral("2,3,1"));
        for (int vez = 0; vez < 2; ++vez)
            EXPECT_THROW(dados.SetIndexFieldNames(QStringLiteral("CHAVE;NENHUM")), EKxError);
    }
}

// Index names as kept: blanks and empty parts dropped, the rest as given.
TEST(DataSetReuse, IndexNamesAreKeptWithoutBlanksOrEmptyParts)
{
    const std::pair<const char*, const char*> casos[] = {
        {"A;B", "A;B"}, {" A ; B ", "A;B"}, {"A;;B", "A;B"}, {";A;", "A"}, {"A", "A"}, {"", ""}, {" ; ", ""},
    };
    for (const auto& [dado, guardado] : casos) {
        TKxDataSet dados;
        dados.SetIndexFieldNames(QString::fromLatin1(dado));
        EXPECT_EQ(dados.IndexFieldNames(), QString::fromLatin1(guardado)) << dado;
    }
}

// A range set again over rows changed since gives the rows a fresh range
// gives, in the same order, on the first of them.
TEST(DataSetReuse, SameRangeAgainShowsWhatAFreshRangeShows)
{
    struct TCaso {
        const char* Nome;
        std::function<void(TKxDataSet&)> Muda;
    };
    const auto novo = [](int mestre, int ordem) {
        return [mestre, ordem](TKxDataSet& d) {
            d.Append();
            d.FieldByName(QStringLiteral("ID"))->SetAsInteger(100 + ordem);
            d.FieldByName(QStringLiteral("MESTRE"))->SetAsInteger(mestre);
            d.FieldByName(QStringLiteral("ORDEM"))->SetAsInteger(ordem);
            d.Post();
        };
    };
    const TCaso casos[] = {
        {"nothing", [](TKxDataSet&) {}},
        {"appended first in order", novo(1, 0)},
        {"appended last in order", novo(1, 9)},
        {"appended for another master", novo(2, 5)},
        {"edited to another master", [](TKxDataSet& d) {
             d.First();
             d.Edit();
             d.FieldByName(QStringLiteral("MESTRE"))->SetAsInteger(2);
             d.Post();
         }},
        {"edited to another place", [](TKxDataSet& d) {
             d.First();
             d.Edit();
             d.FieldByName(QStringLiteral("ORDEM"))->SetAsInteger(7);
             d.Post();
         }},
        {"edit left pending", [](TKxDataSet& d) {
             d.Last();
             d.Edit();
             d.FieldByName(QStringLiteral("ORDEM"))->SetAsInteger(-1);
         }},
        {"deleted", [](TKxDataSet& d) {
             d.First();
             d.Delete();
         }},
        {"insert cancelled", [](TKxDataSet& d) {
             d.Append();
             d.FieldByName(QStringLiteral("MESTRE"))->SetAsInteger(1);
             d.Cancel();
         }},
    };
    const auto visiveis = [](TKxDataSet& d) {
        QStringList ids;
        for (int r = 0; r < d.RecordCount(); ++r)
            ids << d.ValueAt(r, 0).toString();
        return ids.join(QLatin1Char(','));
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        TKxDataSet dados;
        for (const char* nome : {"ID", "MESTRE", "ORDEM"}) {
            TKxFieldDef def;
            def.Name = QString::fromLatin1(nome);
            def.DataType = ftInteger;
            dados.FieldDefs().append(def);
        }
        dados.CreateDataSet();
        const std::tuple<int, int, int> linhas[] = {{1, 1, 2}, {2, 1, 1}, {3, 2, 1}, {4, 1, 3}};
        for (const auto& [id, mestre, ordem] : linhas) {
            dados.Append();
            dados.Fields(0)->SetAsInteger(id);
            dados.Fields(1)->SetAsInteger(mestre);
            dados.Fields(2)->SetAsInteger(ordem);
            dados.Post();
        }
        dados.SetIndexFieldNames(QStringLiteral("MESTRE;ORDEM"));
        dados.SetRange({1}, {1});
        caso.Muda(dados);
        dados.SetRange({qlonglong(1)}, {qlonglong(1)});
        const QString deNovo = visiveis(dados);
        EXPECT_EQ(dados.RecNo(), deNovo.isEmpty() ? 0 : 1);
        dados.CancelRange();
        dados.SetRange({1}, {1});
        EXPECT_EQ(deNovo, visiveis(dados));
        // Another master after it: its own rows, as a fresh range shows them.
        dados.SetRange({2}, {2});
        const QString outro = visiveis(dados);
        dados.CancelRange();
        dados.SetRange({2}, {2});
        EXPECT_EQ(outro, visiveis(dados));
        EXPECT_FALSE(outro.isEmpty());
    }
}

} // namespace
