// A product registered on the Produtos screen of a new database, stock put
// into the shipped main place through its entry operation, then asked for
// by the stock balance query: the product is known to the company and its
// balance is there.
#include "manconsultaestoque.h"
#include "manproduto.h"

#include "consultaestoque.h"
#include "dcmetamanager.h"
#include "estoquedao.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "formpadraogeral.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "movestoque.h"
#include "movestoquehandle.h"
#include "operfisica.h"
#include "runtimesession.h"
#include "erpinfo.h"
#include "testdatabase.h"

#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QTest>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(SaldoProdutoNovoTest, ProdutoDaTelaComEntradaNoLocalPrincipalTemSaldo)
{
    TKxTestDatabase db;
    TKxDbGrid::SetDictionaryManager(nullptr);
    // The product group is a register of its own screen.
    db.Execute({"UPDATE OR INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO) VALUES (1, 'GERAL') "
                "MATCHING (PK_GRUPOPROD)"});
    RunTimeSession()->SetCompany(1);
    GetMetaManager()->SetConnection(db.Connection());
    GetMetaManager()->SetUseAppConnection(true);
    const QString codigo = QStringLiteral("PARAF10");
    {
        TManProduto tela;
        tela.CreateForm();
        tela.show();
        tela.KxPageControl->setCurrentWidget(tela.KxPagDados);
        ASSERT_TRUE(tela.Produto()->Active());
        tela.ToolNavigator1->ButtonClick(nbNovo);
        ASSERT_EQ(tela.Produto()->State(), dsInsert);
        TKxDataSet* p = tela.Produto();
        p->FieldByName(QStringLiteral("PK_PRODUTO"))->SetAsString(codigo);
        p->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("PARAFUSO 10 MM"));
        p->FieldByName(QStringLiteral("DESCRICAORED"))->SetAsString(QStringLiteral("PARAFUSO 10"));
        p->FieldByName(QStringLiteral("PRODUTOSERVICO"))->SetAsString(QStringLiteral("P"));
        p->FieldByName(QStringLiteral("FK_CLASFISCAL"))->SetAsInteger(10);
        p->FieldByName(QStringLiteral("FK_UNIDADEESTOQUE"))->SetAsString(QStringLiteral("UN"));
        p->FieldByName(QStringLiteral("GRUPOINVENTARIO"))->SetAsString(QStringLiteral("1"));
        p->FieldByName(QStringLiteral("FK_GRUPOPROD"))->SetAsInteger(1);
        TKxScriptedMessageSink mensagens;
        tela.ToolNavigator1->ButtonClick(nbGravar);
        ASSERT_TRUE(mensagens.Texts().isEmpty()) << mensagens.Texts().join('|').toStdString();
        ASSERT_EQ(tela.Produto()->State(), dsBrowse);
        // Edited once more, as a user completes a register.
        tela.ToolNavigator1->ButtonClick(nbEditar);
        ASSERT_EQ(tela.Produto()->State(), dsEdit);
        p->FieldByName(QStringLiteral("DESCRICAORED"))->SetAsString(QStringLiteral("PARAFUSO 10"));
        tela.ToolNavigator1->ButtonClick(nbGravar);
        ASSERT_TRUE(mensagens.Texts().isEmpty()) << mensagens.Texts().join('|').toStdString();
        ASSERT_EQ(tela.Produto()->State(), dsBrowse);
        tela.hide();
        tela.DestroyForm();
    }

    // Saved with the main place as its default one, and active.
    EXPECT_EQ(kxsql::Key(kxsql::Select(db.Connection(),
                                       QStringLiteral("SELECT COUNT(1) FROM FATPRODUTO P "
                                                      "INNER JOIN FATPRODLOCALEST PL ON PL.FK_PRODUTO = P.PK_PRODUTO "
                                                      "WHERE P.PK_PRODUTO = 'PARAF10' AND P.PRODATIVO = '1' "
                                                      "AND PL.FK_EMPRESA = 1 AND PL.FK_LOCALESTOQUE = 9001 "
                                                      "AND PL.ESTOQUEDEFAULT = '1'"))
                              .value(0)
                              .value(0)),
              1);

    // Goods in through the shipped "Entrada em Estoque" operation.
    {
        TKxTransacao transacao;
        auto operacao = std::make_unique<TOperFisica>();
        operacao->LoadByPk(9001);
        std::unique_ptr<TMovEstoque> movimentos = TMovEstoqueHandle::GeraMovimentos(
            operacao.get(), codigo, QStringLiteral("UN"), QDateTime(QDate(2026, 3, 2), QTime(10, 0)),
            TKxDecimal::FromInt(5), TKxDecimal::FromInt(2),
            QStringLiteral("1"), QStringLiteral("ENTRADA"), false);
        movimentos->ApplyUpdates(0);
        transacao.Commit();
    }

    // The query screen as the menu opens it: the session company chosen.
    TFormPadraoGeral::EmpresaSessao = [] {
        TKxEmpresaSessao empresa;
        empresa.IdEmpresa = RunTimeSession()->GetERPInfo()->IdEmpresa;
        return empresa;
    };
    {
        TManConsultaSaldoEstoque tela;
        tela.CreateForm();
        EXPECT_EQ(tela.EmpresasSelecionadas, QStringList{QStringLiteral("1")});
        TKxScriptedMessageSink caixas;
        tela.show();
        tela.activateWindow();
        (void)QTest::qWaitForWindowActive(&tela);
        tela.breProduto->setFocus();
        QTest::keyClicks(tela.breProduto, codigo);
        QTest::keyClick(tela.breProduto, Qt::Key_Return);
        QTest::keyClick(tela.breProduto, Qt::Key_Tab);
        EXPECT_TRUE(caixas.Texts().isEmpty()) << caixas.Texts().join('|').toStdString();
        EXPECT_EQ(tela.lblProduto->text(), QStringLiteral("PARAFUSO 10"));
        tela.btnResClick();
        EXPECT_EQ(tela.Resultado()->RecordCount(), 1);
        tela.DestroyForm();
    }
    TFormPadraoGeral::EmpresaSessao = nullptr;

    const std::optional<QString> descricao = TEstoqueDAO::DescricaoProdutoLocal(codigo, 0, {1});
    ASSERT_TRUE(descricao.has_value());
    EXPECT_EQ(*descricao, QStringLiteral("PARAFUSO 10"));
    EXPECT_TRUE(TEstoqueDAO::DescricaoProdutoLocal(codigo, 9001, {1}).has_value());
    const QVector<TLinhaSaldoEstoque> saldo = TConsultaEstoque::SaldoEstoque(codigo, 0, QDate(2026, 3, 31), {1});
    ASSERT_EQ(saldo.size(), 1);
    EXPECT_EQ(saldo[0].FK_LocalEstoque, 9001);
    EXPECT_EQ(saldo[0].SaldoFisicoProduto.ToDouble(), 5.0);
}

} // namespace
