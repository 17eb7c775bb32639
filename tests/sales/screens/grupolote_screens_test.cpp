// The lot-group and product-lot screens, offscreen: serial sequences and
// their duplicate checks (rows not saved yet and new lot groups included),
// "Excluir Não Utilizados", registrations out of stock, "Atribuir Vendedor",
// both counting rules, "Abrir PDF" limited to real PDF files, and the
// product lots' number check and deletion refusals.
#include "fragrupoloteregistro.h"
#include "fragrupoloteregistroimagens.h"
#include "fraprodutoloteregistro.h"
#include "frmalertagrupolote.h"
#include "frmbuscaimagensnnf.h"
#include "frmbuscavendedor.h"
#include "frmgrupolote.h"
#include "frmprodutolote.h"

#include "business.h"
#include "dcmetamanager.h"
#include "grupolote.h"
#include "grupoloteregistro.h"
#include "grupoloteregistroalerta.h"
#include "kxclientdataset.h"
#include "kxdbgrid.h"
#include "kxeditnum.h"
#include "kxexception.h"
#include "kxfield.h"
#include "kxlocatecode.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "lookupform.h"
#include "produtolote.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace grupolote_screens_test {
namespace {

QString Erro(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EKxAbort&) {
        return QStringLiteral("<abort>");
    } catch (const EKxError& e) {
        return e.Message();
    }
    return QString();
}

// Product groups 5 and 6. Lot group 1 (group 5) holds R1 to R7, by number:
// R1 in stock, R2 in stock with seller 201, R3 out of stock, R4 to R6 in
// stock, R7 cancelled. Lot group 2 (group 5) holds C2; lot group 3 (group 6)
// holds A2.
class GrupoLoteTelaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        QStringList sql{
            "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO, SIGLA) VALUES (5, 'VACINAS', 'VAC')",
            "INSERT INTO FATGRUPOPROD (PK_GRUPOPROD, DESCRICAO, SIGLA) VALUES (6, 'SERINGAS', 'SER')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, SITUACAO) VALUES (200, 'VENDEDOR A', '1', 'A')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, VENDEDOR, SITUACAO) VALUES (201, 'VENDEDOR B', '1', 'A')",
            "INSERT INTO GRUPOLOTE (PK_GRUPOLOTE, FK_GRUPOPROD, DATAENTRADA, FK_EMPRESAS) VALUES (1, 5, '2026-01-01', 1)",
            "INSERT INTO GRUPOLOTE (PK_GRUPOLOTE, FK_GRUPOPROD, DATAENTRADA, FK_EMPRESAS) VALUES (2, 5, '2026-01-02', 1)",
            "INSERT INTO GRUPOLOTE (PK_GRUPOLOTE, FK_GRUPOPROD, DATAENTRADA, FK_EMPRESAS) VALUES (3, 6, '2026-01-03', 1)",
            "INSERT INTO GRUPOLOTEREGISTRO (PK_GRUPOLOTEREGISTRO, REGISTRO, FK_GRUPOLOTE, "
            "FK_PRODUTOLOTEREGISTROSTATUS) VALUES (20, 'C2', 2, 1)",
            "INSERT INTO GRUPOLOTEREGISTRO (PK_GRUPOLOTEREGISTRO, REGISTRO, FK_GRUPOLOTE, "
            "FK_PRODUTOLOTEREGISTROSTATUS) VALUES (30, 'A2', 3, 1)",
        };
        const int status[] = {1, 1, 2, 1, 1, 1, 3};
        for (int n = 1; n <= 7; ++n)
            sql << QStringLiteral("INSERT INTO GRUPOLOTEREGISTRO (PK_GRUPOLOTEREGISTRO, REGISTRO, FK_GRUPOLOTE, "
                                  "FK_PRODUTOLOTEREGISTROSTATUS, FK_VENDEDOR) VALUES (%1, 'R%1', 1, %2, %3)")
                       .arg(n)
                       .arg(status[n - 1])
                       .arg(n == 2 ? QStringLiteral("201") : QStringLiteral("NULL"));
        // Keys of the rows made on screen come after the fixture's.
        sql << "ALTER SEQUENCE GRUPOLOTE RESTART WITH 1000" << "ALTER SEQUENCE GRUPOLOTEREGISTRO RESTART WITH 1000"
            << "ALTER SEQUENCE GRUPOLOTEREGISTROIMAGENS RESTART WITH 1000";
        m_db.Execute(sql);
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_acao.setObjectName(QStringLiteral("ACTPRODNRSERIE"));
        tela = std::make_unique<TFrmGrupoLote>();
        tela->CreateForm();
        tela->SetAcao(&m_acao);
        tela->show();
    }
    void TearDown() override
    {
        TfraGrupoLoteRegistro::ExecutaBuscaVendedor = m_busca;
        tela.reset();
        if (m_db.Connection()->InTransaction())
            m_db.Connection()->Rollback();
    }

    void Abre(int lote, bool editar = true)
    {
        if (tela->KxPageControl->currentIndex() == 1)
            tela->actManutCons->trigger();
        tela->LookUpForm->ValorSelecionado = QString::number(lote);
        tela->actManutCons->trigger();
        ASSERT_EQ(tela->PKAtual.toInt(), lote);
        ASSERT_EQ(Frame()->GrupoLote, lote);
        if (editar)
            tela->ToolNavigator1->ButtonClick(nbEditar);
    }
    // The data page with nothing chosen, then Novo.
    void Novo()
    {
        if (tela->KxPageControl->currentIndex() != 1) {
            tela->LookUpForm->ValorSelecionado.clear();
            tela->actManutCons->trigger();
        }
        tela->ToolNavigator1->ButtonClick(nbNovo);
    }
    TfraGrupoLoteRegistro* Frame() const { return tela->fraRegistros; }
    TKxClientDataSet* Linhas() const { return Frame()->DataSetItens(); }
    void VaiPara(const QString& registro) { ASSERT_TRUE(Linhas()->Locate(QStringLiteral("REGISTRO"), registro)); }
    // The numbers on screen with their descriptions, sorted.
    QStringList NaTela(const QString& campo = QStringLiteral("REGISTRO")) const
    {
        QStringList valores;
        const int indice = Linhas()->FieldByName(campo)->Index();
        for (int linha = 0; linha < Linhas()->RecordCount(); ++linha)
            valores << Linhas()->ValueAt(linha, indice).toString();
        valores.sort();
        return valores;
    }
    QString Banco(const QString& sql) const
    {
        QStringList valores;
        for (const kxsql::TRow& linha : kxsql::Select(m_db.Connection(), sql, {}))
            valores << linha[0].toString().trimmed();
        return valores.join(QLatin1Char('|'));
    }
    // Who holds a seller, R1 to R7.
    QString Vendedores() const
    {
        QStringList valores;
        const int registro = Linhas()->FieldByName(QStringLiteral("REGISTRO"))->Index();
        const int vendedor = Linhas()->FieldByName(QStringLiteral("FK_VENDEDOR"))->Index();
        for (int linha = 0; linha < Linhas()->RecordCount(); ++linha)
            if (!Linhas()->ValueAt(linha, vendedor).isNull())
                valores << Linhas()->ValueAt(linha, registro).toString() + QLatin1Char('=') +
                               Linhas()->ValueAt(linha, vendedor).toString();
        valores.sort();
        return valores.join(QLatin1Char(' '));
    }

    TKxTestDatabase m_db;
    TKxScriptedMessageSink m_caixas;
    QAction m_acao;
    std::unique_ptr<TFrmGrupoLote> tela;
    const std::function<bool(TfrmBuscaVendedor&)> m_busca = TfraGrupoLoteRegistro::ExecutaBuscaVendedor;
};

const QString kDuplicado = QStringLiteral("Erro! Esse número [%1] de Lote (Grupo) já existe!");

TEST_F(GrupoLoteTelaTest, ASequenceAddsEachNumberUntilTheFirstTakenInTheProductGroup)
{
    Abre(1);
    // A2 exists only in a lot group of another product group.
    Frame()->GeraSequencia(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("3"));
    EXPECT_EQ(Linhas()->RecordCount(), 10);
    VaiPara(QStringLiteral("A2"));
    EXPECT_EQ(Linhas()->FieldByName(QStringLiteral("DESCRICAO"))->AsString(), QString::fromUtf8("Nº de Série: A2"));
    EXPECT_EQ(Linhas()->FieldByName(QStringLiteral("FK_PRODUTOLOTEREGISTROSTATUS"))->AsInteger(), 1);
    EXPECT_EQ(Linhas()->FieldByName(QStringLiteral("FK_GRUPOLOTE"))->AsInteger(), 1);

    Frame()->GeraSequencia(QStringLiteral("A"), QStringLiteral("5"), QStringLiteral("5"));
    EXPECT_EQ(Linhas()->RecordCount(), 10);
    EXPECT_TRUE(m_caixas.Texts().isEmpty());

    // C2 is lot group 2's, of the same product group: C1 stays, nothing after it.
    EXPECT_EQ(Erro([&] { Frame()->GeraSequencia(QStringLiteral("C"), QStringLiteral("1"), QStringLiteral("4")); }),
              QStringLiteral("<abort>"));
    EXPECT_EQ(m_caixas.Texts(), QStringList{kDuplicado.arg(QStringLiteral("C2"))});
    // A number this lot group holds, saved or just generated, stops it too.
    m_caixas.Clear();
    EXPECT_EQ(Erro([&] { Frame()->GeraSequencia(QStringLiteral("A"), QStringLiteral("0"), QStringLiteral("2")); }),
              QStringLiteral("<abort>"));
    EXPECT_EQ(m_caixas.Texts(), QStringList{kDuplicado.arg(QStringLiteral("A1"))});
    EXPECT_EQ(NaTela(), (QStringList{"A0", "A1", "A2", "A3", "C1", "R1", "R2", "R3", "R4", "R5", "R6", "R7"}));

    EXPECT_EQ(Erro([&] { Frame()->GeraSequencia(QStringLiteral("X"), QStringLiteral("um"), QStringLiteral("3")); }),
              QString::fromUtf8("-'um' não é um número inteiro válido."));

    tela->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(Banco("SELECT REGISTRO FROM GRUPOLOTEREGISTRO WHERE FK_GRUPOLOTE = 1 AND REGISTRO < 'R' ORDER BY 1"),
              "A0|A1|A2|A3|C1");
}

TEST_F(GrupoLoteTelaTest, ADuplicateTypedInANewLotGroupIsCaughtWithinItsProductGroup)
{
    struct Caso {
        const char* Nome;
        int Grupo;
        const char* Registro;
        bool Duplicado;
    };
    const Caso casos[] = {
        {"stored in a lot group of the same product group", 5, "R1", true},
        {"stored only in another product group", 5, "A2", false},
        {"stored in the same product group, seen from group 6", 6, "R1", false},
        {"stored in group 6 and typed in group 6", 6, "A2", true},
        {"typed before in this new lot group", 6, "N1", true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Nome);
        m_caixas.Clear();
        Novo();
        tela->Lote()->SetFieldAsInteger(TGrupoLote::fk_GrupoProd, caso.Grupo);
        // One row already typed (not saved) in the new lot group.
        Frame()->ToolNavigator->ButtonClick(nbNovo);
        Linhas()->FieldByName(QStringLiteral("REGISTRO"))->SetAsString(QStringLiteral("N1"));
        Frame()->ToolNavigator->ButtonClick(nbGravar);
        ASSERT_TRUE(m_caixas.Texts().isEmpty());

        Frame()->ToolNavigator->ButtonClick(nbNovo);
        Linhas()->FieldByName(QStringLiteral("REGISTRO"))->SetAsString(QString::fromLatin1(caso.Registro));
        const QString erro = Erro([&] { Frame()->ToolNavigator->ButtonClick(nbGravar); });
        EXPECT_EQ(erro, caso.Duplicado ? QStringLiteral("<abort>") : QString());
        EXPECT_EQ(m_caixas.Texts(), caso.Duplicado ? QStringList{kDuplicado.arg(QString::fromLatin1(caso.Registro))}
                                                   : QStringList());
        m_caixas.Answer(IDYES);
        tela->ToolNavigator1->ButtonClick(nbCancelar);
    }

    // Without a product group there is nothing to compare with: refused.
    Novo();
    Frame()->ToolNavigator->ButtonClick(nbNovo);
    Linhas()->FieldByName(QStringLiteral("REGISTRO"))->SetAsString(QStringLiteral("N1"));
    EXPECT_EQ(Erro([&] { Frame()->ToolNavigator->ButtonClick(nbGravar); }),
              QStringLiteral("-Informe o Grupo de Produtos do lote antes dos registros."));
    EXPECT_EQ(Erro([&] { Frame()->GeraSequencia(QStringLiteral("N"), QStringLiteral("1"), QStringLiteral("2")); }),
              QStringLiteral("-Informe o Grupo de Produtos do lote antes dos registros."));
}

TEST_F(GrupoLoteTelaTest, ExcluirNaoUtilizadosDeletesTheRowsInStockAtOnce)
{
    m_db.Execute({"INSERT INTO GRUPOLOTEREGISTROIMAGENS (PK_GRUPOLOTEREGISTROIMAGENS, FK_GRUPOLOTEREGISTRO, "
                  "CAMINHOIMAGEM) VALUES (90, 3, '/tmp/r3.pdf')"});
    Abre(1);
    // Answered No, nothing goes.
    Frame()->ExcluirNaoUtilizados();
    EXPECT_EQ(Linhas()->RecordCount(), 7);

    m_caixas.Answer(IDYES);
    Frame()->ExcluirNaoUtilizados();
    EXPECT_EQ(m_caixas.Texts().constFirst(),
              QString::fromUtf8("Confirma a exclusão de todos os Registros que estejam EM ESTOQUE?\r\n"
                                "(Apenas da Data acima!)"));
    EXPECT_EQ(NaTela(), (QStringList{"R3", "R7"}));
    // Written without saving the lot group; the attachment of R3 stays.
    EXPECT_EQ(Banco("SELECT REGISTRO FROM GRUPOLOTEREGISTRO WHERE FK_GRUPOLOTE = 1 ORDER BY 1"), "R3|R7");
    EXPECT_EQ(Banco("SELECT FK_GRUPOLOTEREGISTRO FROM GRUPOLOTEREGISTROIMAGENS"), "3");
    EXPECT_EQ(Frame()->lbDisponiveis->text(), QString::fromUtf8("2 Registros disponíveis"));
}

TEST_F(GrupoLoteTelaTest, ARegistrationOutOfStockIsNeitherEditedNorDeletedButItsAttachmentsAre)
{
    Abre(1);
    VaiPara(QStringLiteral("R3"));
    Frame()->ToolNavigator->ButtonClick(nbEditar);
    EXPECT_EQ(m_caixas.Texts(), QStringList{QString::fromUtf8("Não é possível alterar um registro [Fora Do Estoque]!\r\n"
                                                              "Alterar as imagens, é permitido.")});
    EXPECT_FALSE(Frame()->PodeEditar());
    EXPECT_FALSE(Frame()->pnEdicao->isEnabled());

    // Its attachments are kept as any other row's.
    TfraGrupoLoteRegistroImagens* imagens = Frame()->fraImagens;
    imagens->ToolNavigator->ButtonClick(nbNovo);
    EXPECT_TRUE(imagens->pnlEdit->isEnabled());
    imagens->DataSetItens()->FieldByName(QStringLiteral("CAMINHOIMAGEM"))->SetAsString(QStringLiteral("/tmp/r3.pdf"));
    imagens->ToolNavigator->ButtonClick(nbGravar);
    Frame()->ToolNavigator->ButtonClick(nbGravar);

    m_caixas.Clear();
    VaiPara(QStringLiteral("R3"));
    m_caixas.Answer(IDYES);
    Frame()->ToolNavigator->ButtonClick(nbDeletar);
    EXPECT_EQ(m_caixas.Texts().constLast(), QString::fromUtf8("O status [Fora do Estoque] não pode mais ser excluído!"));
    EXPECT_EQ(Linhas()->RecordCount(), 7);

    tela->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_EQ(Banco("SELECT CAMINHOIMAGEM FROM GRUPOLOTEREGISTROIMAGENS WHERE FK_GRUPOLOTEREGISTRO = 3"),
              "/tmp/r3.pdf");

    // A row in stock is deleted as usual.
    tela->ToolNavigator1->ButtonClick(nbEditar);
    VaiPara(QStringLiteral("R4"));
    m_caixas.Answer(IDYES);
    Frame()->ToolNavigator->ButtonClick(nbDeletar);
    EXPECT_EQ(Linhas()->RecordCount(), 6);
}

TEST_F(GrupoLoteTelaTest, AtribuirVendedorHandsTheSellerToUsableRowsWithoutOne)
{
    struct Caso {
        const char* Atual;
        const char* Quantidade;
        const char* Vendedores;
    };
    const Caso casos[] = {
        {"R1", "1", "R1=200 R2=201"},
        {"R1", "3", "R1=200 R2=201 R4=200 R5=200"},
        // The current row's own seller is put back; the run starts after it.
        {"R2", "3", "R2=201 R4=200 R5=200"},
        // A row out of stock receives no seller, not even as the current one.
        {"R3", "2", "R2=201 R4=200"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Atual + std::string(" N ") + caso.Quantidade);
        m_caixas.Clear();
        Abre(1);
        VaiPara(QString::fromLatin1(caso.Atual));
        TfraGrupoLoteRegistro::ExecutaBuscaVendedor = [&](TfrmBuscaVendedor& busca) {
            EXPECT_TRUE(busca.pnRegistros->isVisibleTo(&busca));
            busca.FK_VENDEDORORCAMENTO->SetValorCampo(200);
            busca.enRegistros->setText(QString::fromLatin1(caso.Quantidade));
            return true;
        };
        Frame()->btnAtribuirClick();
        EXPECT_EQ(m_caixas.Texts(),
                  QStringList{QString::fromUtf8("Atenção! Registros que já possuem vendedor e/ou com status [Fora Do "
                                                "Estoque] não serão afetados!")});
        EXPECT_EQ(Vendedores(), QString::fromLatin1(caso.Vendedores));
        m_caixas.Answer(IDYES);
        tela->ToolNavigator1->ButtonClick(nbCancelar);
    }

    // Given up, the row keeps what it had.
    Abre(1);
    VaiPara(QStringLiteral("R1"));
    TfraGrupoLoteRegistro::ExecutaBuscaVendedor = [](TfrmBuscaVendedor& busca) {
        busca.FK_VENDEDORORCAMENTO->SetValorCampo(200);
        return false;
    };
    Frame()->btnAtribuirClick();
    EXPECT_EQ(Vendedores(), "R2=201");
}

TEST_F(GrupoLoteTelaTest, TheCountsFollowUsarVincImagens)
{
    struct Caso {
        const char* Valor;
        const char* Disponiveis;
        const char* Utilizados;
    };
    // By status: in stock R1, R2, R4, R5, R6. By seller: all but R2.
    const Caso casos[] = {{"1", "5", "2"}, {"0", "6", "1"}};
    Abre(1, false);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Valor);
        m_db.Execute({QStringLiteral("UPDATE CONFIGGERAL SET USARVINCIMAGENS = '%1'").arg(QString::fromLatin1(caso.Valor))});
        Frame()->BtnContaReg->click();
        EXPECT_EQ(Frame()->lbDisponiveis->text(), QString::fromLatin1(caso.Disponiveis) + QString::fromUtf8(" Registros disponíveis"));
        EXPECT_EQ(Frame()->lbUtilizados->text(), QString::fromLatin1(caso.Utilizados) + QStringLiteral(" Registros utilizados"));
    }
}

TEST_F(GrupoLoteTelaTest, TheLotGroupTakesTheSessionCompanyAndIsNeverDeleted)
{
    Novo();
    EXPECT_FALSE(tela->Lote()->IsFieldNull(TGrupoLote::DataEntrada));
    tela->Lote()->SetFieldAsInteger(TGrupoLote::fk_GrupoProd, 6);
    EXPECT_TRUE(tela->pnEdit->isEnabled());
    Frame()->GeraSequencia(QStringLiteral("Z"), QStringLiteral("1"), QStringLiteral("2"));
    // The group is fixed once the lot group has registrations.
    EXPECT_FALSE(tela->pnEdit->isEnabled());
    tela->ToolNavigator1->ButtonClick(nbGravar);
    const QString chave = tela->PKAtual.toString();
    EXPECT_EQ(Banco("SELECT FK_EMPRESAS FROM GRUPOLOTE WHERE PK_GRUPOLOTE = " + chave), "1");
    EXPECT_EQ(Banco("SELECT REGISTRO FROM GRUPOLOTEREGISTRO WHERE FK_GRUPOLOTE = " + chave + " ORDER BY 1"), "Z1|Z2");
    EXPECT_EQ(Erro([&] { tela->ToolNavigator1->ButtonClick(nbDeletar); }), QStringLiteral("-Operação não permitida!"));
}

TEST_F(GrupoLoteTelaTest, AbrirPdfOpensOnlyExistingPdfFiles)
{
    QTemporaryDir pasta;
    auto arquivo = [&](const char* nome, const QByteArray& conteudo, bool executavel) {
        const QString caminho = pasta.filePath(QString::fromLatin1(nome));
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        f.close();
        if (executavel)
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        return caminho;
    };
    struct Caso {
        QString Caminho;
        bool Abre;
    };
    const Caso casos[] = {
        {arquivo("nota.pdf", "%PDF-1.4\n%\xe2\xe3\n", false), true},
        {arquivo("NOTA2.PDF", "%PDF-1.7\n", false), true},
        {arquivo("programa.pdf", "%PDF-1.4\n", true), false},
        {arquivo("script.pdf", "#!/bin/sh\nrm -rf ~\n", false), false},
        {arquivo("texto.txt", "%PDF-1.4\n", false), false},
        {pasta.filePath(QStringLiteral("sumiu.pdf")), false},
    };
    QStringList abertos;
    const auto anterior = TfrmBuscaImagensNNF::AbreArquivo;
    TfrmBuscaImagensNNF::AbreArquivo = [&](const QString& caminho) {
        abertos << caminho;
        return true;
    };
    QStringList sql;
    int chave = 90;
    for (const Caso& caso : casos)
        sql << QStringLiteral("INSERT INTO GRUPOLOTEREGISTROIMAGENS (PK_GRUPOLOTEREGISTROIMAGENS, "
                              "FK_GRUPOLOTEREGISTRO, CAMINHOIMAGEM) VALUES (%1, 1, '%2')")
                   .arg(chave++)
                   .arg(caso.Caminho);
    m_db.Execute(sql);
    Abre(1, false);
    VaiPara(QStringLiteral("R1"));
    TfraGrupoLoteRegistroImagens* imagens = Frame()->fraImagens;
    ASSERT_EQ(imagens->DataSetItens()->RecordCount(), int(std::size(casos)));
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Caminho.toStdString());
        abertos.clear();
        ASSERT_TRUE(imagens->DataSetItens()->Locate(QStringLiteral("CAMINHOIMAGEM"), caso.Caminho));
        const QString erro = Erro([&] { imagens->btnAbrirClick(); });
        EXPECT_EQ(abertos, caso.Abre ? QStringList{caso.Caminho} : QStringList());
        EXPECT_EQ(erro.isEmpty(), caso.Abre) << erro.toStdString();
        if (!caso.Abre) {
            EXPECT_TRUE(erro.startsWith(QStringLiteral("-"))) << erro.toStdString();
        }
    }
    // A missing file is told when its row is reached, once.
    EXPECT_TRUE(m_caixas.Texts().contains(QStringLiteral("Erro ao carregar: ") + casos[5].Caminho));
    TfrmBuscaImagensNNF::AbreArquivo = anterior;
}

TEST_F(GrupoLoteTelaTest, AlertsAreDeletedAfterConfirmation)
{
    m_db.Execute({"INSERT INTO GRUPOLOTEREGISTROALERTA (PK_GRUPOLOTEREGISTROALERTA, FK_GRUPOLOTE, QTDEMINIMA) "
                  "VALUES (7, 1, 3)"});
    QAction acao;
    acao.setObjectName(QStringLiteral("ACTPRODNRSERIE"));
    TFrmAlertaGrupoLote alertas;
    alertas.CreateForm();
    alertas.SetAcao(&acao);
    alertas.show();
    alertas.LookUpForm->ValorSelecionado = QStringLiteral("7");
    alertas.actManutCons->trigger();
    ASSERT_EQ(alertas.Alerta()->GetFieldAsInteger(TGrupoLoteRegistroAlerta::qtdeminima), 3);
    m_caixas.Answer(IDNO);
    alertas.ToolNavigator1->ButtonClick(nbDeletar);
    EXPECT_EQ(Banco("SELECT PK_GRUPOLOTEREGISTROALERTA FROM GRUPOLOTEREGISTROALERTA"), "7");
    m_caixas.Answer(IDYES);
    alertas.ToolNavigator1->ButtonClick(nbDeletar);
    EXPECT_EQ(Banco("SELECT PK_GRUPOLOTEREGISTROALERTA FROM GRUPOLOTEREGISTROALERTA"), "");
}

// Product P1's lot 1 holds S1 (in stock) and S2 (out of stock); product
// P2's lot 2 holds T1.
class ProdutoLoteTelaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, SITUACAO) VALUES (300, 'FORNECEDOR', '1', 'A')",
            "INSERT INTO PRODUTOLOTE (PK_PRODUTOLOTE, FK_PRODUTO, FK_CLIFOR, SERIEINICIAL, SERIEFINAL, DATAENTRADA, "
            "FK_PRODUTOLOTESTATUS) VALUES (1, 'P1', 300, 'S1', 'S9', '2026-01-01', 1)",
            "INSERT INTO PRODUTOLOTE (PK_PRODUTOLOTE, FK_PRODUTO, FK_CLIFOR, SERIEINICIAL, SERIEFINAL, DATAENTRADA, "
            "FK_PRODUTOLOTESTATUS) VALUES (2, 'P2', 300, 'T1', 'T9', '2026-01-01', 1)",
            "ALTER SEQUENCE PRODUTOLOTEREGISTRO RESTART WITH 1000",
            "INSERT INTO PRODUTOLOTEREGISTRO (PK_PRODUTOLOTEREGISTRO, FK_PRODUTOLOTE, REGISTRO, "
            "FK_PRODUTOLOTEREGISTROSTATUS) VALUES (11, 1, 'S1', 1)",
            "INSERT INTO PRODUTOLOTEREGISTRO (PK_PRODUTOLOTEREGISTRO, FK_PRODUTOLOTE, REGISTRO, "
            "FK_PRODUTOLOTEREGISTROSTATUS) VALUES (12, 1, 'S2', 2)",
            "INSERT INTO PRODUTOLOTEREGISTRO (PK_PRODUTOLOTEREGISTRO, FK_PRODUTOLOTE, REGISTRO, "
            "FK_PRODUTOLOTEREGISTROSTATUS) VALUES (21, 2, 'T1', 1)",
        });
        RunTimeSession()->SetCompany(1);
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_acao.setObjectName(QStringLiteral("actProdutoLote"));
        tela = std::make_unique<TfrmProdutoLote>();
        tela->CreateForm();
        tela->SetAcao(&m_acao);
        tela->show();
        tela->LookUpForm->ValorSelecionado = QStringLiteral("1");
        tela->actManutCons->trigger();
    }
    void TearDown() override
    {
        tela.reset();
        if (m_db.Connection()->InTransaction())
            m_db.Connection()->Rollback();
    }
    TKxClientDataSet* Linhas() const { return tela->fraRegistros->DataSetItens(); }

    TKxTestDatabase m_db;
    TKxScriptedMessageSink m_caixas;
    QAction m_acao;
    std::unique_ptr<TfrmProdutoLote> tela;
};

TEST_F(ProdutoLoteTelaTest, ANumberUsedInAnyLotIsRefusedOnLeavingTheField)
{
    ASSERT_EQ(Linhas()->RecordCount(), 2);
    tela->ToolNavigator1->ButtonClick(nbEditar);
    struct Caso {
        const char* Registro;
        bool Recusado;
    };
    // T1 is another product's; S1 this lot's; N1 typed just before in this lot.
    const Caso casos[] = {{"T1", true}, {"S1", true}, {"N1", true}, {"N2", false}};
    tela->fraRegistros->ToolNavigator->ButtonClick(nbNovo);
    Linhas()->FieldByName(QStringLiteral("REGISTRO"))->SetAsString(QStringLiteral("N1"));
    Linhas()->FieldByName(QStringLiteral("FK_PRODUTOLOTEREGISTROSTATUS"))->SetAsInteger(1);
    tela->fraRegistros->ToolNavigator->ButtonClick(nbGravar);
    ASSERT_TRUE(m_caixas.Texts().isEmpty()) << m_caixas.Texts().join(QLatin1Char('|')).toStdString();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Registro);
        m_caixas.Clear();
        tela->fraRegistros->ToolNavigator->ButtonClick(nbNovo);
        Linhas()->FieldByName(QStringLiteral("REGISTRO"))->SetAsString(QString::fromLatin1(caso.Registro));
        EXPECT_EQ(Erro([&] { tela->fraRegistros->RegistroExit(); }),
                  caso.Recusado ? QStringLiteral("<abort>") : QString());
        EXPECT_EQ(m_caixas.Texts(), caso.Recusado ? QStringList{QString::fromUtf8("Erro! Esse número de Lote (Produto) já existe!")}
                                                  : QStringList());
        Linhas()->Cancel();
    }
}

TEST_F(ProdutoLoteTelaTest, OutOfStockRegistrationsAndLotsAreNotDeleted)
{
    tela->ToolNavigator1->ButtonClick(nbEditar);
    ASSERT_TRUE(Linhas()->Locate(QStringLiteral("REGISTRO"), QStringLiteral("S2")));
    m_caixas.Answer(IDYES);
    tela->fraRegistros->ToolNavigator->ButtonClick(nbDeletar);
    EXPECT_EQ(m_caixas.Texts().constLast(), QString::fromUtf8("Exclusão Não Permitida!"));
    EXPECT_EQ(Linhas()->RecordCount(), 2);

    ASSERT_TRUE(Linhas()->Locate(QStringLiteral("REGISTRO"), QStringLiteral("S1")));
    m_caixas.Answer(IDYES);
    tela->fraRegistros->ToolNavigator->ButtonClick(nbDeletar);
    EXPECT_EQ(m_caixas.Texts().constLast(), QString::fromUtf8("Exclusão Realizada!"));
    EXPECT_EQ(Linhas()->RecordCount(), 1);
    tela->ToolNavigator1->ButtonClick(nbGravar);
    const auto linhas = kxsql::Select(m_db.Connection(),
                                      QStringLiteral("SELECT REGISTRO FROM PRODUTOLOTEREGISTRO WHERE FK_PRODUTOLOTE = 1"), {});
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0][0].toString().trimmed(), "S2");

    EXPECT_EQ(Erro([&] { tela->ToolNavigator1->ButtonClick(nbDeletar); }), QStringLiteral("-Operação não permitida!"));
}

} // namespace
} // namespace grupolote_screens_test
