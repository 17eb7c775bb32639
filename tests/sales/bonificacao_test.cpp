/*
 * Tests bonus generation by TComissoesHandle against rule, rule item and note rows that each test
 * inserts, reading the result as text lines of the handle's Comissoes dataset. Regra, ItemRegra
 * and Venda must run before Bonus, because generation reads the tables when it is called. Bonus
 * runs GeraBonificacao for company 1 over a period and a rule key, on a handle the caller passes
 * or on a local one. A test passes its own handle when it must read fields of the result or save
 * it with Grava. Saved generations leave REGRABONUSITEMHIST rows, and a later generation for an
 * overlapping period is refused.
 */
#include "comissoeshandle_fixture.h"

#include "kxconnection.h"
#include "kxmessagesink.h"
#include "regrabonus.h"
#include "regrabonusitem.h"
#include "regrabonusitemhist.h"

#include <vector>

namespace {

// Bonus rules over the notes of seller 200: each note holds one item whose net
// total is what the seller billed.
class BonificacaoTest : public ComissoesHandleTest {
protected:
    // The description repeats the key, so key 3 is stored as 'META 3'. tipo goes to FK_TIPOREGRA:
    // 0 counts every item of the notes and 1 counts by product group, as TipoZeroContaTodosOsItens
    // shows.
    void Regra(int pk, int tipo)
    {
        Executa(QStringLiteral("INSERT INTO REGRABONUS (PK_REGRABONUS, DESCRICAO, FK_TIPOREGRA) "
                               "VALUES (%1, 'META %1', %2)")
                    .arg(pk)
                    .arg(tipo));
    }

    // meta and percBonus are pasted into the SQL as literal text, so decimals must use a dot. The
    // seller is fixed at 200. The default grupo is the literal NULL, which gives an item with no
    // product group. With valorFixo 1, percBonus is read as an amount: in AvaliaAMeta, 500 pays
    // 500.00 at a rate of 0.00.
    void ItemRegra(int pk, int regra, const char* meta, const char* percBonus, int valorFixo = 0,
                   const char* grupo = "NULL")
    {
        Executa(QStringLiteral("INSERT INTO REGRABONUSITEM (PK_REGRABONUSITEM, FK_REGRABONUS, FK_VENDEDOR, META, "
                               "PERCBONUS, VALORFIXO, FK_GRUPOPROD) VALUES (%1, %2, 200, %3, %4, %5, %6)")
                    .arg(pk)
                    .arg(regra)
                    .arg(QString::fromLatin1(meta), QString::fromLatin1(percBonus))
                    .arg(valorFixo)
                    .arg(QString::fromLatin1(grupo)));
    }

    // A note of seller 200 issued on `data` with one item of `produto`.
    void Venda(int pk, const char* data, const char* valor, const char* produto = "P3")
    {
        // One note takes three keys: pk for the note, pk + 1 for its item and pk + 2 for the
        // seller link. Callers must therefore space notes at least three keys apart, which the
        // multiples of 1000 do. The note number is pk as text.
        Nota(pk, QString::number(pk), valor, data);
        Item(pk + 1, pk, "1", valor, "0", produto);
        VendedorNota(pk + 2, pk, 200, "1");
    }

    // Returns one line per commission row the generation produced; an empty list means nothing was
    // generated.
    QStringList Bonus(int regra, const QDate& ini, const QDate& fim, TComissoesHandle* handle = nullptr)
    {
        // This local handle is built on every call but used only when no handle is passed. Its
        // results are lost on return.
        TComissoesHandle proprio(false);
        TComissoesHandle* usado = handle ? handle : &proprio;
        usado->SetEmpresa(1);
        usado->GeraBonificacao(0, 0, ini, fim, regra);
        return Linhas(usado->Comissoes());
    }
};

} // namespace

// Rate on the base from the target up, a fixed amount, and below the target
// only the base and the target.
TEST_F(BonificacaoTest, AvaliaAMeta)
{
    struct TCaso {
        const char* nome;
        const char* venda;
        const char* percBonus;
        int valorFixo;
        const char* esperado;
    };
    // Target 10000 throughout. 12000 at 2 % pays 240.00, and exactly 10000 pays 200.00, so the
    // target itself qualifies. At 9999.99 the base and target are shown, while rate and bonus
    // print as "-".
    const std::vector<TCaso> casos = {
        {"12.000,00 contra 10.000,00 a 2 %", "12000", "2", 0, "200 12000.00 12000.00 2.00 240.00 0"},
        {"bônus fixo de 500,00", "12000", "500", 1, "200 12000.00 12000.00 0.00 500.00 0"},
        {"9.999,99 abaixo da meta", "9999.99", "2", 0, "200 9999.99 9999.99 - - 0"},
        {"igual à meta", "10000", "2", 0, "200 10000.00 10000.00 2.00 200.00 0"},
    };
    // mes gives each case its own month, rule key mes, item key 10 + mes and note keys from 1000 *
    // mes. Rows left by earlier cases fall in other periods and other rules.
    int mes = 0;
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ++mes;
        const QDate ini(2026, mes, 1);
        // The last day of the month: for mes 2 this is 2026-03-01 minus one day, 2026-02-28.
        const QDate fim = ini.addMonths(1).addDays(-1);
        Regra(mes, 0);
        ItemRegra(10 + mes, mes, "10000", caso.percBonus, caso.valorFixo);
        // The note is dated on day 5, inside the period. The temporary QByteArray lives until the
        // end of the full expression, so constData stays valid for the whole call.
        Venda(1000 * mes, ini.addDays(4).toString(Qt::ISODate).toLatin1().constData(), caso.venda);
        // The test's own handle, so its Comissoes dataset can still be read after Bonus returns.
        TComissoesHandle handle(false);
        const QStringList linhas = Bonus(mes, ini, fim, &handle);
        ASSERT_EQ(linhas.size(), 1);
        // Only the first six space-separated fields are compared.
        EXPECT_EQ(linhas[0].section(QLatin1Char(' '), 0, 5), QString::fromLatin1(caso.esperado));
        // Puts the cursor on the single row before FieldByName reads it.
        handle.Comissoes()->First();
        // Rescaled to two places, so the text compares as "10000.00" whatever scale is stored.
        EXPECT_EQ(handle.Comissoes()->FieldByName(QStringLiteral("META"))->AsBCD().Rescaled(2).ToString(),
                  QStringLiteral("10000.00"));
        EXPECT_EQ(handle.Comissoes()->FieldByName(QStringLiteral("REFERENCIA"))->AsString(),
                  QStringLiteral("Bonificação ref. período %1 até %2")
                      .arg(ini.toString(QStringLiteral("dd/MM/yyyy")), fim.toString(QStringLiteral("dd/MM/yyyy"))));
    }
}

// Saved, the bonus leaves its history row pointing at the commission; any
// later period overlapping the stored one, even one lying inside it, is refused.
TEST_F(BonificacaoTest, PeriodoSobrepostoEhRecusado)
{
    // A target of 100 lets the single sale of 1000 earn a bonus.
    Regra(1, 0);
    ItemRegra(11, 1, "100", "2");
    Venda(1000, "2026-03-05", "1000");
    {
        TComissoesHandle handle(false);
        // The fixture's period must contain the note date 2026-03-05 for exactly one row to come
        // out.
        ASSERT_EQ(Bonus(1, m_ini, m_fim, &handle).size(), 1);
        // The transaction covers only Grava. Commit makes the saved rows part of what the queries
        // below read.
        TKxTransacao transacao(m_db.Connection());
        handle.Grava();
        transacao.Commit();
    }
    // The inner join counts the history row only if the commission it points to exists.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM REGRABONUSITEMHIST H INNER JOIN COMISSAO C "
                                   "ON C.PK_COMISSAO = H.FK_COMISSAO WHERE H.FK_REGRABONUSITEM = 11")),
              1);
    struct TCaso {
        const char* nome;
        QDate ini;
        QDate fim;
        bool recusado;
    };
    // The refused cases lie inside, before, after and on the saved period. April shares no day
    // with it and is generated normally.
    const std::vector<TCaso> casos = {
        {"dentro do período gravado", QDate(2026, 3, 10), QDate(2026, 3, 20), true},
        {"contendo o início", QDate(2026, 2, 15), QDate(2026, 3, 5), true},
        {"contendo o fim", QDate(2026, 3, 31), QDate(2026, 4, 10), true},
        {"o mesmo período", m_ini, m_fim, true},
        {"o mês seguinte", QDate(2026, 4, 1), QDate(2026, 4, 30), false},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A fresh sink per case collects only the messages this case's generation shows.
        TKxScriptedMessageSink mensagens;
        // No handle is passed, so the April result is never saved and adds no history.
        const QStringList linhas = Bonus(1, caso.ini, caso.fim);
        EXPECT_EQ(linhas.isEmpty(), caso.recusado);
        EXPECT_EQ(mensagens.Texts(), caso.recusado ? QStringList{QStringLiteral(
                                                         "Bonificação já gerada para esse Período ou Vendedor!")}
                                                   : QStringList{});
    }
}

// "Vendas em geral" counts every item of the seller's notes; by group, only
// the items of the rule item's group.
TEST_F(BonificacaoTest, TipoZeroContaTodosOsItens)
{
    // Product P8 belongs to group 8, not to the group the rule item asks for.
    Executa(QStringLiteral("INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (8, 'OUTRO')"));
    Executa(QStringLiteral("INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, PRODUTOSERVICO, FK_GRUPOPROD) "
                           "VALUES ('P8', 'PRODUTO 8', 'P', 8)"));
    // Note 1000 holds the P3 item at 1000 and, added by hand under key 1005, a P8 item at 500.
    Venda(1000, "2026-03-05", "1000");
    Item(1005, 1000, "1", "500", "0", "P8");
    struct TCaso {
        const char* nome;
        int tipo;
        const char* base;
    };
    // Type 0 takes both items, 1000 + 500 = 1500.00. Grouped by 9, only the P3 item's 1000.00
    // counts.
    const std::vector<TCaso> casos = {{"vendas em geral", 0, "1500.00"}, {"por grupo", 1, "1000.00"}};
    int regra = 0;
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ++regra;
        Regra(regra, caso.tipo);
        // Target 100 at rate 1, so both cases reach the target and yield a row.
        ItemRegra(10 + regra, regra, "100", "1", 0, caso.tipo == 1 ? "9" : "NULL");
        const QStringList linhas = Bonus(regra, m_ini, m_fim);
        ASSERT_EQ(linhas.size(), 1);
        // Field 2 of the line is the base.
        EXPECT_EQ(linhas[0].section(QLatin1Char(' '), 2, 2), QString::fromLatin1(caso.base));
    }
}

// A rule saved with its items comes back with them; the history a generation
// saved hangs under its item.
TEST_F(BonificacaoTest, RegraGravadaVoltaComItensEHistorico)
{
    TRegrabonus regra;
    // Loading key -1 finds no row and leaves an empty dataset ready for Append.
    regra.LoadByPk(-1);
    regra.Append();
    regra.SetFieldAsString(TRegrabonus::Descricao, QStringLiteral("META ANUAL"));
    regra.SetFieldAsInteger(TRegrabonus::Fk_tiporegra, 0);
    // The rule is posted before its items are appended through GetRegraItens.
    regra.Post();
    TRegrabonusitem* itens = regra.GetRegraItens();
    itens->Append();
    itens->SetFieldAsInteger(TRegrabonusitem::Fk_vendedor, 200);
    itens->SetFieldDecimal(TRegrabonusitem::Meta, TKxDecimal::FromInt(100));
    itens->SetFieldAsInteger(TRegrabonusitem::ValorFixo, 0);
    itens->SetFieldDecimal(TRegrabonusitem::Percbonus, TKxDecimal::FromInt(2));
    itens->Post();
    {
        TKxTransacao transacao(m_db.Connection());
        // ApplyUpdates writes the rule and its items inside the transaction. The key is read only
        // after this.
        regra.ApplyUpdates(0);
        transacao.Commit();
    }
    const qint64 chave = regra.PKValue().toLongLong();
    Venda(1000, "2026-03-05", "1000");
    {
        TComissoesHandle handle(false);
        // The stored key is narrowed to int because Bonus takes the rule key as int.
        ASSERT_EQ(Bonus(int(chave), m_ini, m_fim, &handle).size(), 1);
        TKxTransacao transacao(m_db.Connection());
        handle.Grava();
        transacao.Commit();
    }
    // A second object reloads from the database, so the checks see stored data and not the edited
    // dataset.
    TRegrabonus lida;
    ASSERT_TRUE(lida.LoadByPk(chave));
    EXPECT_EQ(lida.GetFieldAsString(TRegrabonus::Descricao), QStringLiteral("META ANUAL"));
    TRegrabonusitem* lidos = lida.GetRegraItens();
    ASSERT_EQ(lidos->RecordCount(), 1);
    EXPECT_EQ(lidos->GetFieldAsInteger(TRegrabonusitem::Fk_vendedor), 200);
    TRegrabonusitemhist* historico = lidos->GetRegraItemHistorico();
    ASSERT_EQ(historico->RecordCount(), 1);
    // Datafim is stored as a date-time, and only its date part is compared with the period end.
    EXPECT_EQ(historico->GetFieldAsDateTime(TRegrabonusitemhist::Datafim).date(), m_fim);
    // A positive key shows that Grava linked the history row to the commission it saved.
    EXPECT_GT(historico->GetFieldAsLargeInt(TRegrabonusitemhist::Fk_comissao), 0);
}
