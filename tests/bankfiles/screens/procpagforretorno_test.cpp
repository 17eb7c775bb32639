// The supplier-payment return wizard, offscreen: a file read and shown with
// a title not found, processed into the final counts; a file of another
// company left without a way on; and the detailed listing in payment mode.
#include "procpagforretorno.h"

#include "dmpagforenv.h"
#include "frmresumocnabretorno.h"

#include "formlauncher.h"
#include "kxclientdataset.h"
#include "kxformattext.h"
#include "kxmessagesink.h"
#include "kxrtfview.h"
#include "kxsql.h"
#include "runtimesession.h"
#include "erpinfo.h"
#include "retornofixture.h"
#include "testdatabase.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace procpagforretorno_test {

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
    {"0", 2, 9, "C", "#EMPRESA_COD_IDENT_NO_BANCO", 0},
    {"0", 68, 68, "C", "#PROC_TIPO", 0},
    {"1", 1, 1, "C", "#ARQ_CODE_LINE", 0},
    {"1", 123, 138, "N", "#TITULO_IDENTIFICADOR", 0},
    {"1", 199, 213, "N", "#TITULO_VALOR_PAGTO", 2},
    {"1", 248, 255, "D", "#TITULO_PAGTO_DT_EFETIVACAO", 0},
    {"1", 259, 273, "N", "#TITULO_VALOR", 2},
    {"1", 279, 280, "C", "#OCORRENCIA1", 0},
};

QString Definicao()
{
    TKxFormatText e;
    e.CriaTabelasDefinicao();
    TKxClientDataSet* info = e.InfoGeral();
    info->Append();
    info->FieldByName(QStringLiteral("Descricao"))->SetAsString(QStringLiteral("RETORNO PAGFOR"));
    info->FieldByName(QStringLiteral("TamLinha"))->SetAsInteger(500);
    info->FieldByName(QStringLiteral("FormatoData"))->SetAsString(QStringLiteral("AAAAMMDD"));
    info->FieldByName(QStringLiteral("SeparadorDecimal"))->SetAsString(QStringLiteral("N"));
    info->FieldByName(QStringLiteral("Tabelas"))->SetAsString(
        QStringLiteral("#PROC_TIPO\n2=Retorno\n#OCORRENCIA1\nBD=Agendado @CONFIRMACAO\n00=Pago @PAGAMENTO\n"));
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
    QByteArray l(500, ' ');
    for (const auto& [pos, texto] : campos)
        l.replace(pos - 1, int(qstrlen(texto)), texto);
    return l;
}

// Profile 1 of bank 237; title 1 confirmed by the bank (instruction "3"),
// title 2 sent ("2"). The file pays 1, confirms 2 and names a key that
// does not exist.
class ProcPagForRetorno : public RetornoFixture<TprocPagForRetorno> {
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
            "VALUES (1, 1, 1, '5678', 'PAGAMENTOS')",
            "INSERT INTO ALLCLIFOR (PK_CLIFOR, NOME, FORNECEDOR, TIPOPESSOA) VALUES (200, 'FORNECEDOR', '1', 'J')",
            "INSERT INTO FINPAGFORDEF (PK_PAGFORDEF, FK_EMPRESAS, DESCRICAO, NROBANCO, DEFINICOES) VALUES (1, 1, "
            "'BRADESCO', 237, '#EMPRESA_COD_IDENT_NO_BANCO=12345678')",
        });
        kxsql::Exec(C(), QStringLiteral("INSERT INTO ALLEDILAYOUT (PK_EDILAYOUT, DESCRICAO, EDILAYOUT) VALUES (2, "
                                        "'RETORNO', :D)"),
                    {{"D", Definicao()}});
        m_db.Execute({"UPDATE FINPAGFORDEF SET FK_EDILAYOUTRETORNO = 2"});
        for (const auto& [chave, situacao] : {std::pair{1, "3"}, std::pair{2, "2"}}) {
            kxsql::Exec(C(),
                        QStringLiteral("INSERT INTO FINCPAG (PK_CPAG, FK_EMPRESAS, FK_CLIFOR, NUMDOCTO, DESCRICAO, "
                                       "FK_INDICE, FK_TIPODOC, FK_SITUACAO, FK_ORIGEMDOC, DTEMISSAO, DTENTRADA, "
                                       "DTVENCIMENTO, DTPREVISAOPAG, VALORPARCELA, FK_CONTACORRENTE) VALUES (:K, 1, "
                                       "200, 'NF-' || :K, 'TITULO', 'R$', 100, 1, 1000, '2026-03-02', '2026-03-02', "
                                       "'2026-04-10', '2026-04-10', 100, 1)"),
                        {{"K", chave}});
            kxsql::Exec(C(),
                        QStringLiteral("INSERT INTO FINCPAGINSTRPAGTO (PK_CPAGINSTRPAGTO, FK_CPAG, SITUACAO, "
                                       "MODALIDADEPAGTO, TIPOMOVIMENTO) VALUES (:K, :K, :S, '01', '0')"),
                        {{"K", chave}, {"S", situacao}});
        }
        m_arquivo = m_pasta.filePath(QStringLiteral("PG100401.RET"));
        Grava({Linha({{1, "0"}, {2, "12345678"}, {68, "2"}}),
               Linha({{1, "1"}, {123, "0000000000000001"}, {199, "000000000010000"}, {248, "20260410"},
                      {259, "000000000010000"}, {279, "00"}}),
               Linha({{1, "1"}, {123, "0000000000000002"}, {259, "000000000010000"}, {279, "BD"}}),
               Linha({{1, "1"}, {123, "0000000000000099"}, {279, "BD"}})});
    }

    QString Estado() const
    {
        return Coluna(QStringLiteral("SELECT LIST(C.PK_CPAG || ':' || C.FK_SITUACAO || '/' || I.SITUACAO, ' ') "
                                     "FROM (SELECT * FROM FINCPAG ORDER BY PK_CPAG) C "
                                     "JOIN FINCPAGINSTRPAGTO I ON I.FK_CPAG = C.PK_CPAG"));
    }
};

TEST_F(ProcPagForRetorno, ReadsShowsAndProcessesTheFile)
{
    TKxScriptedMessageSink sink;
    auto* w = Abre();
    EXPECT_FALSE(w->btContinuar->isEnabled());
    Le(w, m_arquivo);
    EXPECT_EQ(Grade(w->KXDBGrid1, 0), QStringList({"NF-1", "NF-2", "Não Localizada"}));
    EXPECT_EQ(Grade(w->KXDBGrid1, 3), QStringList({"Pagamento Efetuado", "Confirmação", "Confirmação"}));
    EXPECT_TRUE(w->btContinuar->isEnabled());
    w->btContinuar->click();
    EXPECT_EQ(w->pgcProcess->currentIndex(), 4);
    EXPECT_EQ(Estado(), "1:10/5 2:5/3");
    EXPECT_EQ(Coluna("SELECT COUNT(*) FROM FINCHEQUE WHERE FK_TIPODOC = 127"), "1");
    EXPECT_TRUE(w->reResumoFinal->toPlainText().contains(QStringLiteral("Qtd. de Titulos Pagos:")));
    EXPECT_FALSE(w->btVoltar->isVisible());
    EXPECT_EQ(sink.Count(), 0) << sink.Texts().join('|').toStdString();
}

TEST_F(ProcPagForRetorno, FileOfAnotherCompanyLeavesAvancarOff)
{
    Grava({Linha({{1, "0"}, {2, "87654321"}, {68, "2"}}), Linha({{1, "1"}, {123, "0000000000000001"}, {279, "00"}})});
    auto* w = Abre();
    Le(w, m_arquivo);
    EXPECT_EQ(w->KXDBGrid1->rowCount(), 0);
    EXPECT_FALSE(w->btContinuar->isEnabled());
    EXPECT_TRUE(w->Log->toPlainText().contains(QStringLiteral("ARQUIVO NÃO SERÁ PROCESSADO")));
    EXPECT_EQ(Estado(), "1:1/3 2:1/2");
}

TEST_F(ProcPagForRetorno, DetailedListingInPaymentModeIsRemovedOnClose)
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
    EXPECT_TRUE(pagina.contains(QStringLiteral("Resumo do Pagamento Eletrônico - Retorno"))) << pagina.toStdString();
    EXPECT_TRUE(pagina.contains(QStringLiteral("NF-1")));
    EXPECT_FALSE(QFile::exists(temporaria + QStringLiteral("/ResumoPAGFORRetorno.html")));
}

}  // namespace procpagforretorno_test
