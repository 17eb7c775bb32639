// Purchase requests served by quotation on screen, offscreen: the warning on
// a quantity beyond the pending one, the loaded schedule shown in the grid, serving the whole schedule, and the
// quotation written on entering "Processamento"; and the menu leaves of the
// new purchasing processes.
#include "atendimentoscparacotacaohandle.h"
#include "gradetestes.h"
#include "frmatendimentosccotacao.h"
#include "frmliberarm.h"
#include "frmliberarscnff.h"
#include "frmprioridaderm.h"

#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "menutestes.h"
#include "purchasingscreens.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

QString Texto(TKxTestDatabase& db, const QString& sql)
{
    QStringList linhas;
    for (const kxsql::TRow& linha : kxsql::Select(db.Connection(), sql)) {
        QStringList partes;
        for (const QVariant& valor : linha)
            partes << kxsql::Text(valor).trimmed();
        linhas << partes.join(QLatin1Char(' '));
    }
    return linhas.join(QLatin1Char('|'));
}

void Digita(QLineEdit* edit, const char* texto)
{
    edit->setText(QString::fromLatin1(texto));
    emit edit->editingFinished();
}

// Released request 1 with item 11 of P1 (bought in CX): rows 111 (6, due
// tomorrow) and 112 (4, due in 3 days).
TEST(FrmAtendimentoSCCotacao, TheTypedQuantitiesBecomeTheQuotationOnProcessing)
{
    TKxTestDatabase db;
    db.Execute({
        "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, PRODATIVO, FK_UNIDADEESTOQUE, "
        "FK_UNIDADECOMPRA) VALUES ('P1', 'PARAFUSO', 'PARAFUSO', '1', 'UN', 'CX')",
        "INSERT INTO FATCOMPRADOR (PK_COMPRADOR, NOME, FK_EMPRESAS, ATIVO, PADRAO) VALUES (3, 'BETO', 1, '1', '1')",
        "INSERT INTO SC (PK_SC, FK_EMPRESA, FK_SCSTATUS, DATA, FK_COOPERADOR) VALUES (1, 1, 2, CURRENT_DATE, 5)",
        "INSERT INTO SCITEM (PK_SCITEM, FK_SC, FK_SCITEMSTATUS, FK_PRODUTO, FK_UNIDADEFISICA, QUANTSOLICITADA, "
        "NUMEROITEM, DESCRICAO, DESCRICAORED) VALUES (11, 1, 1, 'P1', 'UN', 10, 1, 'PARAFUSO', 'PARAFUSO')",
        "INSERT INTO SCITEMPROGENTREGA (PK_SCITEMPROGENTREGA, FK_SCITEM, QUANTIDADE, QUANTIDADETRAMITE, "
        "QUANTIDADEENTREGUE, DATAPREVENTREGA) VALUES (111, 11, 6, 0, 0, CURRENT_DATE + 1)",
        "INSERT INTO SCITEMPROGENTREGA (PK_SCITEMPROGENTREGA, FK_SCITEM, QUANTIDADE, QUANTIDADETRAMITE, "
        "QUANTIDADEENTREGUE, DATAPREVENTREGA) VALUES (112, 11, 4, 0, 0, CURRENT_DATE + 3)",
    });
    RunTimeSession()->SetCompany(1);
    TKxScriptedMessageSink caixas;
    auto tela = std::make_unique<TFrmAtendimentoSCCotacao>();
    tela->setAttribute(Qt::WA_DeleteOnClose, false);
    tela->CreateForm();
    tela->show();
    tela->dtProgramacaoFinal->setDate(db.Connection()->DATE().addDays(10));
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsInfo);
    TKxDataSet* linhas = tela->Handle()->Programacoes();
    ASSERT_EQ(linhas->RecordCount(), 2);
    EXPECT_TRUE(MostraAsLinhas(tela->dbgProgr, 2));

    linhas->First();
    Digita(tela->quantAtender, "7");
    EXPECT_EQ(caixas.Texts(), QStringList({QStringLiteral("Quantidade informada excede a quantidade Pendente!")}));
    EXPECT_EQ(linhas->FieldByName(QStringLiteral("QUANTATENDER"))->AsInteger(), 7) << "only a warning";
    tela->sbAtenderTudo->click();
    EXPECT_EQ(linhas->FieldByName(QStringLiteral("QUANTATENDER"))->AsInteger(), 6);

    tela->btnNext->click();
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tbsProcesso);
    EXPECT_EQ(Texto(db, "SELECT FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE FROM COTACAOITEM"), "P1 CX 10.0000");
    EXPECT_EQ(Texto(db, "SELECT QUANTIDADETRAMITE FROM SCITEMPROGENTREGA ORDER BY 1"), "4.0000|6.0000");
    EXPECT_EQ(caixas.Texts().size(), 1) << caixas.Texts().join(QLatin1Char('|')).toStdString();
}

TEST(FrmLiberacoesComprasMenu, TheLeavesOpenTheirScreens)
{
    struct Caso {
        const char* Apelido;
        const char* Legenda;
        const char* Classe;
    };
    const Caso casos[] = {
        {"actAtendimentoSCPorCotacao", "Atendimento de S.C. Por Cotação", "TFrmAtendimentoSCCotacao"},
        {"actLiberarRequisicaoMaterial", "Liberação de Requisição de Material", "TFrmLiberaRM"},
        {"actLiberarSc", "Liberar S.C.", "TFrmLiberarScNFF"},
        {"actPrioridadeAtendRM", "Prioridade de RM", "TFrmPrioridadeRM"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Apelido);
        TKxTestDatabase db;
        TKxMenuTeste menu(db, RegisterPurchasingScreens);
        TKxScriptedMessageSink mensagens;
        QWidget* janela = nullptr;
        ASSERT_NO_FATAL_FAILURE(menu.AbreFolha(caso.Apelido, QStringLiteral("actCompras"),
                                               QString::fromUtf8(caso.Legenda), mensagens, janela));
        ASSERT_NE(janela, nullptr);
        EXPECT_STREQ(janela->metaObject()->className(), caso.Classe);
        EXPECT_EQ(mensagens.Texts(), QStringList());
        menu.FechaTelas();
    }
}

} // namespace
