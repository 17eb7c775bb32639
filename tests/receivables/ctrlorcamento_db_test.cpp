// Budgets: the monthly split of an item, the exact check of its months, the
// refusals of a budget without company or appropriation, and a budget saved
// and loaded back whole.
#include "ctrlorcamento.h"

#include "kxconnection.h"
#include "kxexception.h"
#include "businessvalidationmessagelist.h"
#include "kxsql.h"
#include "testdatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

TKxDecimal Dec(const char* texto)
{
    TKxDecimal valor;
    TKxDecimal::TryParse(QString::fromLatin1(texto), &valor);
    return valor;
}

QString MensagemDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxError& error) {
        return error.Message();
    }
    return QString();
}

class CtrlOrcamentoTest : public ::testing::Test {
protected:
    // A new budget of 2026 for company 1, in insert, with one item of the value in edit.
    static TItemCtrlOrcamento* Novo(TCtrlOrcamento& orcamento, const char* valor)
    {
        orcamento.LoadByPk(-1);
        orcamento.Append();
        orcamento.SetFieldAsString(TCtrlOrcamento::Descricao, QStringLiteral("ORÇAMENTO 2026"));
        orcamento.SetFieldAsInteger(TCtrlOrcamento::Ano, 2026);
        TEmpCtrlOrcamento* empresas = orcamento.GetEmpresas();
        empresas->Append();
        empresas->SetFieldAsInteger(TEmpCtrlOrcamento::Fk_Empresa, 1);
        empresas->Post();
        TItemCtrlOrcamento* item = orcamento.GetItens();
        item->Append();
        item->SetFieldAsInteger(TItemCtrlOrcamento::Fk_ApropFinan, 5);
        item->SetFieldAsInteger(TItemCtrlOrcamento::Fk_CentroCusto, 31);
        item->SetFieldMoney(TItemCtrlOrcamento::Valor, Dec(valor));
        return item;
    }

    static QStringList Meses(TItemCtrlOrcamento* item)
    {
        QStringList meses;
        TPeriodoItemCtrlOrcamento* periodos = item->GetPeriodos();
        for (periodos->First(); !periodos->Eof(); periodos->Next())
            meses << QStringLiteral("%1=%2")
                         .arg(periodos->GetFieldAsString(TPeriodoItemCtrlOrcamento::Mes))
                         .arg(periodos->GetFieldAsDecimal(TPeriodoItemCtrlOrcamento::Valor).Rescaled(2).ToString());
        return meses;
    }

    TKxTestDatabase m_db;
};

TEST_F(CtrlOrcamentoTest, AnItemWithAValueIsSplitOverTheTwelveMonthsOnce)
{
    TCtrlOrcamento orcamento;
    TItemCtrlOrcamento* item = Novo(orcamento, "1000.00");
    EXPECT_EQ(orcamento.GetFieldAsInteger(TCtrlOrcamento::Tipo), TCtrlOrcamento::TipoApropriacao);
    ASSERT_TRUE(item->DivideMeses());
    const QStringList meses = Meses(item);
    ASSERT_EQ(meses.size(), 12);
    for (int mes = 1; mes <= 11; ++mes)
        EXPECT_EQ(meses[mes - 1], QStringLiteral("%1=83.33").arg(mes));
    EXPECT_EQ(meses[11], "12=83.37");
    // Split already: a second "Novo" is an ordinary row.
    EXPECT_FALSE(item->DivideMeses());
    ASSERT_NO_THROW(item->Post());

    // An item of 0 is never split.
    item->Append();
    item->SetFieldMoney(TItemCtrlOrcamento::Valor, Dec("0"));
    EXPECT_FALSE(item->DivideMeses());
    EXPECT_TRUE(Meses(item).isEmpty());
    item->Cancel();
}

TEST_F(CtrlOrcamentoTest, MonthsThatDoNotAddUpStopTheItem)
{
    struct Caso {
        const char* Valor;
        QList<const char*> Meses;
        const char* Mensagem;
    };
    const Caso casos[] = {
        {"100.00", {"50.00", "50.00"}, ""},
        {"100.00", {"50.00", "49.99"}, "Atenção, Existe diferença no rateio dos periodos."},
        {"100.00", {}, "Atenção, Existe diferença no rateio dos periodos."},
        {"0", {}, ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Valor);
        TCtrlOrcamento orcamento;
        TItemCtrlOrcamento* item = Novo(orcamento, caso.Valor);
        TPeriodoItemCtrlOrcamento* periodos = item->GetPeriodos();
        int mes = 0;
        for (const char* valor : caso.Meses) {
            periodos->Append();
            periodos->SetFieldAsInteger(TPeriodoItemCtrlOrcamento::Mes, ++mes);
            periodos->SetFieldMoney(TPeriodoItemCtrlOrcamento::Valor, Dec(valor));
            periodos->Post();
        }
        EXPECT_EQ(MensagemDe([&] { item->Post(); }), QString::fromUtf8(caso.Mensagem));
    }
}

TEST_F(CtrlOrcamentoTest, ABudgetNeedsACompanyAndAnAppropriation)
{
    struct Caso {
        bool Empresa;
        bool Item;
        const char* Mensagem;
    };
    const Caso casos[] = {
        {false, true, "Não foi informada nenhuma empresa."},
        {true, false, "Não foi informada nenhuma Apropriação."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Mensagem);
        TCtrlOrcamento orcamento;
        orcamento.LoadByPk(-1);
        orcamento.Append();
        orcamento.SetFieldAsString(TCtrlOrcamento::Descricao, QStringLiteral("ORÇAMENTO"));
        orcamento.SetFieldAsInteger(TCtrlOrcamento::Ano, 2026);
        if (caso.Empresa) {
            orcamento.GetEmpresas()->Append();
            orcamento.GetEmpresas()->SetFieldAsInteger(TEmpCtrlOrcamento::Fk_Empresa, 1);
            orcamento.GetEmpresas()->Post();
        }
        if (caso.Item) {
            orcamento.GetItens()->Append();
            orcamento.GetItens()->SetFieldAsInteger(TItemCtrlOrcamento::Fk_ApropFinan, 5);
            orcamento.GetItens()->Post();
        }
        EXPECT_FALSE(orcamento.IsValid());
        const QString mensagens = orcamento.ValidationMessages()->GetText();
        EXPECT_TRUE(mensagens.contains(QString::fromUtf8(caso.Mensagem))) << mensagens.toStdString();
    }
}

TEST_F(CtrlOrcamentoTest, ABudgetIsSavedAndLoadedBackWhole)
{
    TCtrlOrcamento orcamento;
    TItemCtrlOrcamento* item = Novo(orcamento, "1200.00");
    item->DivideMeses();
    item->Post();
    {
        TKxTransacao transacao;
        orcamento.Post();
        orcamento.ApplyUpdates(0);
        transacao.Commit();
    }
    const qint64 chave = orcamento.PKValue().toLongLong();
    TCtrlOrcamento lido;
    ASSERT_TRUE(lido.LoadByPk(chave));
    EXPECT_EQ(lido.GetFieldAsInteger(TCtrlOrcamento::Ano), 2026);
    EXPECT_EQ(lido.GetEmpresas()->GetFieldAsInteger(TEmpCtrlOrcamento::Fk_Empresa), 1);
    EXPECT_EQ(lido.GetItens()->GetFieldAsDecimal(TItemCtrlOrcamento::Valor), Dec("1200"));
    EXPECT_EQ(Meses(lido.GetItens()).size(), 12);
    EXPECT_EQ(Meses(lido.GetItens()).last(), "12=100.00");

    // A save that fails leaves nothing of it: the item's months are checked again.
    TCtrlOrcamento outro;
    TItemCtrlOrcamento* novo = Novo(outro, "10.00");
    EXPECT_FALSE(MensagemDe([&] { novo->Post(); }).isEmpty());
    novo->Cancel();
    EXPECT_EQ(kxsql::Text(kxsql::Select(m_db.Connection(), QStringLiteral("SELECT COUNT(*) FROM CTRLORCAMENTO"))[0][0]),
              "1");
}

} // namespace
