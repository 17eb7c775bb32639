// Product hierarchy levels: a level code is kept once, and the search list.
#include "produtohierarquia.h"
#include "produtohierarquiafacade.h"

#include "kxconnection.h"
#include "kxdataset.h"
#include "kxexception.h"
#include "kxfield.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The text of the error a save raises ("" when it saves); one transaction.
QString ErroAoSalvar(TProdutoHierarquia& nivel)
{
    try {
        TKxTransacao transacao(GetDefaultConnection());
        nivel.Post();
        nivel.ApplyUpdates(0);
        transacao.Commit();
    } catch (const EKxError& e) {
        return e.Message();
    }
    return QString();
}

void Novo(TProdutoHierarquia& nivel, const QString& codigo, const QString& descricao)
{
    nivel.LoadByPk(-1);
    nivel.Append();
    nivel.SetFieldAsString(TProdutoHierarquia::hierarquia, codigo);
    nivel.SetFieldAsString(TProdutoHierarquia::descricao, descricao);
}

int Conta()
{
    std::unique_ptr<TKxDataSet> q(TKxDataSet::CreateQuery(QStringLiteral("SELECT COUNT(*) FROM PRODUTOHIERARQUIA")));
    q->Open();
    return q->Fields(0)->Value().toInt();
}

TEST(ProdutoHierarquia, ARepeatedLevelIsRefusedAndNothingIsKept)
{
    TKxTestDatabase db;
    TProdutoHierarquia primeiro;
    Novo(primeiro, QStringLiteral("01.02"), QStringLiteral("LINHA BRANCA"));
    EXPECT_EQ(ErroAoSalvar(primeiro), QString());

    TProdutoHierarquia repetido;
    Novo(repetido, QStringLiteral("01.02"), QStringLiteral("OUTRA"));
    EXPECT_TRUE(ErroAoSalvar(repetido).contains(QStringLiteral("Hierarquia já cadasatrada.")));
    EXPECT_FALSE(db.Connection()->InTransaction());
    EXPECT_EQ(Conta(), 1);

    // Another code is another level; saved again unchanged, a level is not
    // its own duplicate.
    repetido.SetFieldAsString(TProdutoHierarquia::hierarquia, QStringLiteral("01.03"));
    EXPECT_EQ(ErroAoSalvar(repetido), QString());
    primeiro.Edit();
    primeiro.SetFieldAsString(TProdutoHierarquia::descricao, QStringLiteral("LINHA MARROM"));
    EXPECT_EQ(ErroAoSalvar(primeiro), QString());
    EXPECT_EQ(Conta(), 2);

    // A level needs its description.
    TProdutoHierarquia semDescricao;
    Novo(semDescricao, QStringLiteral("09"), QString());
    EXPECT_NE(ErroAoSalvar(semDescricao), QString());
    EXPECT_EQ(Conta(), 2);

    std::unique_ptr<TKxDataSet> lista(TKxDataSet::CreateQuery(TProdutoHierarquiaFacade::SqlHierarquias()));
    lista->Open();
    int linhas = 0;
    for (lista->First(); !lista->Eof(); lista->Next()) {
        EXPECT_FALSE(lista->FieldByName(QStringLiteral("Código"))->AsString().isEmpty());
        ++linhas;
    }
    EXPECT_EQ(linhas, 2);
}

} // namespace
