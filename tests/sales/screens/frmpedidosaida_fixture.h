#pragma once

// The sales-order screen on the sales database: user 10 with every right and
// an approval limit for orders and quotations, the screen opened by one of
// its actions, and the dialogs it opens replaced by scripted ones.
#include "configuracaoinicial.h"
#include "../vendas_fixture.h"

#include "frapedidosaidaitem.h"
#include "frapedidosaidaoperacoes.h"
#include "frmpedidosaida.h"
#include "pedidosaidafacade.h"
#include "salesscreens.h"

#include "checkacess.h"
#include "checkalcada.h"
#include "checkautorizacao.h"
#include "dcmetamanager.h"
#include "kxdbgrid.h"
#include "kxexitcontrol.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"

#include <QAction>
#include <QTabWidget>

#include <memory>

class FrmPedidoSaidaTest : public VendasTest {
protected:
    void SetUp() override
    {
        VendasTest::SetUp();
        // The conditions, operations and places the order offers are the ones
        // these tests make, not those a new database ships.
        SemConfiguracaoInicial(m_db);
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_db.Execute({
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'ANA', 'ANA', '0')",
            "UPDATE ALLCLIFOR SET NOMERESUMIDO = 'CLIENTE', CLIENTE = '1', SITUACAO = 'A' WHERE PK_CLIFOR = 100",
        });
        for (int tipo : {7, 17})
            m_db.Execute({
                QStringLiteral("INSERT INTO WFALCADA (PK_ALCADA, APELIDO, DESCRICAO, INICIO, FINAL, FK_ALCADATIPO) "
                               "VALUES (%1, 'NIVEL', 'NIVEL', 0, 1000000, %1)")
                    .arg(tipo),
                QStringLiteral("INSERT INTO WFALCADACOOPERADOR (PK_ALCADACOOPERADOR, FK_ALCADA, FK_COOPERADOR) "
                               "VALUES (%1, %1, 10)")
                    .arg(tipo),
                QStringLiteral("INSERT INTO WFALCADAUSO (PK_ALCADAUSO, FK_ALCADATIPO) VALUES (%1, %1)").arg(tipo),
            });
        FreeCheckAcess();
        CheckAcess()->Carrega(10, true, false);
        RegisterSalesScreens();
        m_hooksFacade = TPedidoSaidaFacade::Hooks;
        m_hooksOperacoes = TfraPedidoSaidaOperacoes::Hooks;
        m_hooksTela = TfrmPedidoSaida::Hooks;
        m_hooksItens = TfraPedidoSaidaItem::Hooks;
        TPedidoSaidaFacade::Hooks.ObterMotivo = [](QString& observacao, int& motivo) {
            observacao = QStringLiteral("CLIENTE DESISTIU");
            motivo = 0;
            return true;
        };
        TfraPedidoSaidaOperacoes::Hooks.AtenderPedido = [this](int, const QString& numero) { m_atendidos << numero; };
    }

    void TearDown() override
    {
        if (m_tela) {
            m_tela->hide();
            m_tela->DestroyForm();
            m_tela.reset();
        }
        m_acao.reset();
        TPedidoSaidaFacade::Hooks = m_hooksFacade;
        TfraPedidoSaidaOperacoes::Hooks = m_hooksOperacoes;
        TfrmPedidoSaida::Hooks = m_hooksTela;
        TfraPedidoSaidaItem::Hooks = m_hooksItens;
        TCheckAutorizacao::Telas = {};
        FreeCheckAlcada();
        FreeCheckAutorizacao();
        FreeCheckAcess();
        VendasTest::TearDown();
    }

    // The screen as the launcher opens it from the action (its tag, when
    // given, carries the order to consult).
    TfrmPedidoSaida* Abre(const char* acao, const QVariant& tag = QVariant())
    {
        m_acao = std::make_unique<QAction>();
        m_acao->setObjectName(QString::fromLatin1(acao));
        m_acao->setData(tag);
        m_tela = std::make_unique<TfrmPedidoSaida>();
        m_tela->setAttribute(Qt::WA_DeleteOnClose, false);
        m_tela->SetAcao(m_acao.get());
        m_tela->CreateForm();
        m_tela->resize(1280, 900);
        m_tela->show();
        return m_tela.get();
    }

    // The order of that key on the data page.
    void MostraPedido(qint64 chave)
    {
        m_tela->LookUpForm->ValorSelecionado = QString::number(chave);
        m_tela->KxPageControl->setCurrentWidget(m_tela->KxPagDados);
    }

    std::unique_ptr<QAction> m_acao;
    std::unique_ptr<TfrmPedidoSaida> m_tela;
    QStringList m_atendidos;
    TPedidoSaidaFacade::THooks m_hooksFacade;
    TfraPedidoSaidaOperacoes::THooks m_hooksOperacoes;
    TfrmPedidoSaida::THooks m_hooksTela;
    TfraPedidoSaidaItem::THooks m_hooksItens;
};
