// The return wizard, offscreen: the reading shown with titles not found, the
// selection page skipped or used as the preference and the right say, the
// typed file's name on the settlements, and the listing written and removed.
#include "proccnabretorno.h"

#include "bankfilesscreens.h"
#include "dmcnabprocenv.h"
#include "frmresumocnabretorno.h"

#include "kxclientdataset.h"
#include "kxformattext.h"
#include "kxrtfview.h"
#include "kxsql.h"
#include "menutestes.h"
#include "runtimesession.h"
#include "retornofixture.h"
#include "testdatabase.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace proccnabretorno_test {

struct Col {
    const char* linha;
    int inicio;
    int fim;
    const char* formato;
    const char* conteudo;
    int decimal;
};

const Col kLayout[] = {
    {"0", 1, 1, "C", "#ARQ_CODE_LINE", 0},
    {"0", 2, 2, "C", "#PROC_COD_ORIGEM", 0},
    {"0", 27, 46, "C", "#EMPRESA_COD_IDENT_NO_BANCO", 0},
    {"1", 1, 1, "C", "#ARQ_CODE_LINE", 0},
    {"1", 38, 62, "C", "#TITULO_IDENTIFICADOR", 0},
    {"1", 109, 110, "C", "#TITULO_OCORRENCIA", 0},
    {"1", 153, 165, "N", "#TITULO_VALOR", 2},
    {"1", 254, 266, "N", "#TITULO_VALOR_PAGO", 2},
};

QString Definicao()
{
    TKxFormatText e;
    e.CriaTabelasDefinicao();
    TKxClientDataSet* info = e.InfoGeral();
    info->Append();
    info->FieldByName(QStringLiteral("Descricao"))->SetAsString(QStringLiteral("RETORNO"));
    info->FieldByName(QStringLiteral("TamLinha"))->SetAsInteger(400);
    info->FieldByName(QStringLiteral("FormatoData"))->SetAsString(QStringLiteral("DDMMAA"));
    info->FieldByName(QStringLiteral("SeparadorDecimal"))->SetAsString(QStringLiteral("N"));
    info->FieldByName(QStringLiteral("Tabelas"))->SetAsString(
        QString::fromUtf8("#PROC_COD_ORIGEM\r\n2 = Retorno\r\n#TITULO_OCORRENCIA\r\n02 = Confirmada @CONFIRMACAO\r\n"
                          "06 = Liquidação @RECEBIMENTO\r\n"));
    info->Post();
    TKxClientDataSet* cols = e.Colunas();
    for (const Col& c : kLayout) {
        cols->Append();
        cols->FieldByName(QStringLiteral("Linha"))->SetAsString(QString::fromLatin1(c.linha));
        cols->FieldByName(QStringLiteral("Descricao"))->SetAsString(QString::fromLatin1(c.conteudo).left(30));
        cols->FieldByName(QStringLiteral("Inicio"))->SetAsInteger(c.inicio);
        cols->FieldByName(QStringLiteral("Fim"))->SetAsInteger(c.fim);
        cols->FieldByName(QStringLiteral("Tamanho"))->SetAsInteger(c.fim - c.inicio + 1);
        cols->FieldByName(QStringLiteral("Formato"))->SetAsString(QString::fromLatin1(c.formato));
        cols->FieldByName(QStringLiteral("Conteudo"))->SetAsString(QString::fromLatin1(c.conteudo));
        cols->FieldByName(QStringLiteral("Decimal"))->SetAsInteger(c.decimal);
        cols->Post();
    }
    return e.GetDefinicao();
}

QByteArray Linha(std::initializer_list<std::pair<int, const char*>> campos)
{
    QByteArray l(400, ' ');
    for (const auto& [pos, texto] : campos)
        l.replace(pos - 1, int(qstrlen(texto)), texto);
    return l;
}

// Profile 1 of bank 237; titles 1 (sent), 2 and 3 (confirmed by the bank).
// The file confirms 1, pays 2 and 3, and names a title that does not exist.
class ProcCNABRetorno : public RetornoFixture<TprocCNABRetorno> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pasta.isValid());
        RunTimeSession()->SetCompany(1);
        RunTimeSession()->GetERPInfo()->IdCooperador = 1;
        m_db.Execute({
            "UPDATE OR INSERT INTO ALLBANCOS (PK_BANCOS, NOMECOMPLETO) VALUES ('237', 'BANCO') MATCHING (PK_BANCOS)",
            "INSERT INTO ALLAGENCIABANCARIA (PK_AGENCIABANCARIA, FK_BANCO, NUMEROAGENCIA) VALUES (1, '237', '1234')",
            "INSERT INTO ALLCONTACORRENTE (PK_CONTACORRENTE, FK_EMPRESAS, FK_AGENCIABANCARIA, NUMERO, DESCRICAO) "
            "VALUES (1, 1, 1, '5678', 'COBRANCA')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, CLIENTE, TIPOPESSOA) VALUES (100, 'CLIENTE', '1', 'J')",
            "INSERT INTO FINCNABDEF (PK_CNABDEF, FK_EMPRESAS, DESCRICAO, NROBANCO, DEFINICOES) VALUES (1, 1, "
            "'BRADESCO', 237, '#EMPRESA_COD_IDENT_NO_BANCO=00000000000001234567')",
            "INSERT INTO FINCNABDEFLINKCTACORR (PK_CNABDEFLINKCTACORR, FK_CNABDEF, FK_CONTACORRENTE) VALUES (1, 1, 1)",
        });
        kxsql::Exec(C(), QStringLiteral("INSERT INTO ALLEDILAYOUT (PK_EDILAYOUT, DESCRICAO, EDILAYOUT) VALUES (2, "
                                        "'RETORNO', :D)"),
                    {{"D", Definicao()}});
        m_db.Execute({"UPDATE FINCNABDEF SET FK_EDILAYOUTRETORNO = 2"});
        for (const auto& [chave, situacao] : {std::pair{1, 4}, std::pair{2, 5}, std::pair{3, 5}})
            kxsql::Exec(C(),
                        QStringLiteral("INSERT INTO FINCREC (PK_CREC, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, FK_TIPODOC, "
                                       "FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, DTVENCIMENTO, DTPREVISAOREC, VALORPARCELA, "
                                       "FK_CONTACORRENTE) VALUES (:K, 1, 100, 'DOC-' || :K, 100, :S, 1000, "
                                       "'2026-03-02', '2026-04-02', '2026-04-02', 100, 1)"),
                        {{"K", chave}, {"S", situacao}});
        m_arquivo = m_pasta.filePath(QStringLiteral("CB120401.RET"));
        Grava({Linha({{1, "0"}, {2, "2"}, {27, "00000000000001234567"}}),
               Linha({{1, "1"}, {38, "1"}, {109, "02"}, {153, "0000000010000"}}),
               Linha({{1, "1"}, {38, "2"}, {109, "06"}, {153, "0000000010000"}, {254, "0000000010000"}}),
               Linha({{1, "1"}, {38, "3"}, {109, "06"}, {153, "0000000010000"}, {254, "0000000010000"}}),
               Linha({{1, "1"}, {38, "NAOEXISTE"}, {109, "02"}})});
    }

    QString Situacoes() const
    {
        return Coluna(QStringLiteral("SELECT LIST(PK_CREC || ':' || FK_SITUACAO, ' ') FROM "
                                     "(SELECT * FROM FINCREC ORDER BY PK_CREC)"));
    }
};

TEST_F(ProcCNABRetorno, WithoutSelectionTheReadingGoesStraightToProcessing)
{
    TKxScriptedMessageSink sink;
    auto* w = Abre();
    EXPECT_FALSE(w->SelecaoLigada());
    EXPECT_FALSE(w->btContinuar->isEnabled());
    Le(w, m_arquivo);
    EXPECT_EQ(Grade(w->KXDBGrid1, 0), QStringList({"DOC-1", "DOC-2", "DOC-3", "Não Localizado"}));
    EXPECT_EQ(Grade(w->KXDBGrid1, 3),
              QStringList({"Confirmação", "Pagamento Efetuado", "Pagamento Efetuado", "Confirmação"}));
    w->btContinuar->click();
    EXPECT_EQ(w->pgcProcess->currentIndex(), 5);
    EXPECT_EQ(w->ChavesProcessadas(), QList<qint64>({2, 3, 1}));
    EXPECT_EQ(Situacoes(), "1:5 2:10 3:10");
    // The settlements name the file that was typed.
    EXPECT_EQ(Coluna("SELECT LIST(DISTINCT NUMDOCTOREC) FROM FINCRECDOCBAIXA"), "CB120401.RET");
    EXPECT_TRUE(w->reResumoFinal->toPlainText().contains(QStringLiteral("Qtd. de Titulos Recebidos:")));
    EXPECT_FALSE(w->btVoltar->isVisible());
    EXPECT_EQ(sink.Count(), 0) << sink.Texts().join('|').toStdString();
}

TEST_F(ProcCNABRetorno, WithSelectionAnUnselectedPaidTitleIsNotSettled)
{
    m_db.Execute({"UPDATE FINPREFERENCIA SET SELLANCBAIXARETCNAB = '1'"});
    TKxMenuTeste menu(m_db, RegisterBankfilesScreens);
    auto* w = Abre();
    ASSERT_TRUE(w->SelecaoLigada());
    Le(w, m_arquivo);
    w->btContinuar->click();
    ASSERT_EQ(w->pgcProcess->currentIndex(), 3);
    EXPECT_EQ(w->PaginaAnterior(), 2);
    EXPECT_EQ(Grade(w->dbgSelTitBaixa, 1), QStringList({"DOC-2", "DOC-3"}));
    w->dbgSelTitBaixa->item(1, 0)->setCheckState(Qt::Checked);
    w->btContinuar->click();
    EXPECT_EQ(w->pgcProcess->currentIndex(), 5);
    EXPECT_EQ(Situacoes(), "1:5 2:5 3:10");
    EXPECT_EQ(Coluna("SELECT LIST(FK_CREC) FROM FINCRECOCORRENCIA WHERE DESCRICAO = "
                     "'Retorno CNAB processado mas Título não baixado.'"),
              "2");
}

TEST_F(ProcCNABRetorno, RefusedFileShowsNoValidReturnAndGoingBackReadsAgain)
{
    Grava({Linha({{1, "0"}, {2, "2"}, {27, "00000000000009999999"}}),
           Linha({{1, "1"}, {38, "1"}, {109, "02"}})});
    auto* w = Abre();
    Le(w, m_arquivo);
    EXPECT_EQ(Grade(w->KXDBGrid1, 3), QStringList({"Arquivo sem retorno válido!"}));
    EXPECT_FALSE(w->btContinuar->isEnabled());
    EXPECT_TRUE(w->Log->toPlainText().contains(QStringLiteral("ARQUIVO NÃO SERÁ PROCESSADO")));
    w->btVoltar->click();
    EXPECT_EQ(w->pgcProcess->currentIndex(), 0);
    EXPECT_EQ(Situacoes(), "1:4 2:5 3:5");
    // The right file, read again from scratch.
    Grava({Linha({{1, "0"}, {2, "2"}, {27, "00000000000001234567"}}), Linha({{1, "1"}, {38, "1"}, {109, "02"}})});
    EXPECT_TRUE(w->btContinuar->isEnabled());
    w->btContinuar->click();
    ASSERT_EQ(w->pgcProcess->currentIndex(), 2);
    EXPECT_EQ(Grade(w->KXDBGrid1, 0), QStringList({"DOC-1"}));
    EXPECT_TRUE(w->btContinuar->isEnabled());
}

TEST_F(ProcCNABRetorno, DetailedListingIsWrittenAndRemovedOnClose)
{
    const QString temporaria = m_pasta.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temporaria));
    {
        TKxScriptedMessageSink sink;
        Abre()->ListagemDetalhada();
        EXPECT_EQ(sink.Texts(),
                  QStringList({"Diretório temporário padrão não informado na Configuração Geral do Sistema!"}));
    }
    kxsql::Exec(C(), QStringLiteral("UPDATE CONFIGGERAL SET DIRETORIOTEMPORARIOPADRAO = :P"), {{"P", temporaria}});
    auto* w = Abre();
    Le(w, m_arquivo);
    w->btContinuar->click();
    QString pagina;
    bool existia = false;
    KxSetModalRunner([&](QDialog* tela) {
        auto* resumo = qobject_cast<TfrmResumoCNABRetorno*>(tela);
        EXPECT_NE(resumo, nullptr);
        if (!resumo)
            return 0;
        tela->show();
        existia = QFile::exists(resumo->CaminhoListagem());
        pagina = resumo->Browser->toPlainText();
        return int(QDialog::Accepted);
    });
    w->btnListagemDetalhada->click();
    EXPECT_TRUE(existia);
    EXPECT_TRUE(pagina.contains(QStringLiteral("Resumo do Recebimento Eletrônico - Retorno")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("Arquivo: ") + m_arquivo));
    EXPECT_TRUE(pagina.contains(QStringLiteral("Recebido"))) << pagina.toStdString();
    EXPECT_TRUE(pagina.contains(QStringLiteral("DOC-2")));
    EXPECT_FALSE(QFile::exists(temporaria + QStringLiteral("/ResumoCNABRetorno.html")));

    // The supplier-payment mode: its caption, labels and file.
    auto* pag = new TfrmResumoCNABRetorno;
    pag->Modo = 2;
    pag->PastaTemporaria = temporaria + QLatin1Char('/');
    pag->Arquivo = QStringLiteral("PG0001.RET");
    TdmCNABProcEnv::TResumoRetorno r;
    r.TITULO_SITUACAO = QStringLiteral("Pago");
    r.TITULO_NUMERO = QStringLiteral("NF-9");
    r.TITULO_Pago = TKxDecimal(5000, 2);
    pag->SetResumo({r});
    pag->CreateForm();
    pag->show();
    EXPECT_EQ(pag->windowTitle(), QStringLiteral("Resumo do Pagamento Eletrônico - Retorno"));
    EXPECT_TRUE(QFile::exists(temporaria + QStringLiteral("/ResumoPAGFORRetorno.html")));
    EXPECT_TRUE(pag->Browser->toPlainText().contains(QStringLiteral("Valor Pago")));
    EXPECT_FALSE(pag->Browser->toPlainText().contains(QStringLiteral("Tarifa")));
    delete pag;
    EXPECT_FALSE(QFile::exists(temporaria + QStringLiteral("/ResumoPAGFORRetorno.html")));
}

// With the platform's setting the listing goes to the desktop's viewer.
TEST_F(ProcCNABRetorno, PlatformOpensTheListingInTheDesktopViewer)
{
    m_db.Execute({"UPDATE CONFIGGERAL SET KOVAPLATAFORMA = '1'"});
    QStringList abertos;
    const auto anterior = TfrmResumoCNABRetorno::AbreNoNavegador;
    TfrmResumoCNABRetorno::AbreNoNavegador = [&](const QString& arquivo) { abertos << arquivo; };
    {
        TfrmResumoCNABRetorno resumo;
        resumo.PastaTemporaria = m_pasta.path() + QLatin1Char('/');
        resumo.CreateForm();
        resumo.show();
        EXPECT_EQ(resumo.btnImprimirConsulta->text(), QStringLiteral("Carregar no Browser"));
        resumo.btnImprimirConsulta->click();
        EXPECT_EQ(abertos, QStringList({m_pasta.path() + QStringLiteral("/ResumoCNABRetorno.html")}));
    }
    TfrmResumoCNABRetorno::AbreNoNavegador = anterior;
    EXPECT_FALSE(QFile::exists(m_pasta.path() + QStringLiteral("/ResumoCNABRetorno.html")));
}

}  // namespace proccnabretorno_test
