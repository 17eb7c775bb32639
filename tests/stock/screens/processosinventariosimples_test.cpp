// The batch wizard of the simple inventories offscreen: the list follows the
// process chosen, "Marcar Todos" ticks and unticks every row, and the last
// page writes what happened to each ticked inventory.
#include "frmprocessosinventariosimplesnnf.h"

#include "checkacess.h"
#include "dcmetamanager.h"
#include "empresa.h"
#include "erpinfo.h"
#include "kxconnection.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "movestoquedao.h"
#include "prefcomercial.h"
#include "runtimesession.h"
#include "session.h"
#include "testdatabase.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace {

// Users 10 (launcher) and 20 (his superior); place 1 of company 1 and place
// 9 of company 2. P1 holds 10 at place 1 at cost 2.
class ProcessosInventarioSimplesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_db.Execute({
            "INSERT INTO ALLEMPRESAS (PK_Empresas, NomeEmpresa, Fk_Municipio, Fk_Preferencia, fk_uf) "
            "VALUES (2, 'Filial', 1, 1, 'SP')",
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (10, 'ANA', 'ANA', '0')",
            "INSERT INTO WFCOOPERADOR (PK_COOPERADOR, LOGIN, NOME, STATUS) VALUES (20, 'BIA', 'BIA', '0')",
            "INSERT INTO WFCOOPERADORSUB (PK_COOPERADORSUB, FK_COOPERADOR, FK_COOPERADORSUB) VALUES (1, 20, 10)",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, TIPOLOCAL) VALUES (1, 'DEP', 1, '0')",
            "INSERT INTO FATLOCALESTOQUE (PK_LOCALESTOQUE, DESCRICAO, FK_EMPRESAS, TIPOLOCAL) VALUES (9, 'FIL', 2, '0')",
            "INSERT INTO FATPRODUTO (PK_PRODUTO, DESCRICAO, FK_UNIDADEESTOQUE) VALUES ('P1', 'P1', 'UN')",
        });
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetSession()->GetEmpresa()->GetPrefComercial()->LoadByPk(1);
        FreeCheckAcess();
        CheckAcess()->Carrega(1, true, false);
        TKxTransacao transacao;
        kxsql::Exec(GetDefaultConnection(),
                    "INSERT INTO FATMOVESTOQUE (PK_MOVESTOQUE, FK_LOCALESTOQUE, FK_PRODUTO, DATA, QUANTENTRADA, "
                    "TIPOLANCAMENTO, VLRUNITPRODUTO) VALUES (9001, 1, 'P1', '2026-01-02 08:00:00', 10, 'E', 2)");
        TKxDecimal dez, dois;
        TKxDecimal::TryParse(QStringLiteral("10"), &dez);
        TKxDecimal::TryParse(QStringLiteral("2"), &dois);
        TMovEstoqueDAO::ExecutaPrecoMedio(1, 0, QDate(2026, 1, 2), 0, 0, QStringLiteral("P1"), QStringLiteral("CO"),
                                          dez, dois, 9001);
        transacao.Commit();
    }

    void TearDown() override
    {
        RunTimeSession()->GetERPInfo()->IdCooperador = 0;
        FreeCheckAcess();
    }

    static void Usuario(int chave) { RunTimeSession()->GetERPInfo()->IdCooperador = chave; }

    // An inventory of the launcher at the place, in the status, counting P1.
    int Inventario(int status, int lancador = 10, int local = 1, const char* contagem = "7")
    {
        m_db.Execute({QStringLiteral("INSERT INTO CONTAGEMESTOQUE (PK_CONTAGEMESTOQUE, DESCRICAO, STATUS, "
                                     "FK_LOCALESTQ, FK_COOPERADOR, DATAGERACAO) VALUES (%1, 'INV %1', %2, %3, %4, "
                                     "CURRENT_TIMESTAMP)")
                          .arg(++m_ultimo)
                          .arg(status)
                          .arg(local)
                          .arg(lancador),
                      QStringLiteral("INSERT INTO CONTAGEMESTOQUEITEM (PK_CONTAGEMESTOQUEITEM, FK_CONTAGEMESTOQUE, "
                                     "FK_PRODUTO, RESPONSAVEL1, CONTAGEM1, CONTAGEM2) VALUES (%1, %1, 'P1', 'JOSE', "
                                     "%2, 10)")
                          .arg(m_ultimo)
                          .arg(QLatin1String(contagem))});
        return m_ultimo;
    }

    static int Status(int chave)
    {
        return int(kxsql::Key(kxsql::Select(GetDefaultConnection(),
                                            QStringLiteral("SELECT STATUS FROM CONTAGEMESTOQUE WHERE "
                                                           "PK_CONTAGEMESTOQUE = %1")
                                                .arg(chave))
                                  .first()[0]));
    }

    static int Movimentos()
    {
        return kxsql::Select(GetDefaultConnection(), "SELECT 1 FROM FATMOVESTOQUE WHERE DOCUMENTO IS NOT NULL").size();
    }

    // A wizard on the list page of the process.
    std::unique_ptr<TFrmProcessosInventarioSimplesNNF> Abre(QRadioButton* TFrmProcessosInventarioSimplesNNF::*opcao)
    {
        auto tela = std::make_unique<TFrmProcessosInventarioSimplesNNF>();
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->CreateForm();
        (tela.get()->*opcao)->setChecked(true);
        tela->Navega(2);
        EXPECT_EQ(tela->Pages->currentWidget(), tela->tsInventarios);
        return tela;
    }

    static QStringList Listados(TFrmProcessosInventarioSimplesNNF& tela)
    {
        QStringList chaves;
        TKxDataSet* dados = tela.Inventarios();
        for (dados->First(); !dados->Eof(); dados->Next())
            chaves << dados->FieldByName(QStringLiteral("ID"))->AsString();
        return chaves;
    }

    static QStringList Memo(TFrmProcessosInventarioSimplesNNF& tela)
    {
        const QString texto = tela.mmProcessando->toPlainText();
        return texto.isEmpty() ? QStringList() : texto.split(QLatin1Char('\n'));
    }

    TKxTestDatabase m_db;
    int m_ultimo = 0;
};

TEST_F(ProcessosInventarioSimplesTest, ReleaseListsOpenInventoriesOfTheCompanyAndReleasesOnlyTheLaunchers)
{
    const int minha = Inventario(1);
    const int alheia = Inventario(1, 20);
    Inventario(2);         // already released
    Inventario(1, 10, 9);  // a place of another company
    Usuario(10);
    auto tela = Abre(&TFrmProcessosInventarioSimplesNNF::rbLiberar);
    EXPECT_EQ(Listados(*tela), QStringList({QString::number(minha), QString::number(alheia)}));
    tela->MarcarTodos();
    EXPECT_EQ(tela->Selecionados(), QList<int>({minha, alheia}));
    TKxScriptedMessageSink caixas;
    tela->Navega(2);
    ASSERT_EQ(tela->Pages->currentWidget(), tela->tsProcessando);
    EXPECT_EQ(caixas.Count(), 0);
    EXPECT_EQ(Memo(*tela), QStringList({QStringLiteral("Contagem: %1, Liberada.").arg(minha),
                                        QStringLiteral("Contagem: %1. A Liberação só pode ser feita pelo Usuario: BIA")
                                            .arg(alheia)}));
    EXPECT_EQ(Status(minha), 2);
    EXPECT_EQ(Status(alheia), 1);
}

TEST_F(ProcessosInventarioSimplesTest, MarcarTodosTogglesAndNothingTickedIsRefused)
{
    Inventario(1);
    Inventario(1);
    Usuario(10);
    auto tela = Abre(&TFrmProcessosInventarioSimplesNNF::rbLiberar);
    tela->MarcarTodos();
    EXPECT_EQ(tela->Selecionados().size(), 2);
    tela->MarcarTodos();
    EXPECT_TRUE(tela->Selecionados().isEmpty());
    TKxScriptedMessageSink caixas;
    tela->Navega(2);
    EXPECT_EQ(tela->Pages->currentWidget(), tela->tsInventarios);
    EXPECT_EQ(caixas.Texts(), QStringList({"Selecione ao menos um inventário."}));
    EXPECT_EQ(Status(1), 1);
}

TEST_F(ProcessosInventarioSimplesTest, ItemsOfTheCurrentInventoryAreShown)
{
    Inventario(1, 10, 1, "3");
    const int segunda = Inventario(1, 10, 1, "8");
    Usuario(10);
    auto tela = Abre(&TFrmProcessosInventarioSimplesNNF::rbLiberar);
    ASSERT_EQ(tela->Itens()->RecordCount(), 1);
    EXPECT_EQ(tela->Itens()->FieldByName(QStringLiteral("CONTAGEM1"))->AsInteger(), 3);
    EXPECT_EQ(tela->Itens()->FieldByName(QStringLiteral("RESPONSAVEL1"))->AsString().trimmed(), "JOSE");
    tela->Inventarios()->Last();
    EXPECT_EQ(tela->Inventarios()->FieldByName(QStringLiteral("ID"))->AsInteger(), segunda);
    EXPECT_EQ(tela->Itens()->FieldByName(QStringLiteral("CONTAGEM1"))->AsInteger(), 8);
}

TEST_F(ProcessosInventarioSimplesTest, ReversalListsReleasedInventoriesAndReopensTheLaunchers)
{
    Inventario(1);
    const int minha = Inventario(2);
    const int alheia = Inventario(2, 20);
    Usuario(10);
    auto tela = Abre(&TFrmProcessosInventarioSimplesNNF::rbEstornar);
    EXPECT_EQ(Listados(*tela), QStringList({QString::number(minha), QString::number(alheia)}));
    tela->MarcarTodos();
    tela->Navega(2);
    EXPECT_EQ(Memo(*tela),
              QStringList({QStringLiteral("Contagem: %1, Liberadação Estornada").arg(minha),
                           QStringLiteral("Contagem: %1. O Estorno da Liberação só pode ser feita pelo Usuario: BIA")
                               .arg(alheia)}));
    EXPECT_EQ(Status(minha), 1);
    EXPECT_EQ(Status(alheia), 2);
}

TEST_F(ProcessosInventarioSimplesTest, ProcessingAsksOnceAndAdjustsOnlyWhatTheUserMayProcess)
{
    const int deAna = Inventario(2, 10, 1, "7");
    const int deBia = Inventario(2, 20, 1, "12");
    Usuario(20);
    {
        // No: nothing is touched.
        auto tela = Abre(&TFrmProcessosInventarioSimplesNNF::rbProcessar);
        tela->MarcarTodos();
        TKxScriptedMessageSink caixas({IDNO});
        tela->Navega(2);
        EXPECT_EQ(caixas.Count(), 1);
        EXPECT_TRUE(Memo(*tela).isEmpty());
        EXPECT_EQ(Status(deAna), 2);
        EXPECT_EQ(Movimentos(), 0);
    }
    auto tela = Abre(&TFrmProcessosInventarioSimplesNNF::rbProcessar);
    tela->MarcarTodos();
    TKxScriptedMessageSink caixas({IDYES});
    tela->Navega(2);
    EXPECT_EQ(caixas.Texts(), QStringList({"Deseja acertar o estoque dos itens com divergências?\rAtenção, esse "
                                           "procedimento é irreverssível!!!"}));
    EXPECT_EQ(Memo(*tela), QStringList({QStringLiteral("Invetário: %1, Procedimento concluído com sucesso!").arg(deAna),
                                        "Usuario não tem direito de processsar o inventário."}));
    EXPECT_EQ(Status(deAna), 3);
    EXPECT_EQ(Status(deBia), 2);
    EXPECT_EQ(Movimentos(), 1);
    EXPECT_FALSE(tela->btnBack->isEnabled());
}

}  // namespace
