// The requisition service wizard offscreen: the operation it proposes, the
// quantity typed beyond what stock gives, the divergence memo, the refusal
// of an excess, and the manual reservation written whole or not at all.
#include "atendimentormhandle.h"
#include "frmatendimentorm.h"

#include "kxclientdataset.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "empresa.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

// Company 1, place 1, exit operation 20 at place 1, operation 30 (the
// production service one in the preference). P1 holds 10 at place 1;
// requisition 1 (released) needs 10 of it.
class FrmAtendimentoRmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Execute({
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS, ATIVO) VALUES (20, 'SAIDA', 1, '1')",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS, ATIVO) VALUES (30, 'PROD', 1, '1')",
            "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
            "TIPOBAIXA) VALUES (201, 20, 1, 'S', 'N')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA) "
            "VALUES ('P1', 'PARAFUSO', 'UN', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, FK_UNIDADECOMPRA) "
            "VALUES ('P2', 'PORCA', 'UN', 'UN')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ESTOQUEDEFAULT, "
            "ATIVO) VALUES (1, 'P1', 1, 1, '1', '1')",
            "INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, QUANTENTRADA, "
            "TIPOLANCAMENTO) VALUES (9001, 1, 'P1', '2026-01-02 08:00:00', 10, 'E')",
            "UPDATE FATPREFERENCIA SET FK_OPFISICATRANSFAUTO = 20, FK_OPFISICAATENDRMPROD = 30 "
            "WHERE PK_PREFERENCIA = 1",
            "UPDATE ALLEMPRESAS SET FK_PREFERENCIA = 1 WHERE PK_EMPRESAS = 1",
            "INSERT INTO RMFINALIDADE (PK_RMFINALIDADE, DESCRICAO) VALUES (1, 'CONSUMO')",
            "UPDATE CONFIGGERAL SET USAGUIAREMESSA = '0'",
        });
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 1;
        const QString data = m_db.Connection()->DATE().toString(QStringLiteral("yyyy-MM-dd"));
        Rm(1, "P1", "10", data);
    }

    void Rm(int rm, const char* produto, const char* quantidade, const QString& data, int item = 0)
    {
        QStringList sql;
        if (item == 0)
            sql << QStringLiteral("INSERT INTO RM (PK_RM, FK_EMPRESA, FK_RMSTATUS, FK_RMFINALIDADE, DATA, SOLICITANTE, "
                                  "FK_LOCALESTOQUEORIGEM) VALUES (%1, 1, 2, 1, '%2', 'ANA', 1)")
                       .arg(rm)
                       .arg(data);
        const int chave = rm * 10 + 1 + item;
        sql << QStringLiteral("INSERT INTO RMITEM (PK_RMITEM, FK_RM, FK_PRODUTO, FK_UNIDADEFISICA, QUANTIDADE, "
                              "FK_RMITEMSTATUS, QUANTATENDIDA, DESCRICAO) VALUES (%1, %2, '%3', 'UN', %4, 1, 0, 'ITEM')")
                   .arg(chave)
                   .arg(rm)
                   .arg(QLatin1String(produto), QLatin1String(quantidade))
            << QStringLiteral("INSERT INTO RMITEMPROGENTREGA (PK_RMITEMPROGENTREGA, FK_RMITEM, QUANTIDADE, "
                              "QUANTIDADEENTREGUE, QUANTIDADETRAMITE, DATAPREVENTREGUE, FINALIZADO) "
                              "VALUES (%1, %2, %3, 0, 0, '%4', '0')")
                   .arg(chave * 10 + 1)
                   .arg(chave)
                   .arg(QLatin1String(quantidade))
                   .arg(data);
        m_db.Execute(sql);
    }

    QString Texto(const QString& sql)
    {
        QStringList linhas;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql)) {
            QStringList partes;
            for (const QVariant& valor : linha)
                partes << kxsql::Text(valor).trimmed();
            linhas << partes.join(QLatin1Char(' '));
        }
        return linhas.join(QLatin1Char('|'));
    }

    // The wizard on the lines of requisition 1, with operation 20.
    std::unique_ptr<TFrmAtendimentoRM> NaSelecao()
    {
        auto tela = std::make_unique<TFrmAtendimentoRM>();
        tela->CreateForm();
        tela->show();
        tela->SetOperacao(20);
        tela->edtRm->setText(QStringLiteral("1"));
        tela->btnNext->click();
        return tela;
    }

    static void Digita(QLineEdit* edit, const char* texto)
    {
        edit->setText(QString::fromLatin1(texto));
        emit edit->editingFinished();
    }

    TKxTestDatabase m_db;
};

TEST_F(FrmAtendimentoRmTest, TheOperationProposedFollowsTheProductionOrder)
{
    struct Caso {
        qint64 Ordem;
        const char* Preferencia;
        int Operacao;
    };
    const Caso casos[] = {
        {7, "FK_OPFISICATRANSFAUTO = 20, FK_OPFISICAATENDRMPROD = 30", 30},
        {0, "FK_OPFISICATRANSFAUTO = 20, FK_OPFISICAATENDRMPROD = 30", 20},
        {7, "FK_OPFISICATRANSFAUTO = 20, FK_OPFISICAATENDRMPROD = NULL", 20},
        {7, "FK_OPFISICATRANSFAUTO = NULL, FK_OPFISICAATENDRMPROD = NULL", 0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Preferencia);
        m_db.Execute({QStringLiteral("UPDATE FATPREFERENCIA SET %1 WHERE PK_PREFERENCIA = 1")
                          .arg(QLatin1String(caso.Preferencia))});
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        EXPECT_EQ(TFrmAtendimentoRM::OperacaoProposta(caso.Ordem), caso.Operacao);
    }
}

TEST_F(FrmAtendimentoRmTest, TypedQuantitiesAreKeptWithinStockAndADivergenceAsksForTheMemo)
{
    TKxScriptedMessageSink caixas;
    auto tela = NaSelecao();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsRM);
    TKxDataSet* linhas = tela->Handle()->Linhas();
    ASSERT_EQ(linhas->RecordCount(), 1);
    EXPECT_EQ(tela->quantidade->text(), tela->Handle()->Linhas()->FieldByName(QStringLiteral("quantAtender"))->DisplayText());

    // More than stock gives: told, and set back to what stock gives.
    Digita(tela->quantidade, "12");
    EXPECT_EQ(caixas.Texts(), QStringList{"Saldo Insuficiente"});
    EXPECT_EQ(linhas->FieldByName(QStringLiteral("quantAtender"))->AsString(), "10.00000");
    EXPECT_FALSE(tela->AlertaMotivo());

    // Less than pending: the divergence memo shows on the processing page.
    Digita(tela->quantidade, "8");
    EXPECT_TRUE(tela->AlertaMotivo());
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsFinal);
    EXPECT_TRUE(tela->memMotivo->isVisible());
    EXPECT_FALSE(tela->btnBack->isEnabled());
    // The first step wrote the exit; Finalizar books it with the remark.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM FATCONTROLEINTERNOADJ"), "1");
    tela->memMotivo->setPlainText(QStringLiteral("FALTOU"));
    tela->btnFinish->click();
    EXPECT_EQ(Texto("SELECT FK_RMSTATUS, MOTIVO FROM RM"), "3 FALTOU");
    EXPECT_EQ(Texto("SELECT QUANTIDADEENTREGUE FROM RMITEMPROGENTREGA"), "8.000000");
    EXPECT_EQ(caixas.Count(), 1);
}

// Operation keys of four digits and more (the shipped ones start at 9001)
// are kept whole, not cut to their first three digits.
TEST_F(FrmAtendimentoRmTest, AFourDigitOperationIsKeptWhole)
{
    m_db.Execute({"INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS, ATIVO) VALUES (9020, 'SAIDA 2', 1, '1')",
                  "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
                  "TIPOBAIXA) VALUES (9201, 9020, 1, 'S', 'N')"});
    TKxScriptedMessageSink caixas;
    auto tela = std::make_unique<TFrmAtendimentoRM>();
    tela->CreateForm();
    tela->show();
    tela->SetOperacao(9020);
    EXPECT_EQ(tela->lcOperacao->GetField()->AsString().trimmed(), "9020");
    tela->edtRm->setText(QStringLiteral("1"));
    tela->btnNext->click();
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tbsRM) << caixas.Texts().join('|').toStdString();
    EXPECT_EQ(caixas.Texts(), QStringList());
}

TEST_F(FrmAtendimentoRmTest, AnExcessKeepsTheWizardOnTheSelection)
{
    TKxScriptedMessageSink caixas;
    auto tela = NaSelecao();
    Digita(tela->quantidade, "6");
    Digita(tela->edtComprar, "5");
    tela->btnNext->click();
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tbsRM);
    ASSERT_EQ(caixas.Count(), 1);
    EXPECT_TRUE(caixas.Last().Text.endsWith(QStringLiteral("excede a quantidade pendente para atendimento !")));
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM FATCONTROLEINTERNOEST"), "0");
}

TEST_F(FrmAtendimentoRmTest, ClosingAfterTheFirstStepLeavesTheExitUnposted)
{
    TKxScriptedMessageSink caixas;
    auto tela = NaSelecao();
    tela->btnNext->click();
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tbsFinal);
    tela->close();
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM FATCONTROLEINTERNOADJ"), "1");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM FATMOVESTOQUE WHERE FK_CONTROLEINTERNOADJ IS NOT NULL"), "0");
    EXPECT_EQ(Texto("SELECT FK_RMSTATUS FROM RM"), "2");
}

TEST_F(FrmAtendimentoRmTest, TheManualReservationIsWrittenWholeOrNotAtAll)
{
    const QString data = m_db.Connection()->DATE().toString(QStringLiteral("yyyy-MM-dd"));
    Rm(1, "P2", "4", data, 1);
    m_db.Execute({"INSERT INTO PRODUTORESERVAITEM (PK_PRODUTORESERVAITEM, FK_ITEMPEDIDONOTA, FK_PRODUTO, "
                  "FK_LOCALESTOQUE, QTDRESERVA, QTDBAIXADO, ORIGEM) VALUES (1, 11, 'P1', 1, 3, 1, 'RM')"});
    TKxScriptedMessageSink caixas;
    struct Caso {
        int Local;
        const char* Mensagem;
        const char* Reservas;
    };
    // Without a place of origin P2 has no place: nothing changes, the first
    // row's reservation included (its row used to be replaced already).
    const Caso casos[] = {
        {0, "Item P2 não possui Local de Estoque ativo para a empresa selecionada", "11 P1 1 3.000000 1.000000"},
        {1, "", "11 P1 1 10.000000 0.000000|12 P2 1 4.000000 0.000000"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Local);
        TfrmRMAtendimentoReserva tela(1, caso.Local);
        tela.CreateForm();
        tela.show();
        ASSERT_NE(tela.Itens(), nullptr);
        ASSERT_EQ(tela.Itens()->RecordCount(), 2);
        // The open reservation of each item: reserved less consumed.
        EXPECT_EQ(tela.edtReservar->text(), tela.Itens()->FieldByName(QStringLiteral("QTDRESERVA"))->DisplayText());
        EXPECT_EQ(tela.Itens()->FieldByName(QStringLiteral("QTDRESERVA"))->AsBCD(), TKxDecimal(2, 0));
        tela.btnTodos->click();
        const int antes = caixas.Count();
        tela.btnFinish->click();
        EXPECT_EQ(caixas.Count() > antes ? caixas.Last().Text : QString(), QString::fromUtf8(caso.Mensagem));
        EXPECT_EQ(Texto("SELECT FK_ITEMPEDIDONOTA, FK_PRODUTO, FK_LOCALESTOQUE, QTDRESERVA, QTDBAIXADO "
                        "FROM PRODUTORESERVAITEM ORDER BY FK_ITEMPEDIDONOTA"),
                  QString::fromLatin1(caso.Reservas));
        tela.hide();
    }
}

} // namespace
