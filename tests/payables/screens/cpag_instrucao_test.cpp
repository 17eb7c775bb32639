// The payables screen's electronic payment tab: the instruction typed in its
// frame is saved with the title, and an inconsistent one keeps the title in
// editing with nothing written.
#include "mancpag.h"
#include "mancpaginstrpagto.h"

#include "dcmetamanager.h"
#include "erpinfo.h"
#include "formlauncher.h"
#include "kxclientdataset.h"
#include "kxdataset.h"
#include "kxdbgrid.h"
#include "kxexitcontrol.h"
#include "kxfield.h"
#include "kxformattext.h"
#include "kxmessagesink.h"
#include "kxsql.h"
#include "kxtoolnavigator.h"
#include "labeldbedit.h"
#include "runtimesession.h"
#include "testdatabase.h"

#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace cpag_instrucao_test {

// The remittance layout of the supplier-payment profile: only its code tables matter here.
QString DefinicaoPagFor()
{
    TKxFormatText e;
    e.CriaTabelasDefinicao();
    TKxClientDataSet* info = e.InfoGeral();
    info->Append();
    info->FieldByName(QStringLiteral("Descricao"))->SetAsString(QStringLiteral("PAGFOR"));
    info->FieldByName(QStringLiteral("TamLinha"))->SetAsInteger(500);
    info->FieldByName(QStringLiteral("Tabelas"))
        ->SetAsString(QStringLiteral("#MODO_PAGAMENTO\r\n01 = Credito em conta @CHK_BANCO_FIXO\r\n"
                                     "03 = DOC @CHK_COD_BARRAS,@CHK_BANCO,@CHK_INFO_DOC\r\n"));
    info->Post();
    return e.GetDefinicao();
}

class CPagInstrucao : public ::testing::Test {
protected:
    void SetUp() override
    {
        TKxDbGrid::SetDictionaryManager(nullptr);
        KxSetSaidaAbortada(false);
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 1;
        GetMetaManager()->SetConnection(m_db.Connection());
        GetMetaManager()->SetUseAppConnection(true);
        m_db.Execute({
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, FORNECEDOR, SITUACAO, CPF) VALUES (200, 'FORNECEDOR', "
            "'0', '1', 'A', '12.345.678/0001-95')",
            "UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO) VALUES ('237', 'BRADESCO')",
            "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA, NOME) "
            "VALUES (10, '237', '1234', 'CENTRO')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, NUMERO, DESCRICAO, FK_AGENCIABANCARIA) "
            "VALUES (1, 1, '1234-5', 'CAIXA', 10)",
            "INSERT INTO ALLEDILAYOUT (PK_EDILAYOUT, DESCRICAO) VALUES (5, 'PAGFOR')",
            "INSERT INTO FINPAGFORDEF (PK_PAGFORDEF, FK_EMPRESAS, DESCRICAO, NROBANCO, FK_EDILAYOUTENVIO) "
            "VALUES (1, 1, 'PAGFOR', 237, 5)",
            "INSERT INTO FINAPROPFINAN (PK_APROPFINAN, APELIDO, DESCRICAO, TIPO) VALUES (10, 'D', 'DESPESAS', 'D')",
            "INSERT INTO FINCPAG (PK_CPAG, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, FK_INDICE, DISTRIBUICAOLUCROS, "
            "FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, DTENTRADA, DTVENCIMENTO, DTPREVISAOPAG, VALORPARCELA, "
            "FK_CONTACORRENTE) VALUES (1, 1, 200, 'P-1', 'TITULO', 'R$', '1', 100, 1, 1000, '2026-03-02', "
            "'2026-03-02', '2026-04-02', '2026-04-02', 100, 1)",
            "INSERT INTO FINCPAGAPROPRATEIO (FK_CPAG, FK_APROPFINAN, VALORRATEIO) VALUES (1, 10, 100)",
        });
        kxsql::Exec(m_db.Connection(), QStringLiteral("UPDATE ALLEDILAYOUT SET EDILAYOUT = :D WHERE PK_EDILAYOUT = 5"),
                    {{QStringLiteral("D"), DefinicaoPagFor()}});
        m_runner = KxSetModalRunner([](QDialog*) { return 0; });
        m_tela = std::make_unique<TmanCPag>();
        m_tela->setAttribute(Qt::WA_DeleteOnClose, false);
        m_tela->CreateForm();
        m_tela->PopMessage(TMsgObject(), {QStringLiteral("ConsultaCPagar"), 1});
        TKxScriptedMessageSink sink;
        m_tela->ToolNavigator1->ButtonClick(nbEditar);
    }

    void TearDown() override
    {
        m_tela.reset();
        KxSetModalRunner(m_runner);
    }

    QString Instrucao(const char* coluna) const
    {
        const auto linhas = kxsql::Select(
            m_db.Connection(),
            QStringLiteral("SELECT %1 FROM FINCPAGINSTRPAGTO WHERE FK_CPAG = 1").arg(QLatin1String(coluna)));
        return linhas.isEmpty() ? QStringLiteral("<sem linha>") : kxsql::Text(linhas[0][0]).trimmed();
    }

    void EscolheModalidade(const char* codigo)
    {
        TmanCPagInstrPagto* frame = m_tela->fraInstrPagto;
        frame->ModalidadePagto->setCurrentIndex(frame->ModalidadePagto->ItemsKey().indexOf(QLatin1String(codigo)));
        frame->ModalidadePagtoChange();
    }

    TKxTestDatabase m_db;
    TKxModalRunner m_runner;
    std::unique_ptr<TmanCPag> m_tela;
};

TEST_F(CPagInstrucao, AbaDePagamentoEletronicoMostraOQuadroDoTitulo)
{
    ASSERT_TRUE(m_tela->EmEdicao());
    QTabWidget* abas = m_tela->KxPageControl3;
    const int aba = abas->indexOf(m_tela->tsPagEletronico);
    ASSERT_GE(aba, 0);
    EXPECT_EQ(abas->tabText(aba), QStringLiteral("Pagamento Eletrônico"));
    EXPECT_EQ(m_tela->fraInstrPagto->Titulo(), 1);
    EXPECT_TRUE(m_tela->fraInstrPagto->isEnabled());
    // The lists and the fixed bank come from the profile of the account's bank.
    EXPECT_EQ(m_tela->fraInstrPagto->ModalidadePagto->ItemsKey(), (QStringList{"01", "03"}));
    EXPECT_EQ(m_tela->fraInstrPagto->Entidade()->BancoFixo, 237);
    m_tela->qCPag->Cancel();
}

TEST_F(CPagInstrucao, InstrucaoIncompletaMantemOTituloEmEdicaoSemGravar)
{
    EscolheModalidade("03");
    TKxScriptedMessageSink sink;
    m_tela->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_TRUE(m_tela->EmEdicao());
    ASSERT_GE(sink.Count(), 1);
    EXPECT_EQ(sink.Texts().first().trimmed(),
              QStringLiteral("Para a Modalidade de Pagamento informada, o Código de Barras ou a Linha Digitável "
                             "deve ser preenchida."));
    EXPECT_EQ(Instrucao("MODALIDADEPAGTO"), QStringLiteral("<sem linha>"));
    m_tela->qCPag->Cancel();
}

TEST_F(CPagInstrucao, InstrucaoCompletaEGravadaComOTitulo)
{
    EscolheModalidade("03");
    TKxDataSet* instrucao = m_tela->fraInstrPagto->DataSet();
    for (auto [coluna, valor] : {std::pair{"TIPOMOVIMENTO", "0"},
                                 std::pair{"LINHADIGITAVEL", "23791234059123456789801001234507379840000150000"},
                                 std::pair{"DOCTIPO", "C"}, std::pair{"DOCFINALIDADE", "01"},
                                 std::pair{"DOCTIPOCONTA", "01"}})
        instrucao->FieldByName(QLatin1String(coluna))->SetAsString(QLatin1String(valor));
    TKxScriptedMessageSink sink;
    m_tela->ToolNavigator1->ButtonClick(nbGravar);
    EXPECT_FALSE(m_tela->EmEdicao()) << sink.Texts().join(" | ").toStdString();
    EXPECT_EQ(Instrucao("MODALIDADEPAGTO"), QStringLiteral("03"));
    EXPECT_EQ(Instrucao("FK_BANCOS"), QStringLiteral("237"));
    EXPECT_EQ(Instrucao("CTACORRNRO"), QStringLiteral("0012345"));
    EXPECT_EQ(Instrucao("NUMERONOBANCO"), QStringLiteral("12345678901"));
    EXPECT_EQ(Instrucao("DTEFETIVACAOPAGTO"), QStringLiteral("2026-04-02"));
}

}  // namespace cpag_instrucao_test
