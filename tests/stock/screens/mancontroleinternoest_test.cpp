// The internal stock control screen, offscreen: the modes by opening action,
// the item rules of the navigator, the message that opens one document, and
// saving or printing as the posting moment, through the screen's own steps.
#include "mancontroleinternoest.h"

#include "impressaocontroleinterno.h"

#include "dcmetamanager.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdatautils.h"
#include "kxdbgrid.h"
#include "kxexception.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "lookupform.h"
#include "lookupfrm.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

namespace {

int Conta(const char* tabela, const QString& onde)
{
    return int(kxsql::Key(kxsql::Select(TKxConnection::GetDefault(),
                                        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                                            .arg(QLatin1String(tabela), onde))[0][0]));
}

// "movements/cost rows" of the items of a document.
QString Lancamentos(int documento)
{
    const QString itens = QStringLiteral("FK_CONTROLEINTERNOADJ IN (SELECT PK_CONTROLEINTERNOADJ FROM "
                                         "FATCONTROLEINTERNOADJ WHERE FK_CONTROLEINTERNOEST = %1)")
                              .arg(documento);
    return QStringLiteral("%1/%2").arg(Conta("FATMOVESTOQUE", itens)).arg(Conta("FATPRECOMEDIO", itens));
}

// Company 1 with place 1; P1 (10 in stock) and P2 kept there; operations 20
// (exit) and 30 (entry) at place 1; cost centre 1; parties 10 and 20 with
// addresses 100 and 200. Documents: 1 ordinary entry with one P1 item, 2 an
// opening balance of company 1, 3 an opening balance of company 2.
class ManControleInternoEstTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        m_db.Execute({
            "INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, Fk_Municipio, Fk_Preferencia, fk_uf) "
            "VALUES (2, 'Filial Norte', 1, 1, 'SP')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS) VALUES (1, 'DEPOSITO', 1)",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE) "
            "VALUES ('P1', 'PARAFUSO', 'PARAFUSO', 'UN')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, DESCRICAORED, FK_UNIDADEESTOQUE, CODIGOBARRA) "
            "VALUES ('P2', 'PORCA', 'PORCA', 'CX', '7891000')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ESTOQUEDEFAULT, "
            "ATIVO) VALUES (1, 'P1', 1, 1, '1', '1')",
            "INSERT INTO FATPRODLOCALEST (PK_PRODLOCALEST, FK_PRODUTO, FK_EMPRESA, FK_LOCALESTOQUE, ESTOQUEDEFAULT, "
            "ATIVO) VALUES (2, 'P2', 1, 1, '1', '1')",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (20, 'SAIDA', 1)",
            "INSERT INTO FATOPERFISICA (PK_OPERFISICA, DESCRICAO, FK_EMPRESAS) VALUES (30, 'ENTRADA', 1)",
            "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
            "TIPOBAIXA) VALUES (201, 20, 1, 'S', 'N')",
            "INSERT INTO FATOPERFISICAADJ (PK_OPERFISICAADJ, FK_OPERFISICA, FK_LOCALESTOQUE, TIPOLANCAMENTO, "
            "TIPOBAIXA) VALUES (301, 30, 1, 'E', 'N')",
            "INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, QUANTENTRADA, "
            "TIPOLANCAMENTO) VALUES (9001, 1, 'P1', '2020-01-02 08:00:00', 10, 'E')",
            "UPDATE FATPREFERENCIA SET FK_OPFISICATRANSFAUTO = NULL, METODOESTOQUE = 'PERM' WHERE PK_PREFERENCIA = 1",
            "UPDATE ALLEMPRESAS SET FK_PREFERENCIA = 1 WHERE PK_EMPRESAS = 1",
            "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, FK_EMPRESAS) VALUES (1, '01', 'ADM', 1)",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO) VALUES (10, 'ORIGEM LTDA', 'ORIGEM')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, NOMERESUMIDO) VALUES (20, 'DESTINO SA', 'DESTINO')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENDERECO, ENDDEFAULT) "
            "VALUES (100, 10, 1, 'RUA A', '1')",
            "INSERT INTO ALLENDCLIFOR (PK_ENDCLIFOR, FK_CLIFOR, FK_MUNICIPIO, ENDERECO, ENDDEFAULT) "
            "VALUES (200, 20, 1, 'RUA B', '1')",
            "INSERT INTO FATCONTROLEINTERNOEST (PK_CONTROLEINTERNOEST, FK_EMPRESAS, DATA, SOLICITANTE, TIPOMOVIMENTO, "
            "TIPO, FK_CENTROCUSTO) VALUES (1, 1, '2026-03-05', 'JOAO', 'E', '0', 1)",
            "INSERT INTO FATCONTROLEINTERNOADJ (PK_CONTROLEINTERNOADJ, FK_CONTROLEINTERNOEST, FK_PRODUTO, "
            "FK_UNIDADEFISICA, FK_OPERFISICA, QTDESOLICITADA, QTDEENTREGUE, UNITARIO) "
            "VALUES (11, 1, 'P1', 'UN', 30, 2, 2, 1)",
            "INSERT INTO FATCONTROLEINTERNOEST (PK_CONTROLEINTERNOEST, FK_EMPRESAS, DATA, SOLICITANTE, TIPOMOVIMENTO, "
            "TIPO) VALUES (2, 1, '2026-03-05', 'Imp. Saldo', 'E', '1')",
            "INSERT INTO FATCONTROLEINTERNOEST (PK_CONTROLEINTERNOEST, FK_EMPRESAS, DATA, SOLICITANTE, TIPOMOVIMENTO, "
            "TIPO) VALUES (3, 2, '2026-03-05', 'Imp. Saldo', 'E', '1')",
            "ALTER SEQUENCE FATCONTROLEINTERNOEST RESTART WITH 10",
            "ALTER SEQUENCE FATCONTROLEINTERNOADJ RESTART WITH 100",
        });
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_saidas = TImpressaoControleInterno::Saidas;
        TImpressaoControleInterno::Saidas.EscolheImpressora = [] { return true; };
        TImpressaoControleInterno::Saidas.Imprime = [this](const TRelatorioDocumento&) {
            ++m_impressos;
            if (m_falhaImpressao)
                throw EKxError(QStringLiteral("Impressora desligada."));
        };
        TImpressaoControleInterno::Saidas.Visualiza = [](const TRelatorioDocumento&, const QString&) {};
    }

    void TearDown() override
    {
        if (screen) {
            screen->hide();
            screen->DestroyForm();
            screen.reset();
        }
        TImpressaoControleInterno::Saidas = m_saidas;
    }

    void Config(const char* coluna, const char* valor)
    {
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET %1 = '%2'").arg(QLatin1String(coluna), QLatin1String(valor))});
    }

    void Cria(const char* acao = "ACTCOMESTCONINT")
    {
        m_acao = std::make_unique<QAction>();
        m_acao->setObjectName(QString::fromLatin1(acao));
        screen = std::make_unique<TManControleInternoEst>();
        screen->SetAcao(m_acao.get());
        screen->CreateForm();
        screen->show();
    }

    QStringList Listados()
    {
        QStringList chaves;
        TKxDataSet* lista = screen->lkfPesquisa->Form()->Query;
        for (lista->First(); !lista->Eof(); lista->Next())
            chaves << lista->FieldByName(QStringLiteral("NUMERO"))->AsString().trimmed();
        return chaves;
    }

    // The data page with the document chosen on the search page (0: none).
    void Abre(int documento)
    {
        if (screen->KxPageControl->currentWidget() != screen->KxPagPesquisa)
            screen->KxPageControl->setCurrentWidget(screen->KxPagPesquisa);
        ASSERT_NE(screen->lkfPesquisa->Form(), nullptr);
        TKxDataSet* lista = screen->lkfPesquisa->Form()->Query;
        if (documento == 0) {
            lista->Filter = QStringLiteral("NUMERO = -5");
            lista->SetFiltered(true);
        } else {
            ASSERT_TRUE(lista->Locate(QStringLiteral("NUMERO"), documento)) << documento;
        }
        screen->KxPageControl->setCurrentWidget(screen->KxPagDados);
        ASSERT_TRUE(screen->qFatControleInternoEst->Active());
    }

    TKxField* Cab(const char* nome) { return screen->qFatControleInternoEst->FieldByName(QString::fromLatin1(nome)); }
    TKxField* Item(const char* nome) { return screen->qFatControleInternoAdj->FieldByName(QString::fromLatin1(nome)); }
    TKxField* Guia(const char* nome) { return screen->qControleInternoGuiaRem->FieldByName(QString::fromLatin1(nome)); }

    static QStringList Clica(TKxToolNavigator* navigator, int button, std::initializer_list<int> respostas = {})
    {
        TKxScriptedMessageSink sink(respostas);
        navigator->ButtonClick(button);
        return sink.Texts();
    }

    // A new ordinary entry with one P1 item of 5 at 2; the boxes shown.
    QStringList NovaEntrada()
    {
        QStringList caixas = Clica(screen->ToolNavigator1, nbNovo);
        Cab("TIPOMOVIMENTO")->SetAsString(QStringLiteral("E"));
        Cab("SOLICITANTE")->SetAsString(QStringLiteral("maria"));
        Cab("FK_CENTROCUSTO")->SetAsInteger(1);
        caixas << Clica(screen->tnItens, nbNovo);
        Item("FK_PRODUTO")->SetAsString(QStringLiteral("P1"));
        Item("FK_OPERFISICA")->SetAsInteger(30);
        Item("QTDESOLICITADA")->SetAsString(QStringLiteral("5"));
        Item("UNITARIO")->SetAsString(QStringLiteral("2"));
        caixas << Clica(screen->tnItens, nbGravar);
        return caixas;
    }

    TKxTestDatabase m_db;
    std::unique_ptr<QAction> m_acao;
    std::unique_ptr<TManControleInternoEst> screen;
    TImpressaoControleInterno::TSaidas m_saidas;
    int m_impressos = 0;
    bool m_falhaImpressao = false;
};

TEST_F(ManControleInternoEstTest, TheOpeningActionChoosesTheDocumentsAndTheirType)
{
    struct Caso {
        const char* Acao;
        const char* Listados;
        const char* Titulo;
        bool TipoLivre;
        const char* Tipo;
    } const casos[] = {
        {"ACTCOMESTCONINT", "1", "Controle Interno de Estoque", true, "0"},
        {"actImplantacaoSaldo", "2", "Implantação de Saldo - ", false, "1"},
    };
    for (const Caso& caso : casos) {
        Cria(caso.Acao);
        EXPECT_EQ(Listados().join(','), caso.Listados) << caso.Acao;
        EXPECT_TRUE(screen->windowTitle().startsWith(QString::fromUtf8(caso.Titulo))) << screen->windowTitle().toStdString();
        Abre(0);
        EXPECT_TRUE(Clica(screen->ToolNavigator1, nbNovo).isEmpty());
        EXPECT_EQ(Cab("TIPO")->AsString(), caso.Tipo) << caso.Acao;
        EXPECT_EQ(screen->cbTipoMovimento->isEnabled(), caso.TipoLivre) << caso.Acao;
        if (!caso.TipoLivre) {
            EXPECT_EQ(Cab("TIPOMOVIMENTO")->AsString(), "E");
        }
        EXPECT_EQ(Cab("FK_EMPRESAS")->AsInteger(), 1);
        EXPECT_FALSE(Cab("HORA")->AsString().isEmpty());
        Clica(screen->ToolNavigator1, nbCancelar, {IDYES});
        screen->hide();
        screen->DestroyForm();
        screen.reset();
    }
}

TEST_F(ManControleInternoEstTest, AnItemCannotStartWithoutMovementType)
{
    Cria();
    Abre(0);
    Clica(screen->ToolNavigator1, nbNovo);
    const QStringList caixas = Clica(screen->tnItens, nbNovo);
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas.at(0), "O campo Tipo de Operação não pode estar em branco!");
    EXPECT_NE(screen->qFatControleInternoAdj->State(), dsInsert);
}

TEST_F(ManControleInternoEstTest, ASavedItemKeepsItsProductAndOperation)
{
    Cria();
    Abre(1);
    Clica(screen->ToolNavigator1, nbEditar);
    Clica(screen->tnItens, nbEditar);
    EXPECT_EQ(screen->qFatControleInternoAdj->State(), dsEdit);
    EXPECT_FALSE(screen->lcFK_Produto->isEnabled());
    EXPECT_FALSE(screen->lcFK_OperFisica->isEnabled());
    // An entry's delivered quantity follows the requested one.
    EXPECT_FALSE(screen->ldbQtdeEntregue->isEnabled());
    Item("QTDESOLICITADA")->SetAsString(QStringLiteral("4"));
    EXPECT_TRUE(Clica(screen->tnItens, nbGravar).isEmpty());
    EXPECT_EQ(Item("QTDEENTREGUE")->AsBCD(), TKxDecimal(4, 0));
    EXPECT_TRUE(screen->lcFK_Produto->isEnabledTo(screen->grpDados));
}

TEST_F(ManControleInternoEstTest, TheMessageOpensOneDocumentAndWithTrueEditsItsGuide)
{
    Config("USAGUIAREMESSA", "1");
    Cria();
    screen->PopMessage(TMsgObject(), {QStringLiteral("controleinternoest"), 1});
    EXPECT_EQ(screen->KxPageControl->currentWidget(), screen->KxPagDados);
    EXPECT_FALSE(screen->KxPageControl->isTabVisible(screen->KxPageControl->indexOf(screen->KxPagPesquisa)));
    EXPECT_EQ(Cab("PK_CONTROLEINTERNOEST")->AsInteger(), 1);
    EXPECT_EQ(screen->qFatControleInternoEst->State(), dsBrowse);
    screen->hide();
    screen->DestroyForm();
    screen.reset();

    Cria();
    screen->PopMessage(TMsgObject(), {QStringLiteral("CONTROLEINTERNOEST"), 1, true});
    EXPECT_EQ(screen->qFatControleInternoEst->State(), dsEdit);
    EXPECT_TRUE(screen->chkGuiaRemessa->isChecked());
    EXPECT_EQ(screen->pgcItens->currentWidget(), screen->tsGuia);
    EXPECT_EQ(screen->qControleInternoGuiaRem->State(), dsInsert);
}

TEST_F(ManControleInternoEstTest, SavingPostsEachTimeOnceWithoutGuide)
{
    Cria();
    Abre(0);
    EXPECT_EQ(NovaEntrada().join('|'), "");
    EXPECT_EQ(Clica(screen->ToolNavigator1, nbGravar).join('|'), "");
    const int documento = Cab("PK_CONTROLEINTERNOEST")->AsInteger();
    EXPECT_EQ(Cab("SOLICITANTE")->AsString(), "MARIA");
    EXPECT_EQ(Lancamentos(documento), "1/1");
    EXPECT_EQ(Clica(screen->ToolNavigator1, nbEditar).join('|'), "");
    // The observations stop at the column's size.
    screen->mmObs->setPlainText(QString(1005, QLatin1Char('x')));
    EXPECT_EQ(screen->mmObs->toPlainText().size(), 1000);
    EXPECT_EQ(Clica(screen->ToolNavigator1, nbGravar).join('|'), "");
    EXPECT_EQ(Lancamentos(documento), "1/1");
    EXPECT_EQ(Conta("FATCONTROLEINTERNOGUIAREMESSA", QStringLiteral("FK_CONTROLEINTERNOEST = %1").arg(documento)), 0);
}

TEST_F(ManControleInternoEstTest, WithTheGuidePrintingPostsAndAFailedPrintKeepsThePosting)
{
    Config("USAGUIAREMESSA", "1");
    Cria();
    Abre(0);
    NovaEntrada();
    screen->chkGuiaRemessa->setChecked(true);
    screen->AtualizaImpressoes();
    EXPECT_TRUE(screen->pgcItens->isTabVisible(screen->pgcItens->indexOf(screen->tsGuia)));
    // Without origin the guide cannot be saved.
    EXPECT_FALSE(Clica(screen->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(screen->qFatControleInternoEst->State(), dsInsert);
    Guia("FK_CLIFORORIGEM")->SetAsInteger(10);
    Guia("FK_CLIFORDESTINO")->SetAsInteger(20);
    Guia("FK_ENDCLIFORDESTINO")->SetAsInteger(200);
    // Printing from an unsaved document asks, saves, posts, prints and edits again.
    {
        TKxScriptedMessageSink sink({IDYES});
        screen->ImprimeGuia();
        ASSERT_EQ(sink.Count(), 2);
        EXPECT_EQ(sink.Last().Text, "Existem Campos que não podem ficar em vazios!");
    }
    EXPECT_EQ(m_impressos, 0);
    Guia("FK_ENDCLIFORORIGEM")->SetAsInteger(100);
    {
        TKxScriptedMessageSink sink({IDYES});
        screen->ImprimeGuia();
        EXPECT_EQ(sink.Count(), 1) << sink.Texts().join('|').toStdString();
    }
    const int documento = Cab("PK_CONTROLEINTERNOEST")->AsInteger();
    EXPECT_EQ(m_impressos, 4);
    EXPECT_EQ(Lancamentos(documento), "1/1");
    EXPECT_EQ(screen->qFatControleInternoEst->State(), dsEdit);

    // Saved again with the guide: the posting waits for the next print.
    Clica(screen->ToolNavigator1, nbGravar);
    EXPECT_EQ(Lancamentos(documento), "1/1");
    m_falhaImpressao = true;
    EXPECT_THROW(screen->ImprimeGuia(), EKxError);
    EXPECT_EQ(Lancamentos(documento), "1/1");
    m_falhaImpressao = false;
    screen->ImprimeGuia();
    EXPECT_EQ(Lancamentos(documento), "1/1");
}

TEST_F(ManControleInternoEstTest, TheProtocolWaitsForTheSaveAndPostsWhenPrinted)
{
    Config("USAPROTOCOLOCONTROLEINTERNO", "1");
    Cria();
    Abre(0);
    NovaEntrada();
    EXPECT_TRUE(screen->btnImprimirProtocolo->isVisible());
    {
        TKxScriptedMessageSink sink;
        screen->ImprimeProtocolo();
        EXPECT_EQ(sink.Count(), 1);
    }
    Clica(screen->ToolNavigator1, nbGravar);
    const int documento = Cab("PK_CONTROLEINTERNOEST")->AsInteger();
    EXPECT_EQ(Lancamentos(documento), "0/0");
    screen->ImprimeProtocolo();
    EXPECT_EQ(m_impressos, 1);
    EXPECT_EQ(Lancamentos(documento), "1/1");
}

TEST_F(ManControleInternoEstTest, RotatingCountImportsTheDifferenceFromTheCollector)
{
    Config("INVENTARIOROTATIVO", "1");
    Config("USARCLIFORFORAGUIA", "1");
    Cria("actImplantacaoSaldo");
    EXPECT_TRUE(screen->InventarioRotativo());
    EXPECT_TRUE(screen->windowTitle().startsWith(QStringLiteral("Inventário Rotativo - ")));
    Abre(0);
    Clica(screen->ToolNavigator1, nbNovo);
    const QString arquivo = QDir(TKxTestDatabase::WorkDir()).filePath(QStringLiteral("coletor-%1.txt").arg(qintptr(this)));
    {
        QFile file(arquivo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("A1|30|P1|8|0\nA2|30|XYZ|1|0\nA3|30|7891000|3|0\n");
    }
    TKxScriptedMessageSink sink;
    screen->ImportaColetor(arquivo);
    QFile::remove(arquivo);
    EXPECT_EQ(sink.Texts().join('|'), "Produto: XYZ, não cadastrado no Sistema.");
    QStringList itens;
    TKxDataSet* d = screen->qFatControleInternoAdj;
    for (d->First(); !d->Eof(); d->Next())
        itens << Item("FK_PRODUTO")->AsString().trimmed() + QLatin1Char(' ') + Item("QTDECONTADA")->AsBCD().ToString() +
                     QLatin1Char(' ') + Item("QTDESOLICITADA")->AsBCD().Rescaled(0).ToString() + QLatin1Char(' ') +
                     Item("QTDEENTREGUE")->AsBCD().Rescaled(0).ToString() + QLatin1Char(' ') +
                     Item("FK_UNIDADEFISICA")->AsString().trimmed();
    EXPECT_EQ(itens.join(" / "), "P1 8.00000 -2 -2 UN / P2 3.00000 3 3 CX");
    EXPECT_TRUE(Clica(screen->ToolNavigator1, nbGravar).isEmpty());
    EXPECT_EQ(Cab("SOLICITANTE")->AsString(), "Inv. Rotativo");
    const int documento = Cab("PK_CONTROLEINTERNOEST")->AsInteger();
    EXPECT_EQ(Lancamentos(documento), "2/0");
    // Balance documents carry no guide, whatever the party switch says.
    EXPECT_EQ(Conta("FATCONTROLEINTERNOGUIAREMESSA", QStringLiteral("FK_CONTROLEINTERNOEST = %1").arg(documento)), 0);
}

TEST_F(ManControleInternoEstTest, LeavingTheProductProposesItsUnitAndCostCentreAndRefusesAnInactiveOne)
{
    m_db.Execute({"INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, FK_EMPRESAS) VALUES (2, '02', 'FAB', 1)",
                  "INSERT INTO CONCENTROCUSTO (PK_CENTROCUSTO, CODIGO, DESCRICAO, FK_EMPRESAS) VALUES (3, '03', 'LOJA', 1)",
                  "INSERT INTO FATCCPRODUTO (PK_CCPRODUTO, FK_CENTROCUSTO, FK_PRODUTO, FK_EMPRESAS, PADRAO) "
                  "VALUES (1, 2, 'P1', 1, '0')",
                  "INSERT INTO FATCCPRODUTO (PK_CCPRODUTO, FK_CENTROCUSTO, FK_PRODUTO, FK_EMPRESAS, PADRAO) "
                  "VALUES (2, 3, 'P1', 1, '1')",
                  "INSERT INTO FATCCPRODUTO (PK_CCPRODUTO, FK_CENTROCUSTO, FK_PRODUTO, FK_EMPRESAS, PADRAO) "
                  "VALUES (3, 2, 'P2', 1, '0')",
                  "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE, PRODATIVO) "
                  "VALUES ('VELHO', 'PINO', 'PC', '0')"});
    Cria();
    Abre(0);
    Clica(screen->ToolNavigator1, nbNovo);
    Cab("TIPOMOVIMENTO")->SetAsString(QStringLiteral("S"));
    struct Caso {
        const char* Produto;
        const char* Unidade;
        int CentroCusto;
        bool Recusado;
    } const casos[] = {
        {"P1", "UN", 3, false},  // the only default one
        {"P2", "CX", 2, false},  // no default: the first one
        {"VELHO", "", 0, true},
    };
    for (const Caso& caso : casos) {
        Clica(screen->tnItens, nbNovo);
        Item("FK_PRODUTO")->SetAsString(QString::fromLatin1(caso.Produto));
        TKxScriptedMessageSink sink;
        bool recusado = false;
        try {
            screen->ProdutoSaiu();
        } catch (const EKxAbort&) {
            recusado = true;
        }
        EXPECT_EQ(recusado, caso.Recusado) << caso.Produto;
        if (caso.Recusado) {
            EXPECT_EQ(sink.Texts().join('|'), "Este produto está inativo e não pode ser usado.");
        } else {
            EXPECT_EQ(Item("FK_UNIDADEFISICA")->AsString().trimmed(), caso.Unidade) << caso.Produto;
            EXPECT_EQ(Item("FK_CENTROCUSTO")->AsInteger(), caso.CentroCusto) << caso.Produto;
        }
        Clica(screen->tnItens, nbCancelar, {IDYES});
    }
    // An exit's delivered quantity follows the requested one only while empty.
    Clica(screen->tnItens, nbNovo);
    Item("QTDESOLICITADA")->SetAsString(QStringLiteral("4"));
    screen->QtdeSolicitadaSaiu();
    EXPECT_EQ(Item("QTDEENTREGUE")->AsBCD(), TKxDecimal(4, 0));
    Item("QTDEENTREGUE")->SetAsString(QStringLiteral("3"));
    Item("QTDESOLICITADA")->SetAsString(QStringLiteral("5"));
    screen->QtdeSolicitadaSaiu();
    EXPECT_EQ(Item("QTDEENTREGUE")->AsBCD(), TKxDecimal(3, 0));
}

TEST_F(ManControleInternoEstTest, ARefusedPostingRollsTheWholeSaveBackAndKeepsTheEdit)
{
    m_db.Execute({"UPDATE ALLEMPRESAS SET FK_PREFERENCIA = NULL WHERE PK_EMPRESAS = 1"});
    Cria();
    Abre(0);
    NovaEntrada();
    QString erro;
    try {
        Clica(screen->ToolNavigator1, nbGravar);
    } catch (const EKxError& e) {
        erro = e.Message();
    }
    EXPECT_EQ(erro, "-Empresa não possui preferência comercial cadastrada.");
    EXPECT_EQ(Conta("FATCONTROLEINTERNOEST", QStringLiteral("SOLICITANTE = 'MARIA'")), 0);
    EXPECT_EQ(Conta("FATCONTROLEINTERNOADJ", QStringLiteral("FK_PRODUTO = 'P1' AND QTDESOLICITADA = 5")), 0);
    EXPECT_NE(screen->qFatControleInternoEst->State(), dsBrowse);
    EXPECT_EQ(screen->qFatControleInternoAdj->RecordCount(), 1);
    // Once the company has its preference the same edit saves whole.
    m_db.Execute({"UPDATE ALLEMPRESAS SET FK_PREFERENCIA = 1 WHERE PK_EMPRESAS = 1"});
    EXPECT_EQ(Clica(screen->ToolNavigator1, nbGravar).join('|'), "");
    EXPECT_EQ(Lancamentos(Cab("PK_CONTROLEINTERNOEST")->AsInteger()), "1/1");
    EXPECT_EQ(Conta("FATCONTROLEINTERNOEST", QStringLiteral("SOLICITANTE = 'MARIA'")), 1);
}

} // namespace
